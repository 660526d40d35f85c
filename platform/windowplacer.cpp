#include "platform/windowplacer.h"

#include "platform/x11window.h"
#include "core/geometry.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QWindow>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <optional>

namespace tarnelo::windowing {
namespace {

// What each window's placement saw and asked for (device pixels): a window
// that is not where it belongs tells why with QT_LOGGING_RULES=tarnelo.placement.debug=true.
Q_LOGGING_CATEGORY(placementLog, "tarnelo.placement", QtWarningMsg)

// How long the window must be quiet before the placement looks at it, and how
// long an answer to a request may take.
constexpr int quietMs = 40;
constexpr int answerMs = 200;
// How long a request without any configure in answer is waited for: a busy
// manager answers seconds late, and a position looked at before then is not
// its decision but the window's old one.
constexpr int unansweredMs = 2000;

// The client rectangle a request asks for.
PixelRect clientOf(const PlacementRequest &request)
{
    return {request.clientX, request.clientY, request.clientWidth, request.clientHeight};
}

} // namespace

WindowPlacer::WindowPlacer(QWidget *window, const PixelRect &outer) : QObject(window), m_window(window)
{
    m_quiet.setSingleShot(true);
    connect(&m_quiet, &QTimer::timeout, this, &WindowPlacer::review);
    if (!x11::available())
        return; // not X11: the fixed size Qt was given is all there is
    m_id = uint32_t(window->winId());
    m_frameExtentsAtom = x11::atom("_NET_FRAME_EXTENTS");
    m_frameDrawnAtom = x11::atom("_NET_WM_FRAME_DRAWN");
    m_frameTimingsAtom = x11::atom("_NET_WM_FRAME_TIMINGS");
    m_frameCounter = x11::beginFirstFrame(m_id);
    m_managed = x11::windowManagerPresent();
    if (m_managed) {
        // The frame a manager answers with depends on the hints: icewm draws
        // no resize handles around a window of a fixed size.
        x11::writeFixedSizeHints(m_id, {outer.x, outer.y, outer.width, outer.height});
        // Mapped, the window stays out of sight until it rests at its place:
        // kwin tells its frame only once it has mapped the window.
        x11::setShownByCompositor(m_id, false);
        m_hidden = true;
    }
    const std::optional<FrameExtents> frame = m_managed ? x11::askFrameBeforeMapping(m_id) : FrameExtents{};
    ask(m_placement.start(outer, frame));
    window->installEventFilter(this);
    qApp->installNativeEventFilter(this);
}

WindowPlacer::~WindowPlacer()
{
    if (qApp)
        qApp->removeNativeEventFilter(this);
    x11::destroyCounter(m_frameCounter);
}

void WindowPlacer::setOuterHeight(int height)
{
    if (!m_id) {
        m_window->setFixedHeight(std::max(1, deviceToQt(height, scaleOf(m_window))));
        return;
    }
    // Where a placed window stands now (the user may just have moved it);
    // one still being placed may be caught half way into its frame, and goes
    // to the corner it is being taken to.
    if (m_placement.state() != WindowPlacement::State::Placing)
        if (const std::optional<PixelRect> client = x11::clientRect(m_id))
            m_placement.configureSeen(*client);
    if (const std::optional<PlacementRequest> request = m_placement.setOuterHeight(height))
        ask(*request);
    else
        schedule();
}

PixelRect WindowPlacer::clientRect() const
{
    return (m_id ? x11::clientRect(m_id) : std::nullopt).value_or(PixelRect{});
}

PixelRect WindowPlacer::outerRect() const
{
    const std::optional<PixelRect> client = m_id ? x11::clientRect(m_id) : std::nullopt;
    if (!client)
        return {};
    std::optional<FrameExtents> frame = x11::reportedFrame(m_id, m_frameExtentsAtom);
    if (!frame && m_managed)
        frame = x11::measuredFrame(m_id, *client);
    return outerOf(*client, frame.value_or(FrameExtents{}));
}

bool WindowPlacer::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    if (x11::isFrameReport(message, m_id, m_frameDrawnAtom, m_frameTimingsAtom))
        return true; // Qt would only warn that it does not know them
    const x11::PlacementEvent seen = x11::placementEvent(message, m_id, m_frameExtentsAtom);
    if (!seen.concerns)
        return false;
    // Sequence numbers count up from the request; a configure with one below
    // it was sent before the server had read the request.
    if (seen.configure && std::int32_t(seen.sequence - m_requestSequence) >= 0
        && m_answers.answersLatest(seen.width, seen.height))
        m_answered = true;
    schedule();
    return false;
}

