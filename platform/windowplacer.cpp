#include "platform/windowplacer.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace tarnelo::windowing {
namespace {

// How long the window must be quiet before the placement looks at it, and how
// long an answer to a request may take.
constexpr int quietMs = 40;
constexpr int answerMs = 200;
// How long a request without any configure in answer is waited for: a busy
// manager answers seconds late, and a position looked at before then is not
// its decision but the window's old one.
constexpr int unansweredMs = 2000;
// How long a window manager that offers _NET_REQUEST_FRAME_EXTENTS may take to
// answer it before the window is shown anyway.
constexpr auto frameAnswerWait = std::chrono::milliseconds(250);

struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};
template<typename T>
using XcbReply = std::unique_ptr<T, FreeDeleter>;

xcb_connection_t *x11Connection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootOf(xcb_connection_t *c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    XcbReply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::vector<uint32_t> cardinals(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                uint32_t most)
{
    XcbReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, most), nullptr));
    if (!reply || reply->format != 32 || reply->type != type)
        return {};
    const auto *values = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

bool windowManagerPresent(xcb_connection_t *c)
{
    return !cardinals(c, rootOf(c), atom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 1).empty();
}

std::optional<FrameExtents> reportedFrame(xcb_connection_t *c, xcb_window_t window, xcb_atom_t extents)
{
    const std::vector<uint32_t> ltrb = cardinals(c, window, extents, XCB_ATOM_CARDINAL, 4);
    if (ltrb.size() < 4)
        return std::nullopt;
    // A frame beyond any screen is a lie; it would only make the window vanish.
    constexpr uint32_t mostPlausible = 4096;
    if (std::any_of(ltrb.begin(), ltrb.end(), [](uint32_t v) { return v > mostPlausible; }))
        return std::nullopt;
    return FrameExtents{int(ltrb[0]), int(ltrb[1]), int(ltrb[2]), int(ltrb[3])};
}

// Asks the window manager which frame it will give this unmapped window, when
// it says it answers such a question (kwin does not); waits briefly.
std::optional<FrameExtents> askFrameBeforeMapping(xcb_connection_t *c, xcb_window_t window)
{
    const xcb_window_t root = rootOf(c);
    const xcb_atom_t request = atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    const std::vector<uint32_t> supported = cardinals(c, root, atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 1024);
    if (std::find(supported.begin(), supported.end(), request) == supported.end())
        return std::nullopt;

    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = request;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(c);

    const xcb_atom_t extents = atom(c, "_NET_FRAME_EXTENTS");
    const auto deadline = std::chrono::steady_clock::now() + frameAnswerWait;
    while (std::chrono::steady_clock::now() < deadline) {
        if (std::optional<FrameExtents> frame = reportedFrame(c, window, extents))
            return frame;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return std::nullopt;
}

std::optional<PixelRect> xClientRect(xcb_connection_t *c, xcb_window_t window)
{
    XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    XcbReply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, rootOf(c), 0, 0), nullptr));
    if (!geometry || !origin)
        return std::nullopt;
    return PixelRect{origin->dst_x, origin->dst_y, geometry->width, geometry->height};
}

bool viewable(xcb_connection_t *c, xcb_window_t window)
{
    XcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

// The frame a reparenting window manager drew, measured from the window that
// holds the client: for managers that never set _NET_FRAME_EXTENTS.
std::optional<FrameExtents> measuredFrame(xcb_connection_t *c, xcb_window_t window, const PixelRect &client)
{
    const xcb_window_t root = rootOf(c);
    xcb_window_t top = window;
    for (int depth = 0; depth < 16; ++depth) {
        XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, top), nullptr));
        if (!tree)
            return std::nullopt;
        if (tree->parent == root)
            break;
        top = tree->parent;
    }
    if (top == window)
        return std::nullopt;  // not reparented (yet)
    const std::optional<PixelRect> frame = xClientRect(c, top);
    if (!frame)
        return std::nullopt;
    return FrameExtents{client.x - frame->x, frame->x + frame->width - client.x - client.width, client.y - frame->y,
                        frame->y + frame->height - client.y - client.height};
}

} // namespace

