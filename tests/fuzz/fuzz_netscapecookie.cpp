// Netscape cookie lines as the HTTP client hands them back after an answer, with
// whatever the server's Set-Cookie put in them, and the changes worked out
// between the two cookie stores.

#include "core/cookierecord.h"
#include "fuzzcheck.h"

#include <cstddef>
#include <cstdint>
#include <map>

namespace {

// A fixed "now" inside the range the lines' expiry dates cover.
constexpr qint64 now = 1700000000;

std::map<tarnelo::CookieKey, tarnelo::CookieRecord> byKey(const std::vector<tarnelo::CookieRecord> &cookies)
{
    std::map<tarnelo::CookieKey, tarnelo::CookieRecord> map;
    for (const tarnelo::CookieRecord &cookie : cookies)
        map[cookie.key()] = cookie;
    return map;
}

void checkLineRoundTrip(const tarnelo::CookieRecord &cookie)
{
    const std::optional<QByteArray> line = tarnelo::toNetscapeLine(cookie);
    if (!line)
        return;
    FUZZ_CHECK(!line->contains('\n') && !line->contains('\r'));
    FUZZ_CHECK(tarnelo::fromNetscapeLine(*line, now) == cookie);
}

// Applying diffCookies(before, after) to `before` gives `after`.
void checkDiff(const std::vector<tarnelo::CookieRecord> &before, const std::vector<tarnelo::CookieRecord> &after)
{
    FUZZ_CHECK(tarnelo::diffCookies(before, before).isEmpty());
    const tarnelo::CookieChanges changes = tarnelo::diffCookies(before, after);
    auto applied = byKey(before);
    for (const tarnelo::CookieRecord &cookie : changes.removed) {
        FUZZ_CHECK(applied.contains(cookie.key()));
        applied.erase(cookie.key());
    }
    for (const tarnelo::CookieRecord &cookie : changes.setOrChanged)
        applied[cookie.key()] = cookie;
    FUZZ_CHECK(applied == byKey(after));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    // Odd lines make the store before an answer, even ones the store after it.
    std::vector<tarnelo::CookieRecord> before;
    std::vector<tarnelo::CookieRecord> after;
    bool odd = true;
    for (const QByteArray &line : text.split('\n')) {
        if (const std::optional<tarnelo::CookieRecord> cookie = tarnelo::fromNetscapeLine(line, now)) {
            checkLineRoundTrip(*cookie);
            (odd ? before : after).push_back(*cookie);
        }
        odd = !odd;
    }
    checkDiff(before, after);
    return 0;
}
