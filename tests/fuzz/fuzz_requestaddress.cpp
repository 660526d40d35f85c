// An address split for the wire by curl's URL parser; redirects bring
// addresses from the server.

#include "actions/requestaddress.h"
#include "core/pageaddress.h"
#include "fuzzcheck.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray address(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)tarnelo::isWebAddress(address);
    const std::optional<tarnelo::RequestAddress> split = tarnelo::splitRequestAddress(address);
    if (!split)
        return 0;
    FUZZ_CHECK(split->url);
    FUZZ_CHECK(split->target.startsWith('/'));
    FUZZ_CHECK(!split->target.contains('#'));
    for (const char c : split->target)
        FUZZ_CHECK(static_cast<unsigned char>(c) > 0x20 && c != 0x7f);
    // The target is the address's own tail, with "/" put in front where the path was empty.
    const QByteArray whole = tarnelo::withoutFragment(address);
    FUZZ_CHECK(whole.endsWith(split->target) || whole.endsWith(split->target.mid(1)));
    (void)tarnelo::curlMayRewrite(split->target);
    return 0;
}
