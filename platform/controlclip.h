#pragma once

// Keeps a window's controls out of the bottom rows that the least frame would
// cover (core/geometry.h, visiblePartOfControl): under a manager that draws a
// thinner frame, or none, the client area is that much taller, and a control
// laid out just below it (the browser window's action buttons) would peek out.
// A control cleared that way still takes the focus, as it would out of view.

#include <QObject>

class QWidget;

namespace tarnelo::windowing {

class ControlClip : public QObject
{
    Q_OBJECT

public:
    // `outerHeight` in Qt's units; belongs to the window.
    ControlClip(QWidget *window, int outerHeight);

    // A new outer height, asked for: applied once the client area has it.
    void setOuterHeight(int outerHeight) { m_outerHeight = outerHeight; }

    static ControlClip *of(const QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply();

    QWidget *m_window;
    int m_outerHeight;
};

} // namespace tarnelo::windowing
