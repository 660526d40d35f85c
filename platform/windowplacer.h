#pragma once

// Keeps a top-level window at its outer rectangle on X11 (see
// core/windowplacement.h for the decisions). It watches the window's
// configure, map and _NET_FRAME_EXTENTS events, waits until they have been
// quiet for a moment, and only then asks the window manager for what the
// placement wants. Requests go straight to X in device pixels, so a frame of
// odd size at Qt scale factor 2, or any fractional factor, still gives the
// exact outer rectangle. Nothing is asked from inside an event handler, so a
// request can never re-enter the code that made it. Under a window manager,
// a compositing one draws nothing of the window until it rests at its place
// (kwin says which frame it draws only once the window is mapped).

#include "core/windowplacement.h"

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdint>

namespace tarnelo::windowing {

class WindowPlacer : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    // `window` is hidden and its native window exists; `outer` is in device
    // pixels. The placer belongs to the window.
    WindowPlacer(QWidget *window, const PixelRect &outer);
    ~WindowPlacer() override;

    // A new outer height in device pixels; the top-left corner stays.
    void setOuterHeight(int height);

    // The client and the outer rectangle of the window in device pixels, as
    // far as known (empty when unknown).
    PixelRect clientRect() const;
    PixelRect outerRect() const;

    // The window it places.
    QWidget *window() const { return m_window; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void schedule();
    // Reads where the window is and the frame it has, and asks for what the
    // placement wants next; run once the window has been quiet for a moment.
    void review();
    void ask(const PlacementRequest &request);
    void keepQtInStep(const PlacementRequest &request);
    void endFirstFrame();
    void showToCompositor();

    QPointer<QWidget> m_window;
    std::uint32_t m_id = 0;
    bool m_managed = false;
    WindowPlacement m_placement;
    PlacementRequest m_lastRequest;
    // Qt writes its own size hints (rounded to its scaled units) when it shows
    // the window; ours go back once it is mapped.
    bool m_hintsStale = false;
    QTimer m_quiet;
    QElapsedTimer m_sinceRequest;
    // The last request's sequence number, and whether a configure of the
    // window generated after the server read it (the manager's answer, moved
    // or not) has come in yet.
    std::uint32_t m_requestSequence = 0;
    bool m_answered = true;
    RequestAnswers m_answers;
    std::uint32_t m_frameExtentsAtom = 0;
    // Kept out of sight by a compositing manager until it rests at its place.
    bool m_hidden = false;
    bool m_showBound = false;
    // The window's first frame, for a compositing manager (see
    // x11::beginFirstFrame): ended once the window has painted after mapping.
    std::uint32_t m_frameCounter = 0;
    bool m_firstFrameEnded = false;
    std::uint32_t m_frameDrawnAtom = 0;
    std::uint32_t m_frameTimingsAtom = 0;
};

// The whole primary screen in device pixels.
PixelRect deviceScreenRect();

// Qt's scale factor for the window (1 when there is none).
double scaleOf(const QWidget *window);

} // namespace tarnelo::windowing
