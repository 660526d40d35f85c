#pragma once

// The web engine module's copy of its web profile's cookies (WebEngineModule
// owns it, next to the profile and the HTTP client that reads it), kept from the
// store's cookieAdded / cookieRemoved signals (the store offers no reliable way
// to list them), and the way back: what an HTTP answer changed is written into
// the store, where the next page load and the page's scripts see it.

#include "core/cookiestoreaccess.h"

#include <QDeadlineTimer>
#include <QObject>

#include <chrono>
#include <map>
#include <optional>

class QNetworkCookie;
class QWebEngineCookieStore;

namespace tarnelo {

// The store reports a cookie set again (a log-in page loaded a second time, an
// answer's new value) as its removal followed by its addition, and the two
// reports can reach the program in different turns of its event loop. A
// request that started between them went without the cookie. So a removed
// cookie is still handed out for this long, unless the store adds it again.
inline constexpr std::chrono::milliseconds removalGrace{1000};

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
    void forgetRemoved();

    struct Held {
        CookieRecord record;
        quint64 setAs = 0; // how many cookies were set before it, in this copy's life
        // Set once the store reported it removed: handed out until then.
        std::optional<QDeadlineTimer> removedUntil;

        bool isGone() const { return removedUntil && removedUntil->hasExpired(); }
    };
    QWebEngineCookieStore *m_store;
    std::map<CookieKey, Held> m_cookies;
    quint64 m_set = 0;
};

} // namespace tarnelo
