// The Content-Length header as read for sizing the body's read buffer: what a
// server may send there, well formed or hostile, and the chunk size it gives.

#include "core/contentlength.h"

#include <QTest>

#include <limits>
#include <optional>

// Registering the optional lets both data functions use it as a column type. QCOMPARE on two
// optionals is equal when both are empty or both hold the same value.
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// These two limits are what an out-of-range number saturates to in the rows below.
constexpr qint64 most = std::numeric_limits<qint64>::max();
constexpr qint64 least = std::numeric_limits<qint64>::min();

// These helpers make each cell exactly std::optional<qint64>, the registered column type. A bare
// qint64 or nullopt streamed into the row would not match the column's type.
std::optional<qint64> none()
{
    return std::nullopt;
}

std::optional<qint64> length(qint64 value)
{
    return value;
}

} // namespace

class TestContentLength : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readContentLength_data();
    void readContentLength();
    void chunkSizeFor_data();
    void chunkSizeFor();
};

void TestContentLength::readContentLength_data()
{
    // The rows pin a reading that skips leading white space, takes at most one sign, then digits
    // up to the first non-digit, and saturates at the limits. It gives nullopt when no digit is
    // read. For example, "0x10" reads "0", stops at 'x' and gives 0.
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<std::optional<qint64>>("expected");
    QTest::newRow("plain") << QByteArray("1234") << length(1234);
    QTest::newRow("zero") << QByteArray("0") << length(0);
    QTest::newRow("leading zeros") << QByteArray("000042") << length(42);
    QTest::newRow("leading white space") << QByteArray(" \t\r\n\v\f17") << length(17);
    QTest::newRow("plus sign") << QByteArray("+17") << length(17);
    QTest::newRow("minus sign") << QByteArray("-17") << length(-17);
    QTest::newRow("stops at the first non-digit") << QByteArray("12ab34") << length(12);
    QTest::newRow("trailing white space") << QByteArray("12 ") << length(12);
    QTest::newRow("digits after a space are not read") << QByteArray("12 34") << length(12);
    QTest::newRow("decimal point") << QByteArray("12.9") << length(12);
    QTest::newRow("hexadecimal is not read as such") << QByteArray("0x10") << length(0);
    QTest::newRow("empty") << QByteArray() << none();
    QTest::newRow("white space only") << QByteArray("   ") << none();
    QTest::newRow("not a number") << QByteArray("abc") << none();
    QTest::newRow("sign alone") << QByteArray("-") << none();
    QTest::newRow("two signs") << QByteArray("+-5") << none();
    QTest::newRow("space between sign and digits") << QByteArray("- 5") << none();
    QTest::newRow("letter before digits") << QByteArray("x5") << none();
    QTest::newRow("largest 64-bit value") << QByteArray("9223372036854775807") << length(most);
    QTest::newRow("one past the largest saturates") << QByteArray("9223372036854775808") << length(most);
    QTest::newRow("beyond 64 bits saturates") << QByteArray("99999999999999999999999") << length(most);
    // This row is 4096 nines, far beyond 64 bits; the result must still saturate to most.
    QTest::newRow("very long saturates") << QByteArray(4096, '9') << length(most);
    QTest::newRow("smallest 64-bit value") << QByteArray("-9223372036854775808") << length(least);
    QTest::newRow("one below the smallest saturates") << QByteArray("-9223372036854775809") << length(least);
    QTest::newRow("far below saturates") << QByteArray("-99999999999999999999999") << length(least);
    // The explicit length 5 keeps the zero byte inside the array. Reading stops there, so the
    // result is 12, not 1234.
    QTest::newRow("zero byte ends the digits") << QByteArray("12\0"
                                                             "34",
                                                             5)
                                               << length(12);
}

void TestContentLength::readContentLength()
{
    QFETCH(QByteArray, value);
    QFETCH(std::optional<qint64>, expected);
    QCOMPARE(tarnelo::readContentLength(value), expected);
}

void TestContentLength::chunkSizeFor_data()
{
    // A missing, zero or negative length gives 10240. A positive length n gives n + 1, capped at
    // 102400: 300 gives 301, 102399 gives 102400, and 102400 stays at the cap.
    QTest::addColumn<std::optional<qint64>>("contentLength");
    QTest::addColumn<qsizetype>("chunk");
    QTest::newRow("no header") << none() << qsizetype(10240);
    QTest::newRow("zero") << length(0) << qsizetype(10240);
    QTest::newRow("negative") << length(-5) << qsizetype(10240);
    QTest::newRow("smallest 64-bit value") << length(least) << qsizetype(10240);
    QTest::newRow("one") << length(1) << qsizetype(2);
    QTest::newRow("small") << length(300) << qsizetype(301);
    QTest::newRow("just under the bound") << length(102399) << qsizetype(102400);
    QTest::newRow("at the bound") << length(102400) << qsizetype(102400);
    QTest::newRow("over the bound") << length(102401) << qsizetype(102400);
    // Adding one to most would overflow, so this row shows that the cap is applied without that
    // overflow.
    QTest::newRow("largest 64-bit value, no overflow") << length(most) << qsizetype(102400);
}

void TestContentLength::chunkSizeFor()
{
    QFETCH(std::optional<qint64>, contentLength);
    QFETCH(qsizetype, chunk);
    QCOMPARE(tarnelo::chunkSizeFor(contentLength), chunk);
}

QTEST_GUILESS_MAIN(TestContentLength)
#include "tst_contentlength.moc"
