/*
 * Watches one page for its renderer ending and for failed loads, which are only logged. Each end
 * is classed as normal or abnormal and handed, with the current tick count, to the restart rule in
 * m_restart; its verdict either reloads the page or replaces it with a generated page whose link
 * loads the old address, and any other verdict leaves the page as it is. Both actions are posted
 * through a zero-delay timer whose context is the page, so they run after the engine's signal has
 * returned and are skipped if the page is destroyed first.
 */
#include "webengine/pagerecovery.h"

#include "core/tickcount.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMetaEnum>
#include <QTimer>
#include <QWebEngineLoadingInfo>

namespace tarnelo {
namespace {

// Off unless asked for: QT_LOGGING_RULES="tarnelo.page.info=true".
Q_LOGGING_CATEGORY(pageLog, "tarnelo.page", QtWarningMsg)

const char *describe(QWebEnginePage::RenderProcessTerminationStatus status)
{
    // The return after the switch covers a value outside the four listed ones.
    switch (status) {
    case QWebEnginePage::NormalTerminationStatus:
        return "ended normally";
    case QWebEnginePage::AbnormalTerminationStatus:
        return "ended abnormally";
    case QWebEnginePage::CrashedTerminationStatus:
        return "crashed";
    case QWebEnginePage::KilledTerminationStatus:
        return "was killed";
    }
    return "ended";
}

} // namespace

// Parented to the page, so it is destroyed along with it and m_page stays valid for its whole
// life.
PageRecovery::PageRecovery(QWebEnginePage *page) : QObject(page), m_page(page)
{
    connect(page, &QWebEnginePage::renderProcessTerminated, this, &PageRecovery::handleTermination);
    connect(page, &QWebEnginePage::loadingChanged, this, &PageRecovery::logFailedLoad);
}

void PageRecovery::logFailedLoad(const QWebEngineLoadingInfo &info)
{
    // The engine shows its own error page; this says why, for whoever reads the log.
    // When the next page was asked for before the failure came, Qt 6.4 gives
    // that next page's address here.
    if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus)
        return;
    // Logs the error domain by its enumerator name rather than its number.
    const QMetaEnum domains = QMetaEnum::fromType<QWebEngineLoadingInfo::ErrorDomain>();
    qCInfo(pageLog, "loading %s failed: %s %d (%s)", qUtf8Printable(info.url().toDisplayString()),
           domains.valueToKey(info.errorDomain()), info.errorCode(), qUtf8Printable(info.errorString()));
}

void PageRecovery::handleTermination(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode)
{
    // The page's own address, not the stopped page's, when it stops again.
    const QUrl address = m_page->url();
    // Only NormalTerminationStatus counts as normal; abnormal, crashed and killed ends all reach
    // the restart rule as Abnormal.
    const RendererEnd end
        = status == QWebEnginePage::NormalTerminationStatus ? RendererEnd::Normal : RendererEnd::Abnormal;
    const AfterRendererEnd next = m_restart.ended(end, monotonicMs());
    qCInfo(pageLog, "the renderer of %s %s (exit code %d)", qUtf8Printable(address.toDisplayString()), describe(status),
           exitCode);
    // The engine is still inside the signal's sender: act once it has returned.
    if (next == AfterRendererEnd::Reload) {
        qCInfo(pageLog, "reloading the page");
        // Captures the page pointer, not this, so the lambda needs only the page, which is also
        // the timer's context.
        QTimer::singleShot(0, m_page, [page = m_page] { page->triggerAction(QWebEnginePage::Reload); });
    } else if (next == AfterRendererEnd::ShowStoppedPage) {
        qCInfo(pageLog, "it ended again soon after a reload: showing the stopped page \"%s\"",
               qUtf8Printable(stoppedPageTitle()));
        // The address is copied into the lambda, so the link points at the page as it was when its
        // renderer ended.
        QTimer::singleShot(0, m_page, [page = m_page, address] { page->setHtml(stoppedPageHtml(address)); });
    }
}

QString PageRecovery::stoppedPageTitle()
{
    // The context matches the class's qualified name, so this and stoppedPageHtml's strings share
    // one translation context.
    return QCoreApplication::translate("tarnelo::PageRecovery", "This page stopped working");
}

QString PageRecovery::stoppedPageHtml(const QUrl &address)
{
    const QString title = stoppedPageTitle();
    const QString explanation
        = QCoreApplication::translate("tarnelo::PageRecovery",
                                      "The process that shows the page ended unexpectedly twice in a short time, "
                                      "so Tarnelo did not load it again by itself.");
    const QString reload = QCoreApplication::translate("tarnelo::PageRecovery", "Load the page again");
    // Every inserted text is HTML-escaped, the address after percent-encoding, so a quote or angle
    // bracket can't end the href attribute early; %1 fills both the title and the heading.
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title><style>"
                          "body{margin:24px;background:#fff;color:#222;font:16px sans-serif}"
                          "h1{font-size:20px}"
                          "a{display:inline-block;padding:10px 18px;background:#1a73e8;color:#fff;"
                          "text-decoration:none;border-radius:4px}"
                          "</style></head><body><h1>%1</h1><p>%2</p><p><a id=\"reload\" href=\"%3\">%4</a></p>"
                          "</body></html>")
        .arg(title.toHtmlEscaped(), explanation.toHtmlEscaped(), QString::fromUtf8(address.toEncoded()).toHtmlEscaped(),
             reload.toHtmlEscaped());
}

} // namespace tarnelo
