// The HTTP client against a local server: the request as written, the body as
// delivered, redirects, stalls and time bounds, the certificates it verifies
// (the TLS identity is in fixtures/), and its one internet handle.

#include "httpclientfixtures.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSslKey>
#include <QTimer>

namespace {

// Builds the server's TLS setup from the certificate and key under fixtures. VerifyNone means the
// server asks the client for no certificate.
QSslConfiguration tlsIdentity()
{
    QFile certFile(QFINDTESTDATA("fixtures/apps-game-qq-com.pem"));
    QFile keyFile(QFINDTESTDATA("fixtures/apps-game-qq-com.key"));
    certFile.open(QIODevice::ReadOnly);
    keyFile.open(QIODevice::ReadOnly);
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(QSslCertificate(&certFile));
    config.setPrivateKey(QSslKey(&keyFile, QSsl::Rsa));
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    return config;
}

} // namespace

class TestHttpClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void sendsRequestAsWritten_data();
    void sendsRequestAsWritten();
    void sendsNothingForUnusableAddress_data();
    void sendsNothingForUnusableAddress();
    void returnsBodyAsDelivered_data();
    void returnsBodyAsDelivered();
    void followsRedirects_data();
    void followsRedirects();
    void givesUpOnStall_data();
    void givesUpOnStall();
    void endsAtTimeBound_data();
    void endsAtTimeBound();
    void failsWithoutServer();
    void verifiesCertificates_data();
    void verifiesCertificates();
    void opensInternetHandleOnce();
    void dropsStartsOfAClientThatIsGone();
};

void TestHttpClient::initTestCase()
{
    unsetProxyVariables();
}

void TestHttpClient::sendsRequestAsWritten_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("host");

    for (const char *name : {"按钮1", "按钮2", "按钮3"}) {
        const QByteArray address = testing::iconRequestOf(name);
        const qsizetype pathStart = address.indexOf('/', int(sizeof "http://") - 1);
        QTest::newRow(name) << address << address.mid(pathStart) << address.mid(7, pathStart - 7);
    }
    // Rows on apps.game.qq.com: the address's tail, and the request target expected.
    const auto row = [](const char *name, const QByteArray &tail, const QByteArray &target) {
        QTest::newRow(name) << "http://apps.game.qq.com" + tail << target << QByteArray("apps.game.qq.com");
    };
    // For tails whose target must match the path byte for byte.
    const auto same = [&](const char *name, const QByteArray &path) { row(name, path, path); };
    same("percent escapes kept", "/a%2Fb/%2e%2E/%41?x=%zz&y=%&z=%e4%BD%a0");
    same("dot segments kept", "/a/./b/../c");
    same("double slashes kept", "//x//y?");
    same("empty query kept", "/x?");
    same("empty query after a question mark kept", "/x??");
    // A bare "?" gets a root path supplied, and its empty query is kept.
    row("empty query without path kept", "?", "/?");
    same("raw GBK bytes kept", "/\xc4\xe3?q=\xba\xc3");
    same("sub-delimiters kept", "/p;a=b/~!$'()*,+?a=1&a=2&b=?c/d@e:f");
    // Everything from the first "#" goes, including a "?" after it.
    row("fragment cut", "/x?y=1#frag?z", "/x?y=1");
    row("empty fragment cut", "/x#", "/x");
    row("no path", "", "/");
    row("query without path", "?a=1", "/?a=1");
    // {port} is swapped for the server's port in the test. The Host must carry it; the target must
    // not.
    QTest::newRow("explicit port") << QByteArray("http://apps.game.qq.com:{port}/x") << QByteArray("/x")
                                   << QByteArray("apps.game.qq.com:{port}");
}

void TestHttpClient::sendsRequestAsWritten()
{
    QFETCH(QByteArray, address);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, host);
    // The addresses name other hosts. The requests land on this local server only through the
    // settings that settingsFor builds from its port.
    LocalHttpServer server(always(reply(testing::httpReply("ok"))));
    HttpClient client(settingsFor(server.port()));
    // Only the explicit-port row contains {port}; elsewhere replace changes nothing.
    address.replace("{port}", QByteArray::number(server.port()));
    host.replace("{port}", QByteArray::number(server.port()));

    QCOMPARE(client.fetchBytes(address, nullptr), QByteArray("ok"));
    const auto requests = server.requests();
    QCOMPARE(requests.size(), 1u);
    // The whole head is compared byte for byte, so any header that is extra, missing or out of
    // order fails the row.
    QCOMPARE(requests[0].raw,
             "GET " + target + " HTTP/1.0\r\nHost: " + host + "\r\nUser-Agent: " + userAgent
                 + "\r\nAccept: */*\r\n\r\n");
}