WindowPlacer::WindowPlacer(QWidget *window, const PixelRect &outer) : QObject(window), m_window(window)
{
    m_quiet.setSingleShot(true);
    connect(&m_quiet, &QTimer::timeout, this, &WindowPlacer::look);
    xcb_connection_t *c = x11Connection();
    if (!c)
        return;  // not X11: the fixed size Qt was given is all there is
    m_id = uint32_t(window->winId());
    m_frameExtentsAtom = atom(c, "_NET_FRAME_EXTENTS");
    m_managed = windowManagerPresent(c);
    const std::optional<FrameExtents> frame = m_managed ? askFrameBeforeMapping(c, m_id) : FrameExtents{};
    ask(m_placement.start(outer, frame));
    window->installEventFilter(this);
    qApp->installNativeEventFilter(this);
}

WindowPlacer::~WindowPlacer()
{
    if (qApp)
        qApp->removeNativeEventFilter(this);
}

WindowPlacer *WindowPlacer::of(const QWidget *window)
{
    return window ? window->findChild<WindowPlacer *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void WindowPlacer::setOuterHeight(int height)
{
    if (!m_id) {
        m_window->setFixedHeight(std::max(1, int(std::lround(height / scaleOf(m_window)))));
        return;
    }
    // Where a placed window stands now (the user may just have moved it);
    // one still being placed may be caught half way into its frame, and goes
    // to the corner it is being taken to.
    xcb_connection_t *c = x11Connection();
    if (m_placement.state() != WindowPlacement::State::Placing)
        if (const std::optional<PixelRect> client = xClientRect(c, m_id))
            m_placement.configureSeen(*client);
    if (const std::optional<PlacementRequest> request = m_placement.setOuterHeight(height))
        ask(*request);
    else
        schedule();
}

PixelRect WindowPlacer::clientRect() const
{
    xcb_connection_t *c = x11Connection();
    return (c && m_id ? xClientRect(c, m_id) : std::nullopt).value_or(PixelRect{});
}

PixelRect WindowPlacer::outerRect() const
{
    xcb_connection_t *c = x11Connection();
    const std::optional<PixelRect> client = c && m_id ? xClientRect(c, m_id) : std::nullopt;
    if (!client)
        return {};
    std::optional<FrameExtents> frame = reportedFrame(c, m_id, m_frameExtentsAtom);
    if (!frame && m_managed)
        frame = measuredFrame(c, m_id, *client);
    return outerOf(*client, frame.value_or(FrameExtents{}));
}

bool WindowPlacer::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    switch (event->response_type & 0x7f) {
    case XCB_CONFIGURE_NOTIFY:
        if (reinterpret_cast<const xcb_configure_notify_event_t *>(event)->window == m_id) {
            // Sequence numbers count up from the request; a configure with one
            // below it was sent before the server had read the request.
            if (std::int32_t(event->full_sequence - m_requestSequence) >= 0)
                m_answered = true;
            schedule();
        }
        break;
    case XCB_MAP_NOTIFY:
        if (reinterpret_cast<const xcb_map_notify_event_t *>(event)->window == m_id)
            schedule();
        break;
    case XCB_REPARENT_NOTIFY:
        if (reinterpret_cast<const xcb_reparent_notify_event_t *>(event)->window == m_id)
            schedule();
        break;
    case XCB_PROPERTY_NOTIFY: {
        const auto *property = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        if (property->window == m_id && property->atom == m_frameExtentsAtom)
            schedule();
        break;
    }
    default:
        break;
    }
    return false;
}

bool WindowPlacer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Show) {
        m_hintsStale = true;
        m_placement.shown();
        schedule();
    }
    return false;
}

void WindowPlacer::schedule()
{
    // An answer to the last request gets its time before anyone looks.
    const int answerLeft = m_sinceRequest.isValid() ? answerMs - int(m_sinceRequest.elapsed()) : 0;
    m_quiet.start(std::max(quietMs, answerLeft));
}

