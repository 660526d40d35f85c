/*
 * These tests cover cookie records written as and read from tab-separated Netscape cookie-file
 * lines, a round trip through both, the diff between two cookie sets, and the capping of expiries.
 * Reading takes a current time, and a line whose expiry is at or before it yields nothing. The
 * fixture helpers build records (cookie, withFlags), and describe turns them into text that is
 * compared first, so a failure shows the difference. diffCookies splits two sets into
 * set-or-changed and removed records. capExpiries changes a vector of records in place.
 */
#include "core/cookierecord.h"
#include "cookiefixtures.h"

#include <QTest>

#include <limits>

using tarnelo::CookieChanges;
using tarnelo::CookieRecord;

// These registrations let records, optional records and record vectors serve as data columns.
Q_DECLARE_METATYPE(CookieRecord)
Q_DECLARE_METATYPE(std::optional<CookieRecord>)
Q_DECLARE_METATYPE(std::vector<CookieRecord>)

using tarnelo::testing::cookie;
using tarnelo::testing::describe;
using tarnelo::testing::withFlags;

namespace {

// The fixed clock makes expiry cases exact: 1800000000 itself counts as expired, while 1800000001
// is kept. It is a whole minute (30,000,000 × 60), which the cap rows rely on.
constexpr qint64 now = 1'800'000'000;

} // namespace

class TestCookieRecord : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesNetscapeLines_data();
    void writesNetscapeLines();
    void readsNetscapeLines_data();
    void readsNetscapeLines();
    void readsBackWhatItWrites();
    void diffsCookieSets_data();
    void diffsCookieSets();
    void capsExpiries_data();
    void capsExpiries();
};

// The fields of a line are domain, domain flag, path, secure, expiry, name and value, in that
// order. An HttpOnly cookie gets "#HttpOnly_" before its domain. A session cookie is written with
// expiry 0.
void TestCookieRecord::writesNetscapeLines_data()
{
    QTest::addColumn<CookieRecord>("input");
    QTest::addColumn<QByteArray>("line"); // empty: cannot be written

    QTest::newRow("host-only session") << cookie("sid", "abc", "apps.game.qq.com", "/cgi-bin")
                                       << QByteArray("apps.game.qq.com\tFALSE\t/cgi-bin\tFALSE\t0\tsid\tabc");
    QTest::newRow("domain persistent") << withFlags(cookie("uin", "o123", ".qq.com"), false, false, 1900000000)
                                       << QByteArray(".qq.com\tTRUE\t/\tFALSE\t1900000000\tuin\to123");
    QTest::newRow("secure") << withFlags(cookie("k", "v", ".qq.com"), true, false, 0)
                            << QByteArray(".qq.com\tTRUE\t/\tTRUE\t0\tk\tv");
    QTest::newRow("http-only") << withFlags(cookie("skey", "@x", ".qq.com"), false, true, 0)
                               << QByteArray("#HttpOnly_.qq.com\tTRUE\t/\tFALSE\t0\tskey\t@x");
    QTest::newRow("empty value") << cookie("flag", "", "qq.com") << QByteArray("qq.com\tFALSE\t/\tFALSE\t0\tflag\t");
    // An empty path is written as "/".
    QTest::newRow("empty path becomes root")
        << cookie("a", "1", "qq.com", "") << QByteArray("qq.com\tFALSE\t/\tFALSE\t0\ta\t1");
    // A domain cookie whose domain lacks the leading dot gains the dot when written.
    CookieRecord dotless = cookie("a", "1", "qq.com");
    dotless.hostOnly = false;
    QTest::newRow("domain cookie given without dot") << dotless << QByteArray(".qq.com\tTRUE\t/\tFALSE\t0\ta\t1");
    // Lines are refused for an empty name, an empty domain, a doubled dot, or a tab, line break or
    // control byte in any field, since any of those would break the tab-separated line.
    QTest::newRow("no name") << cookie("", "v", "qq.com") << QByteArray();
    QTest::newRow("no domain") << cookie("a", "v", "") << QByteArray();
    QTest::newRow("domain with two dots") << cookie("a", "v", "..qq.com") << QByteArray();
    QTest::newRow("tab in value") << cookie("a", "x\ty", "qq.com") << QByteArray();
    QTest::newRow("line break in name") << cookie("a\nb", "v", "qq.com") << QByteArray();
    QTest::newRow("control character in path") << cookie("a", "v", "qq.com", "/\x01") << QByteArray();
}

