#pragma once

// Keeps the user's input away from the program while a request is out, and
// hands it back afterwards.
//
// While an InputHold lives, the mouse, key, wheel, touch and tablet events
// (and the pointer's enter and leave) that the window system delivers to a
// window are taken out and kept; everything else is dispatched as usual, so
// the windows repaint, answer the window manager and can be closed. When the
// hold ends, the kept events are posted back to their windows in the order
// they came, and the next dispatch of events delivers them.
//
// Qt's own ExcludeUserInputEvents does not serve here: on X11 it also holds
// back the window manager's close request (WM_DELETE_WINDOW counts as user
// input there), so a window could not be closed during a request.

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class QEvent;

namespace tarnelo {

class InputHold : public QObject
{
public:
    InputHold();
    ~InputHold() override;
    InputHold(const InputHold &) = delete;
    InputHold &operator=(const InputHold &) = delete;

    static bool isUserInput(const QEvent &event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct KeptEvent {
        QPointer<QObject> window;
        std::unique_ptr<QEvent> event;
    };
    std::vector<KeptEvent> m_kept;
};

} // namespace tarnelo
