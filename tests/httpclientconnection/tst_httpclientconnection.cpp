// How the HTTP client reports and routes its connections: what it logs when
// a request fails, and the proxy it takes from the environment.

#include "httpclientfixtures.h"

#include <QRegularExpression>

class TestHttpClientConnection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void logsWhyRequestFailed_data();
    void logsWhyRequestFailed();
    void takesProxyFromEnvironment_data();
    void takesProxyFromEnvironment();
};

void TestHttpClientConnection::initTestCase()
{
    unsetProxyVariables();
}

void TestHttpClientConnection::logsWhyRequestFailed_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QByteArray>("status"); // empty: no server
    QTest::addColumn<QString>("logged"); // a pattern; empty: nothing logged
    // curl error 7 is a failed connect and error 6 a failed host lookup.
    QTest::newRow("refused") << QByteArray("http://apps.game.qq.com/x") << QByteArray()
                             << "^GET http://apps.game.qq.com/x failed: .*\\(curl error 7, ";
    QTest::newRow("unknown host")
        << QByteArray("http://unknown-host.invalid/x") << QByteArray()
        << "^GET http://unknown-host.invalid/x failed: .*unknown-host.invalid.*curl error 6, ";
    QTest::newRow("not found") << QByteArray("http://apps.game.qq.com/x") << QByteArray("404 Not Found")
                               << "^GET http://apps.game.qq.com/x: HTTP status 404 \\(9 bytes\\)$";
    // A successful answer must log nothing at all.
    QTest::newRow("success") << QByteArray("http://apps.game.qq.com/x") << QByteArray("200 OK") << QString();
    // A session id in the query stays out of the log; its name is kept.
    QTest::newRow("query values left out")
        << QByteArray("http://apps.game.qq.com/x?sid=KD52-Rtoa&r=1#f=2") << QByteArray("404 Not Found")
        << "^GET http://apps.game.qq.com/x\\?sid&r: HTTP status 404 \\(9 bytes\\)$";
    QTest::newRow("refused with a query")
        << QByteArray("http://apps.game.qq.com/x?sid=KD52-Rtoa") << QByteArray()
        << "^GET http://apps.game.qq.com/x\\?sid failed: [^K]*\\(curl error 7, [^K]*$";
}

void TestHttpClientConnection::logsWhyRequestFailed()
{
    QFETCH(QByteArray, address);
    QFETCH(QByteArray, status);
    QFETCH(QString, logged);
    LocalHttpServer server(always(reply(testing::httpReply("the body!", status))));
    // An empty status selects closedPort, so the fetch fails to connect. The server is made but
    // never reached.
    HttpClient client(settingsFor(status.isEmpty() ? closedPort() : server.port()));
    // Made after the client, so only lines that fetchBytes logs are captured.
    const HttpLogCapture capture;
    client.fetchBytes(address, nullptr);
    const QStringList lines = capture.lines();
    if (logged.isEmpty()) {
        QCOMPARE(lines, QStringList());
    } else {
        QCOMPARE(lines.size(), 1);
        QVERIFY2(QRegularExpression(logged).match(lines.front()).hasMatch(), qPrintable(lines.front()));
    }
}

void TestHttpClientConnection::takesProxyFromEnvironment_data()
{
    QTest::addColumn<QByteArray>("noProxy");
    QTest::addColumn<QByteArray>("requestLine");
    // Through a proxy, the request line carries the absolute address, port included.
    QTest::newRow("through the proxy") << QByteArray()
                                       << QByteArray("GET http://apps.game.qq.com:{port}/x?y=%41 HTTP/1.0");
    // The target host ends in the no_proxy entry, so curl connects directly and sends the
    // path-only form.
    QTest::newRow("host excluded") << QByteArray("qq.com") << QByteArray("GET /x?y=%41 HTTP/1.0");
}

void TestHttpClientConnection::takesProxyFromEnvironment()
{
    QFETCH(QByteArray, noProxy);
    QFETCH(QByteArray, requestLine);
    // The same local server is proxy and origin; CONNECT_TO would make curl tunnel.
    LocalHttpServer server(always(reply(testing::httpReply("ok"))));
    HttpClientSettings settings = settingsFor(server.port());
    settings.connectOverrides.clear();
    HttpClient client(settings);
    const QByteArray port = QByteArray::number(server.port());
    // Set after the client is built and before the fetch, so the variables are read at fetch time.
    qputenv("http_proxy", "http://127.0.0.1:" + port);
    qputenv("no_proxy", noProxy);
    const QByteArray body = client.fetchBytes("http://apps.game.qq.com:" + port + "/x?y=%41", nullptr);
    // Cleared before any check, since a failing QCOMPARE returns from the function and would leave
    // them set for later tests.
    qunsetenv("http_proxy");
    qunsetenv("no_proxy");

    QCOMPARE(body, QByteArray("ok"));
    QCOMPARE(server.requests().size(), 1u);
    const QByteArray raw = server.requests()[0].raw;
    // replace rewrites requestLine in place before the comparison.
    QCOMPARE(raw.left(raw.indexOf("\r\n")), requestLine.replace("{port}", port));
}

QTEST_GUILESS_MAIN(TestHttpClientConnection)
#include "tst_httpclientconnection.moc"
