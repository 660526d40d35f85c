/*
 * Turns a Content-Length header value into a number with a lenient decimal parse that saturates
 * instead of overflowing. It then picks the read chunk size from that number: one byte more than a
 * positive length, capped at 102400, or else 10240.
 */
#include "core/contentlength.h"

#include <limits>

namespace tarnelo {
namespace {

constexpr qsizetype largestChunk = 102400;
constexpr qsizetype defaultChunk = 10240;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

std::optional<qint64> readContentLength(QByteArrayView value)
{
    qsizetype at = 0;
    while (at < value.size() && isSpace(value[at]))
        ++at;
    bool negative = false;
    if (at < value.size() && (value[at] == '+' || value[at] == '-'))
        negative = value[at++] == '-';
    // Trailing text is ignored, so "12abc" gives 12, while "abc", an empty value or a lone "-"
    // give nothing.
    if (at >= value.size() || !isDigit(value[at]))
        return std::nullopt;

    // Accumulated towards the sign's bound, so that neither side can overflow.
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    constexpr qint64 least = std::numeric_limits<qint64>::min();
    qint64 result = 0;
    for (; at < value.size() && isDigit(value[at]); ++at) {
        const int digit = value[at] - '0';
        if (negative) {
            // With result -922337203685477580, a digit of 8 passes the test and yields exactly the
            // qint64 minimum, while 9 fails it and saturates.
            if (result < (least + digit) / 10)
                return least;
            result = result * 10 - digit;
        } else {
            // With result 922337203685477580, a digit of 7 yields exactly the qint64 maximum,
            // while 8 fails the test and saturates.
            if (result > (most - digit) / 10)
                return most;
            result = result * 10 + digit;
        }
    }
    return result;
}

qsizetype chunkSizeFor(std::optional<qint64> contentLength)
{
    if (!contentLength || *contentLength <= 0)
        return defaultChunk;
    if (*contentLength >= largestChunk)
        return largestChunk;
    // A length of 100 gives 101, and 102399 gives 102400, the same as the cap.
    return qsizetype(*contentLength + 1);
}

} // namespace tarnelo
