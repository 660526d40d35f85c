// Set-Cookie header lines as the HTTP client reads them to find cookies whose
// expiry date cannot be read, and which stored cookies such a line names.

#include "core/setcookieline.h"

#include <QTest>

#include <optional>

using tarnelo::SetCookieLine;

// Lets the optional struct serve as a QTest data column, which readSetCookieLine_data needs for
// its expected results.
Q_DECLARE_METATYPE(std::optional<SetCookieLine>)

namespace {

using Text = std::optional<QByteArray>;

// Builds an expected result in which domain and expiry stay empty optionals unless they are given,
// so line("a") stands for a line with neither attribute.
std::optional<SetCookieLine> line(const char *name, Text domain = {}, Text expires = {})
{
    return SetCookieLine{name, domain, expires};
}

} // namespace

// readSetCookieLine turns one raw header line into a name with an optional Domain and Expires, or
// into nothing when the line is not a usable Set-Cookie; mayHaveSetCookie then says whether such a
// line could have set a stored cookie with a given name, domain and host-only flag.
class TestSetCookieLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readSetCookieLine_data();
    void readSetCookieLine();
    void mayHaveSetCookie_data();
    void mayHaveSetCookie();
};

void TestSetCookieLine::readSetCookieLine_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<std::optional<SetCookieLine>>("expected");
    const std::optional<SetCookieLine> none;
    QTest::newRow("bare") << QByteArray("Set-Cookie: a=1") << line("a");
    // A trailing CR LF does not become part of the name.
    QTest::newRow("line end kept by curl") << QByteArray("Set-Cookie: a=1\r\n") << line("a");
    QTest::newRow("domain and expiry") << QByteArray(
        "Set-Cookie: uin=o1; Domain=.qq.com; Path=/; Expires=Wed, 01 Jan 2031 00:00:00 GMT")
                                       << line("uin", Text(".qq.com"), Text("Wed, 01 Jan 2031 00:00:00 GMT"));
    // Header and attribute names match in any case, while the expiry value is kept as written.
    QTest::newRow("names in any case") << QByteArray("set-cookie: a=1; DOMAIN=qq.com; eXpIrEs=soon")
                                       << line("a", Text("qq.com"), Text("soon"));
    // The Expires value is not parsed: its raw text comes back whether or not it is a date.
    QTest::newRow("malformed date kept raw")
        << QByteArray("Set-Cookie: a=1; Expires=not a date; Path=/") << line("a", {}, Text("not a date"));
    QTest::newRow("empty expiry") << QByteArray("Set-Cookie: a=1; Expires=") << line("a", {}, Text(""));
    // An Expires with no '=' gives an empty value rather than an absent one, the same as
    // 'Expires='.
    QTest::newRow("expiry without a value") << QByteArray("Set-Cookie: a=1; Expires") << line("a", {}, Text(""));
    // When an attribute repeats, its last occurrence wins.
    QTest::newRow("last of a repeated attribute")
        << QByteArray("Set-Cookie: a=1; Domain=a.qq.com; Domain=b.qq.com") << line("a", Text("b.qq.com"));
    // Spaces around names, '=' signs and values are trimmed.
    QTest::newRow("white space around") << QByteArray("Set-Cookie:  a = 1 ;  Domain = qq.com ")
                                        << line("a", Text("qq.com"));
    QTest::newRow("empty value") << QByteArray("Set-Cookie: a=; Max-Age=0") << line("a");
    QTest::newRow("other attributes ignored")
        << QByteArray("Set-Cookie: a=1; Secure; HttpOnly; Max-Age=5") << line("a");
    // Only the first '=' ends the name, and the rest belongs to the value, which is not kept.
    QTest::newRow("value with equals signs")
        << QByteArray("Set-Cookie: a=b=c; Domain=qq.com") << line("a", Text("qq.com"));
    // An empty name, or a missing '=' in the next row, rejects the whole line even when the
    // attributes would parse.
    QTest::newRow("no name") << QByteArray("Set-Cookie: =1; Domain=qq.com") << none;
    QTest::newRow("no equals sign") << QByteArray("Set-Cookie: junk") << none;
    QTest::newRow("empty") << QByteArray("Set-Cookie:") << none;
    QTest::newRow("another header") << QByteArray("Content-Type: text/plain") << none;
    // The header name must match exactly, so a longer name that shares the prefix is another
    // header.
    QTest::newRow("Set-Cookie2 is another header") << QByteArray("Set-Cookie2: a=1") << none;
    QTest::newRow("status line") << QByteArray("HTTP/1.1 200 OK") << none;
    QTest::newRow("shorter than the name") << QByteArray("Set") << none;
}

void TestSetCookieLine::readSetCookieLine()
{
    QFETCH(QByteArray, header);
    QFETCH(std::optional<SetCookieLine>, expected);
    const std::optional<SetCookieLine> read = tarnelo::readSetCookieLine(header);
    QCOMPARE(read.has_value(), expected.has_value());
    if (read) {
        QCOMPARE(read->name, expected->name);
        QCOMPARE(read->domain, expected->domain);
        QCOMPARE(read->expires, expected->expires);
    }
}

void TestSetCookieLine::mayHaveSetCookie_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("domain");
    QTest::addColumn<bool>("hostOnly");
    QTest::addColumn<bool>("mayHaveSet");
    const QByteArray withDomain = "Set-Cookie: a=1; Domain=qq.com";
    QTest::newRow("domain cookie") << withDomain << QByteArray("a") << QByteArray(".qq.com") << false << true;
    // The stored domain, lower-case with a leading dot, matches a Domain attribute written either
    // with or without a dot and in any case.
    QTest::newRow("domain written with a dot")
        << QByteArray("Set-Cookie: a=1; Domain=.QQ.com") << QByteArray("a") << QByteArray(".qq.com") << false << true;
    QTest::newRow("other name") << withDomain << QByteArray("b") << QByteArray(".qq.com") << false << false;
    QTest::newRow("other domain") << withDomain << QByteArray("a") << QByteArray(".game.qq.com") << false << false;
    // A line with Domain sets a domain cookie, so a host-only cookie with the same name and the
    // bare host is not one it could have set.
    QTest::newRow("host-only cookie of that name")
        << withDomain << QByteArray("a") << QByteArray("qq.com") << true << false;
    // The line carries no host, so with no Domain only the name and the host-only flag decide, and
    // any host-only domain matches.
    QTest::newRow("no domain: host-only")
        << QByteArray("Set-Cookie: a=1") << QByteArray("a") << QByteArray("xy.qq.com") << true << true;
    QTest::newRow("no domain: not a domain cookie")
        << QByteArray("Set-Cookie: a=1") << QByteArray("a") << QByteArray(".qq.com") << false << false;
    // An empty Domain counts the same as none.
    QTest::newRow("empty domain: host-only")
        << QByteArray("Set-Cookie: a=1; Domain=") << QByteArray("a") << QByteArray("xy.qq.com") << true << true;
}

void TestSetCookieLine::mayHaveSetCookie()
{
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, domain);
    QFETCH(bool, hostOnly);
    QFETCH(bool, mayHaveSet);
    const std::optional<SetCookieLine> line = tarnelo::readSetCookieLine(header);
    // Each row must parse, because the next line dereferences the result.
    QVERIFY(line);
    QCOMPARE(tarnelo::mayHaveSetCookie(*line, name, domain, hostOnly), mayHaveSet);
}

QTEST_GUILESS_MAIN(TestSetCookieLine)
#include "tst_setcookieline.moc"