void TestCookieRecord::writesNetscapeLines()
{
    QFETCH(CookieRecord, input);
    QFETCH(QByteArray, line);
    const std::optional<QByteArray> written = tarnelo::toNetscapeLine(input);
    // Both checks are needed: an empty expected line stands for nullopt, and value_or alone would
    // not tell nullopt apart from an empty line.
    QCOMPARE(written.value_or(QByteArray()), line);
    QCOMPARE(written.has_value(), !line.isEmpty());
}

// Flags are read regardless of case, and a trailing CR LF is dropped. A missing last field gives
// an empty value. TRUE in the domain flag adds the leading dot. Comment lines, blank lines, fewer
// than six fields, flags other than true or false, a non-numeric expiry, a lone "." domain and
// doubled dots all give nothing.
void TestCookieRecord::readsNetscapeLines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<std::optional<CookieRecord>>("expected");

    QTest::newRow("host-only session") << QByteArray("apps.game.qq.com\tFALSE\t/x\tFALSE\t0\tsid\tabc")
                                       << std::optional(cookie("sid", "abc", "apps.game.qq.com", "/x"));
    QTest::newRow("domain, future expiry")
        << QByteArray(".qq.com\tTRUE\t/\tFALSE\t1800000001\tuin\to1")
        << std::optional(withFlags(cookie("uin", "o1", ".qq.com"), false, false, 1800000001));
    QTest::newRow("domain flag without dot")
        << QByteArray("qq.com\tTRUE\t/\tFALSE\t0\ta\t1") << std::optional(cookie("a", "1", ".qq.com"));
    QTest::newRow("http-only secure") << QByteArray("#HttpOnly_.qq.com\tTRUE\t/\tTRUE\t0\tskey\t@x")
                                      << std::optional(withFlags(cookie("skey", "@x", ".qq.com"), true, true, 0));
    // Here the domain flag is false and the secure flag is true, so the record is a secure,
    // host-only session cookie.
    QTest::newRow("lower-case flags, line end") << QByteArray("qq.com\tfalse\t/\ttrue\t0\ta\t1\r\n")
                                                << std::optional(withFlags(cookie("a", "1", "qq.com"), true, false, 0));
    QTest::newRow("empty value, tab kept")
        << QByteArray("qq.com\tFALSE\t/\tFALSE\t0\ta\t") << std::optional(cookie("a", "", "qq.com"));
    QTest::newRow("empty value, tab dropped")
        << QByteArray("qq.com\tFALSE\t/\tFALSE\t0\ta") << std::optional(cookie("a", "", "qq.com"));
    QTest::newRow("expired now") << QByteArray(".qq.com\tTRUE\t/\tFALSE\t1800000000\ta\t1")
                                 << std::optional<CookieRecord>();
    QTest::newRow("expired long ago") << QByteArray(".qq.com\tTRUE\t/\tFALSE\t1\ta\t1")
                                      << std::optional<CookieRecord>();
    QTest::newRow("comment") << QByteArray("# Netscape HTTP Cookie File") << std::optional<CookieRecord>();
    QTest::newRow("blank") << QByteArray() << std::optional<CookieRecord>();
    QTest::newRow("too few fields") << QByteArray("qq.com\tFALSE\t/\tFALSE\t0") << std::optional<CookieRecord>();
    QTest::newRow("bad flag") << QByteArray("qq.com\tYES\t/\tFALSE\t0\ta\t1") << std::optional<CookieRecord>();
    QTest::newRow("bad expiry") << QByteArray("qq.com\tFALSE\t/\tFALSE\tsoon\ta\t1") << std::optional<CookieRecord>();
    QTest::newRow("no domain") << QByteArray(".\tTRUE\t/\tFALSE\t0\ta\t1") << std::optional<CookieRecord>();
    QTest::newRow("host-only, two dots") << QByteArray("..qq.com\tFALSE\t/\tFALSE\t0\ta\t1")
                                         << std::optional<CookieRecord>();
    QTest::newRow("domain, two dots") << QByteArray("..qq.com\tTRUE\t/\tFALSE\t0\ta\t1")
                                      << std::optional<CookieRecord>();
}

