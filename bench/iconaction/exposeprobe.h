#pragma once

// How long the program takes to repaint a window that has just been uncovered:
// a green window, a red one laid over part of it (both outside the window
// manager's control, so nothing but the X server stands between them), and a
// one-pixel look at the screen where the red one was. Each sample maps the
// cover, waits until the screen shows it, unmaps it and times until the screen
// shows green there again: the X server's expose, Qt's handling of it and the
// window's repaint. The probe runs on timers, so it samples whatever loop is
// dispatching events, a request's wait included.

#include <QObject>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

namespace tarnelo::bench {

class ExposeProbe : public QObject
{
public:
    ExposeProbe();

    // Shows the green window and waits until it is on the screen.
    bool prepare();
    // Starts `samples` cover-uncover cycles; a sample counts only when
    // `condition` holds as the cover goes (a request outstanding, say).
    void start(int samples, std::function<bool()> condition);
    bool isFinished() const { return m_left == 0; }
    const std::vector<double> &samplesMs() const { return m_samplesMs; }

private:
    enum class Phase { Covering, Uncovering, Resting };
    QRgb probedPixel() const;
    void step();

    QWidget m_target;
    QWidget m_cover;
    QTimer m_poll;
    Phase m_phase = Phase::Resting;
    int m_left = 0;
    int m_restTicks = 0;
    qint64 m_uncoveredNs = 0;
    bool m_counts = false;
    std::function<bool()> m_condition;
    std::vector<double> m_samplesMs;
};

} // namespace tarnelo::bench
