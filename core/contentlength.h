#pragma once

// Sizing the read buffer of an answer from its Content-Length header.

#include <QByteArrayView>
#include <QtGlobal>

#include <optional>

namespace tarnelo {

// The header's value read as a decimal integer: leading white space, an optional
// sign, then digits up to the first non-digit. Nothing when no digit follows.
// Values beyond 64 bits saturate at the bounds of qint64.
std::optional<qint64> readContentLength(QByteArrayView value);

// length + 1 for a positive length, at most 102400; 10240 for no length or a
// length of 0 or less.
qsizetype chunkSizeFor(std::optional<qint64> contentLength);

} // namespace tarnelo
