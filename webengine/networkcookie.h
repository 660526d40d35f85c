#pragma once

// Cookies between the web engine's QNetworkCookie and the records the HTTP
// client shares. Kept apart from the cookie copy so that it needs Qt Network
// only, not the web engine.

#include "core/cookierecord.h"

class QNetworkCookie;
class QUrl;

namespace tarnelo {

CookieRecord toCookieRecord(const QNetworkCookie &cookie);

QNetworkCookie toNetworkCookie(const CookieRecord &record);

// The address the store is told the cookie came from.
QUrl originOf(const CookieRecord &record);

} // namespace tarnelo