void TestHttpClient::sendsNothingForUnusableAddress_data()
{
    // Every row must be turned down before a handle is opened or a connection is made.
    QTest::addColumn<QByteArray>("address");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("fragment only") << QByteArray("#top");
    QTest::newRow("no scheme") << QByteArray("apps.game.qq.com/x");
    QTest::newRow("scheme-relative") << QByteArray("//apps.game.qq.com/x");
    QTest::newRow("no host") << QByteArray("http:///x");
    QTest::newRow("not an address") << QByteArray("点亮 图标");
    QTest::newRow("ftp") << QByteArray("ftp://apps.game.qq.com/x");
    QTest::newRow("file") << QByteArray("file:///etc/hostname");
    QTest::newRow("space in path") << QByteArray("http://apps.game.qq.com/a b");
    QTest::newRow("line break in path") << QByteArray("http://apps.game.qq.com/a\r\nX-Injected: 1");
    // The explicit length keeps the zero byte and the "b" after it, which a C string would cut
    // off.
    QTest::newRow("zero byte in path") << QByteArray("http://apps.game.qq.com/a\0b", 27);
    QTest::newRow("port out of range") << QByteArray("http://apps.game.qq.com:99999/x");
    QTest::newRow("bad IPv6 literal") << QByteArray("http://[::1/x");
}

void TestHttpClient::sendsNothingForUnusableAddress()
{
    QFETCH(QByteArray, address);
    LocalHttpServer server(always(reply(testing::httpReply("should not be asked"))));
    HttpClient client(settingsFor(server.port()));

    QCOMPARE(client.fetchBytes(address, nullptr), QByteArray());
    QCOMPARE(client.internetHandlesOpened(), 0);
    // Gives the server thread time to count a connection, had one been attempted, before the count
    // is read.
    QTest::qWait(50);
    QCOMPARE(server.connections(), 0);
}

