/*
 * Splits an action's address into a URL handle parsed by curl and the request target exactly as
 * written. The fragment is cut and the scheme checked first, then everything from the first "/" or
 * "?" after the host becomes the target, and only then does curl parse the whole address.
 */
#include "actions/requestaddress.h"

#include "core/pageaddress.h"

#include <algorithm>

namespace tarnelo {
namespace {

constexpr QByteArrayView schemeEnd = "://";

bool fitsRequestLine(const QByteArray &target)
{
    return std::none_of(target.begin(), target.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        // Space, control bytes and DEL cannot stand in a request line.
        return u <= 0x20 || u == 0x7f;
    });
}

curl::Url parsedByCurl(const QByteArray &address)
{
    curl::Url url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, address.constData(), CURLU_PATH_AS_IS) != CURLUE_OK)
        return nullptr;
    return url;
}

} // namespace

bool curlMayRewrite(const QByteArray &target)
{
    // "/a?" gives query 2 with size 3, an empty query, so true; with no "?", indexOf gives -1 and
    // left keeps the whole target.
    const qsizetype query = target.indexOf('?');
    const QByteArray path = target.left(query);
    return query == target.size() - 1
        || std::any_of(path.begin(), path.end(), [](char c) { return static_cast<unsigned char>(c) > 0x7f; });
}

bool isWebAddress(const QByteArray &url)
{
    const QByteArray scheme = url.left(url.indexOf(schemeEnd)).toLower();
    return url.contains(schemeEnd) && (scheme == "http" || scheme == "https");
}

std::optional<RequestAddress> splitRequestAddress(const QByteArray &address)
{
    const QByteArray whole = withoutFragment(address);
    if (whole.contains('\0') || !isWebAddress(whole))
        return std::nullopt;
    const qsizetype authority = whole.indexOf(schemeEnd) + schemeEnd.size();
    qsizetype tail = authority;
    while (tail < whole.size() && whole[tail] != '/' && whole[tail] != '?')
        ++tail;
    QByteArray target = whole.mid(tail);
    if (!target.startsWith('/'))
        target.prepend('/');
    if (tail == authority || !fitsRequestLine(target))
        return std::nullopt;
    curl::Url url = parsedByCurl(whole);
    if (!url)
        return std::nullopt;
    return RequestAddress{std::move(url), std::move(target)};
}

} // namespace tarnelo
