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
public:
    // Belongs to the window.
    explicit ControlClip(QWidget *window);

    // The outer height asked for last, in Qt's units, is kept on the window
    // itself: the program and the web engine module each hold a copy of this
    // code, and either may ask.
    static void setOuterHeight(QWidget *window, int outerHeight);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply();

    QWidget *m_window;
};

} // namespace tarnelo::windowing