void TestHttpClient::returnsBodyAsDelivered_data()
{
    QTest::addColumn<ScriptedReply>("answer");
    QTest::addColumn<QByteArray>("body");

    const QByteArray html = "<html><body><h1>404 Not Found</h1></body></html>";
    QTest::newRow("content length exact") << reply(testing::httpReply("hello")) << QByteArray("hello");
    QTest::newRow("empty body") << reply(testing::httpReply("")) << QByteArray();
    QTest::newRow("binary with zero bytes")
        << reply(testing::httpReply(QByteArray("a\0b\xff", 4))) << QByteArray("a\0b\xff", 4);
    // A length shorter than the bytes sent cuts the body. A longer one, followed by a close, gives
    // what arrived.
    QTest::newRow("content length short")
        << reply("HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nhello") << QByteArray("hel");
    QTest::newRow("content length long, closed")
        << reply("HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nhello") << QByteArray("hello");
    // A length that is not a number gives nothing at all.
    QTest::newRow("content length garbage")
        << reply("HTTP/1.0 200 OK\r\nContent-Length: many\r\n\r\nhello") << QByteArray();
    // curl turns down a negative length as a broken answer, and reads one beyond
    // 64 bits to the end of the connection.
    QTest::newRow("content length negative")
        << reply("HTTP/1.0 200 OK\r\nContent-Length: -5\r\n\r\nhello") << QByteArray();
    QTest::newRow("content length beyond 64 bits")
        << reply("HTTP/1.0 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\nhello") << QByteArray("hello");
    // A zero length ends the body at once; the bytes after the head are ignored.
    QTest::newRow("content length zero") << reply("HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\nhello") << QByteArray();
    // With no length, the body runs to the close.
    QTest::newRow("no content length") << reply("HTTP/1.0 200 OK\r\n\r\nhello") << QByteArray("hello");
    QTest::newRow("chunked") << reply("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                      "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n")
                             << QByteArray("hello world");
    // A close partway through the chunk stream still yields the chunks that were complete.
    QTest::newRow("chunked, cut") << reply("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n")
                                  << QByteArray("hello");
    // Bytes that arrived before the reset are returned.
    QTest::newRow("reset mid-body") << reply("HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nhello", Ending::Reset)
                                    << QByteArray("hello");
    QTest::newRow("404 with HTML") << reply(testing::httpReply(html, "404 Not Found", "Content-Type: text/html\r\n"))
                                   << html;
    QTest::newRow("500") << reply(testing::httpReply("oops", "500 Internal Server Error")) << QByteArray("oops");
    // Encoded bytes come back unchanged; nothing decodes them.
    QTest::newRow("gzip left encoded") << reply(
        testing::httpReply(QByteArray("\x1f\x8b\x08\x00", 4), "200 OK", "Content-Encoding: gzip\r\n"))
                                       << QByteArray("\x1f\x8b\x08\x00", 4);
    QTest::newRow("HTTP/1.1 answer") << reply("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok") << QByteArray("ok");
    QTest::newRow("GBK body") << reply(testing::httpReply("\xc4\xe3\xba\xc3")) << QByteArray("\xc4\xe3\xba\xc3");
    const QByteArray capped(testBodyCap, 'c');
    QTest::newRow("body at the bound") << reply(testing::httpReply(capped)) << capped;
    // Two bytes past testBodyCap must be cut off.
    QTest::newRow("body past the bound") << reply(testing::httpReply(capped + "dd")) << capped;
    // The server's filler is 'x', so the client must stop at exactly testBodyCap bytes of it.
    QTest::newRow("endless body") << reply("HTTP/1.0 200 OK\r\n\r\n", Ending::Endless) << QByteArray(testBodyCap, 'x');
    // One chunk far larger than the cap is announced and filled endlessly, so the chunk never ends
    // and only the cap can stop the read.
    QTest::newRow("endless chunked body") << reply("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                                   "40000000\r\n",
                                                   Ending::Endless)
                                          << QByteArray(testBodyCap, 'x');
}

void TestHttpClient::returnsBodyAsDelivered()
{
    QFETCH(ScriptedReply, answer);
    QFETCH(QByteArray, body);
    LocalHttpServer server(always(answer));
    HttpClient client(settingsFor(server.port()));

    const QByteArray got = client.fetchBytes("http://apps.game.qq.com/x", nullptr);
    // Sizes are compared first, then the bytes.
    QCOMPARE(got.size(), body.size());
    QVERIFY(got == body);
}

void TestHttpClient::followsRedirects_data()
{
    QTest::addColumn<QByteArray>("location");
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QByteArray>("body");
    // Only the request line and the Host header of the last request are checked.
    QTest::addColumn<QByteArray>("finalRequest"); // request line and Host of the last request
    QTest::addColumn<int>("requestCount");

    QTest::newRow("302 to another host") << QByteArray("http://other.example/final?a=%41") << QByteArray("302 Found")
                                         << QByteArray("final")
                                         << QByteArray("GET /final?a=%41 HTTP/1.0\r\nHost: other.example") << 2;
    QTest::newRow("301, relative") << QByteArray("/final") << QByteArray("301 Moved Permanently") << QByteArray("final")
                                   << QByteArray("GET /final HTTP/1.0\r\nHost: apps.game.qq.com") << 2;
    QTest::newRow("303") << QByteArray("/final") << QByteArray("303 See Other") << QByteArray("final")
                         << QByteArray("GET /final HTTP/1.0\r\nHost: apps.game.qq.com") << 2;
    QTest::newRow("307, relative with dot segments")
        << QByteArray("/a/../final") << QByteArray("307 Temporary Redirect") << QByteArray("final")
        << QByteArray("GET /final HTTP/1.0\r\nHost: apps.game.qq.com") << 2;
    QTest::newRow("308 to an odd target")
        << QByteArray("http://other.example/%7e/x?q=%zz") << QByteArray("308 Permanent Redirect") << QByteArray("final")
        << QByteArray("GET /%7e/x?q=%zz HTTP/1.0\r\nHost: other.example") << 2;
    // /start redirects to itself, so the fetch never gets another answer. The count of 21 is the
    // first request plus 20 follows before the result comes back empty.
    QTest::newRow("loop gives nothing") << QByteArray("/start") << QByteArray("302 Found") << QByteArray()
                                        << QByteArray("GET /start HTTP/1.0\r\nHost: apps.game.qq.com") << 21;
    // A redirect to a scheme other than http is not followed, and the body of the 3xx is not
    // returned either, unlike the row with no Location.
    QTest::newRow("to ftp not followed") << QByteArray("ftp://other.example/final") << QByteArray("302 Found")
                                         << QByteArray() << QByteArray("GET /start HTTP/1.0\r\nHost: apps.game.qq.com")
                                         << 1;
    QTest::newRow("to file not followed")
        << QByteArray("file:///etc/hostname") << QByteArray("302 Found") << QByteArray()
        << QByteArray("GET /start HTTP/1.0\r\nHost: apps.game.qq.com") << 1;
    QTest::newRow("3xx without location is the answer")
        << QByteArray() << QByteArray("302 Found") << QByteArray("moved")
        << QByteArray("GET /start HTTP/1.0\r\nHost: apps.game.qq.com") << 1;
}

void TestHttpClient::followsRedirects()
{
    QFETCH(QByteArray, location);
    QFETCH(QByteArray, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, finalRequest);
    QFETCH(int, requestCount);
    // Runs on the server thread. It answers /start with the scripted status and any Location, and
    // everything else with "final".
    LocalHttpServer server([=](const QByteArray &request) {
        if (requestTarget(request) == "/start") {
            const QByteArray header = location.isEmpty() ? QByteArray() : "Location: " + location + "\r\n";
            return reply(testing::httpReply("moved", status, header));
        }
        return reply(testing::httpReply("final"));
    });
    HttpClient client(settingsFor(server.port()));

    QCOMPARE(client.fetchBytes("http://apps.game.qq.com/start", nullptr), body);
    const auto requests = server.requests();
    QCOMPARE(int(requests.size()), requestCount);
    // Prints the last raw head on failure.
    QVERIFY2(requests.back().raw.startsWith(finalRequest + "\r\n"), requests.back().raw.constData());
}

void TestHttpClient::givesUpOnStall_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QByteArray>("body");
    // Each row sends its bytes, then holds the connection open and silent.
    QTest::newRow("no answer") << QByteArray() << QByteArray();
    // A head with no closing blank line gives no body.
    QTest::newRow("head, then silence") << QByteArray("HTTP/1.0 200 OK\r\nContent-Length: 10\r\n") << QByteArray();
    QTest::newRow("part of the body, then silence")
        << QByteArray("HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nhel") << QByteArray("hel");
}

