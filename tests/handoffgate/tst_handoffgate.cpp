// Which of a page's new-window requests go to the desktop: a burst, then one
// per interval, whatever the page does in between.

#include "core/handoffgate.h"

#include <QTest>

using tarnelo::HandoffGate;

class TestHandoffGate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void admits_data();
    void admits();
    void loopOfAThousandCalls();
};

void TestHandoffGate::admits_data()
{
    QTest::addColumn<int>("burst");
    QTest::addColumn<qint64>("interval");
    QTest::addColumn<QList<qint64>>("times");
    QTest::addColumn<QString>("admitted"); // one letter per request: y handed over, n dropped

    QTest::newRow("burst then nothing") << 3 << qint64(1000) << QList<qint64>{0, 0, 0, 0, 0, 999} << "yyynnn";
    QTest::newRow("one back per interval") << 3 << qint64(1000) << QList<qint64>{0, 0, 0, 1000, 1001, 2000} << "yyyyny";
    QTest::newRow("long pause refills only the burst")
        << 2 << qint64(1000) << QList<qint64>{0, 0, 60000, 60000, 60000} << "yyyyn";
    QTest::newRow("slow pace always passes") << 1 << qint64(500) << QList<qint64>{0, 500, 1000, 1700} << "yyyy";
    QTest::newRow("one too soon") << 1 << qint64(500) << QList<qint64>{0, 499, 500} << "yny";
    QTest::newRow("first request at any clock value")
        << 1 << qint64(10000) << QList<qint64>{-5000, -4000, 5000} << "yny";
    QTest::newRow("clock going back starts over") << 1 << qint64(1000) << QList<qint64>{5000, 100, 1100} << "yny";
    QTest::newRow("burst below one is one") << 0 << qint64(1000) << QList<qint64>{0, 0, 1000} << "yny";
    QTest::newRow("zero interval is one millisecond") << 1 << qint64(0) << QList<qint64>{0, 0, 1} << "yny";
}

void TestHandoffGate::admits()
{
    QFETCH(int, burst);
    QFETCH(qint64, interval);
    QFETCH(QList<qint64>, times);
    QFETCH(QString, admitted);
    HandoffGate gate(burst, interval);
    QString got;
    for (qint64 t : times)
        got += gate.admit(t) ? u'y' : u'n';
    QCOMPARE(got, admitted);
}

// A page calling window.open a thousand times within a few seconds.
void TestHandoffGate::loopOfAThousandCalls()
{
    HandoffGate gate(3, 1000);
    int handed = 0;
    for (int i = 0; i < 1000; ++i)
        handed += gate.admit(i * 3) ? 1 : 0; // 3 s in all
    QCOMPARE(handed, 3 + 2);
}

QTEST_GUILESS_MAIN(TestHandoffGate)
#include "tst_handoffgate.moc"
