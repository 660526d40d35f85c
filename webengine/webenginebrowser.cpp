#include "webengine/webenginebrowser.h"

#include "actions/httpclient.h"
#include "actions/iconaction.h"
#include "core/timeoutoverride.h"
#include "webengine/browserbox.h"
#include "webengine/browserwindow.h"
#include "webengine/cookiecopy.h"
#include "webengine/noticelabel.h"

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

WebEngineBrowser::WebEngineBrowser()
    : m_profile(new QWebEngineProfile(this)), m_cookies(std::make_unique<CookieCopy>(m_profile->cookieStore())),
      m_httpClient(std::make_unique<HttpClient>(clientSettings()))
{
}

WebEngineBrowser::~WebEngineBrowser()
{
    m_httpClient.reset();  // lets go of the process-long client handle
    m_cookies.reset();
    delete m_profile;
}

QWidget *WebEngineBrowser::createBrowserWindow(std::function<void(const QString &)> onAction)
{
    auto *window = new BrowserWindow(m_profile);
    // Queued: the clicked button's own handler returns before the action starts
    // its waits, during which the window may be closed and destroyed.
    connect(window, &BrowserWindow::actionClicked, this, std::move(onAction), Qt::QueuedConnection);
    return window;
}

void WebEngineBrowser::navigate(QWidget *browserWindow, const QByteArray &address)
{
    if (auto *window = qobject_cast<BrowserWindow *>(browserWindow))
        window->browserBox()->navigate(address);
}

void WebEngineBrowser::showNotice(QWidget *browserWindow, const QString &text)
{
    if (auto *window = qobject_cast<BrowserWindow *>(browserWindow))
        window->notice()->setText(text);
}

void WebEngineBrowser::runIconAction(const QByteArray &address, LastResponseSlot &lastResponse)
{
    tarnelo::runIconAction(address, *m_httpClient, m_cookies.get(), lastResponse);
}

} // namespace tarnelo
