// The test-only time-outs from the environment: they can shorten the client's
// built-in time-outs and never lengthen or disable them.

#include "core/timeoutoverride.h"

#include <QTest>

using namespace std::chrono_literals;

// Checks a table of environment values against a built-in of 30000 ms. Only a plain decimal from 1
// up to the built-in, with nothing but white space around it, replaces 30000; any other value
// leaves 30000.
class TestTimeoutOverride : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shortenedTimeout_data();
    void shortenedTimeout();
};

void TestTimeoutOverride::shortenedTimeout_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<qint64>("expectedMs"); // the built-in is 30000
    QTest::newRow("unset") << QByteArray() << qint64(30000);
    QTest::newRow("shorter") << QByteArray("1500") << qint64(1500);
    QTest::newRow("one millisecond") << QByteArray("1") << qint64(1);
    QTest::newRow("white space around") << QByteArray(" 2000\n") << qint64(2000);
    QTest::newRow("leading zeros") << QByteArray("000900") << qint64(900);
    QTest::newRow("just under the built-in") << QByteArray("29999") << qint64(29999);
    // Equal to the built-in gives 30000 either way; 29999 in the row before shows the boundary.
    QTest::newRow("equal to the built-in") << QByteArray("30000") << qint64(30000);
    // A value longer than the built-in is not taken, so the override can only shorten.
    QTest::newRow("larger ignored") << QByteArray("120000") << qint64(30000);
    // 23 digits overflow a 64-bit integer, and the row expects the built-in back rather than a
    // wrapped or clamped value.
    QTest::newRow("beyond 64 bits ignored") << QByteArray("99999999999999999999999") << qint64(30000);
    QTest::newRow("zero ignored") << QByteArray("0") << qint64(30000);
    QTest::newRow("negative ignored") << QByteArray("-100") << qint64(30000);
    QTest::newRow("plus sign ignored") << QByteArray("+100") << qint64(30000);
    // White space alone counts as no number.
    QTest::newRow("white space only") << QByteArray("  ") << qint64(30000);
    QTest::newRow("not a number") << QByteArray("soon") << qint64(30000);
    QTest::newRow("trailing letters") << QByteArray("100ms") << qint64(30000);
    QTest::newRow("decimal point") << QByteArray("1.5") << qint64(30000);
    // Inner white space is refused, though white space around a single number is accepted.
    QTest::newRow("two numbers") << QByteArray("100 200") << qint64(30000);
    QTest::newRow("hexadecimal") << QByteArray("0x10") << qint64(30000);
}

void TestTimeoutOverride::shortenedTimeout()
{
    QFETCH(QByteArray, value);
    QFETCH(qint64, expectedMs);
    // The result is compared by count() against milliseconds.
    QCOMPARE(tarnelo::shortenedTimeout(value, 30000ms).count(), expectedMs);
}

QTEST_GUILESS_MAIN(TestTimeoutOverride)
#include "tst_timeoutoverride.moc"
