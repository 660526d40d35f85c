/*
 * Decides which stored cookies a request would carry, and trims a newest-first list to what the
 * HTTP client sends at most. cookieBelongsTo combines the expiry, secure, domain and path tests.
 * cookiesWithinClientBounds uses it to find the request's cookies, drops those past the count or
 * header-size bounds, and keeps every other cookie in the input order.
 */
#include "core/cookieselection.h"

namespace tarnelo {
namespace {

bool domainMatches(const CookieRecord &cookie, const QString &host)
{
    // A host-only record's domain has no dot, so the host must equal it, ignoring case.
    if (cookie.hostOnly)
        return host.compare(cookie.domain, Qt::CaseInsensitive) == 0;
    const QString domain = bareDomain(cookie.domain);
    if (host.compare(domain, Qt::CaseInsensitive) == 0)
        return true;
    return host.size() > domain.size() && host.at(host.size() - domain.size() - 1) == u'.'
        && host.endsWith(domain, Qt::CaseInsensitive);
}

bool pathMatches(const QString &cookiePath, const QString &requestPath)
{
    const QString path = requestPath.isEmpty() ? QStringLiteral("/") : requestPath;
    if (cookiePath.isEmpty() || path == cookiePath)
        return true;
    // The prefix must end at a path boundary: cookie path "/a" matches "/a/b" but not "/ab", and
    // "/a/" matches "/a/b". Here path is longer than cookiePath, since it starts with it and
    // differs from it, so at() stays in range.
    return path.startsWith(cookiePath) && (cookiePath.endsWith(u'/') || path.at(cookiePath.size()) == u'/');
}

} // namespace

bool cookieBelongsTo(const CookieRecord &cookie, const CookieRequest &request, qint64 now)
{
    // An expiry of 0 marks a session cookie, which never counts as expired here.
    if (cookie.expiry != 0 && cookie.expiry <= now)
        return false;
    if (cookie.secure && !request.secure)
        return false;
    return domainMatches(cookie, request.host) && pathMatches(cookie.path, request.path);
}

std::vector<CookieRecord> cookiesWithinClientBounds(const std::vector<CookieRecord> &newestFirst,
                                                    const CookieRequest &request, qint64 now)
{
    std::vector<CookieRecord> kept;
    kept.reserve(newestFirst.size());
    std::size_t sent = 0;
    std::size_t headerBytes = 0;
    for (const CookieRecord &cookie : newestFirst) {
        // Cookies that would not go with this request are kept whatever the bounds, so the result
        // is the whole list minus the dropped ones.
        if (!cookieBelongsTo(cookie, request, now)) {
            kept.push_back(cookie);
            continue;
        }
        // libcurl's own reckoning: name, "=", value, and "; " before all but the first.
        const std::size_t bytes = std::size_t(cookie.name.size() + cookie.value.size() + 1) + (sent ? 2 : 0);
        // Skipping instead of stopping lets a later, smaller cookie still fit after a large one
        // was dropped, and the header must stay strictly under the byte bound. Because the list is
        // newest first, older cookies are the ones dropped. For example, "a=bc" costs 4 bytes and
        // a following "d=e" costs 3 + 2 = 5.
        if (sent == maxCookiesSent || headerBytes + bytes >= maxCookieHeaderBytes)
            continue;
        kept.push_back(cookie);
        ++sent;
        headerBytes += bytes;
    }
    return kept;
}

} // namespace tarnelo
