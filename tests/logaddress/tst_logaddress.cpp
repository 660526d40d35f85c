// What the HTTP log keeps of an address: everything but the query's values,
// the user's name and password, and the fragment.

#include "core/logaddress.h"

#include <QTest>

using namespace tarnelo;

// Data-driven: each row pairs an address with the exact bytes the log must show for it, and
// keepsNamesWithoutValues compares addressForLog's result with them.
class TestLogAddress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keepsNamesWithoutValues_data();
    void keepsNamesWithoutValues();
};

void TestLogAddress::keepsNamesWithoutValues_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QByteArray>("logged");
    QTest::newRow("no query") << QByteArray("http://web.qq.com/") << QByteArray("http://web.qq.com/");
    QTest::newRow("host alone") << QByteArray("http://web.qq.com") << QByteArray("http://web.qq.com");
    // Each value is dropped from its '=' up to the next '&', so 'sid=...&r=...' keeps only 'sid&r'
    // and the separators stay where they were.
    QTest::newRow("session id") << QByteArray("http://mail.qq.com/cgi-bin/frame_html?sid=KD52-Rtoa&r=e0d48b")
                                << QByteArray("http://mail.qq.com/cgi-bin/frame_html?sid&r");
    QTest::newRow("empty query") << QByteArray("http://imgcache.qq.com/qzone/reg/reg1.html?")
                                 << QByteArray("http://imgcache.qq.com/qzone/reg/reg1.html?");
    QTest::newRow("name without value") << QByteArray("http://shuqian.qq.com/post/?21.54.50&x=1")
                                        << QByteArray("http://shuqian.qq.com/post/?21.54.50&x");
    // Fields are split only at '&': the empty field between '&&' and the nameless field '=2' each
    // leave an empty slot, so 'a=1', '', '=2', 'b=' become 'a', '', '', 'b', joined as 'a&&&b'.
    QTest::newRow("empty fields kept") << QByteArray("http://h/p?a=1&&=2&b=") << QByteArray("http://h/p?a&&&b");
    // A field's name ends at its first '=', so 'u=a=b' keeps 'u', and 'c', which has no '=', stays
    // whole.
    QTest::newRow("equals inside value") << QByteArray("http://h/p?u=a=b&c") << QByteArray("http://h/p?u&c");
    QTest::newRow("escaped address in value")
        << QByteArray("http://3g.qq.com/p?i_url=http%3A%2F%2Fpt.3g.qq.com%2Fs%3Faid%3Dx")
        << QByteArray("http://3g.qq.com/p?i_url");
    // The query may follow the port with no path, and nothing is put between them.
    QTest::newRow("query right after host") << QByteArray("http://h:8080?sid=1") << QByteArray("http://h:8080?sid");
    QTest::newRow("port kept") << QByteArray("https://www.tenpay.com:443/v2?ADTAG=T")
                               << QByteArray("https://www.tenpay.com:443/v2?ADTAG");
    // The name and password before '@' are dropped, while an '@' inside the query, as in the next
    // row, must not be taken for one.
    QTest::newRow("user and password") << QByteArray("http://me:secret@h/p?k=v") << QByteArray("http://h/p?k");
    QTest::newRow("at sign in query") << QByteArray("http://h/p?mail=a@b") << QByteArray("http://h/p?mail");
    // The fragment goes whole, even though its text looks like a query field.
    QTest::newRow("fragment") << QByteArray("http://h/p?a=1#sid=2") << QByteArray("http://h/p?a");
    // A relative address with no scheme or host is handled the same way.
    QTest::newRow("path alone") << QByteArray("/final?a=%41") << QByteArray("/final?a");
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestLogAddress::keepsNamesWithoutValues()
{
    QFETCH(QByteArray, address);
    QFETCH(QByteArray, logged);
    QCOMPARE(addressForLog(address), logged);
}

QTEST_GUILESS_MAIN(TestLogAddress)
#include "tst_logaddress.moc"
