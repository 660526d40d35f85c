#include "platform/x11window.h"

#include "core/cresource.h"
#include "core/framecounter.h"

#include <QAbstractNativeEventFilter>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <xcb/sync.h>
#include <xcb/xcb_icccm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace tarnelo::windowing::x11 {
namespace {

// How long a window manager that offers _NET_REQUEST_FRAME_EXTENTS may take to
// answer it before the window is shown anyway. It answers within milliseconds
// when idle; a busy one (icewm beside two busy loops) took more than 350 ms,
// and a window mapped before the answer is seen at the wrong size by a manager
// that does not composite.
constexpr auto frameAnswerWait = std::chrono::milliseconds(1000);

// Ends a local event loop when a property of one window changes: the window
// manager's answer arrives as a PropertyNotify, which Qt's windows select.
class PropertyChangeWatch : public QAbstractNativeEventFilter
{
public:
    PropertyChangeWatch(QEventLoop &loop, xcb_window_t window, xcb_atom_t property)
        : m_loop(loop), m_window(window), m_property(property)
    {
        qGuiApp->installNativeEventFilter(this);
    }
    ~PropertyChangeWatch() override { qGuiApp->removeNativeEventFilter(this); }
    PropertyChangeWatch(const PropertyChangeWatch &) = delete;
    PropertyChangeWatch &operator=(const PropertyChangeWatch &) = delete;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto *property = static_cast<const xcb_property_notify_event_t *>(message);
        if (property->window == m_window && property->atom == m_property)
            m_loop.quit();
        return false;
    }

private:
    QEventLoop &m_loop;
    const xcb_window_t m_window;
    const xcb_atom_t m_property;
};

// xcb's replies are malloc'ed and freed with free().
void freeReply(void *reply)
{
    std::free(reply);
}
template <typename T>
using XcbReply = CResource<T, freeReply>;

xcb_sync_int64_t syncValue(const FrameCounter &counter)
{
    const FrameCounter::Halves halves = counter.halves();
    return {halves.hi, halves.lo};
}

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
    if (std::optional<FrameExtents> frame = reportedFrame(c, window, extents))
        return frame;
    // The answer comes through the event loop, which sleeps until it (or the
    // bound) arrives. The property read above went to the server after the
    // request, so an answer set since then is a change still to come as an
    // event. The user's input waits: no handler of the program runs in here.
    QEventLoop loop;
    const PropertyChangeWatch watch(loop, window, extents);
    QTimer bound;
    bound.setSingleShot(true);
    bound.setTimerType(Qt::PreciseTimer);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    bound.start(frameAnswerWait);
    while (bound.isActive()) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (std::optional<FrameExtents> frame = reportedFrame(c, window, extents))
            return frame;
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
        return std::nullopt; // not reparented (yet)
    const std::optional<PixelRect> frame = xClientRect(c, top);
    if (!frame)
        return std::nullopt;
    return FrameExtents{client.x - frame->x, frame->x + frame->width - client.x - client.width, client.y - frame->y,
                        frame->y + frame->height - client.y - client.height};
}

// _MOTIF_WM_HINTS: the functions a window manager offers for the window and
// the decorations it draws. Qt writes them from the window's flags and always
// keeps "resize" among the functions and resize handles among the decorations,
// so managers that read them (icewm) offer resizing and full screen for a
// window whose size is fixed. Both lose resize, the functions maximise too; the
// rest stays as Qt wrote it.
void withdrawResizeAndMaximise(xcb_connection_t *c, xcb_window_t window)
{
    constexpr uint32_t hintsFunctions = 1, hintsDecorations = 2, decorResizeHandles = 4;
    constexpr uint32_t funcAll = 1, funcResize = 2, funcMove = 4, funcMinimise = 8, funcMaximise = 16, funcClose = 32;
    const xcb_atom_t motif = atom(c, "_MOTIF_WM_HINTS");
    std::vector<uint32_t> hints = cardinals(c, window, motif, motif, 5);
    hints.resize(5, 0); // flags, functions, decorations, input mode, status
    if (!(hints[0] & hintsFunctions) || (hints[1] & funcAll))
        hints[1] = funcMove | funcMinimise | funcClose; // "all" spelt out
    hints[0] |= hintsFunctions;
    hints[1] &= ~(funcResize | funcMaximise);
    if (hints[0] & hintsDecorations)
        hints[2] &= ~decorResizeHandles;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, motif, motif, 32, 5, hints.data());
}

} // namespace

