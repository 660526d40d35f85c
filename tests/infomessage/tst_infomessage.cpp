// The information message box on the X display: its text, whole and within
// the screen.

#include "actions/infomessage.h"
#include "boxcloser.h"

#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

using namespace tarnelo;

namespace {

QString linesOf(int count, int width)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QString::number(i).leftJustified(width, u'.') + u'\n';
    return text;
}

} // namespace

class TestInfoMessage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void infoMessageShowsTextWithinScreen_data();
    void infoMessageShowsTextWithinScreen();
};

void TestInfoMessage::infoMessageShowsTextWithinScreen_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("scrolls");
    QTest::addColumn<QString>("shown"); // in the scrolling view; the text itself when empty

    QTest::newRow("short, Return") << QString::fromUtf8("点亮成功") << int(Qt::Key_Return) << false << QString();
    QTest::newRow("empty, Escape") << QString() << int(Qt::Key_Escape) << false << QString();
    QTest::newRow("HTML shown as source, Enter")
        << QStringLiteral("<html><b>bold</b> &amp; <br></html>") << int(Qt::Key_Enter) << false << QString();
    QTest::newRow("JSONP answer") << QStringLiteral("jsonp({\"ret\":0,\"msg\":\"ok\"})") << int(Qt::Key_Return) << false
                                  << QString();
    QTest::newRow("5000 lines, Escape") << linesOf(5000, 20) << int(Qt::Key_Escape) << true << QString();
    QTest::newRow("one 100000-character line, Return")
        << QString(100000, u'x') << int(Qt::Key_Return) << true << QString();
    QTest::newRow("1 MB, Enter") << linesOf(10000, 99) << int(Qt::Key_Enter) << true << QString();
    QTest::newRow("long line with spaces, Escape")
        << QStringLiteral("word ").repeated(20000) << int(Qt::Key_Escape) << true << QString();
    // A line of megabytes would take the view seconds to lay out: it shows in
    // lines of 131072 characters, a surrogate pair never cut.
    const QString huge = QString(131071, u'x') + QString::fromUtf8("😀") + QString(131072 * 2, u'y') + u'\n' + u'z';
    QTest::newRow("line of 393217 characters in pieces, Return")
        << huge << int(Qt::Key_Return) << true
        << QString(131071, u'x') + u'\n' + QString::fromUtf8("😀") + QString(131070, u'y') + u'\n'
            + QString(131072, u'y') + u'\n' + QStringLiteral("yy\nz");
}

void TestInfoMessage::infoMessageShowsTextWithinScreen()
{
    QFETCH(QString, text);
    QFETCH(int, key);
    QFETCH(bool, scrolls);
    QFETCH(QString, shown);

    QWidget other;
    auto *otherButton = new QPushButton(QStringLiteral("other"), &other);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    int otherClicks = 0;
    connect(otherButton, &QPushButton::clicked, this, [&] { ++otherClicks; });
    // Through the window system, where modality applies.
    const auto clickOther
        = [&] { QTest::mouseClick(other.windowHandle(), Qt::LeftButton, {}, otherButton->geometry().center()); };

    bool inspected = false;
    BoxCloser closer(nullptr, Qt::Key(key), [&](QMessageBox *box) {
        inspected = true;
        const QRect screen = box->screen()->availableGeometry();
        QCOMPARE(box->windowTitle(), QString::fromUtf8("信息："));
        QCOMPARE(box->text(), text);
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QCOMPARE(box->icon(), QMessageBox::NoIcon);
        QCOMPARE(box->buttons().size(), 1);
        QCOMPARE(box->standardButton(box->buttons().at(0)), QMessageBox::Ok);
        QCOMPARE(box->windowModality(), Qt::ApplicationModal);
        QVERIFY2(screen.contains(box->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(box->frameGeometry().x())
                                .arg(box->frameGeometry().y())
                                .arg(box->frameGeometry().width())
                                .arg(box->frameGeometry().height())));
        QAbstractButton *ok = box->buttons().at(0);
        QVERIFY(screen.contains(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size())));
        QVERIFY(ok->isVisible());

        auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        auto *view = box->findChild<QPlainTextEdit *>();
        QVERIFY(label);
        QCOMPARE(label->text(), text);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(view != nullptr, scrolls);
        QCOMPARE(label->isVisible(), !scrolls);
        if (view) {
            // All of the text can be brought into view: lines wrap, the end scrolls in.
            QVERIFY(view->isReadOnly());
            QCOMPARE(view->toPlainText(), shown.isEmpty() ? text : shown);
            QCOMPARE(view->horizontalScrollBar()->maximum(), 0);
            view->moveCursor(QTextCursor::End);
            view->ensureCursorVisible();
            QVERIFY(view->viewport()->rect().contains(view->cursorRect()));
            view->setFocus(); // the keys then reach the box through the text view
        } else {
            QVERIFY(box->width() <= screen.width() / 2);
        }
        clickOther(); // blocked by the box
    });

    showInfoMessage(text);
    QVERIFY(inspected);
    QCOMPARE(closer.seen().size(), 1u);
    QCOMPARE(otherClicks, 0);
    clickOther();
    QCOMPARE(otherClicks, 1);
}

QTEST_MAIN(TestInfoMessage)
#include "tst_infomessage.moc"
