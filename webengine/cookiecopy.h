#pragma once

// The web engine module's copy of its web profile's cookies (WebEngineBrowser
// owns it, next to the profile and the HTTP client that reads it), kept from the
// store's cookieAdded / cookieRemoved signals (the store offers no reliable way
// to list them), and the way back: what an HTTP answer changed is written into
// the store, where the next page load and the page's scripts see it.

#include "core/cookiestoreaccess.h"

#include <QObject>

#include <map>

class QNetworkCookie;
class QWebEngineCookieStore;

namespace tarnelo {

class CookieCopy : public QObject, public CookieStoreAccess
{
    Q_OBJECT

public:
    // Connects before any page can load, so no cookie is missed.
    explicit CookieCopy(QWebEngineCookieStore *store, QObject *parent = nullptr);

    // Newest first: the order in which they were set, last set first.
    std::vector<CookieRecord> cookies() const override;
    void apply(const CookieChanges &changes) override;

private:
    void handleCookieAdded(const QNetworkCookie &cookie);
    void handleCookieRemoved(const QNetworkCookie &cookie);
    void keep(const CookieRecord &record);

    struct Held {
        CookieRecord record;
        quint64 setAs = 0; // how many cookies were set before it, in this copy's life
    };
    QWebEngineCookieStore *m_store;
    std::map<CookieKey, Held> m_cookies;
    quint64 m_set = 0;
};

} // namespace tarnelo