void WindowPlacer::look()
{
    xcb_connection_t *c = x11Connection();
    if (!c || !m_window)
        return;
    if (!m_answered && m_sinceRequest.isValid() && m_sinceRequest.elapsed() < unansweredMs) {
        m_quiet.start(answerMs);
        return;
    }
    const std::optional<PixelRect> client = xClientRect(c, m_id);
    if (!client)
        return;
    const bool mapped = viewable(c, m_id);
    if (m_managed) {
        if (std::optional<FrameExtents> frame = reportedFrame(c, m_id, m_frameExtentsAtom))
            m_placement.frameSeen(*frame);
        else if (mapped)
            if (std::optional<FrameExtents> measured = measuredFrame(c, m_id, *client))
                m_placement.frameSeen(*measured);
    }
    m_placement.configureSeen(*client);
    if (const std::optional<PlacementRequest> request = m_placement.next()) {
        ask(*request);
    } else if (m_hintsStale && mapped) {
        m_hintsStale = false;
        writeSizeHints(m_lastRequest);
        xcb_flush(c);
    }
}

void WindowPlacer::ask(const PlacementRequest &request)
{
    xcb_connection_t *c = x11Connection();
    if (!c)
        return;
    m_lastRequest = request;
    keepQtInStep(request);
    writeSizeHints(request);
    // The position goes with every request: given a size alone, some managers
    // (openbox) pull a growing window back onto the screen.
    const uint32_t values[] = {uint32_t(request.clientX), uint32_t(request.clientY), uint32_t(request.clientWidth),
                               uint32_t(request.clientHeight)};
    m_requestSequence = xcb_configure_window(c, m_id,
                                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH
                                                 | XCB_CONFIG_WINDOW_HEIGHT,
                                             values)
                            .sequence;
    m_answered = false;
    xcb_flush(c);
    m_sinceRequest.start();
    schedule();
}

// WM_NORMAL_HINTS (ICCCM 4.1.2.3): a fixed size, which is what makes window
// managers drop maximise and the resize handles, and static gravity, so the
// position asked for is the client's own, as Qt's hints say too.
void WindowPlacer::writeSizeHints(const PlacementRequest &request)
{
    enum : uint32_t { PPosition = 4, PSize = 8, PMinSize = 16, PMaxSize = 32, PWinGravity = 512 };
    uint32_t hints[18] = {};
    hints[0] = PPosition | PSize | PMinSize | PMaxSize | PWinGravity;
    hints[1] = uint32_t(request.clientX);
    hints[2] = uint32_t(request.clientY);
    hints[3] = hints[5] = hints[7] = uint32_t(request.clientWidth);
    hints[4] = hints[6] = hints[8] = uint32_t(request.clientHeight);
    hints[17] = XCB_GRAVITY_STATIC;
    xcb_connection_t *c = x11Connection();
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18,
                        hints);
}

// Before the window is shown, Qt's own fixed size and position, in its scaled
// units, follow the request: Qt writes them into the size hints when it shows
// the window, and window managers place a new window by those hints. Once it
// is shown, Qt is left alone: its resize would ask the manager once more with
// its own rounding, and it learns the new size from the configure anyway.
void WindowPlacer::keepQtInStep(const PlacementRequest &request)
{
    if (m_window->isVisible())
        return;
    const double scale = scaleOf(m_window);
    const QSize size(std::max(1, int(std::lround(request.clientWidth / scale))),
                     std::max(1, int(std::lround(request.clientHeight / scale))));
    m_window->setFixedSize(size);
    m_window->setGeometry(QRect(QPoint(int(std::lround(request.clientX / scale)),
                                       int(std::lround(request.clientY / scale))),
                                size));
}

PixelRect deviceScreenRect()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    xcb_connection_t *c = x11Connection();
    if (c && QGuiApplication::screens().size() == 1) {
        const xcb_screen_t *x = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        return {0, 0, x->width_in_pixels, x->height_in_pixels};
    }
    const double scale = screen->devicePixelRatio();
    const QRect g = screen->geometry();
    return {int(std::lround(g.x() * scale)), int(std::lround(g.y() * scale)), int(std::lround(g.width() * scale)),
            int(std::lround(g.height() * scale))};
}

double scaleOf(const QWidget *window)
{
    const double scale = window ? window->devicePixelRatioF() : 1.0;
    return scale > 0 && std::isfinite(scale) ? scale : 1.0;
}

} // namespace tarnelo::windowing
