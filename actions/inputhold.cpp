#include "actions/inputhold.h"

#include <QCoreApplication>
#include <QEvent>

namespace tarnelo {

InputHold::InputHold()
{
    // Installed last, so it sees each event before the program's own filters.
    QCoreApplication::instance()->installEventFilter(this);
}

InputHold::~InputHold()
{
    QCoreApplication::instance()->removeEventFilter(this);
    for (KeptEvent &kept : m_kept) {
        if (kept.window) // a window closed meanwhile gets nothing
            QCoreApplication::postEvent(kept.window, kept.event.release());
    }
}

bool InputHold::isUserInput(const QEvent &event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ContextMenu:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

bool InputHold::eventFilter(QObject *watched, QEvent *event)
{
    // Input from the window system reaches a window first, as a spontaneous
    // event; the widgets get theirs from the window, so holding it there holds
    // it for every handler of the program.
    if (!event->spontaneous() || !watched->isWindowType() || !isUserInput(*event))
        return false;
    m_kept.push_back({watched, std::unique_ptr<QEvent>(event->clone())});
    return true;
}

} // namespace tarnelo
