/*
 * Builds the browser window from its definition: first a placer for its position, then its
 * controls, keeping the browser box and notice label for later calls and handing the tab order to
 * the window key handler.
 */
#include "webengine/browserwindow.h"

#include "platform/windowbuild.h"
#include "platform/windowing.h"
#include "resources/windowdefinitions.h"
#include "webengine/browserbox.h"
#include "webengine/noticelabel.h"

#include <QPainter>
#include <QPaintEvent>
#include <QPushButton>

namespace tarnelo {

BrowserWindow::BrowserWindow(QWebEngineProfile *profile)
{
    const WindowDefinition &design = browserWindowDefinition();
    m_placer = windowing::prepareWindow(this, design);
    createControls(design, profile);
}

void BrowserWindow::createControls(const WindowDefinition &design, QWebEngineProfile *profile)
{
    const QList<QWidget *> tabStops = windowing::createControls(
        this, design, [this, profile](const ControlDefinition &control, QWidget *window) -> QWidget * {
            // A WebBrowserBox control becomes the box; any other control passed to this factory
            // becomes a NoticeLabel, so m_notice ends up as the last one made.
            if (control.kind == ControlKind::WebBrowserBox)
                return m_box = new BrowserBox(profile, window);
            return m_notice = new NoticeLabel(text(control.caption), window);
        });
    windowing::handleWindowKeys(this, tabStops);
}

void BrowserWindow::navigate(const QByteArray &address)
{
    // Depends on the definition having produced a WebBrowserBox; m_box stays null otherwise.
    m_box->navigate(address);
}

void BrowserWindow::showNotice(const QString &text)
{
    m_notice->setText(text);
}

void BrowserWindow::setOuterHeight(int height)
{
    windowing::setOuterHeight(*m_placer, height);
}

QPushButton *BrowserWindow::actionButton(const QString &controlName) const
{
    return findChild<QPushButton *>(controlName, Qt::FindDirectChildrenOnly);
}

void BrowserWindow::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    windowing::paintBackground(painter, event->rect());
}

} // namespace tarnelo
