#include "actions/httpclient.h"

#include "actions/httptransfer.h"
#include "actions/curlsharedstate.h"
#include "actions/requestaddress.h"
#include "core/cookieselection.h"
#include "core/cookiestoreaccess.h"

#include <QDateTime>

#include <csignal>
#include <exception>
#include <utility>

namespace tarnelo {
namespace {

CookieRequest cookieRequestOf(const RequestAddress &address)
{
    CookieRequest request;
    char *part = nullptr;
    if (curl_url_get(address.url.get(), CURLUPART_HOST, &part, 0) == CURLUE_OK)
        request.host = QString::fromUtf8(curl::String(part).get()).toLower();
    part = nullptr;
    if (curl_url_get(address.url.get(), CURLUPART_SCHEME, &part, 0) == CURLUE_OK)
        request.secure = qstrcmp(curl::String(part).get(), "https") == 0;
    const QByteArray target = address.target.left(address.target.indexOf('?'));
    request.path = QString::fromUtf8(target);
    return request;
}

} // namespace

HttpClient::HttpClient(HttpClientSettings settings) : m_settings(std::move(settings))
{
    std::signal(SIGPIPE, SIG_IGN);
}

HttpClient::~HttpClient() = default;

QByteArray HttpClient::fetchBytes(const QByteArray &address, CookieStoreAccess *cookies)
{
    const std::weak_ptr<const void> client = m_lifetime;
    try {
        const std::optional<RequestAddress> split = splitRequestAddress(address);
        if (!split)
            return {};
        // Held here until the fetch returns, and for good should the program end
        // while the request is out: libcurl stays up under the worker thread.
        const std::shared_ptr<CurlSharedState> internet = internetHandle();
        if (!internet)
            return {};
        m_busy = true;
        QByteArray body = fetchWith(internet, *split, cookies);
        if (client.expired())
            return body;
        m_busy = false;
        startWaiting();
        return body;
    } catch (const std::exception &) {
        if (!client.expired()) {
            m_busy = false;
            startWaiting();
        }
        return {}; // out of memory, no thread: a failure like any other
    }
}

QByteArray HttpClient::fetchWith(const std::shared_ptr<CurlSharedState> &internet, const RequestAddress &address,
                                 CookieStoreAccess *cookies)
{
    HttpTransfer transfer(m_settings, internet->share(), address);
    if (!transfer.isReady())
        return {};
    if (cookies)
        transfer.importCookies(cookiesWithinClientBounds(cookies->cookies(), cookieRequestOf(address),
                                                         QDateTime::currentSecsSinceEpoch()));
    // The baseline is what curl accepted, so only the answers' doing comes back.
    const std::vector<CookieRecord> before = transfer.jar();
    QByteArray body;
    const std::weak_ptr<const void> client = m_lifetime;
    m_worker.run([&transfer, &body] { body = transfer.perform(); });
    if (client.expired())
        return body; // the program ended during the request: the cookie copy went with the client
    if (cookies) {
        CookieChanges changes = diffCookies(before, transfer.jar());
        std::erase_if(changes.setOrChanged,
                      [&](const CookieRecord &cookie) { return transfer.setWithUnreadableExpiry(cookie); });
        capExpiries(changes.setOrChanged, QDateTime::currentSecsSinceEpoch());
        if (!changes.isEmpty())
            cookies->apply(changes);
    }
    return body;
}

void HttpClient::whenIdle(std::function<void()> start)
{
    if (m_busy)
        m_waiting.push_back(std::move(start));
    else
        start();
}

void HttpClient::startWaiting()
{
    // Posted rather than called: they start in the events that follow, as a
    // click held during the request does, never inside this fetch.
    for (std::function<void()> &start : std::exchange(m_waiting, {}))
        QMetaObject::invokeMethod(&m_postedStarts, std::move(start), Qt::QueuedConnection);
}

int HttpClient::internetHandlesOpened() const
{
    return m_internetHandlesOpened;
}

std::shared_ptr<CurlSharedState> HttpClient::internetHandle()
{
    if (!m_internetHandle) {
        auto handle = std::make_shared<CurlSharedState>();
        if (!handle->isOpen())
            return nullptr;
        m_internetHandle = std::move(handle);
        ++m_internetHandlesOpened;
    }
    return m_internetHandle;
}

} // namespace tarnelo
