// What follows each end of the page's renderer: a reload at once, the stopped
// page when a reload ends again within ten seconds, never a reload loop.

#include "core/rendererrestart.h"

#include <QTest>

using tarnelo::AfterRendererEnd;
using tarnelo::RendererEnd;
using tarnelo::RendererRestart;

// Feeds one fresh RendererRestart a renderer end for each letter of 'ends', at the matching time
// in milliseconds from 'times', and writes each answer as a letter to compare with 'expected'.
class TestRendererRestart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answers_data();
    void answers();
};

void TestRendererRestart::answers_data()
{
    QTest::addColumn<QString>("ends"); // one letter per end: a abnormal, n normal
    QTest::addColumn<QList<qint64>>("times");
    QTest::addColumn<QString>("expected"); // one letter per end: r reload, s stopped page, - nothing

    QTest::newRow("first end reloads") << "a" << QList<qint64>{1000} << "r";
    QTest::newRow("second within ten seconds stops") << "aa" << QList<qint64>{1000, 3000} << "rs";
    // The ten seconds are counted from the end that reloaded: 9999 after 0 is inside them, and the
    // next row shows that 10000 is not.
    QTest::newRow("one millisecond short of ten seconds stops") << "aa" << QList<qint64>{0, 9999} << "rs";
    QTest::newRow("ten seconds after the reload reloads again") << "aa" << QList<qint64>{0, 10000} << "rr";
    QTest::newRow("ends far apart always reload") << "aaaa" << QList<qint64>{0, 20000, 40000, 60000} << "rrrr";
    // After a stopped page, the next end reloads even though the reload at 0 is only two seconds
    // back, so quick ends take turns between reload and stop.
    QTest::newRow("after the stopped page the next end reloads")
        << "aaaa" << QList<qint64>{0, 1000, 2000, 3000} << "rsrs";
    QTest::newRow("a hundred quick ends never reload twice running") << QString(100, QLatin1Char('a')) << [] {
        QList<qint64> times;
        for (int i = 0; i < 100; ++i)
            times.append(i * 10);
        return times;
    }() << QStringLiteral("rs").repeated(50);
    QTest::newRow("a normal end is left alone") << "nan" << QList<qint64>{0, 1000, 2000} << "-r-";
    QTest::newRow("a normal end does not count as a reload") << "nna" << QList<qint64>{0, 1, 2} << "--r";
    // A normal end answers nothing and keeps the time of the last reload, so the abnormal end at
    // 200 is 200 after the reload at 0 and gets the stopped page.
    QTest::newRow("a normal end between keeps the reload's time") << "ana" << QList<qint64>{0, 100, 200} << "r-s";
}

void TestRendererRestart::answers()
{
    QFETCH(QString, ends);
    QFETCH(QList<qint64>, times);
    QFETCH(QString, expected);
    // Checks the row itself: each end needs its own time.
    QCOMPARE(times.size(), ends.size());
    RendererRestart restart;
    QString got;
    for (qsizetype i = 0; i < ends.size(); ++i) {
        const RendererEnd end = ends[i] == QLatin1Char('a') ? RendererEnd::Abnormal : RendererEnd::Normal;
        // ended is called in order on the one object, so each answer depends on the ends before
        // it.
        switch (restart.ended(end, times[i])) {
        case AfterRendererEnd::Nothing:
            got += QLatin1Char('-');
            break;
        case AfterRendererEnd::Reload:
            got += QLatin1Char('r');
            break;
        case AfterRendererEnd::ShowStoppedPage:
            got += QLatin1Char('s');
            break;
        }
    }
    QCOMPARE(got, expected);
}

QTEST_GUILESS_MAIN(TestRendererRestart)
#include "tst_rendererrestart.moc"
