// The page shown in place of one that keeps stopping: its link loads the page's
// own address again, and nothing of that address can break out of the link.

#include "webengine/pagerecovery.h"

#include <QRegularExpression>
#include <QTest>
#include <QUrl>

using namespace tarnelo;

class TestPageRecovery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stoppedPageLinksTheAddress_data();
    void stoppedPageLinksTheAddress();
};

void TestPageRecovery::stoppedPageLinksTheAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("href"); // as written in the page
    QTest::newRow("plain") << "http://web.qq.com/"
                           << "http://web.qq.com/";
    QTest::newRow("ampersand in the query") << "http://mail.qq.com/cgi-bin/frame_html?sid=K&r=e0"
                                            << "http://mail.qq.com/cgi-bin/frame_html?sid=K&amp;r=e0";
    QTest::newRow("quote and angle brackets") << "http://h/\"><script>x</script>"
                                              << "http://h/%22%3E%3Cscript%3Ex%3C/script%3E";
    QTest::newRow("apostrophe") << "http://h/p?a='b'"
                                << "http://h/p?a='b'"; // inside double quotes, harmless
    QTest::newRow("non-ASCII path") << QStringLiteral("http://h/点亮") << "http://h/%E7%82%B9%E4%BA%AE";
}

void TestPageRecovery::stoppedPageLinksTheAddress()
{
    QFETCH(QString, address);
    QFETCH(QString, href);
    const QString html = PageRecovery::stoppedPageHtml(QUrl(address));
    QVERIFY(html.startsWith(QStringLiteral("<!DOCTYPE html>")));
    QCOMPARE(html.count(QStringLiteral("<a ")), 1);
    QCOMPARE(html.count(QStringLiteral("<script")), 0);
    const QRegularExpressionMatch link
        = QRegularExpression(QStringLiteral("<a id=\"reload\" href=\"([^\"]*)\">")).match(html);
    QVERIFY2(link.hasMatch(), qPrintable(html));
    QCOMPARE(link.captured(1), href);
    QVERIFY(html.contains(QStringLiteral("<title>") + PageRecovery::stoppedPageTitle().toHtmlEscaped()
                          + QStringLiteral("</title>")));
}

QTEST_GUILESS_MAIN(TestPageRecovery)
#include "tst_pagerecovery.moc"
