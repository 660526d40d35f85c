#include "actions/httptransfer.h"

#include "core/contentlength.h"
#include "core/logaddress.h"

#include <QDateTime>
#include <QLoggingCategory>

#include <algorithm>
#include <new>

namespace tarnelo {
namespace {

// Why a request failed, for a user asking for help: off unless asked for,
// QT_LOGGING_RULES="tarnelo.http.info=true". Written from the worker thread.
// Addresses go in without their query's values (see core/logaddress.h).
Q_LOGGING_CATEGORY(httpLog, "tarnelo.http", QtWarningMsg)

constexpr char userAgent[] = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
constexpr long maxRedirects = 20;
// Beyond this (a bound set for tests), the body grows as it arrives.
constexpr std::size_t maxReservedBody = std::size_t(64) << 20;

template <typename T>
bool set(CURL *easy, CURLoption option, T value)
{
    return curl_easy_setopt(easy, option, value) == CURLE_OK;
}

long wholeSeconds(std::chrono::milliseconds time)
{
    return std::max<long>(1, long((time.count() + 999) / 1000));
}

bool appendAll(curl::Slist &list, const std::vector<std::string> &lines)
{
    return std::all_of(lines.begin(), lines.end(),
                       [&](const std::string &line) { return curl::append(list, line.c_str()); });
}

} // namespace

HttpTransfer::HttpTransfer(const HttpClientSettings &settings, CURLSH *share, const RequestAddress &address)
    : m_url(address.url.get()), m_requestTimeout(settings.requestTimeout)
{
    m_body.easy = m_easy.get();
    m_body.limit = settings.maxBodyBytes;
    m_ready = m_easy && configure(settings, share, address) && reserveBody();
}

// The whole bound is taken here, on the thread that makes the transfer, and
// only the pages that the body fills are ever touched. perform() may run on a
// worker thread; growing the body there would leave megabytes in that
// thread's malloc arena, which glibc keeps instead of giving them back.
bool HttpTransfer::reserveBody()
{
    try {
        m_body.bytes.reserve(qsizetype(std::min<std::size_t>(m_body.limit, std::size_t(maxReservedBody))));
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

bool HttpTransfer::configureLists(const HttpClientSettings &settings)
{
    // Replaces curl's own Accept, so exactly one goes out.
    return curl::append(m_headers, "Accept: */*") && appendAll(m_resolve, settings.resolveOverrides)
        && appendAll(m_connectTo, settings.connectOverrides);
}

bool HttpTransfer::configure(const HttpClientSettings &settings, CURLSH *share, const RequestAddress &address)
{
    CURL *easy = m_easy.get();
    // PATH_AS_IS: no dot segments removed from redirect targets either.
    // FORBID_REUSE: the connection ends with the fetch.
    // NOSIGNAL: no alarm() for name look-ups; SIGPIPE is ignored by the client.
    return configureLists(settings) && set(easy, CURLOPT_CURLU, m_url)
        && (!curlMayRewrite(address.target) || set(easy, CURLOPT_REQUEST_TARGET, address.target.constData()))
        && set(easy, CURLOPT_PATH_AS_IS, 1L) && set(easy, CURLOPT_PROTOCOLS_STR, "http,https")
        && set(easy, CURLOPT_FOLLOWLOCATION, 0L) && set(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0))
        && set(easy, CURLOPT_USERAGENT, userAgent) && set(easy, CURLOPT_HTTPHEADER, m_headers.get())
        && set(easy, CURLOPT_RESOLVE, m_resolve.get()) && set(easy, CURLOPT_CONNECT_TO, m_connectTo.get())
        && set(easy, CURLOPT_SHARE, share) && set(easy, CURLOPT_FORBID_REUSE, 1L) && set(easy, CURLOPT_NOSIGNAL, 1L)
        && set(easy, CURLOPT_CONNECTTIMEOUT_MS, long(settings.connectTimeout.count()))
        && set(easy, CURLOPT_LOW_SPEED_LIMIT, 1L)
        && set(easy, CURLOPT_LOW_SPEED_TIME, wholeSeconds(settings.stallTimeout))
        && set(easy, CURLOPT_SSL_VERIFYPEER, 1L) && set(easy, CURLOPT_SSL_VERIFYHOST, 2L)
        && (settings.caFile.empty() || set(easy, CURLOPT_CAINFO, settings.caFile.c_str()))
        && set(easy, CURLOPT_ERRORBUFFER, m_errorText.data()) && set(easy, CURLOPT_COOKIEFILE, "")
        && set(easy, CURLOPT_WRITEFUNCTION, &HttpTransfer::receive) && set(easy, CURLOPT_WRITEDATA, &m_body)
        && set(easy, CURLOPT_HEADERFUNCTION, &HttpTransfer::receiveHeader) && set(easy, CURLOPT_HEADERDATA, &m_body);
}

void HttpTransfer::importCookies(const std::vector<CookieRecord> &cookies)
{
    for (const CookieRecord &cookie : cookies) {
        if (const std::optional<QByteArray> line = toNetscapeLine(cookie))
            curl_easy_setopt(m_easy.get(), CURLOPT_COOKIELIST, line->constData());
    }
}

std::vector<CookieRecord> HttpTransfer::jar() const
{
    std::vector<CookieRecord> cookies;
    curl_slist *raw = nullptr;
    if (!m_easy || curl_easy_getinfo(m_easy.get(), CURLINFO_COOKIELIST, &raw) != CURLE_OK)
        return cookies;
    const curl::Slist lines(raw);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (const curl_slist *line = lines.get(); line; line = line->next) {
        if (std::optional<CookieRecord> cookie = fromNetscapeLine(line->data, now))
            cookies.push_back(std::move(*cookie));
    }
    return cookies;
}

QByteArray HttpTransfer::perform()
{
    if (!m_ready) {
        qCInfo(httpLog, "the request could not be prepared (out of memory or an option curl refused)");
        return {};
    }
    using namespace std::chrono;
    const steady_clock::time_point deadline = steady_clock::now() + m_requestTimeout;
    for (long redirects = 0;; ++redirects) {
        // Each hop gets what is left of the request's time.
        const long left = long(duration_cast<milliseconds>(deadline - steady_clock::now()).count());
        if (left <= 0 || !set(m_easy.get(), CURLOPT_TIMEOUT_MS, left)) {
            qCInfo(httpLog, "GET %s: out of time before the final answer", loggedAddress().constData());
            return {};
        }
        m_body.bytes.resize(0); // keeps the reserved room
        m_errorText.front() = '\0';
        // However this ends (complete, cut, stalled, capped, out of time), the
        // bytes that arrived are the answer's.
        const CURLcode result = curl_easy_perform(m_easy.get());
        const QByteArray next = redirectAddress(m_easy.get());
        if (next.isEmpty()) {
            logOutcome(result);
            return m_body.bytes;
        }
        if (redirects == maxRedirects || !follow(next)) {
            qCInfo(httpLog, "GET %s: %s %s", loggedAddress().constData(),
                   redirects == maxRedirects ? "too many redirects, the last to" : "redirect not followed, to",
                   addressForLog(next).constData());
            return {};
        }
    }
}

QByteArray HttpTransfer::loggedAddress() const
{
    const char *address = nullptr;
    curl_easy_getinfo(m_easy.get(), CURLINFO_EFFECTIVE_URL, &address);
    return address ? addressForLog(address) : QByteArray("(no address)");
}

// A failed transfer with curl's own words and code; an answer that came, with
// its status when that is not a success.
void HttpTransfer::logOutcome(CURLcode result) const
{
    if (!httpLog().isInfoEnabled())
        return;
    long status = 0;
    curl_easy_getinfo(m_easy.get(), CURLINFO_RESPONSE_CODE, &status);
    if (result != CURLE_OK) {
        const char *words = m_errorText.front() ? m_errorText.data() : curl_easy_strerror(result);
        qCInfo(httpLog, "GET %s failed: %s (curl error %d, %s; HTTP status %ld, %lld bytes kept)",
               loggedAddress().constData(), words, int(result), curl_easy_strerror(result), status,
               qlonglong(m_body.bytes.size()));
    } else if (status < 200 || status >= 300) {
        qCInfo(httpLog, "GET %s: HTTP status %ld (%lld bytes)", loggedAddress().constData(), status,
               qlonglong(m_body.bytes.size()));
    }
}

bool HttpTransfer::follow(const QByteArray &next)
{
    CURL *easy = m_easy.get();
    // The jar stays with the handle, so cookies set on the way are kept and sent on.
    return isWebAddress(next) && curl_url_set(m_url, CURLUPART_URL, next.constData(), CURLU_PATH_AS_IS) == CURLUE_OK
        && set(easy, CURLOPT_CURLU, m_url) && set(easy, CURLOPT_REQUEST_TARGET, static_cast<const char *>(nullptr));
}

// Where curl would go next: set from a 3xx answer's Location, before its body.
QByteArray HttpTransfer::redirectAddress(CURL *easy)
{
    const char *next = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &next) != CURLE_OK || !next)
        return {};
    return QByteArray(next);
}

