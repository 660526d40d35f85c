// The web engine module's copy of its profile's cookies, on a real
// off-the-record profile: what the store reports, in which order the copy hands
// it out, and changes from an HTTP answer that the copy takes on before the store
// has reported them back.

#include "webengine/cookiecopy.h"
#include "webengine/networkcookie.h"
#include "cookiefixtures.h"

#include <QApplication>
#include <QNetworkCookie>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <memory>

using namespace tarnelo;
using tarnelo::testing::cookie;
using tarnelo::testing::describe;

namespace {

QByteArray namesOf(const std::vector<CookieRecord> &cookies)
{
    QByteArray names;
    for (const CookieRecord &c : cookies)
        names += (names.isEmpty() ? "" : " ") + c.name + '=' + c.value;
    return names;
}

bool reported(const QSignalSpy &spy, const QByteArray &name, const QByteArray &value)
{
    for (const QList<QVariant> &signal : spy) {
        const auto c = signal.first().value<QNetworkCookie>();
        if (c.name() == name && c.value() == value)
            return true;
    }
    return false;
}

} // namespace

class TestCookieCopy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void newestFirst_data();
    void newestFirst();
    void forgetsWhatTheStoreRemoves();
    void noGapWhileTheStoreSetsACookieAgain_data();
    void noGapWhileTheStoreSetsACookieAgain();
    void applyChangesTheCopyBeforeTheStoreReportsBack();

private:
    // What a page or a Set-Cookie answer would put into the store.
    void setInStore(const CookieRecord &record)
    {
        m_profile->cookieStore()->setCookie(toNetworkCookie(record), originOf(record));
    }

    // A domain cookie and a host-only one, set in this order.
    const CookieRecord m_domainCookie = cookie("a", "1", ".qq.com");
    const CookieRecord m_hostCookie = cookie("b", "2", "apps.game.qq.com");
    std::unique_ptr<QWebEngineProfile> m_profile;
    std::unique_ptr<CookieCopy> m_copy;
    std::unique_ptr<QWebEnginePage> m_page;
};

// A fresh off-the-record profile per test: nothing carries over. Its store
// works once a page of the profile has loaded, as in the program.
void TestCookieCopy::init()
{
    m_profile = std::make_unique<QWebEngineProfile>();
    m_copy = std::make_unique<CookieCopy>(m_profile->cookieStore());
    m_page = std::make_unique<QWebEnginePage>(m_profile.get());
    QSignalSpy loaded(m_page.get(), &QWebEnginePage::loadFinished);
    m_page->setHtml(QStringLiteral("<p>cookies</p>"));
    QVERIFY(loaded.wait(20000));
}

void TestCookieCopy::cleanup()
{
    m_page.reset(); // before its profile
    m_copy.reset();
    m_profile.reset();
}

void TestCookieCopy::newestFirst_data()
{
    QTest::addColumn<QByteArrayList>("set"); // name=value, set one after the other
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("three cookies") << QByteArrayList{"a=1", "b=2", "c=3"} << QByteArray("c=3 b=2 a=1");
    QTest::newRow("a new value moves a cookie to the front")
        << QByteArrayList{"a=1", "b=2", "c=3", "a=4"} << QByteArray("a=4 c=3 b=2");
    QTest::newRow("the oldest set again") << QByteArrayList{"a=1", "b=2", "b=5"} << QByteArray("b=5 a=1");
}

// A request may not carry every cookie: the newest (a log-in's) go first.
void TestCookieCopy::newestFirst()
{
    QFETCH(QByteArrayList, set);
    QFETCH(QByteArray, expected);
    for (const QByteArray &pair : set) {
        const QByteArrayList parts = pair.split('=');
        setInStore(cookie(parts[0].constData(), parts[1].constData(), "apps.game.qq.com"));
        // One at a time: the store reports them in the order it stored them.
        QTRY_VERIFY2(namesOf(m_copy->cookies()).startsWith(pair), namesOf(m_copy->cookies()).constData());
    }
    QTRY_COMPARE(namesOf(m_copy->cookies()), expected);
    for (const CookieRecord &c : m_copy->cookies()) {
        QCOMPARE(c.domain, QStringLiteral("apps.game.qq.com"));
        QVERIFY(c.hostOnly);
    }
}

