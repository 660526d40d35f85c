#include "platform/controlclip.h"

#include "core/geometry.h"

#include <QEvent>
#include <QRegion>
#include <QVariant>
#include <QWidget>

namespace tarnelo::windowing {
namespace {

constexpr char outerHeightProperty[] = "tarnelo_outerHeight";

} // namespace

ControlClip::ControlClip(QWidget *window) : QObject(window), m_window(window)
{
    window->installEventFilter(this);
}

void ControlClip::setOuterHeight(QWidget *window, int outerHeight)
{
    window->setProperty(outerHeightProperty, outerHeight);
}

bool ControlClip::eventFilter(QObject *watched, QEvent *event)
{
    // The controls exist once the window is shown; the client area changes
    // size when the frame is known and when the window is made taller, and
    // a new height is applied once the client area has it.
    if (watched == m_window && (event->type() == QEvent::Show || event->type() == QEvent::Resize))
        apply();
    return false;
}

void ControlClip::apply()
{
    bool known = false;
    const int outerHeight = m_window->property(outerHeightProperty).toInt(&known);
    if (!known)
        return;
    for (QWidget *control : m_window->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (control->isWindow())
            continue;
        const QRect visible = visiblePartOfControl(control->geometry(), outerHeight);
        if (visible == control->rect())
            control->clearMask();
        else if (visible.isEmpty())
            control->setMask(QRegion(-1, -1, 1, 1)); // none of it: Qt takes an empty mask for no mask
        else
            control->setMask(visible);
    }
}

} // namespace tarnelo::windowing