void TestHttpClient::givesUpOnStall()
{
    QFETCH(QByteArray, sent);
    QFETCH(QByteArray, body);
    LocalHttpServer server(always(reply(sent, Ending::Hold)));
    HttpClient client(settingsFor(server.port()));

    QElapsedTimer clock;
    clock.start();
    QCOMPARE(client.fetchBytes("http://apps.game.qq.com/x", nullptr), body);
    // Not a failure at once, and not a hang: the stall time (1 s) ended it.
    QVERIFY2(clock.elapsed() >= 1000, QByteArray::number(clock.elapsed()));
    // The upper bound shows the stall time, not some longer limit, ended the fetch.
    QVERIFY2(clock.elapsed() < 20000, QByteArray::number(clock.elapsed()));
}

void TestHttpClient::endsAtTimeBound_data()
{
    // Reuses the stall rows; only the timeouts differ.
    givesUpOnStall_data();
}

// A server that keeps the connection open but never stalls long enough for the
// stall time still loses the request at its total time bound.
void TestHttpClient::endsAtTimeBound()
{
    QFETCH(QByteArray, sent);
    QFETCH(QByteArray, body);
    LocalHttpServer server(always(reply(sent, Ending::Hold)));
    HttpClientSettings settings = settingsFor(server.port());
    // The stall time is raised far above the total bound, so only the 1.5 s bound can end the
    // fetch.
    settings.stallTimeout = std::chrono::seconds(60);
    settings.requestTimeout = std::chrono::milliseconds(1500);
    HttpClient client(settings);

    QElapsedTimer clock;
    clock.start();
    QCOMPARE(client.fetchBytes("http://apps.game.qq.com/x", nullptr), body);
    // curl's own clock may call it a millisecond early.
    QVERIFY2(clock.elapsed() >= 1450, QByteArray::number(clock.elapsed()));
    QVERIFY2(clock.elapsed() < 10000, QByteArray::number(clock.elapsed()));
}