void TestCookieCopy::forgetsWhatTheStoreRemoves()
{
    setInStore(m_domainCookie);
    setInStore(m_hostCookie);
    QTRY_COMPARE(namesOf(m_copy->cookies()), QByteArray("b=2 a=1"));
    QCOMPARE(m_copy->cookies().back(), m_domainCookie);

    m_profile->cookieStore()->deleteCookie(toNetworkCookie(m_domainCookie), originOf(m_domainCookie));
    QTRY_COMPARE(namesOf(m_copy->cookies()), QByteArray("b=2"));
}

void TestCookieCopy::noGapWhileTheStoreSetsACookieAgain_data()
{
    QTest::addColumn<QByteArray>("again");
    QTest::newRow("same value (a log-in page loaded again)") << QByteArray("1");
    QTest::newRow("new value") << QByteArray("7");
}

// The store reports a cookie set again as removed, then added, and the two
// reports may be handled in different turns of the event loop, with a request
// started in between: at the removal's report the copy must still hand it out.
void TestCookieCopy::noGapWhileTheStoreSetsACookieAgain()
{
    QFETCH(QByteArray, again);
    setInStore(m_domainCookie);
    QTRY_COMPARE(namesOf(m_copy->cookies()), QByteArray("a=1"));

    QByteArrayList atRemoval;
    // Connected after the copy: runs once the copy has handled the report.
    connect(m_profile->cookieStore(), &QWebEngineCookieStore::cookieRemoved, m_copy.get(),
            [&] { atRemoval += namesOf(m_copy->cookies()); });
    setInStore(cookie("a", again.constData(), ".qq.com"));
    QTRY_COMPARE(atRemoval.size(), 1);
    QCOMPARE(atRemoval.first(), QByteArray("a=1"));
    QTRY_COMPARE(namesOf(m_copy->cookies()), "a=" + again);
    // Long after the removal's grace, the cookie set again is still there.
    QTest::qWait(int(removalGrace.count()) + 200);
    QCOMPARE(namesOf(m_copy->cookies()), "a=" + again);
}

// The next request of an action may follow at once: it must see what the last
// answer changed even though the store has not reported the change yet, and the
// store's late reports must not undo it.
void TestCookieCopy::applyChangesTheCopyBeforeTheStoreReportsBack()
{
    setInStore(m_domainCookie);
    setInStore(m_hostCookie);
    QTRY_COMPARE(namesOf(m_copy->cookies()), QByteArray("b=2 a=1"));

    QSignalSpy added(m_profile->cookieStore(), &QWebEngineCookieStore::cookieAdded);
    QSignalSpy removed(m_profile->cookieStore(), &QWebEngineCookieStore::cookieRemoved);
    CookieChanges changes;
    changes.removed = {m_domainCookie};
    changes.setOrChanged = {cookie("c", "3", ".game.qq.com"), cookie("b", "5", "apps.game.qq.com")};
    m_copy->apply(changes);
    // No event has been handled since: this is the copy alone.
    QCOMPARE(added.count(), 0);
    const std::vector<CookieRecord> expected = {changes.setOrChanged[1], changes.setOrChanged[0]};
    QVERIFY2(m_copy->cookies() == expected, describe(m_copy->cookies()).constData());

    // The store took the changes over and reported them back.
    QTRY_VERIFY(reported(added, "c", "3") && reported(added, "b", "5") && reported(removed, "a", "1"));
    QTest::qWait(100); // any later report of the same changes
    QVERIFY2(m_copy->cookies() == expected, describe(m_copy->cookies()).constData());
}

QTEST_MAIN(TestCookieCopy)
#include "tst_cookiecopy.moc"