bool WindowPlacer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Show) {
        m_hintsStale = true;
        m_placement.shown();
        schedule();
    }
    // The window paints once it is exposed, and flushes what it painted to the
    // server after the paint events: the frame ends in the events after that.
    if (watched == m_window && event->type() == QEvent::Paint && m_frameCounter && !m_firstFrameEnded)
        QMetaObject::invokeMethod(this, &WindowPlacer::endFirstFrame, Qt::QueuedConnection);
    return false;
}

void WindowPlacer::schedule()
{
    // An answer to the last request gets its time before anyone looks.
    const int answerLeft = m_sinceRequest.isValid() ? answerMs - int(m_sinceRequest.elapsed()) : 0;
    m_quiet.start(std::max(quietMs, answerLeft));
}

void WindowPlacer::review()
{
    if (!x11::available() || !m_window)
        return;
    if (!m_answered && m_sinceRequest.isValid() && m_sinceRequest.elapsed() < unansweredMs) {
        m_quiet.start(answerMs);
        return;
    }
    const std::optional<PixelRect> client = x11::clientRect(m_id);
    if (!client)
        return;
    const bool mapped = x11::viewable(m_id);
    // A manager that never says its frame, nor lets it be measured, gets the
    // window shown all the same, a while after it mapped it.
    if (mapped && m_hidden && !m_showBound) {
        m_showBound = true;
        QTimer::singleShot(unansweredMs, this, &WindowPlacer::showToCompositor);
    }
    if (m_managed) {
        std::optional<FrameExtents> frame = x11::reportedFrame(m_id, m_frameExtentsAtom);
        if (!frame && mapped)
            frame = x11::measuredFrame(m_id, *client);
        if (frame) {
            qCDebug(placementLog, "window %u: frame %d,%d,%d,%d", m_id, frame->left, frame->right, frame->top,
                    frame->bottom);
            m_placement.frameSeen(*frame);
        }
    }
    m_placement.configureSeen(*client);
    qCDebug(placementLog, "window %u: client %d,%d %dx%d, %s, state %d", m_id, client->x, client->y, client->width,
            client->height, mapped ? "viewable" : "not viewable", int(m_placement.state()));
    // A compositing manager that sent a sync request with its configure shows
    // nothing new of the window until the window has drawn a frame since. Qt
    // draws only when the size it knows changed, so a configure that only
    // moved the window could leave it waiting.
    if (mapped && m_window->isVisible())
        m_window->update();
    // The first frame ends here at the latest, once Qt knows the window is
    // exposed: should children cover the whole window, it gets no paint event
    // of its own. A repaint paints and flushes at once.
    if (mapped && m_frameCounter && !m_firstFrameEnded) {
        const QWindow *handle = m_window->windowHandle();
        if (handle && handle->isExposed()) {
            m_window->repaint();
            endFirstFrame();
        } else {
            m_quiet.start(quietMs);
        }
    }
    if (const std::optional<PlacementRequest> request = m_placement.next()) {
        ask(*request);
        return;
    }
    if (m_hintsStale && mapped) {
        m_hintsStale = false;
        x11::writeFixedSizeHints(m_id, clientOf(m_lastRequest));
        x11::flush();
    }
    if (mapped && m_placement.readyToShow())
        showToCompositor();
}

void WindowPlacer::showToCompositor()
{
    if (!m_hidden)
        return;
    m_hidden = false;
    x11::setShownByCompositor(m_id, true);
    x11::flush();
}

void WindowPlacer::endFirstFrame()
{
    if (m_firstFrameEnded)
        return;
    m_firstFrameEnded = true;
    x11::endFrame(m_frameCounter);
}

void WindowPlacer::ask(const PlacementRequest &request)
{
    if (!x11::available())
        return;
    m_lastRequest = request;
    qCDebug(placementLog, "window %u: asks for client %d,%d %dx%d", m_id, request.clientX, request.clientY,
            request.clientWidth, request.clientHeight);
    keepQtInStep(request);
    x11::writeFixedSizeHints(m_id, clientOf(request));
    // The position goes with every request: given a size alone, some managers
    // (openbox) pull a growing window back onto the screen.
    m_requestSequence = x11::configure(m_id, clientOf(request));
    m_answers.asked(request);
    m_answered = false;
    x11::flush();
    m_sinceRequest.start();
    schedule();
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
    const QSize size(std::max(1, deviceToQt(request.clientWidth, scale)),
                     std::max(1, deviceToQt(request.clientHeight, scale)));
    m_window->setFixedSize(size);
    m_window->setGeometry(QRect(QPoint(deviceToQt(request.clientX, scale), deviceToQt(request.clientY, scale)), size));
}

PixelRect deviceScreenRect()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    if (QGuiApplication::screens().size() == 1)
        if (const std::optional<PixelRect> root = x11::rootRect())
            return *root;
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
