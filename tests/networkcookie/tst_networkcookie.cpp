/*
 * Checks the round trip between QNetworkCookie and CookieRecord. Each row is one Set-Cookie
 * header, which QNetworkCookie::parseCookies reads into a single cookie and toCookieRecord turns
 * into a record. Domain, host-only flag, path and expiry are compared with the row, and name,
 * value, secure and http-only with the parsed cookie. The record is then turned back with
 * toNetworkCookie, which must keep session state and path and give an empty domain for a host-only
 * record, and originOf must give the row's origin.
 */
#include "webengine/networkcookie.h"

#include <QNetworkCookie>
#include <QTest>
#include <QUrl>

using tarnelo::CookieRecord;

class TestNetworkCookie : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsSetCookie_data();
    void readsSetCookie();
};

// One Set-Cookie header as the web engine's store hands it over, the record made
// of it, and the store's cookie and origin made back from that record.
void TestNetworkCookie::readsSetCookie_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<bool>("hostOnly");
    QTest::addColumn<QString>("path");
    QTest::addColumn<qint64>("expiry");
    QTest::addColumn<QString>("origin");

    QTest::newRow("domain session") << QByteArray("uin=o123; Domain=.qq.com; Path=/") << ".qq.com" << false << "/"
                                    << qint64(0) << "http://qq.com/";
    // Without Domain the record is host-only with an empty domain, so the origin built from it has
    // the scheme set by Secure and the path but no host: 'https:/cgi-bin'.
    QTest::newRow("host-only, secure, path") << QByteArray("k=v; Secure; HttpOnly; Path=/cgi-bin") << QString() << true
                                             << "/cgi-bin" << qint64(0) << "https:/cgi-bin";
    // Expiry counts seconds since the epoch: this date becomes 2147483647, while a session cookie
    // keeps 0.
    QTest::newRow("expires 2038") << QByteArray("p=1; Expires=Tue, 19 Jan 2038 03:14:07 GMT; Domain=.qq.com")
                                  << ".qq.com" << false << "/" << qint64(2147483647) << "http://qq.com/";
    // The usual deletion: it must not turn into a session cookie, whose expiry is 0.
    QTest::newRow("expires at the epoch") << QByteArray("uin=; Expires=Thu, 01 Jan 1970 00:00:00 GMT; Domain=.qq.com")
                                          << ".qq.com" << false << "/" << qint64(1) << "http://qq.com/";
    // A date before the epoch is also held at 1, the same as the epoch itself.
    QTest::newRow("expires before the epoch")
        << QByteArray("a=1; Expires=Wed, 31 Dec 1969 23:59:59 GMT; Domain=.qq.com") << ".qq.com" << false << "/"
        << qint64(1) << "http://qq.com/";
}

void TestNetworkCookie::readsSetCookie()
{
    QFETCH(QByteArray, header);
    QFETCH(QString, domain);
    QFETCH(bool, hostOnly);
    QFETCH(QString, path);
    QFETCH(qint64, expiry);
    QFETCH(QString, origin);

    const QList<QNetworkCookie> parsed = QNetworkCookie::parseCookies(header);
    // Every header in the rows holds exactly one cookie, and the rest of the test reads only the
    // first.
    QCOMPARE(parsed.size(), 1);
    const QNetworkCookie &cookie = parsed.first();
    const CookieRecord record = tarnelo::toCookieRecord(cookie);
    QCOMPARE(record.name, cookie.name());
    QCOMPARE(record.value, cookie.value());
    QCOMPARE(record.domain, domain);
    QCOMPARE(record.hostOnly, hostOnly);
    QCOMPARE(record.path, path);
    QCOMPARE(record.expiry, expiry);
    QCOMPARE(record.secure, cookie.isSecure());
    QCOMPARE(record.httpOnly, cookie.isHttpOnly());

    const QNetworkCookie back = tarnelo::toNetworkCookie(record);
    QCOMPARE(back.isSessionCookie(), cookie.isSessionCookie());
    QCOMPARE(back.domain(), hostOnly ? QString() : domain);
    QCOMPARE(back.path(), path);
    QCOMPARE(tarnelo::originOf(record).toString(), origin);
}

QTEST_GUILESS_MAIN(TestNetworkCookie)
#include "tst_networkcookie.moc"
