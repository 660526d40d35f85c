#pragma once

#include "browser/browsermodule.h"

#include <QObject>

#include <memory>

class QWebEngineProfile;

namespace tarnelo {

class CookieCopy;
class HttpClient;

// The module as loaded (see browser/browsermodule.h for the split): the
// process's one off-the-record web profile (nothing is written to disk) with
// its cookie copy, and the one HTTP client that shares them. Browser windows
// hold pages of this profile, so every one of them must be gone before the
// module is destroyed.
class WebEngineModule final : public QObject, public BrowserModule
{
    Q_OBJECT

public:
    // Each action's answer goes into `lastResponse`, which outlives the module.
    explicit WebEngineModule(LastResponseAccess &lastResponse);
    ~WebEngineModule() override;

    BrowserWindowHandle *createBrowserWindow() override;

    QWebEngineProfile *profile() const { return m_profile; }

private:
    // An action button's press: its request with the engine's cookies, seven
    // times, then the report. Touches no window.
    void runIconAction(const QByteArray &address);

    LastResponseAccess &m_lastResponse;
    QWebEngineProfile *m_profile;
    std::unique_ptr<CookieCopy> m_cookies;
    std::unique_ptr<HttpClient> m_httpClient;
};

} // namespace tarnelo