bool HttpTransfer::setWithUnreadableExpiry(const CookieRecord &cookie) const
{
    const QByteArray domain = cookie.domain.toUtf8();
    return std::any_of(m_body.undatedCookies.begin(), m_body.undatedCookies.end(), [&](const SetCookieLine &line) {
        return mayHaveSetCookie(line, cookie.name, domain, cookie.hostOnly);
    });
}

// Called with each line of each answer's head, the status line first and the
// empty line last; curl has read the line itself before (cookies, Location).
std::size_t HttpTransfer::receiveHeader(char *data, std::size_t size, std::size_t count, void *target)
{
    const std::size_t length = size * count;
    try {
        readHeader(*static_cast<Body *>(target), QByteArrayView(data, qsizetype(length)).trimmed());
    } catch (const std::bad_alloc &) {
        return 0;
    }
    return length;
}

void HttpTransfer::readHeader(Body &body, QByteArrayView line)
{
    constexpr QByteArrayView contentLength = "content-length:";
    if (line.startsWith("HTTP/")) {
        body.contentLength.reset();
    } else if (line.size() >= contentLength.size()
               && line.first(contentLength.size()).compare(contentLength, Qt::CaseInsensitive) == 0) {
        body.contentLength = readContentLength(line.sliced(contentLength.size()));
    } else if (const std::optional<SetCookieLine> cookie = readSetCookieLine(line)) {
        if (cookie->expires && curl_getdate(cookie->expires->constData(), nullptr) == -1)
            body.undatedCookies.push_back(*cookie);
    } else if (line.isEmpty() && redirectAddress(body.easy).isEmpty()) {
        // The final answer's body follows, and its first read needs room.
        // reserveBody() already made more (the bound, up to 64 MiB), so this asks
        // for nothing new while that reserve stands.
        const qsizetype chunk = std::min<qsizetype>(chunkSizeFor(body.contentLength), qsizetype(body.limit));
        body.bytes.reserve(std::max<qsizetype>(chunk, body.bytes.size()));
    }
}

std::size_t HttpTransfer::receive(char *data, std::size_t size, std::size_t count, void *target)
{
    Body &body = *static_cast<Body *>(target);
    const std::size_t length = size * count;
    if (!redirectAddress(body.easy).isEmpty())
        return 0; // a redirect's body is not wanted: on to the next hop
    const std::size_t held = std::size_t(body.bytes.size());
    const std::size_t kept = std::min(length, body.limit - std::min(body.limit, held));
    try {
        body.bytes.append(data, qsizetype(kept));
    } catch (const std::bad_alloc &) {
        return 0;
    }
    // Past the bound, the short count makes curl stop reading; what was kept up
    // to the bound is the answer.
    return kept;
}

} // namespace tarnelo
