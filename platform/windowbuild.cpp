/*
 * Builds a window from its definition: prepareWindow sets the frame, font and centred placement,
 * createControls makes each control in definition order and returns the focus-taking ones as tab
 * stops, and handleWindowKeys hands those stops to an application-wide filter that takes over Esc,
 * Tab and Shift+Tab for that one window. The filter is a child of the window, so it is deleted
 * with it.
 */
#include "platform/windowbuild.h"

#include "platform/windowing.h"
#include "resources/windowdefinitions.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>

namespace tarnelo::windowing {
namespace {

const QColor windowBackground(236, 236, 236);

bool isWindowKey(const QKeyEvent *key)
{
    // Only these three keys are taken over; every other key passes through untouched.
    return key->key() == Qt::Key_Escape || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
}

// Keys reach the application's event filters before the widget they are for:
// a key press first at the top-level window, then at the focused widget.
class WindowKeys : public QObject
{
public:
    WindowKeys(QWidget *window, QList<QWidget *> tabStops)
        : QObject(window), m_window(window), m_tabStops(std::move(tabStops))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!isWindowKey(key) || !isFor(watched))
            return false;
        // Accepting the override keeps any shortcut bound to these keys from firing, so the key
        // arrives as a key press and is handled below.
        if (type == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        // The first visit of a key press acts and swallows it, so no control and
        // no page sees it.
        if (type == QEvent::KeyPress) {
            if (key->key() == Qt::Key_Escape)
                m_window->close();
            else
                moveFocus(key->key() == Qt::Key_Tab ? +1 : -1);
        }
        // Releases are swallowed as well, so no control sees half of a key it never got pressed.
        return true;
    }

private:
    // Decided by where the focus is, not by which object the event visits.
    bool isFor(QObject *watched) const
    {
        if (const QWidget *focus = QApplication::focusWidget())
            return focus->window() == m_window;
        // With the focus nowhere, the window of the object the event visits decides.
        return watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == m_window;
    }

    qsizetype tabStopHolding(const QWidget *focus) const
    {
        // A stop also holds the focus when one of its descendants has it, such as a web view's
        // internal widget; a null focus gives -1.
        for (qsizetype i = 0; focus && i < m_tabStops.size(); ++i) {
            if (m_tabStops[i] == focus || m_tabStops[i]->isAncestorOf(focus))
                return i;
        }
        return -1;
    }

    void moveFocus(int step)
    {
        const qsizetype count = m_tabStops.size();
        if (count == 0)
            return;
        const qsizetype current = tabStopHolding(m_window->focusWidget());
        // Example with three stops: holding 0, Shift+Tab gives (0 - 1 + 3) % 3 = 2, the last; with
        // no stop holding the focus, Tab picks 0 and Shift+Tab picks 2.
        const qsizetype next = current < 0 ? (step > 0 ? 0 : count - 1) : (current + step + count) % count;
        m_tabStops[next]->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    }

    QWidget *m_window;
    QList<QWidget *> m_tabStops;
};

} // namespace

WindowPlacer *prepareWindow(QWidget *window, const WindowDefinition &design)
{
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Qt then skips erasing before each paint, since the window fills its whole background itself.
    window->setAttribute(Qt::WA_OpaquePaintEvent);
    prepareTopLevel(window, text(design.caption), design.minimiseButton);
    window->setFont(defaultGuiFont());
    return placeCentred(window, QSize(design.outerWidth, design.outerHeight));
}

QList<QWidget *> createControls(QWidget *window, const WindowDefinition &design, const ControlMaker &makeControl)
{
    QList<QWidget *> tabStops;
    for (const ControlDefinition &control : design.controls) {
        QWidget *widget = nullptr;
        if (control.kind == ControlKind::PushButton) {
            auto *button = new QPushButton(text(control.caption), window);
            // Without this, a button that gets the focus would become the dialog's default button.
            button->setAutoDefault(false);
            widget = button;
        } else {
            widget = makeControl(control, window);
        }
        widget->setObjectName(text(control.name));
        widget->setGeometry(control.rect);
        widget->show();
        if (takesFocus(control.kind))
            tabStops.append(widget);
    }
    return tabStops;
}

void handleWindowKeys(QWidget *window, QList<QWidget *> tabStops)
{
    new WindowKeys(window, std::move(tabStops)); // owned by the window
}

void paintBackground(QPainter &painter, const QRect &area)
{
    painter.fillRect(area, windowBackground);
}

} // namespace tarnelo::windowing
