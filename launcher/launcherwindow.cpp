/*
 * Builds the launcher from its window definition, keeps its buttons in tab order, gives focus back
 * on activation and paints the background and banner. The constructor prepares the window before
 * creating the controls, and present raises created before show, so whoever listens acts before
 * the window is seen.
 */
#include "launcher/launcherwindow.h"

#include "platform/windowbuild.h"
#include "launcher/gradientlabel.h"
#include "resources/windowdefinitions.h"

#include <QCloseEvent>
#include <QPainter>
#include <QPushButton>

namespace tarnelo {

LauncherWindow::LauncherWindow(QByteArray bannerJpeg, QByteArray bannerJpegAt2x)
    : m_banner(std::move(bannerJpeg), std::move(bannerJpegAt2x))
{
    const WindowDefinition &design = launcherWindowDefinition();
    m_placer = windowing::prepareWindow(this, design);
    createControls(design);
}

void LauncherWindow::createControls(const WindowDefinition &design)
{
    const QList<QWidget *> tabStops
        = windowing::createControls(this, design, [](const ControlDefinition &control, QWidget *window) -> QWidget * {
              return new GradientLabel(text(control.caption), *control.look, window);
          });
    // The tab stops are the buttons; the window's keys follow their order, not
    // the stacking.
    for (QWidget *stop : tabStops) {
        if (auto *button = qobject_cast<QPushButton *>(stop))
            m_tabOrder.append(button);
    }
    // Chains each button to the next, so Tab walks them in definition order; with fewer than two
    // buttons nothing is chained.
    for (qsizetype i = 1; i < m_tabOrder.size(); ++i)
        setTabOrder(m_tabOrder[i - 1], m_tabOrder[i]);
    windowing::handleWindowKeys(this, tabStops);
}

void LauncherWindow::present()
{
    Q_EMIT created();
    show();
    activateWindow();
}

QPushButton *LauncherWindow::button(const QString &controlName) const
{
    return findChild<QPushButton *>(controlName, Qt::FindDirectChildrenOnly);
}

bool LauncherWindow::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::WindowDeactivate:
        // Kept in a QPointer, so a widget deleted in the meantime reads as null and focus falls
        // back to the first button.
        m_rememberedFocus = focusWidget();
        break;
    case QEvent::WindowActivate: {
        // value(0) gives nullptr when there are no buttons, so then nothing gets focus.
        QWidget *target = m_rememberedFocus ? m_rememberedFocus.data() : m_tabOrder.value(0);
        m_rememberedFocus.clear();
        if (target)
            target->setFocus(Qt::ActiveWindowFocusReason);
        break;
    }
    default:
        break;
    }
    return QWidget::event(event);
}

void LauncherWindow::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    windowing::paintBackground(painter, event->rect());
    // Decoded on first paint and kept; the double-size picture is used when the ratio is above 1
    // and it decodes to exactly twice the size.
    const QImage &banner = m_banner.image(devicePixelRatioF());
    if (!banner.isNull())
        painter.drawImage(QPoint(0, 0), banner);
}

void LauncherWindow::closeEvent(QCloseEvent *event)
{
    // No close is ever refused; the owner is told while the controls still exist.
    event->accept();
    Q_EMIT closing();
}

} // namespace tarnelo
