/*
 * Keeps an in-process copy of the web engine's cookie store, keyed by name, domain and path. The
 * store's added and removed signals keep the copy current, and apply pushes a batch of changes to
 * both the copy and the store. Removals run before sets, so a batch that removes and re-sets one
 * key leaves it present.
 */
#include "browser/cookiecopy.h"

#include "browser/networkcookie.h"

#include <QNetworkCookie>
#include <QWebEngineCookieStore>

namespace tarnelo {

CookieCopy::CookieCopy(QWebEngineCookieStore *store, QObject *parent) : QObject(parent), m_store(store)
{
    connect(store, &QWebEngineCookieStore::cookieAdded, this, &CookieCopy::handleCookieAdded);
    connect(store, &QWebEngineCookieStore::cookieRemoved, this, &CookieCopy::handleCookieRemoved);
}

std::vector<CookieRecord> CookieCopy::cookies() const
{
    std::vector<CookieRecord> all;
    all.reserve(m_cookies.size());
    // The result is a snapshot by value, so later changes to the copy do not reach it.
    for (const auto &[key, record] : m_cookies)
        all.push_back(record);
    return all;
}

void CookieCopy::apply(const CookieChanges &changes)
{
    // The copy changes at once: the store reports back only later, and the next
    // request may already need the new state.
    for (const CookieRecord &record : changes.removed) {
        // Erasing an absent key does nothing, so a deletion the copy never held still reaches the
        // store.
        m_cookies.erase(record.key());
        m_store->deleteCookie(toNetworkCookie(record), originOf(record));
    }
    for (const CookieRecord &record : changes.setOrChanged) {
        m_cookies[record.key()] = record;
        m_store->setCookie(toNetworkCookie(record), originOf(record));
    }
}

void CookieCopy::handleCookieAdded(const QNetworkCookie &cookie)
{
    const CookieRecord record = toCookieRecord(cookie);
    // Assignment replaces any record with the same key, so the store echoing a cookie that apply
    // already set leaves a single entry.
    m_cookies[record.key()] = record;
}

void CookieCopy::handleCookieRemoved(const QNetworkCookie &cookie)
{
    // Only the key matters here, so a removal report matches the held record even if its other
    // fields differ.
    m_cookies.erase(toCookieRecord(cookie).key());
}

} // namespace tarnelo
