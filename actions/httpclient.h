#pragma once

// The HTTP client of the icon actions: one GET per call, the way the services
// expect it from an old Internet Explorer, with the browser's cookies.
// libcurl stays behind this header; nothing of it shows here.
//
// A call returns when the answer is in, as a blocking call would, but the
// transfer runs on a worker thread meanwhile, so the windows keep repainting
// and can be closed; the user's clicks and keys wait until the call has
// returned (see workerthread.h). Every request ends within its total time
// bound; what arrived by then is the answer, like any answer cut short.
//
// What goes on the wire: "GET <path and query, byte for byte> HTTP/1.0", Host,
// the IE 6 User-Agent, one "Accept: */*", the cookies curl picks for the host
// from the browser's copy, nothing else (no Referer, no cache headers, no body).
// Redirects (http and https only, at most 20) are followed by the client; the
// body returned is the final answer's, whatever its status.
//
// Failures give an empty buffer and nothing else: an empty or unsplittable
// address, no client handle, no connection, a refused or failed TLS handshake
// (certificates are verified), no answer before the stall time, a redirect loop,
// the time bound reached before the final answer began.
// Once the final answer has begun, the body bytes that arrived are the result,
// also when the read fails part-way (cut, reset, stalled) or passes the size
// bound, where the bytes up to the bound are kept.

#include "actions/workerthread.h"

#include <QByteArray>
#include <QObject>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarnelo {

class CookieStoreAccess;
class CurlSharedState;
struct RequestAddress;

struct HttpClientSettings {
    std::chrono::milliseconds connectTimeout{60000};
    // No byte for this long fails the transfer; curl counts it in whole seconds
    // (rounded up) and notices a stall after its few-second speed window.
    std::chrono::milliseconds stallTimeout{30000};
    // The whole request, redirects included: a server that trickles its answer
    // byte by byte is never stalled, and would hold the request for ever.
    std::chrono::milliseconds requestTimeout{120000};
    std::size_t maxBodyBytes = 16u << 20;
    std::vector<std::string> resolveOverrides; // CURLOPT_RESOLVE "host:port:address", for tests only
    std::vector<std::string> connectOverrides; // CURLOPT_CONNECT_TO "host:port:address:port", for tests only
    std::string caFile; // CURLOPT_CAINFO in place of the system's certificates, for tests only
};

class HttpClient
{
public:
    // Ignores SIGPIPE for the process: a peer closing a socket must not kill it.
    explicit HttpClient(HttpClientSettings settings = {});
    ~HttpClient();
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    // One GET of `address` (its fragment cut). The request carries the cookies of
    // `cookies` (may be null) that belong to it; what the answers set, change or
    // expire is handed back through cookies->apply(), and only when something did.
    // `cookies` lives at least as long as this client. Should the client be
    // destroyed by the events dispatched meanwhile, neither it nor `cookies` is
    // touched again and the answer is returned as it came.
    QByteArray fetchBytes(const QByteArray &address, CookieStoreAccess *cookies);

    // True while a fetch is out: events are dispatched then, and whatever they
    // start must not send a second request before the first one has ended.
    bool isBusy() const { return m_busy; }
    // Runs `start` once no fetch is out: at once when none is, else from the
    // events dispatched after the outstanding one has returned, as long as this
    // client still exists (a start waiting for a client that is gone is
    // dropped): `start` may touch the client and what lives as long as it.
    void whenIdle(std::function<void()> start);

    // Expires when this client is destroyed: a caller that dispatched events
    // (a fetch does) looks here before it touches the client again, as closing
    // the launcher in those events releases the client with the module.
    std::weak_ptr<const void> lifetime() const { return m_lifetime; }

    // How often the process-long client handle was made: 1 once a fetch got that far.
    int internetHandlesOpened() const;

private:
    // The process-long client handle, made at the first fetch that gets that far.
    std::shared_ptr<CurlSharedState> internetHandle();
    QByteArray fetchWith(const std::shared_ptr<CurlSharedState> &internet, const RequestAddress &address,
                         CookieStoreAccess *cookies);
    void startWaiting();

    std::shared_ptr<const void> m_lifetime = std::make_shared<bool>();

    HttpClientSettings m_settings;
    // Shared with the worker thread of the transfer that uses it, so that the
    // process ending during a request cannot take libcurl away under it.
    std::shared_ptr<CurlSharedState> m_internetHandle;
    int m_internetHandlesOpened = 0;
    bool m_busy = false;
    std::vector<std::function<void()>> m_waiting;
    // The context of the starts posted to the event loop: they go with it.
    QObject m_postedStarts;
    WorkerThread m_worker; // declared last: gone before anything its jobs use
};

} // namespace tarnelo
