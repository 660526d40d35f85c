#pragma once

// An address as the HTTP log writes it: scheme, host, port and path, and of
// the query only the names. Services put session ids and keys in the query
// (sid=...), and a log pasted to ask for help must not hand them over; the
// user name and password of an address go for the same reason.

#include <QByteArray>
#include <QByteArrayView>

namespace tarnelo {

// "http://mail.qq.com/cgi-bin/frame_html?sid=K&r=e0" -> "http://mail.qq.com/cgi-bin/frame_html?sid&r".
// The fragment is left out; an address without "://" is treated as a path.
QByteArray addressForLog(QByteArrayView address);

} // namespace tarnelo
