/*
 * Routes a page's new-window requests to the desktop through one of two rate gates, and answers
 * script dialogs itself while silent.
 */
#include "webengine/browserpage.h"

#include "core/tickcount.h"

#include <QDesktopServices>
#include <QWebEngineNewWindowRequest>

#include <cstdint>

namespace tarnelo {

BrowserPage::BrowserPage(QWebEngineProfile *profile, QObject *parent) : QWebEnginePage(profile, parent)
{
    // createWindow() is not overridden, so every request lands here unanswered.
    connect(this, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest &request) { handToDesktop(request); });
}

void BrowserPage::handToDesktop(const QWebEngineNewWindowRequest &request)
{
    const std::int64_t now = monotonicMs();
    // User-initiated requests draw on the click gate and all others on the scripted gate, so
    // scripts cannot spend the allowance meant for clicks.
    HandoffGate &gate = request.isUserInitiated() ? m_clicked : m_scripted;
    // A request that is not handed over is dropped: no window opens for it.
    if (gate.admit(now))
        QDesktopServices::openUrl(request.requestedUrl());
}

void BrowserPage::javaScriptAlert(const QUrl &origin, const QString &message)
{
    if (!m_silent)
        QWebEnginePage::javaScriptAlert(origin, message);
}

bool BrowserPage::javaScriptConfirm(const QUrl &origin, const QString &message)
{
    // A silent page sees every confirm as declined, and no dialog appears.
    return m_silent ? false : QWebEnginePage::javaScriptConfirm(origin, message);
}

bool BrowserPage::javaScriptPrompt(const QUrl &origin, const QString &message, const QString &defaultValue,
                                   QString *result)
{
    // A silent page sees every prompt as cancelled, and result is left untouched here.
    return m_silent ? false : QWebEnginePage::javaScriptPrompt(origin, message, defaultValue, result);
}

} // namespace tarnelo