bool available()
{
    return x11Connection() != nullptr;
}

std::uint32_t atom(const char *name)
{
    xcb_connection_t *c = x11Connection();
    return c ? atom(c, name) : xcb_atom_t(XCB_ATOM_NONE);
}

bool windowManagerPresent()
{
    xcb_connection_t *c = x11Connection();
    return c && windowManagerPresent(c);
}

std::optional<FrameExtents> reportedFrame(std::uint32_t window, std::uint32_t extentsAtom)
{
    xcb_connection_t *c = x11Connection();
    return c ? reportedFrame(c, window, extentsAtom) : std::nullopt;
}

std::optional<FrameExtents> askFrameBeforeMapping(std::uint32_t window)
{
    xcb_connection_t *c = x11Connection();
    return c ? askFrameBeforeMapping(c, window) : std::nullopt;
}

std::optional<FrameExtents> measuredFrame(std::uint32_t window, const PixelRect &client)
{
    xcb_connection_t *c = x11Connection();
    return c ? measuredFrame(c, window, client) : std::nullopt;
}

std::optional<PixelRect> clientRect(std::uint32_t window)
{
    xcb_connection_t *c = x11Connection();
    return c ? xClientRect(c, window) : std::nullopt;
}

bool viewable(std::uint32_t window)
{
    xcb_connection_t *c = x11Connection();
    return c && viewable(c, window);
}

PlacementEvent placementEvent(const void *message, std::uint32_t window, std::uint32_t extentsAtom)
{
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    switch (event->response_type & 0x7f) {
    case XCB_CONFIGURE_NOTIFY: {
        const auto *configure = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
        if (configure->window != window)
            return {};
        return {.concerns = true,
                .configure = true,
                .sequence = event->full_sequence,
                .width = configure->width,
                .height = configure->height};
    }
    case XCB_MAP_NOTIFY:
        return {.concerns = reinterpret_cast<const xcb_map_notify_event_t *>(event)->window == window};
    case XCB_REPARENT_NOTIFY:
        return {.concerns = reinterpret_cast<const xcb_reparent_notify_event_t *>(event)->window == window};
    case XCB_PROPERTY_NOTIFY: {
        const auto *property = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        return {.concerns = property->window == window && property->atom == extentsAtom};
    }
    default:
        return {};
    }
}

std::uint32_t configure(std::uint32_t window, const PixelRect &client)
{
    xcb_connection_t *c = x11Connection();
    if (!c)
        return 0;
    const uint32_t values[] = {uint32_t(client.x), uint32_t(client.y), uint32_t(client.width), uint32_t(client.height)};
    return xcb_configure_window(
               c, window,
               XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values)
        .sequence;
}

// WM_NORMAL_HINTS (ICCCM 4.1.2.3): a fixed size, which is what makes window
// managers drop maximise and the resize handles, and static gravity, so the
// position asked for is the client's own, as Qt's hints say too.
void writeFixedSizeHints(std::uint32_t window, const PixelRect &client)
{
    xcb_connection_t *c = x11Connection();
    if (!c)
        return;
    xcb_size_hints_t hints{};
    // Qt's hints say the position asked for is the client's own, and so do these.
    xcb_icccm_size_hints_set_position(&hints, 0, client.x, client.y);
    xcb_icccm_size_hints_set_size(&hints, 0, client.width, client.height);
    xcb_icccm_size_hints_set_min_size(&hints, client.width, client.height);
    xcb_icccm_size_hints_set_max_size(&hints, client.width, client.height);
    xcb_icccm_size_hints_set_win_gravity(&hints, XCB_GRAVITY_STATIC);
    xcb_icccm_set_wm_normal_hints(c, window, &hints);
    withdrawResizeAndMaximise(c, window);
}

