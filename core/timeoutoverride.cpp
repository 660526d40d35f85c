/*
 * Lets a setting made only of decimal digits shorten a built-in timeout, but never lengthen it.
 */
#include "core/timeoutoverride.h"

namespace tarnelo {

std::chrono::milliseconds shortenedTimeout(QByteArrayView value, std::chrono::milliseconds builtIn)
{
    const QByteArrayView digits = value.trimmed();
    if (digits.isEmpty())
        return builtIn;
    qint64 ms = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return builtIn;
        ms = ms * 10 + (c - '0');
        if (ms >= builtIn.count())
            return builtIn; // stops before a long value could overflow
    }
    // Zero, any non-digit, or a value at or above builtIn gives builtIn; "500" with 1000 ms gives
    // 500 ms.
    return ms > 0 ? std::chrono::milliseconds(ms) : builtIn;
}

} // namespace tarnelo
