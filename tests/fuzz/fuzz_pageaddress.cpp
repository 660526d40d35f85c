// Addresses handed to the web engine: lone "%" escaped, the fragment cut.

#include "core/pageaddress.h"
#include "fuzzcheck.h"

#include <cctype>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray address(reinterpret_cast<const char *>(data), qsizetype(size));

    const QByteArray escaped = tarnelo::escapeLonePercents(address);
    FUZZ_CHECK(tarnelo::escapeLonePercents(escaped) == escaped);
    // Only "25" is ever put in, after a "%" that had no two hex digits.
    FUZZ_CHECK(escaped.count('%') == address.count('%'));
    FUZZ_CHECK((escaped.size() - address.size()) % 2 == 0);
    for (qsizetype i = escaped.indexOf('%'); i >= 0; i = escaped.indexOf('%', i + 1))
        FUZZ_CHECK(i + 2 < escaped.size() && isxdigit(static_cast<unsigned char>(escaped[i + 1]))
                   && isxdigit(static_cast<unsigned char>(escaped[i + 2])));

    const QByteArray cut = tarnelo::withoutFragment(address);
    FUZZ_CHECK(address.startsWith(cut) && !cut.contains('#'));
    FUZZ_CHECK(cut.size() == address.size() || address.at(cut.size()) == '#');
    return 0;
}