void setShownByCompositor(std::uint32_t window, bool shown)
{
    xcb_connection_t *c = x11Connection();
    if (!c)
        return;
    const xcb_atom_t opacity = atom(c, "_NET_WM_WINDOW_OPACITY");
    if (shown) {
        xcb_delete_property(c, window, opacity); // fully opaque, as if never set
        return;
    }
    const uint32_t transparent = 0;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, opacity, XCB_ATOM_CARDINAL, 32, 1, &transparent);
}

std::uint32_t beginFirstFrame(std::uint32_t window)
{
    xcb_connection_t *c = x11Connection();
    if (!c)
        return 0;
    const xcb_query_extension_reply_t *sync = xcb_get_extension_data(c, &xcb_sync_id);
    const bool syncPresent = sync && sync->present;
    const xcb_atom_t property = syncPresent ? atom(c, "_NET_WM_SYNC_REQUEST_COUNTER") : xcb_atom_t(XCB_ATOM_NONE);
    const std::optional<uint32_t> basic = FrameCounter::basicCounter(
        syncPresent, syncPresent ? cardinals(c, window, property, XCB_ATOM_CARDINAL, 1) : std::vector<uint32_t>());
    if (!basic)
        return 0;
    const xcb_sync_counter_t counter = xcb_generate_id(c);
    xcb_sync_create_counter(c, counter, syncValue(FrameCounter::firstFrame()));
    const std::array<uint32_t, 2> listing = FrameCounter::listing(*basic, counter);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_CARDINAL, 32, uint32_t(listing.size()),
                        listing.data());
    return counter;
}

void endFrame(std::uint32_t counter)
{
    xcb_connection_t *c = x11Connection();
    if (!c || !counter)
        return;
    xcb_sync_set_counter(c, counter, syncValue(FrameCounter::firstFrame().drawn()));
    xcb_flush(c);
}

void destroyCounter(std::uint32_t counter)
{
    xcb_connection_t *c = x11Connection();
    if (!c || !counter)
        return;
    xcb_sync_destroy_counter(c, counter);
    xcb_flush(c);
}

bool isFrameReport(const void *message, std::uint32_t window, std::uint32_t drawnAtom, std::uint32_t timingsAtom)
{
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto *client = static_cast<const xcb_client_message_event_t *>(message);
    if (client->window != window)
        return false;
    return client->type == drawnAtom || client->type == timingsAtom;
}

void writeName(std::uint32_t window, const QString &name)
{
    xcb_connection_t *c = x11Connection();
    if (!c)
        return;
    // Qt hands Xlib the name's UTF-8 bytes as text in the C library's locale,
    // which garbles it under another encoding (zh_CN.GBK). UTF8_STRING reads
    // the same for readers in every locale (Xlib converts it); COMPOUND_TEXT
    // does not: its form follows the writer's locale, and a reader in GBK
    // cannot read the form made in a UTF-8 one, where newer Qt moves a process
    // started in another.
    const bool latin1 = std::all_of(name.begin(), name.end(), [](QChar ch) { return ch.unicode() <= 0xff; });
    const QByteArray bytes = latin1 ? name.toLatin1() : name.toUtf8();
    const xcb_atom_t type = latin1 ? xcb_atom_t(XCB_ATOM_STRING) : atom(c, "UTF8_STRING");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, type, 8, uint32_t(bytes.size()),
                        bytes.constData());
    xcb_flush(c);
}

void flush()
{
    if (xcb_connection_t *c = x11Connection())
        xcb_flush(c);
}

std::optional<PixelRect> rootRect()
{
    xcb_connection_t *c = x11Connection();
    if (!c)
        return std::nullopt;
    const xcb_screen_t *x = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    return PixelRect{0, 0, x->width_in_pixels, x->height_in_pixels};
}

} // namespace tarnelo::windowing::x11
