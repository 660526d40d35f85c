#include "platform/controlclip.h"

#include "core/geometry.h"

#include <QEvent>
#include <QRegion>
#include <QWidget>

namespace tarnelo::windowing {

ControlClip::ControlClip(QWidget *window, int outerHeight)
    : QObject(window), m_window(window), m_outerHeight(outerHeight)
{
    window->installEventFilter(this);
}

ControlClip *ControlClip::of(const QWidget *window)
{
    return window ? window->findChild<ControlClip *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

bool ControlClip::eventFilter(QObject *watched, QEvent *event)
{
    // The controls exist once the window is shown; the client area changes
    // size when the frame is known and when the window is made taller.
    if (watched == m_window && (event->type() == QEvent::Show || event->type() == QEvent::Resize))
        apply();
    return false;
}

void ControlClip::apply()
{
    for (QWidget *control : m_window->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (control->isWindow())
            continue;
        const QRect visible = visiblePartOfControl(control->geometry(), m_outerHeight);
        if (visible == control->rect())
            control->clearMask();
        else if (visible.isEmpty())
            control->setMask(QRegion(-1, -1, 1, 1)); // none of it: Qt takes an empty mask for no mask
        else
            control->setMask(visible);
    }
}

} // namespace tarnelo::windowing
