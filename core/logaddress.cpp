/*
 * Shortens an address for logging: it drops the fragment and any user info before the host, and
 * keeps only the query's field names.
 */
#include "core/logaddress.h"

#include <QList>

namespace tarnelo {
namespace {

// The query's names in their order, each without its value.
QByteArray queryNames(QByteArrayView query)
{
    QList<QByteArray> fields = query.toByteArray().split('&');
    for (QByteArray &field : fields) {
        // A field without '=' is kept whole and empty fields stay, so "a=1&&b" gives "a&&b".
        if (const qsizetype equals = field.indexOf('='); equals >= 0)
            field.truncate(equals);
    }
    return fields.join('&');
}

} // namespace

QByteArray addressForLog(QByteArrayView address)
{
    const qsizetype fragment = address.indexOf('#');
    if (fragment >= 0)
        address = address.first(fragment);
    QByteArray shown;
    const qsizetype schemeEnd = address.indexOf("://");
    if (schemeEnd >= 0) {
        const qsizetype authorityStart = schemeEnd + 3;
        qsizetype authorityEnd = authorityStart;
        // The authority ends at the first '/' or '?', or else at the end of the address.
        while (authorityEnd < address.size() && address[authorityEnd] != '/' && address[authorityEnd] != '?')
            ++authorityEnd;
        QByteArrayView authority = address.sliced(authorityStart, authorityEnd - authorityStart);
        if (const qsizetype at = authority.lastIndexOf('@'); at >= 0)
            authority = authority.sliced(at + 1);
        shown = address.first(authorityStart).toByteArray() + authority.toByteArray();
        address = address.sliced(authorityEnd);
    }
    const qsizetype queryStart = address.indexOf('?');
    if (queryStart < 0)
        return shown + address.toByteArray();
    // The '?' stays even when the query is empty: "/p?" is logged as "/p?".
    return shown + address.first(queryStart).toByteArray() + '?' + queryNames(address.sliced(queryStart + 1));
}

} // namespace tarnelo
