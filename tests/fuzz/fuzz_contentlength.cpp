// A Content-Length header's value as any server may send it, and the read
// buffer sized from it.

#include "core/contentlength.h"
#include "fuzzcheck.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView value(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<qint64> length = tarnelo::readContentLength(value);
    const qsizetype chunk = tarnelo::chunkSizeFor(length);
    FUZZ_CHECK(chunk >= 1 && chunk <= 102400);
    if (length && *length > 0 && *length < 102400)
        FUZZ_CHECK(chunk == *length + 1);

    // Any 64-bit number, written out, reads back as itself.
    if (size >= sizeof(qint64)) {
        qint64 number;
        std::memcpy(&number, data, sizeof number);
        FUZZ_CHECK(tarnelo::readContentLength(QByteArray::number(number)) == number);
        FUZZ_CHECK(tarnelo::readContentLength(" \t+" + QByteArray::number(number) + "; x") == number || number < 0);
    }
    return 0;
}
