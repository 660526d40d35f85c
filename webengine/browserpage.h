#pragma once

#include "core/handoffgate.h"

#include <QWebEnginePage>

class QWebEngineNewWindowRequest;

namespace tarnelo {

// A page that never opens a window of the program and keeps its own dialogs
// quiet when asked to be silent. Its new-window requests go to the desktop's
// browser, at a bounded pace: a page opening windows in a loop would otherwise
// start one desktop process per call.
class BrowserPage : public QWebEnginePage
{
    Q_OBJECT

public:
    BrowserPage(QWebEngineProfile *profile, QObject *parent);

    void setSilent(bool silent) { m_silent = silent; }

protected:
    void javaScriptAlert(const QUrl &origin, const QString &message) override;
    bool javaScriptConfirm(const QUrl &origin, const QString &message) override;
    bool javaScriptPrompt(const QUrl &origin, const QString &message, const QString &defaultValue,
                          QString *result) override;

private:
    void handToDesktop(const QWebEngineNewWindowRequest &request);

    bool m_silent = false;
    // A click may open a few links at once; a script on its own, one now and then.
    HandoffGate m_clicked{3, 1000};
    HandoffGate m_scripted{1, 10000};
};

} // namespace tarnelo
