#pragma once

// The attributes of one Set-Cookie header line, read as far as the HTTP client
// needs them to judge what the cookie engine made of the line.

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace tarnelo {

struct SetCookieLine {
    QByteArray name;
    std::optional<QByteArray> domain; // as written, leading dot kept; absent for host-only
    std::optional<QByteArray> expires; // the raw date text; absent when not given

    friend bool operator==(const SetCookieLine &, const SetCookieLine &) = default;
};

// Nothing when `headerLine` is not a Set-Cookie header or names no cookie.
// Header and attribute names are matched without regard to case; white space
// around names and values is dropped; the last of a repeated attribute counts.
std::optional<SetCookieLine> readSetCookieLine(QByteArrayView headerLine);

// Whether the cookie `name` on `domain` (a record's: ".qq.com" for a domain
// cookie, the host for a host-only one) may have come from `line`.
bool mayHaveSetCookie(const SetCookieLine &line, const QByteArray &name, QByteArrayView domain, bool hostOnly);

} // namespace tarnelo
