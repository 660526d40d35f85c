#include "webengine/webenginemodule.h"

#include "actions/httpclient.h"
#include "actions/iconaction.h"
#include "core/timeoutoverride.h"
#include "resources/windowdefinitions.h"
#include "webengine/browserwindow.h"
#include "webengine/cookiecopy.h"

#include <QPushButton>
#include <QWebEngineProfile>

namespace tarnelo {
namespace {

// The built-in time-outs, which tests may shorten through the environment (see
// core/timeoutoverride.h); read once, here, when the one client is made.
HttpClientSettings clientSettings()
{
    HttpClientSettings settings;
    settings.connectTimeout = shortenedTimeout(qgetenv("TARNELO_TEST_CONNECT_TIMEOUT_MS"), settings.connectTimeout);
    settings.stallTimeout = shortenedTimeout(qgetenv("TARNELO_TEST_STALL_TIMEOUT_MS"), settings.stallTimeout);
    settings.requestTimeout = shortenedTimeout(qgetenv("TARNELO_TEST_REQUEST_TIMEOUT_MS"), settings.requestTimeout);
    return settings;
}

} // namespace

WebEngineModule::WebEngineModule(LastResponseAccess &lastResponse)
    : m_lastResponse(lastResponse), m_profile(new QWebEngineProfile(this)),
      m_cookies(std::make_unique<CookieCopy>(m_profile->cookieStore())),
      m_httpClient(std::make_unique<HttpClient>(clientSettings()))
{
}

WebEngineModule::~WebEngineModule()
{
    m_httpClient.reset(); // lets go of the process-long client handle
    m_cookies.reset();
    delete m_profile;
}

BrowserWindowHandle *WebEngineModule::createBrowserWindow()
{
    auto *window = new BrowserWindow(m_profile);
    for (const ControlDefinition &control : browserWindowDefinition().controls) {
        if (control.click != ClickAction::IconRequest)
            continue;
        QPushButton *button = window->actionButton(QString::fromUtf8(control.name));
        if (!button)
            continue;
        const QByteArray address(control.address);
        // Queued: the clicked button's own handler returns before the action
        // starts its waits, during which the window may be closed and destroyed.
        const auto run = [this, address] { runIconAction(address); };
        connect(button, &QPushButton::clicked, this, run, Qt::QueuedConnection);
    }
    return window;
}

void WebEngineModule::runIconAction(const QByteArray &address)
{
    tarnelo::runIconAction(address, *m_httpClient, m_cookies.get(), m_lastResponse);
}

} // namespace tarnelo
