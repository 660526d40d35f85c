// A server's Set-Cookie bytes, as QNetworkCookie reads them, turned into the
// records the HTTP client shares and back into what the web engine's store takes.

#include "webengine/networkcookie.h"
#include "fuzzcheck.h"

#include <QNetworkCookie>
#include <QUrl>

#include <cstddef>
#include <cstdint>

namespace {

void checkCookie(const QNetworkCookie &cookie)
{
    const tarnelo::CookieRecord record = tarnelo::toCookieRecord(cookie);
    FUZZ_CHECK(record.name == cookie.name() && record.value == cookie.value());
    FUZZ_CHECK(!record.path.isEmpty());
    FUZZ_CHECK((record.expiry == 0) == cookie.isSessionCookie());

    // Through the HTTP client's Netscape line and back, at a time before any
    // expiry date, nothing changes.
    if (const std::optional<QByteArray> line = tarnelo::toNetscapeLine(record))
        FUZZ_CHECK(tarnelo::fromNetscapeLine(*line, 0) == record);

    const QNetworkCookie back = tarnelo::toNetworkCookie(record);
    FUZZ_CHECK(back.name() == cookie.name() && back.value() == cookie.value());
    FUZZ_CHECK(back.isSecure() == cookie.isSecure() && back.isHttpOnly() == cookie.isHttpOnly());
    FUZZ_CHECK(back.isSessionCookie() == cookie.isSessionCookie());
    (void)tarnelo::originOf(record).toString();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray header(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QNetworkCookie &cookie : QNetworkCookie::parseCookies(header))
        checkCookie(cookie);
    return 0;
}
