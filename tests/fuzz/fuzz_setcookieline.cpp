// A Set-Cookie header line of an answer, as the HTTP client reads it to judge
// what the cookie engine made of it.

#include "core/setcookieline.h"
#include "fuzzcheck.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView header(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<tarnelo::SetCookieLine> line = tarnelo::readSetCookieLine(header);
    if (!line)
        return 0;
    FUZZ_CHECK(!line->name.isEmpty() && line->name == line->name.trimmed());
    FUZZ_CHECK(!line->name.contains(';') && !line->name.contains('='));
    // The line may have set its own cookie: on its own domain, or host-only when it has none.
    const bool hasDomain = line->domain && !line->domain->isEmpty() && *line->domain != ".";
    if (hasDomain)
        FUZZ_CHECK(tarnelo::mayHaveSetCookie(*line, line->name, *line->domain, false));
    else
        FUZZ_CHECK(tarnelo::mayHaveSetCookie(*line, line->name, "apps.game.qq.com", true));
    return 0;
}
