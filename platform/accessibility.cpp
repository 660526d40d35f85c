#include "platform/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace tarnelo::accessibility {
namespace {

// Asked for each class of a widget from the most derived upwards, before Qt's
// own descriptions; answers only for the class QWidget itself, which Qt would
// describe as a filler. The name stays Qt's: a window's caption.
QAccessibleInterface *plainTopLevelAsWindow(const QString &className, QObject *object)
{
    if (className != QLatin1String("QWidget") || !object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (!widget->isWindow())
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Window);
}

} // namespace

void describeWindows()
{
    QAccessible::installFactory(&plainTopLevelAsWindow);
}

} // namespace tarnelo::accessibility
