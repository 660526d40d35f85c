// An answer's body, as any server may send it, turned into the text of the box.

#include "core/responsetext.h"
#include "fuzzcheck.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray before = tarnelo::bytesBeforeZero(body);
    FUZZ_CHECK(body.startsWith(before));
    FUZZ_CHECK(!before.contains('\0'));
    FUZZ_CHECK(before.size() == body.size() || body.at(before.size()) == '\0');

    const QString text = tarnelo::bytesToText(body);
    FUZZ_CHECK(text == tarnelo::bytesToText(before));
    FUZZ_CHECK(text.isEmpty() == before.isEmpty());
    // GBK leaves ASCII as it is.
    if (std::all_of(before.begin(), before.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        FUZZ_CHECK(text == QString::fromLatin1(before));
    return 0;
}
