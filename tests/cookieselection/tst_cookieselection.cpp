// Which cookies an action request hands to libcurl: the ones that belong to it,
// newest first, as many as libcurl puts into one Cookie header; all others.

#include "core/cookieselection.h"
#include "cookiefixtures.h"

#include <QTest>

using namespace tarnelo;
using tarnelo::testing::cookie;
using tarnelo::testing::withFlags;

// Registers the vector type so a QTest data column can carry a whole list of held cookies.
Q_DECLARE_METATYPE(std::vector<CookieRecord>)

namespace {

// A fixed clock, so expiry is judged against one known second: an expiry equal to it counts as
// expired, one second later does not.
constexpr qint64 now = 1'700'000'000;
// The request every row is judged against; the row "Secure over http" expects a Secure cookie to
// be left out, so the false third field stands for a plain http request.
const CookieRequest dnf{QStringLiteral("apps.game.qq.com"), QStringLiteral("/cgi-bin/dnf/lighticon/DnfIcon.cgi"),
                        false};

// `count` cookies "<prefix>0", "<prefix>1", ... on .qq.com, the newest first.
std::vector<CookieRecord> many(const char *prefix, int count, int valueBytes = 2)
{
    std::vector<CookieRecord> cookies;
    // Counts down so the highest number comes first: many("f", 3) gives f2, f1, f0, which the rows
    // read as newest first.
    for (int i = count - 1; i >= 0; --i) {
        const QByteArray name = prefix + QByteArray::number(i);
        // Each value is valueBytes copies of 'v', which lets a row set how many bytes one cookie
        // adds to the header.
        cookies.push_back(cookie(name.constData(), QByteArray(valueBytes, 'v').constData(), ".qq.com"));
    }
    return cookies;
}

// Two domain cookies and one host-only cookie, all of which belong to the request; every bounds
// row expects all three kept.
const std::vector<CookieRecord> login{cookie("uin", "o1", ".qq.com"), cookie("skey", "@a", ".qq.com"),
                                      cookie("h", "1", "apps.game.qq.com")};

// Takes the first list by value and appends the second, so the log-in cookies stay ahead of the
// others in the held order.
std::vector<CookieRecord> join(std::vector<CookieRecord> a, const std::vector<CookieRecord> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

class TestCookieSelection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void belongs_data();
    void belongs();
    void bounds_data();
    void bounds();
};

void TestCookieSelection::belongs_data()
{
    QTest::addColumn<CookieRecord>("held");
    QTest::addColumn<bool>("sent");

    QTest::newRow("domain cookie of the site") << cookie("a", "1", ".qq.com") << true;
    QTest::newRow("domain cookie without a dot") << withFlags(cookie("a", "1", ".qq.com"), false, false) << true;
    QTest::newRow("domain cookie of the host itself") << cookie("a", "1", ".apps.game.qq.com") << true;
    QTest::newRow("host-only, this host") << cookie("a", "1", "apps.game.qq.com") << true;
    QTest::newRow("host-only, upper case") << cookie("a", "1", "APPS.game.qq.com") << true;
    QTest::newRow("host-only, parent host") << cookie("a", "1", "game.qq.com") << false;
    QTest::newRow("domain of a sibling") << cookie("a", "1", ".video.qq.com") << false;
    // The host ends in "me.qq.com" as plain text, but not at a dot, so the domain must not match.
    QTest::newRow("same tail, no dot") << cookie("a", "1", ".me.qq.com") << false;
    QTest::newRow("other site") << cookie("a", "1", ".soso.com") << false;
    QTest::newRow("path prefix") << cookie("a", "1", ".qq.com", "/cgi-bin") << true;
    QTest::newRow("path prefix with slash") << cookie("a", "1", ".qq.com", "/cgi-bin/") << true;
    QTest::newRow("whole path") << cookie("a", "1", ".qq.com", "/cgi-bin/dnf/lighticon/DnfIcon.cgi") << true;
    // "/cgi" is a text prefix of "/cgi-bin" but stops inside a path segment, so it must not match.
    QTest::newRow("partial segment") << cookie("a", "1", ".qq.com", "/cgi") << false;
    QTest::newRow("other path") << cookie("a", "1", ".qq.com", "/fcgi-bin") << false;
    QTest::newRow("Secure over http") << withFlags(cookie("a", "1", ".qq.com"), true, false) << false;
    // An expiry equal to now is already past.
    QTest::newRow("expired") << withFlags(cookie("a", "1", ".qq.com"), false, false, now) << false;
    QTest::newRow("not yet expired") << withFlags(cookie("a", "1", ".qq.com"), false, false, now + 1) << true;
}

void TestCookieSelection::belongs()
{
    QFETCH(CookieRecord, held);
    QFETCH(bool, sent);
    QCOMPARE(cookieBelongsTo(held, dnf, now), sent);
}

void TestCookieSelection::bounds_data()
{
    QTest::addColumn<std::vector<CookieRecord>>("held");
    QTest::addColumn<int>("kept");
    QTest::addColumn<QByteArrayList>("mustKeep");
    QTest::addColumn<QByteArrayList>("mustDrop");

    // Below every bound: 3 log-in cookies plus 10 others, all 13 kept.
    QTest::newRow("few: all") << join(login, many("f", 10)) << 13 << QByteArrayList{"uin", "skey", "h", "f0"}
                              << QByteArrayList{};
    // The browser keeps up to 180 for a site; the log-in came last.
    QTest::newRow("log-in after 180 others")
        << join(login, many("f", 177)) << int(maxCookiesSent) << QByteArrayList{"uin", "skey", "h", "f176", "f30"}
        << QByteArrayList{"f29", "f0"};
    // The two foreign cookies are kept beside the capped set, so only this site's cookies count
    // against maxCookiesSent, and the oldest of them, f0, goes.
    QTest::newRow("other sites' cookies all kept")
        << join(join(login, many("f", 160)), {cookie("o", "1", ".soso.com"), cookie("p", "1", "mail.qq.com")})
        << int(maxCookiesSent) + 2 << QByteArrayList{"uin", "o", "p"} << QByteArrayList{"f0"};
    // About 100 bytes each with "; ": 81 fit beside the log-in under 8190 bytes.
    QTest::newRow("long values: the newest that fit")
        << join(login, many("f", 120, 94)) << 3 + 81 << QByteArrayList{"uin", "skey", "h", "f119", "f39"}
        << QByteArrayList{"f38", "f0"};
    // The oversized cookie is held first, yet it is dropped alone while the smaller log-in cookies
    // are still kept.
    QTest::newRow("one cookie too big for a header")
        << join({cookie("big", QByteArray(9000, 'x').constData(), ".qq.com")}, login) << 3
        << QByteArrayList{"uin", "skey", "h"} << QByteArrayList{"big"};
}

void TestCookieSelection::bounds()
{
    QFETCH(std::vector<CookieRecord>, held);
    QFETCH(int, kept);
    QFETCH(QByteArrayList, mustKeep);
    QFETCH(QByteArrayList, mustDrop);

    // The selection both sends and keeps; the checks below confirm it against cookieBelongsTo and
    // the header bound.
    const std::vector<CookieRecord> chosen = cookiesWithinClientBounds(held, dnf, now);
    QCOMPARE(int(chosen.size()), kept);
    QByteArrayList names;
    // Rebuilds the header length as name=value pairs joined by "; ": uin=o1 is 6 bytes, and
    // skey=@a then adds 2 + 7, giving 15.
    std::size_t header = 0;
    for (const CookieRecord &c : chosen) {
        names.append(c.name);
        // Only cookies that belong to this request go into its Cookie header, so other sites' kept
        // cookies add nothing here.
        if (cookieBelongsTo(c, dnf, now))
            header += std::size_t(c.name.size() + c.value.size() + 1) + (header ? 2 : 0);
    }
    // On failure, the message shows the computed header length.
    QVERIFY2(header < maxCookieHeaderBytes, QByteArray::number(qulonglong(header)).constData());
    for (const QByteArray &name : mustKeep)
        QVERIFY2(names.contains(name), name.constData());
    for (const QByteArray &name : mustDrop)
        QVERIFY2(!names.contains(name), name.constData());
    // The order is kept: a subsequence of what was held.
    auto next = held.begin();
    for (const CookieRecord &c : chosen) {
        // Each search starts where the last one matched, so a cookie chosen out of its held order
        // runs off the end and fails.
        next = std::find(next, held.end(), c);
        QVERIFY(next != held.end());
    }
}

// Runs without a GUI application object, since the selection needs no windows.
QTEST_GUILESS_MAIN(TestCookieSelection)
#include "tst_cookieselection.moc"
