#pragma once

// What the launcher's side holds of one browser window that the web engine
// module built: its top-level widget and the three things it is told after that.

#include <QByteArray>
#include <QString>

class QWidget;

namespace tarnelo {

// The window owns itself (it is destroyed when it is closed); the program
// places, shows and tracks its widget, and must not use this handle once that
// widget is gone.
class BrowserWindowHandle
{
public:
    // The top-level widget.
    virtual QWidget *widget() = 0;
    // Starts navigating to `address`; returns at once.
    virtual void navigate(const QByteArray &address) = 0;
    virtual void showNotice(const QString &text) = 0;
    // A new outer height, frame included; width and top-left corner stay.
    virtual void setOuterHeight(int height) = 0;

protected:
    ~BrowserWindowHandle() = default; // never deleted through this interface
};

} // namespace tarnelo
