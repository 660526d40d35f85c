#include "webengine/networkcookie.h"

#include <QDateTime>
#include <QNetworkCookie>
#include <QUrl>

#include <algorithm>

namespace tarnelo {

CookieRecord toCookieRecord(const QNetworkCookie &cookie)
{
    CookieRecord record;
    record.name = cookie.name();
    record.value = cookie.value();
    record.domain = cookie.domain();
    record.hostOnly = !record.domain.startsWith(u'.');
    record.path = cookie.path().isEmpty() ? QStringLiteral("/") : cookie.path();
    record.secure = cookie.isSecure();
    record.httpOnly = cookie.isHttpOnly();
    // An expiry of 0 means a session cookie, so a date at or before the epoch
    // (the usual way to delete a cookie) becomes the first second after it:
    // still long past, never a cookie that lives on.
    record.expiry = cookie.isSessionCookie() ? 0 : std::max<qint64>(cookie.expirationDate().toSecsSinceEpoch(), 1);
    return record;
}

QNetworkCookie toNetworkCookie(const CookieRecord &record)
{
    QNetworkCookie cookie(record.name, record.value);
    // The store makes any cookie with a domain a domain cookie; a host-only one
    // is given no domain and takes its host from the origin instead.
    if (!record.hostOnly)
        cookie.setDomain(record.domain);
    cookie.setPath(record.path);
    cookie.setSecure(record.secure);
    cookie.setHttpOnly(record.httpOnly);
    if (record.expiry != 0)
        cookie.setExpirationDate(QDateTime::fromSecsSinceEpoch(record.expiry));
    return cookie;
}

// A Secure cookie is dropped unless its origin is secure too.
QUrl originOf(const CookieRecord &record)
{
    QUrl origin;
    origin.setScheme(record.secure ? QStringLiteral("https") : QStringLiteral("http"));
    origin.setHost(bareDomain(record.domain));
    origin.setPath(record.path.isEmpty() ? QStringLiteral("/") : record.path);
    return origin;
}

} // namespace tarnelo
