#pragma once

// Which of the browser's cookies an action request takes along. libcurl puts
// at most 150 cookies and 8190 bytes of them into one Cookie header and leaves
// the rest out in an order of its own (longest path, domain and name first), so
// on a site that holds more (the browser keeps up to 180 per site) a request
// lost cookies at random, the log-in's among them. The cookies that belong to
// the request are therefore chosen here, newest first, as many as libcurl
// sends; every other cookie is kept for a redirect to its own host.

#include "core/cookierecord.h"

#include <QString>

#include <vector>

namespace tarnelo {

inline constexpr std::size_t maxCookiesSent = 150;
inline constexpr std::size_t maxCookieHeaderBytes = 8190; // "name=value; ..." without "Cookie: "

struct CookieRequest {
    QString host; // lower case
    QString path; // the target's path, without the query
    bool secure = false;
};

// Whether a request sends the cookie (RFC 6265 domain and path matching, Secure
// only over https, nothing that expired at or before `now`).
bool cookieBelongsTo(const CookieRecord &cookie, const CookieRequest &request, qint64 now);

// `newestFirst` with the cookies that belong to the request cut to the newest
// that fit libcurl's bounds; order kept.
std::vector<CookieRecord> cookiesWithinClientBounds(const std::vector<CookieRecord> &newestFirst,
                                                    const CookieRequest &request, qint64 now);

} // namespace tarnelo
