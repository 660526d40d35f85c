#pragma once

// Brings a page back when the process that draws it ends abnormally (the
// kernel's out-of-memory killer, a crash in the engine, a kill): the page is
// reloaded at once; if the reload ends the same way within a few seconds, the
// view shows a short page of the program's own with a link that loads the page
// again. Without this the view stays plain grey, like a page still loading.
// Each page load that fails is also logged (tarnelo.page), and takes no part in
// the recovery: a failed load is not a stopped renderer.

#include "core/rendererrestart.h"

#include <QObject>
#include <QUrl>
#include <QWebEnginePage>

class QWebEngineLoadingInfo;

namespace tarnelo {

class PageRecovery : public QObject
{
    Q_OBJECT

public:
    // Watches `page`, which must outlive it (make it the page's child).
    explicit PageRecovery(QWebEnginePage *page);

    // The page the program shows in place of a page that keeps stopping; its
    // link loads `address`.
    static QString stoppedPageHtml(const QUrl &address);
    static QString stoppedPageTitle();

private:
    void handleTermination(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode);
    void logFailedLoad(const QWebEngineLoadingInfo &info);

    QWebEnginePage *m_page;
    RendererRestart m_restart;
};

} // namespace tarnelo
