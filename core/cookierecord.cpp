/*
 * Converts cookie records to and from Netscape cookie lines and compares two cookie lists. Records
 * keep a leading dot on the domain of domain cookies and none on host-only ones. Lines carry a
 * dotted or bare host plus an include-subdomains flag, and fromNetscapeLine rebuilds the record's
 * form from that flag alone. diffCookies and the expiry capping work on lists of records matched
 * by name, domain and path.
 */
#include "core/cookierecord.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace tarnelo {
namespace {

constexpr char httpOnlyPrefix[] = "#HttpOnly_";

bool fitsOnLine(const QByteArray &field)
{
    // Bytes from 0x80 up pass, so UTF-8 text is allowed; the tab and line breaks are among the
    // bytes refused.
    return std::none_of(field.begin(), field.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
    });
}

QByteArray flag(bool on)
{
    return on ? QByteArrayLiteral("TRUE") : QByteArrayLiteral("FALSE");
}

std::optional<bool> readFlag(const QByteArray &field)
{
    // The match ignores case, so "true" and "False" are both read; any other text makes the line
    // malformed.
    if (field.compare("TRUE", Qt::CaseInsensitive) == 0)
        return true;
    if (field.compare("FALSE", Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

QString canonicalDomain(const QString &domain, bool hostOnly)
{
    return hostOnly ? bareDomain(domain) : u'.' + bareDomain(domain);
}

std::map<CookieKey, const CookieRecord *> byKey(const std::vector<CookieRecord> &cookies)
{
    std::map<CookieKey, const CookieRecord *> map;
    // A later record with the same key replaces an earlier one, so a duplicate within one list
    // counts once, as the last. The pointers refer into the given vector.
    for (const CookieRecord &cookie : cookies)
        map[cookie.key()] = &cookie;
    return map;
}

} // namespace

QString bareDomain(const QString &domain)
{
    return domain.startsWith(u'.') ? domain.mid(1) : domain;
}

bool operator<(const CookieKey &a, const CookieKey &b)
{
    // Orders by name first, then domain, then path, as std::tie compares member by member.
    return std::tie(a.name, a.domain, a.path) < std::tie(b.name, b.domain, b.path);
}

std::optional<QByteArray> toNetscapeLine(const CookieRecord &cookie)
{
    const QByteArray domain = bareDomain(cookie.domain).toUtf8();
    // An empty path is written as "/", so such a record reads back with the path "/".
    const QByteArray path = cookie.path.isEmpty() ? QByteArrayLiteral("/") : cookie.path.toUtf8();
    // A leading '#' would make the line a comment; a second leading dot leaves an
    // empty label, and the client would read the line back as another cookie.
    if (cookie.name.isEmpty() || domain.isEmpty() || domain.startsWith('#') || domain.startsWith('.'))
        return std::nullopt;
    if (!fitsOnLine(cookie.name) || !fitsOnLine(cookie.value) || !fitsOnLine(domain) || !fitsOnLine(path))
        return std::nullopt;
    QByteArray line = cookie.httpOnly ? QByteArray(httpOnlyPrefix) : QByteArray();
    // A domain cookie ".example.com" with path "/", not secure, session, name a and value b
    // becomes ".example.com", TRUE, "/", FALSE, 0, a, b, joined by tabs. A negative expiry is
    // written as 0, a session cookie.
    line += (cookie.hostOnly ? domain : '.' + domain) + '\t' + flag(!cookie.hostOnly) + '\t' + path + '\t'
        + flag(cookie.secure) + '\t' + QByteArray::number(std::max<qint64>(cookie.expiry, 0)) + '\t' + cookie.name
        + '\t' + cookie.value;
    return line;
}

std::optional<CookieRecord> fromNetscapeLine(const QByteArray &line, qint64 now)
{
    QByteArray text = line;
    while (text.endsWith('\n') || text.endsWith('\r'))
        text.chop(1);
    CookieRecord cookie;
    cookie.httpOnly = text.startsWith(httpOnlyPrefix);
    // sizeof counts the string's terminator, hence the minus one: only the prefix's characters are
    // removed.
    if (cookie.httpOnly)
        text.remove(0, sizeof httpOnlyPrefix - 1);
    else if (text.startsWith('#'))
        return std::nullopt;
    const QList<QByteArray> fields = text.split('\t');
    // Six fields is a line whose empty value lost its trailing tab. A blank line splits into a
    // single field and is refused here.
    if (fields.size() != 6 && fields.size() != 7)
        return std::nullopt;
    const std::optional<bool> subdomains = readFlag(fields[1]);
    const std::optional<bool> secure = readFlag(fields[3]);
    bool expiryOk = false;
    cookie.expiry = fields[4].toLongLong(&expiryOk);
    if (!subdomains || !secure || !expiryOk || cookie.expiry < 0)
        return std::nullopt;
    // An expiry of 0 is a session cookie and is kept; any value from 1 up to now has passed.
    if (cookie.expiry >= 1 && cookie.expiry <= now)
        return std::nullopt;
    // Host-only comes from the flag alone: one leading dot on the domain field is dropped either
    // way and added back only for domain cookies.
    cookie.hostOnly = !*subdomains;
    cookie.secure = *secure;
    const QString host = bareDomain(QString::fromUtf8(fields[0]));
    cookie.domain = canonicalDomain(host, cookie.hostOnly);
    cookie.path = QString::fromUtf8(fields[2]);
    cookie.name = fields[5];
    cookie.value = fields.size() == 7 ? fields[6] : QByteArray();
    // The domain is checked after one dot was stripped, so a field with two leading dots is
    // refused. An empty path is refused too.
    if (host.isEmpty() || host.startsWith(u'.') || cookie.path.isEmpty() || cookie.name.isEmpty())
        return std::nullopt;
    return cookie;
}

CookieChanges diffCookies(const std::vector<CookieRecord> &before, const std::vector<CookieRecord> &after)
{
    const auto old = byKey(before);
    const auto now = byKey(after);
    CookieChanges changes;
    for (const auto &[key, cookie] : now) {
        const auto found = old.find(key);
        // A key present in both lists counts as changed when any field differs, such as the value,
        // the expiry or a flag; the new version is reported.
        if (found == old.end() || !(*found->second == *cookie))
            changes.setOrChanged.push_back(*cookie);
    }
    for (const auto &[key, cookie] : old) {
        // The removed entry is the record as it stood in `before`.
        if (!now.contains(key))
            changes.removed.push_back(*cookie);
    }
    return changes;
}

qint64 cappedExpiry(qint64 now)
{
    // maxCookieLifetimeSecs is 34560000, so with now = 1000 the limit is 34561000. Adding 30
    // before truncating to a multiple of 60 rounds to the nearest minute, giving 34561020.
    return (now + maxCookieLifetimeSecs + 30) / 60 * 60;
}

void capExpiries(std::vector<CookieRecord> &cookies, qint64 now)
{
    for (CookieRecord &cookie : cookies) {
        // Only an expiry strictly beyond the limit is replaced; one exactly at now + 34560000
        // stays. The rounded replacement may lie up to 30 s past the limit.
        if (cookie.expiry > now + maxCookieLifetimeSecs)
            cookie.expiry = cappedExpiry(now);
    }
}

} // namespace tarnelo
