/*
 * Reads the name, Domain and Expires of one Set-Cookie header line, and judges whether a stored
 * cookie could have come from such a line.
 */
#include "core/setcookieline.h"

#include <QList>

namespace tarnelo {
namespace {

constexpr QByteArrayView headerName = "set-cookie:";

QByteArrayView withoutDot(QByteArrayView domain)
{
    return domain.startsWith('.') ? domain.sliced(1) : domain;
}

} // namespace

std::optional<SetCookieLine> readSetCookieLine(QByteArrayView headerLine)
{
    if (headerLine.size() < headerName.size()
        || headerLine.first(headerName.size()).compare(headerName, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    // Everything after the colon is split at ';' with no regard to quoting; the first part is
    // name=value.
    const QList<QByteArray> parts = headerLine.sliced(headerName.size()).toByteArray().split(';');
    SetCookieLine line;
    const QByteArray first = parts.first();
    const qsizetype equals = first.indexOf('=');
    // A first part without '=', as in "Set-Cookie: abc", names no cookie.
    if (equals < 0)
        return std::nullopt;
    line.name = first.left(equals).trimmed();
    if (line.name.isEmpty())
        return std::nullopt;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const qsizetype at = parts[i].indexOf('=');
        // A flag attribute such as Secure gets an empty value and matches neither branch.
        const QByteArray attribute = parts[i].left(at < 0 ? parts[i].size() : at).trimmed().toLower();
        const QByteArray value = at < 0 ? QByteArray() : parts[i].mid(at + 1).trimmed();
        if (attribute == "domain")
            line.domain = value;
        else if (attribute == "expires")
            line.expires = value;
    }
    return line;
}

bool mayHaveSetCookie(const SetCookieLine &line, const QByteArray &name, QByteArrayView domain, bool hostOnly)
{
    if (line.name != name)
        return false;
    // A missing Domain, or one that is empty or only a dot, counts as host-only, so only a
    // host-only record matches.
    if (!line.domain || withoutDot(*line.domain).isEmpty())
        return hostOnly;
    // Leading dots are dropped on both sides, so Domain=.example.com matches a record on
    // ".example.com" or "example.com".
    return !hostOnly && withoutDot(*line.domain).compare(withoutDot(domain), Qt::CaseInsensitive) == 0;
}

} // namespace tarnelo