void TestHttpClient::failsWithoutServer()
{
    // Both a refused connection and a host under the reserved .invalid name must give an empty
    // result.
    HttpClient client(settingsFor(closedPort()));
    QCOMPARE(client.fetchBytes("http://apps.game.qq.com/x", nullptr), QByteArray());
    QCOMPARE(client.fetchBytes("http://unknown-host.invalid/x", nullptr), QByteArray());
}

// What the tarnelo.http category records, once turned on: curl's words and
// code for a failed request, the status of an answer that is not a success,
// nothing for one that is.
void TestHttpClient::verifiesCertificates_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<bool>("trusted");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("trusted certificate") << QByteArray("https://apps.game.qq.com/x") << true << QByteArray("secret");
    QTest::newRow("unknown issuer") << QByteArray("https://apps.game.qq.com/x") << false << QByteArray();
    // The certificate is trusted, but its name does not match this host.
    QTest::newRow("other host's certificate") << QByteArray("https://other.example/x") << true << QByteArray();
    // Plain HTTP sent to the TLS server cannot get past the handshake it expects.
    QTest::newRow("plain http to a TLS port") << QByteArray("http://apps.game.qq.com:443/x") << true << QByteArray();
}

void TestHttpClient::verifiesCertificates()
{
    QFETCH(QByteArray, address);
    QFETCH(bool, trusted);
    QFETCH(QByteArray, body);
    LocalHttpServer server(always(reply(testing::httpReply("secret"))), tlsIdentity());
    HttpClientSettings settings = settingsFor(server.port());
    if (trusted)
        settings.caFile = QFINDTESTDATA("fixtures/apps-game-qq-com.pem").toStdString();
    HttpClient client(settings);

    QCOMPARE(client.fetchBytes(address, nullptr), body);
    // A request is recorded only after a whole head arrives past the handshake, so failing rows
    // must leave the log empty.
    QCOMPARE(int(server.requests().size()), body.isEmpty() ? 0 : 1);
}

void TestHttpClient::opensInternetHandleOnce()
{
    // An answer that offers to keep the connection: the next fetch must not use it.
    LocalHttpServer server(
        always(reply("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: keep-alive\r\n\r\nok", Ending::Hold)));
    HttpClient client(settingsFor(server.port()));
    QCOMPARE(client.internetHandlesOpened(), 0);
    // An empty address opens no handle.
    client.fetchBytes("", nullptr);
    QCOMPARE(client.internetHandlesOpened(), 0);

    HttpClient refused(settingsFor(closedPort()));
    QCOMPARE(refused.fetchBytes("http://apps.game.qq.com/x", nullptr), QByteArray());
    // A handle is counted even when the fetch is refused.
    QCOMPARE(refused.internetHandlesOpened(), 1);

    const QByteArray address = testing::iconRequestOf("按钮1");
    for (int i = 0; i < 3; ++i)
        QCOMPARE(client.fetchBytes(address, nullptr), QByteArray("ok"));
    QCOMPARE(client.fetchBytes(testing::iconRequestOf("按钮3"), nullptr), QByteArray("ok"));
    // Four fetches on one client open one handle in total.
    QCOMPARE(client.internetHandlesOpened(), 1);
    QCOMPARE(server.requests().size(), 4u);
    QCOMPARE(server.connections(), 4);
}

void TestHttpClient::dropsStartsOfAClientThatIsGone()
{
    // A start asked for while a fetch is out is posted when the fetch returns.
    // It may touch the client: should the client go before the events run it,
    // it goes with the client. The answer waits well below the client's stall
    // time of a second, which libcurl 8 enforces to the millisecond.
    LocalHttpServer server(always({"HTTP/1.0 200 OK\r\n\r\nok", Ending::Close, std::chrono::milliseconds(300)}));
    auto client = std::make_unique<HttpClient>(settingsFor(server.port()));
    bool busyWhenAsked = false;
    bool started = false;
    // Fires inside fetchBytes while the fetch is out; the test then asserts busyWhenAsked to
    // confirm it.
    QTimer::singleShot(0, this, [&] {
        busyWhenAsked = client->isBusy();
        client->whenIdle([&started] { started = true; });
    });
    QCOMPARE(client->fetchBytes("http://apps.game.qq.com/x", nullptr), QByteArray("ok"));
    QVERIFY(busyWhenAsked);
    QVERIFY(!started);
    // The client is destroyed before posted events run. Both calls then flush any event that could
    // still run the pending start.
    client.reset();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QVERIFY(!started);
}

QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_httpclient.moc"
