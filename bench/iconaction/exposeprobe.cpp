/*
 * Measures how long a window takes to be repainted after a covering window disappears. A green
 * target window has a red cover over its middle. A one-millisecond precise timer steps through
 * covering, uncovering and resting, each time reading the single screen pixel at the cover's
 * centre. prepare() must first see the target on screen. start() then collects a number of samples
 * in milliseconds, optionally only while a condition holds.
 */
#include "exposeprobe.h"

#include "localhttpserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

namespace tarnelo::bench {
namespace {

const QRect targetRect(40, 40, 240, 180);
const QRect coverRect(100, 80, 120, 90);
const QPoint probePoint = coverRect.center();
constexpr QRgb green = 0xff00c000;
constexpr QRgb red = 0xffd00000;
constexpr int restTicks = 20; // between samples, in poll ticks

void prepareWindow(QWidget &window, const QRect &rect, QRgb colour)
{
    // Bypassing the window manager places both windows exactly at their rectangles, with no frame.
    // Filling the background paints the palette colour without a paint handler.
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    window.setGeometry(rect);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(colour));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
}

} // namespace

ExposeProbe::ExposeProbe()
{
    prepareWindow(m_target, targetRect, green);
    prepareWindow(m_cover, coverRect, red);
    m_poll.setTimerType(Qt::PreciseTimer);
    m_poll.setInterval(1);
    connect(&m_poll, &QTimer::timeout, this, &ExposeProbe::step);
}

bool ExposeProbe::prepare()
{
    m_target.show();
    QElapsedTimer clock;
    clock.start();
    // Waits up to five seconds for the target's green to reach the screen.
    while (probedPixel() != green && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return probedPixel() == green;
}

void ExposeProbe::start(int samples, std::function<bool()> condition)
{
    m_left = samples;
    m_condition = std::move(condition);
    m_samplesMs.clear();
    m_cover.show();
    m_phase = Phase::Covering;
    m_poll.start();
}

QRgb ExposeProbe::probedPixel() const
{
    const QImage pixel
        = QGuiApplication::primaryScreen()->grabWindow(0, probePoint.x(), probePoint.y(), 1, 1).toImage();
    // Forcing alpha opaque lets the pixel compare equal to the green and red constants. A failed
    // grab gives 0, which matches neither.
    return pixel.isNull() ? 0 : pixel.pixel(0, 0) | 0xff000000;
}

void ExposeProbe::step()
{
    switch (m_phase) {
    case Phase::Covering:
        if (probedPixel() != red)
            return;
        // Without a condition every sample counts.
        m_counts = !m_condition || m_condition();
        m_uncoveredNs = testing::steadyNowNs();
        m_cover.hide();
        m_phase = Phase::Uncovering;
        return;
    case Phase::Uncovering:
        if (probedPixel() != green)
            return;
        // The condition is asked again at repaint, so a request that ended in between drops the
        // sample.
        if (m_counts && (!m_condition || m_condition()))
            m_samplesMs.push_back(double(testing::steadyNowNs() - m_uncoveredNs) / 1e6);
        if (--m_left == 0) {
            m_poll.stop();
            return;
        }
        // About 20 ms of rest at the one-millisecond interval before covering again.
        m_restTicks = restTicks;
        m_phase = Phase::Resting;
        return;
    case Phase::Resting:
        if (--m_restTicks > 0)
            return;
        m_cover.show();
        m_phase = Phase::Covering;
        return;
    }
}

} // namespace tarnelo::bench
