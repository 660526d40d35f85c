#include "webengine/cookiecopy.h"

#include "webengine/networkcookie.h"

#include <QNetworkCookie>
#include <QWebEngineCookieStore>

#include <algorithm>

namespace tarnelo {

CookieCopy::CookieCopy(QWebEngineCookieStore *store, QObject *parent) : QObject(parent), m_store(store)
{
    connect(store, &QWebEngineCookieStore::cookieAdded, this, &CookieCopy::handleCookieAdded);
    connect(store, &QWebEngineCookieStore::cookieRemoved, this, &CookieCopy::handleCookieRemoved);
}

std::vector<CookieRecord> CookieCopy::cookies() const
{
    std::vector<const Held *> held;
    held.reserve(m_cookies.size());
    for (const auto &[key, cookie] : m_cookies) {
        if (!cookie.isGone())
            held.push_back(&cookie);
    }
    // A request may not carry them all; the newest (a log-in's) go first.
    std::sort(held.begin(), held.end(), [](const Held *a, const Held *b) { return a->setAs > b->setAs; });
    std::vector<CookieRecord> all;
    all.reserve(held.size());
    for (const Held *cookie : held)
        all.push_back(cookie->record);
    return all;
}

void CookieCopy::apply(const CookieChanges &changes)
{
    // The copy changes at once: the store reports back only later, and the next
    // request may already need the new state.
    for (const CookieRecord &record : changes.removed) {
        m_cookies.erase(record.key());
        m_store->deleteCookie(toNetworkCookie(record), originOf(record));
    }
    for (const CookieRecord &record : changes.setOrChanged) {
        keep(record);
        m_store->setCookie(toNetworkCookie(record), originOf(record));
    }
}

void CookieCopy::handleCookieAdded(const QNetworkCookie &cookie)
{
    keep(toCookieRecord(cookie));
}

void CookieCopy::keep(const CookieRecord &record)
{
    forgetRemoved();
    m_cookies[record.key()] = Held{record, ++m_set, std::nullopt};
}

void CookieCopy::handleCookieRemoved(const QNetworkCookie &cookie)
{
    forgetRemoved();
    // The report names the cookie as the store held it; the copy may already
    // hold a newer value (see apply), which the store's addition will confirm.
    const auto found = m_cookies.find(toCookieRecord(cookie).key());
    if (found != m_cookies.end() && !found->second.removedUntil)
        found->second.removedUntil = QDeadlineTimer(removalGrace);
}

void CookieCopy::forgetRemoved()
{
    std::erase_if(m_cookies, [](const auto &entry) { return entry.second.isGone(); });
}

} // namespace tarnelo