void TestCookieRecord::readsNetscapeLines()
{
    QFETCH(QByteArray, line);
    QFETCH(std::optional<CookieRecord>, expected);
    const std::optional<CookieRecord> read = tarnelo::fromNetscapeLine(line, now);
    // The presence check comes first so that *read is valid, and the text comparison gives a
    // readable failure. The final == then covers every field.
    QCOMPARE(read.has_value(), expected.has_value());
    if (expected)
        QCOMPARE(describe({*read}), describe({*expected}));
    QVERIFY(read == expected);
}

// The value "x=y;z" survives the round trip because only tabs separate fields. The expiry now +
// 3600 lies after the clock, so that cookie is kept. Each record here must be writable, since the
// written line is used without a check.
void TestCookieRecord::readsBackWhatItWrites()
{
    const std::vector<CookieRecord> cookies = {
        cookie("a", "1", "apps.game.qq.com", "/cgi-bin/dnf"),
        withFlags(cookie("b", "x=y;z", ".qq.com"), true, true, now + 3600),
        withFlags(cookie("c", "", ".video.qq.com"), false, true, 0),
    };
    for (const CookieRecord &c : cookies) {
        const std::optional<CookieRecord> back = tarnelo::fromNetscapeLine(*tarnelo::toNetscapeLine(c), now);
        QVERIFY2(back == c, tarnelo::toNetscapeLine(c)->constData());
    }
}

// The order of a set does not matter, as "unchanged" shows. A new value, expiry or flag lists the
// new record as set or changed without removing the old one. Another path makes a different
// cookie, so the old one is removed. "qq.com" and ".qq.com" are two different cookies, so adding
// the host-only one leaves the other in place.
void TestCookieRecord::diffsCookieSets_data()
{
    QTest::addColumn<std::vector<CookieRecord>>("before");
    QTest::addColumn<std::vector<CookieRecord>>("after");
    QTest::addColumn<std::vector<CookieRecord>>("setOrChanged");
    QTest::addColumn<std::vector<CookieRecord>>("removed");

    const CookieRecord a = cookie("a", "1", ".qq.com");
    const CookieRecord b = cookie("b", "2", "apps.game.qq.com");
    const CookieRecord aChanged = cookie("a", "9", ".qq.com");
    const CookieRecord aOtherPath = cookie("a", "1", ".qq.com", "/cgi-bin");
    const CookieRecord aHostOnly = cookie("a", "1", "qq.com");
    const CookieRecord aLonger = withFlags(a, false, false, now + 60);
    const CookieRecord aSecure = withFlags(a, true, false, 0);

    using V = std::vector<CookieRecord>;
    QTest::newRow("nothing") << V{} << V{} << V{} << V{};
    QTest::newRow("unchanged") << V{a, b} << V{b, a} << V{} << V{};
    QTest::newRow("added") << V{a} << V{a, b} << V{b} << V{};
    QTest::newRow("removed") << V{a, b} << V{b} << V{} << V{a};
    QTest::newRow("value changed") << V{a, b} << V{aChanged, b} << V{aChanged} << V{};
    QTest::newRow("expiry changed") << V{a} << V{aLonger} << V{aLonger} << V{};
    QTest::newRow("flag changed") << V{a} << V{aSecure} << V{aSecure} << V{};
    QTest::newRow("same name, other path") << V{a} << V{aOtherPath} << V{aOtherPath} << V{a};
    QTest::newRow("same name, host-only") << V{a} << V{a, aHostOnly} << V{aHostOnly} << V{};
    QTest::newRow("all cleared") << V{a, b} << V{} << V{} << V{a, b};
}

