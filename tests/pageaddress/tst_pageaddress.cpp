// What the addresses become before the web engine and the wire see them.

#include "core/pageaddress.h"

#include <QTest>

// Two data-driven pairs: escapeLonePercents must rewrite each '%' that is not followed by two hex
// digits as '%25' and leave valid escapes alone, and withoutFragment must cut the address at its
// first '#'.
class TestPageAddress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void escapeLonePercents_data();
    void escapeLonePercents();
    void withoutFragment_data();
    void withoutFragment();
};

void TestPageAddress::escapeLonePercents_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QByteArray>("escaped");

    const QByteArray mobileQq = "http://3g.qq.com/p?i_url=http%3A%2F%2Fpt.3g.qq.com%2Fs%3Faid%3DnLogin3gqq"
                                "%26auto%3D1%26g_f%3D1796%26sid%3DQm7tVrHs2NcYpe_Jo4GzLa9w";
    const QByteArray pengyou = "http://www.pengyou.com/?http%3A%2F%2Fhome.pengyou.com%2Findex.php%3Fmod%3Dhome";
    // Full page addresses whose escapes are all valid, so both must come back byte for byte.
    QTest::newRow("按钮4 valid escapes unchanged") << mobileQq << mobileQq;
    QTest::newRow("按钮20 valid escapes unchanged") << pengyou << pengyou;
    // The address ends in a bare '%': only that last percent becomes '%25', and the '%3A' and
    // '%2F' before it stay as they are.
    QTest::newRow("按钮9 trailing percent")
        << QByteArray("http://xui.ptlogin2.qq.com/div/qlogin_div.html?lang=2052&flag2=20&u1=http%3A%2F%")
        << QByteArray("http://xui.ptlogin2.qq.com/div/qlogin_div.html?lang=2052&flag2=20&u1=http%3A%2F%25");
    QTest::newRow("no percent") << QByteArray("http://web.qq.com") << QByteArray("http://web.qq.com");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("percent alone") << QByteArray("%") << QByteArray("%25");
    QTest::newRow("not hex after percent") << QByteArray("http://h/%G1") << QByteArray("http://h/%25G1");
    // Both characters after '%' must be hex digits, so one good digit is not enough: '%4G' becomes
    // '%254G'.
    QTest::newRow("second digit not hex") << QByteArray("http://h/%4G") << QByteArray("http://h/%254G");
    QTest::newRow("one digit at the end") << QByteArray("http://h/x%4") << QByteArray("http://h/x%254");
    QTest::newRow("valid escape at the very end") << QByteArray("http://h/x%41") << QByteArray("http://h/x%41");
    // Each percent is judged by the two characters right after it: the first '%' is followed by
    // '%4' and is escaped, while the second is followed by '41' and is kept.
    QTest::newRow("double percent then escape") << QByteArray("http://h/%%41") << QByteArray("http://h/%25%41");
    QTest::newRow("two lone percents") << QByteArray("%%") << QByteArray("%25%25");
    QTest::newRow("lower-case hex") << QByteArray("http://h/?u=http%3a%2f%2fx")
                                    << QByteArray("http://h/?u=http%3a%2f%2fx");
    QTest::newRow("mixed-case hex") << QByteArray("http://h/%aF%Fa") << QByteArray("http://h/%aF%Fa");
    // '%25' is itself a valid escape, which is why the second pass in escapeLonePercents finds
    // nothing to change.
    QTest::newRow("already escaped percent") << QByteArray("http://h/100%25") << QByteArray("http://h/100%25");
}

void TestPageAddress::escapeLonePercents()
{
    QFETCH(QByteArray, address);
    QFETCH(QByteArray, escaped);
    QCOMPARE(tarnelo::escapeLonePercents(address), escaped);
    // Once written "%25" a percent is a valid escape: a second pass changes nothing.
    QCOMPARE(tarnelo::escapeLonePercents(escaped), escaped);
}

void TestPageAddress::withoutFragment_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QByteArray>("cut");
    QTest::newRow("no fragment") << QByteArray("http://h/a?b=1") << QByteArray("http://h/a?b=1");
    QTest::newRow("fragment") << QByteArray("http://h/a?b=1#top") << QByteArray("http://h/a?b=1");
    QTest::newRow("two hashes cut at the first") << QByteArray("http://h/a#b#c") << QByteArray("http://h/a");
    QTest::newRow("empty fragment") << QByteArray("http://h/#") << QByteArray("http://h/");
    // An address that is all fragment is cut to an empty array.
    QTest::newRow("only a fragment") << QByteArray("#top") << QByteArray("");
    // Only a literal '#' starts a fragment, and an escaped one stays part of the path.
    QTest::newRow("escaped hash is no fragment") << QByteArray("http://h/a%23b") << QByteArray("http://h/a%23b");
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestPageAddress::withoutFragment()
{
    QFETCH(QByteArray, address);
    QFETCH(QByteArray, cut);
    QCOMPARE(tarnelo::withoutFragment(address), cut);
}

QTEST_GUILESS_MAIN(TestPageAddress)
#include "tst_pageaddress.moc"