void TestCookieRecord::diffsCookieSets()
{
    QFETCH(std::vector<CookieRecord>, before);
    QFETCH(std::vector<CookieRecord>, after);
    QFETCH(std::vector<CookieRecord>, setOrChanged);
    QFETCH(std::vector<CookieRecord>, removed);
    const CookieChanges changes = tarnelo::diffCookies(before, after);
    QCOMPARE(describe(changes.setOrChanged), describe(setOrChanged));
    QCOMPARE(describe(changes.removed), describe(removed));
    // isEmpty holds only when both lists are empty.
    QCOMPARE(changes.isEmpty(), setOrChanged.empty() && removed.empty());
}

void TestCookieRecord::capsExpiries_data()
{
    QTest::addColumn<qint64>("at");
    QTest::addColumn<qint64>("expiry");
    QTest::addColumn<qint64>("kept");

    // `now` is a whole minute, as is the longest lifetime.
    const qint64 longest = now + tarnelo::maxCookieLifetimeSecs;
    // Expiry 0 (a session cookie) is never capped. An expiry up to at + maxCookieLifetimeSecs is
    // kept as given. A later one becomes that bound rounded to the nearest minute. Example: with
    // at = now + 29 the bound is longest + 29, which rounds down to longest. With at = now + 30
    // the bound longest + 30 rounds up to longest + 60.
    QTest::newRow("session cookie stays one") << now << qint64(0) << qint64(0);
    QTest::newRow("tomorrow") << now << now + 86'400 << now + 86'400;
    QTest::newRow("exactly 400 days") << now << longest << longest;
    // The expiry longest + 28 is below the bound longest + 29, so it is kept even though it is not
    // on a whole minute.
    QTest::newRow("within 400 days, off the minute") << now + 29 << longest + 28 << longest + 28;
    QTest::newRow("a second beyond") << now << longest + 1 << longest;
    QTest::newRow("2031") << now << qint64(1'924'992'000) << longest;
    QTest::newRow("as far as it goes") << now << std::numeric_limits<qint64>::max() << longest;
    QTest::newRow("29 s past a minute: rounded down") << now + 29 << longest + 3600 << longest;
    QTest::newRow("30 s past a minute: rounded up") << now + 30 << longest + 3600 << longest + 60;
    // The asked expiry longest + 30 exceeds the bound longest + 29, which rounds down to longest,
    // below the asked value.
    QTest::newRow("rounded down below the asked expiry") << now + 29 << longest + 30 << longest;
}

void TestCookieRecord::capsExpiries()
{
    QFETCH(qint64, at);
    QFETCH(qint64, expiry);
    QFETCH(qint64, kept);
    // The cap runs on a vector with a second, session cookie. The expected result shows that only
    // the expiry of the first record changes: its HttpOnly flag stays, and the session cookie
    // comes through as it was.
    const CookieRecord a = withFlags(cookie("a", "1", ".qq.com"), false, true, expiry);
    std::vector<CookieRecord> cookies{a, cookie("b", "2", "qq.com")};
    tarnelo::capExpiries(cookies, at);
    QCOMPARE(describe(cookies), describe({withFlags(a, false, true, kept), cookie("b", "2", "qq.com")}));
}

QTEST_GUILESS_MAIN(TestCookieRecord)
#include "tst_cookierecord.moc"
