// The control skin on real widgets on the X display: which controls it takes
// over, when, and what it gives back.

#include "skinstylefixtures.h"

#include <QMessageBox>
#include <QSignalSpy>
#include <QWebEngineView>
#include <QTest>

// Each test starts with the skin off and applies it with applySkinStyle, which returns the style
// now in force: 1, 2 and 3 stay as given, while 0, 4 and -1 leave the skin off and return 0.
// activeSkin gives the live SkinStyle, or null when the skin is off, and whether a widget is taken
// over is read from it and from the widget's Qt::WA_Hover attribute.
class TestSkinStyle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void laterButtonIsSkinnedFromItsFirstPaint();
    void messageBoxButtonIsSkinned();
    void applyingAgainTakesEachControlOnce_data();
    void applyingAgainTakesEachControlOnce();
    void onlyStandardControlsAreTakenOver_data();
    void onlyStandardControlsAreTakenOver();
    void otherWidgetsKeepTheClassicDrawing_data();
    void otherWidgetsKeepTheClassicDrawing();
    void turningOffGivesEverythingBack_data();
    void turningOffGivesEverythingBack();
    void turningOffWhenOffChangesNothing();
    void webViewIsLeftAlone();
    void geometryIsUnchanged_data();
    void geometryIsUnchanged();
};

void TestSkinStyle::initTestCase()
{
    useCaptionFont();
}

void TestSkinStyle::init()
{
    // Every test begins with the skin off, so a test that stops midway cannot leave the next one
    // skinned.
    applySkinStyle(0);
    QCursor::setPos(kParking);
}

void TestSkinStyle::cleanupTestCase()
{
    // Leaves the application unskinned for whatever runs after the last test.
    applySkinStyle(0);
}

void TestSkinStyle::laterButtonIsSkinnedFromItsFirstPaint()
{
    // The skin is applied before the window and button exist, so the button meets it when it is
    // created; FirstPaint must report it already taken over by the time its first paint is seen.
    QCOMPARE(applySkinStyle(1), 1);
    Window window;
    QPushButton *button = window.button(kDnf);
    FirstPaint firstPaint(button);
    QVERIFY(window.open());
    QTRY_VERIFY(firstPaint.seen);
    QVERIFY(firstPaint.takenOver);

    const QImage image = onScreen(button);
    // Dark blue on the left and right edges and on the top row, near-white just inside the top,
    // grey-beige near the bottom.
    VERIFY_PIXEL(image, 0, 12, isDarkBlue);
    VERIFY_PIXEL(image, 103, 12, isDarkBlue);
    VERIFY_PIXEL(image, 52, 0, isDarkBlue);
    VERIFY_PIXEL(image, 52, 2, isNearWhite);
    VERIFY_PIXEL(image, 52, 22, isGreyBeige);
}

void TestSkinStyle::messageBoxButtonIsSkinned()
{
    QCOMPARE(applySkinStyle(1), 1);
    QMessageBox box(QMessageBox::Information, QStringLiteral("Tarnelo"), QStringLiteral("点亮完成"), QMessageBox::Ok);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    auto *ok = qobject_cast<QPushButton *>(box.button(QMessageBox::Ok));
    QVERIFY(ok);
    // QMessageBox builds its own buttons, so this checks that controls created inside a box are
    // reached too.
    QVERIFY(activeSkin()->isTakenOver(ok));

    // The default button: blue ring inside the border.
    QTRY_VERIFY(isRingBlue(onScreen(ok).pixel(1, ok->height() / 2)));
    // The wait above lasts until the ring is painted, and every check below reads this one
    // capture, taken after it.
    const QImage image = onScreen(ok);
    const int h = image.height();
    const int x = image.width() / 4;
    VERIFY_PIXEL(image, 0, h / 2, isDarkBlue);
    VERIFY_PIXEL(image, image.width() / 2, 1, isRingBlue);
    VERIFY_PIXEL(image, x, 6, isNearWhite);
    VERIFY_PIXEL(image, x, h - 6, isGreyBeige);
}

void TestSkinStyle::applyingAgainTakesEachControlOnce_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::newRow("1 then 1") << 1 << 1;
    QTest::newRow("2 then 1") << 2 << 1;
    QTest::newRow("1 then 3") << 1 << 3;
}

void TestSkinStyle::applyingAgainTakesEachControlOnce()
{
    QFETCH(int, first);
    QFETCH(int, second);
    // Wide enough for rows of eight controls set 110 pixels apart.
    Window window(QSize(900, 200));
    QList<QWidget *> qualifying;
    QList<QWidget *> others;
    int x = 0;
    for (const QString &kind : kQualifying + kLeftAlone) {
        QWidget *control = makeControl(kind, &window);
        // Control x goes to column x % 8 and row x / 8, so the tenth control (x = 9) sits at (115,
        // 45).
        control->setGeometry((x % 8) * 110 + 5, (x / 8) * 40 + 5, 104, 25);
        (kQualifying.contains(kind) ? qualifying : others).append(control);
        ++x;
    }
    QVERIFY(window.open());

    // The controls exist before the first apply, so applying itself must take over every
    // qualifying control, and the count shows none is counted twice.
    QCOMPARE(applySkinStyle(first), first);
    QPointer<const SkinStyle> firstSkin = activeSkin();
    QCOMPARE(firstSkin->takenOverCount(), qualifying.size());
    QCOMPARE(applySkinStyle(second), second);
    // Applying again destroys the first skin object, and the new one must hold the same controls
    // exactly once, each with Qt::WA_Hover set.
    QVERIFY(firstSkin.isNull());

    const SkinStyle *skin = activeSkin();
    QVERIFY(skin);
    QCOMPARE(skin->colourStyle(), second);
    QCOMPARE(skin->takenOverCount(), qualifying.size());
    for (QWidget *control : std::as_const(qualifying)) {
        QVERIFY2(skin->isTakenOver(control), control->metaObject()->className());
        QVERIFY(control->testAttribute(Qt::WA_Hover));
    }
    for (QWidget *control : std::as_const(others))
        QVERIFY2(!skin->isTakenOver(control), control->metaObject()->className());
}

void TestSkinStyle::onlyStandardControlsAreTakenOver_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("takenOver");
    for (const QString &kind : kQualifying)
        QTest::newRow(qPrintable(kind)) << kind << true;
    for (const QString &kind : kLeftAlone)
        QTest::newRow(qPrintable(kind)) << kind << false;
}

// Existing controls are taken over, their inner parts (the line edit of a combo
// or spin box) are not, and turning the skin off restores what polish changed.
void TestSkinStyle::onlyStandardControlsAreTakenOver()
{
    QFETCH(QString, kind);
    QFETCH(bool, takenOver);
    Window window;
    QWidget *control = makeControl(kind, &window);
    control->setGeometry(10, 10, 104, 25);
    QVERIFY(window.open());

    QCOMPARE(applySkinStyle(1), 1);
    const SkinStyle *skin = activeSkin();
    QCOMPARE(skin->isTakenOver(control), takenOver);
    QCOMPARE(skin->takenOverCount(), takenOver ? 1 : 0);
    // The window that holds the control is never taken over itself.
    QVERIFY(!skin->isTakenOver(&window));
    QCOMPARE(control->testAttribute(Qt::WA_Hover), takenOver);

    // Turning the skin off must clear Qt::WA_Hover again, even on a control that had it set.
    applySkinStyle(0);
    QVERIFY(!control->testAttribute(Qt::WA_Hover));
}

void TestSkinStyle::otherWidgetsKeepTheClassicDrawing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("style");
    for (const QString &kind : kLeftAlone) {
        if (kind != QLatin1String("plain widget"))
            QTest::newRow(qPrintable(kind)) << kind << 1;
    }
    // One extra row repeats the label under style 3 so that another colour style is checked too.
    QTest::newRow("label, style 3") << QStringLiteral("label") << 3;
}

void TestSkinStyle::otherWidgetsKeepTheClassicDrawing()
{
    QFETCH(QString, kind);
    QFETCH(int, style);
    Window window;
    QWidget *control = makeControl(kind, &window);
    control->setGeometry(10, 10, 104, 25);
    // With focus off, no focus frame can make the two captures differ.
    control->setFocusPolicy(Qt::NoFocus);
    QVERIFY(window.open());
    const QImage classic = grabbed(control);

    QCOMPARE(applySkinStyle(style), style);
    // The capture after applying must match the one before it pixel for pixel.
    QCOMPARE(grabbed(control), classic);
}

void TestSkinStyle::turningOffGivesEverythingBack_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("off");
    QTest::newRow("0 after style 1") << 1 << 0;
    QTest::newRow("4 after style 2") << 2 << 4;
    // 0, 4 and -1 each turn the skin off, and the last row starts with the skin already off.
    QTest::newRow("-1 after style 3") << 3 << -1;
    QTest::newRow("0 when off") << 0 << 0;
}

// The button goes back to the classic look on screen: the same pixels as a
// button that has its own Windows style.
void TestSkinStyle::turningOffGivesEverythingBack()
{
    QFETCH(int, from);
    QFETCH(int, off);
    // A never-skinned button with its own Windows style is the picture the skinned button must
    // return to; unique_ptr owns that style because setStyle does not take ownership.
    const std::unique_ptr<QStyle> classic(QStyleFactory::create(QStringLiteral("Windows")));
    Window window;
    QPushButton *button = window.button(kDnf);
    QPushButton *reference = window.button(kDnf, QPoint(150, 10));
    reference->setStyle(classic.get());
    QVERIFY(window.open());

    applySkinStyle(from);
    const QPointer<const SkinStyle> skin = activeSkin();
    QCOMPARE(applySkinStyle(off), 0);
    QVERIFY(!activeSkin());
    QVERIFY(skin.isNull());
    QCOMPARE(QApplication::style()->name(), QStringLiteral("windows"));
    QVERIFY(!button->testAttribute(Qt::WA_Hover));
    // QTRY_COMPARE because the button repaints through the event loop after the skin is turned
    // off.
    QTRY_COMPARE(onScreen(button), onScreen(reference));
}

void TestSkinStyle::turningOffWhenOffChangesNothing()
{
    Window window;
    QPushButton *button = window.button(kDnf);
    QVERIFY(window.open());
    const QStyle *before = QApplication::style();
    // Turning off a skin that is already off must send the button no StyleChange event and must
    // keep the same QStyle object.
    EventCounter styleChanges(button, QEvent::StyleChange);

    for (int off : {0, 4, -1})
        QCOMPARE(applySkinStyle(off), 0);
    QCOMPARE(QApplication::style(), before);
    QCOMPARE(styleChanges.count, 0);
}

// Nothing inside the web view is a standard control, whatever the page shows.
void TestSkinStyle::webViewIsLeftAlone()
{
    Window window(QSize(320, 140));
    auto *view = new QWebEngineView(&window);
    view->setGeometry(10, 10, 300, 120);
    QSignalSpy loaded(view, &QWebEngineView::loadFinished);
    view->setHtml(QStringLiteral("<button>点亮</button><input type=checkbox><select><option>一</select>"));
    QVERIFY(window.open());
    // Opening the window runs events: the page may have loaded already.
    QVERIFY(!loaded.isEmpty() || loaded.wait(20000));
    // The first argument of loadFinished is its success flag, so the page really loaded before it
    // is checked.
    QCOMPARE(loaded.first().first().toBool(), true);

    QCOMPARE(applySkinStyle(1), 1);
    const SkinStyle *skin = activeSkin();
    QVERIFY(!skin->isTakenOver(view));
    const QList<QWidget *> inside = view->findChildren<QWidget *>();
    // Once loaded the view has child widgets, and this makes sure the loop below has something to
    // check.
    QVERIFY(!inside.isEmpty());
    for (const QWidget *widget : inside)
        QVERIFY2(!skin->isTakenOver(widget), widget->metaObject()->className());
    QCOMPARE(skin->takenOverCount(), 0);
}

void TestSkinStyle::geometryIsUnchanged_data()
{
    QTest::addColumn<QString>("kind");
    for (const QString &kind : kQualifying)
        QTest::newRow(qPrintable(kind)) << kind;
}

void TestSkinStyle::geometryIsUnchanged()
{
    QFETCH(QString, kind);
    Window window;
    QWidget *control = makeControl(kind, &window);
    QVERIFY(window.open());
    // Sizes are read with the skin off, and they must stay the same under styles 1, 2 and 3,
    // applied one after another without turning off in between.
    const QSize hint = control->sizeHint();
    const QSize minimum = control->minimumSizeHint();
    const QRect contents = control->contentsRect();

    for (int style : {1, 2, 3}) {
        applySkinStyle(style);
        QCOMPARE(control->sizeHint(), hint);
        QCOMPARE(control->minimumSizeHint(), minimum);
        QCOMPARE(control->contentsRect(), contents);
    }
}

// QTEST_MAIN and not the GUI-less main, because these tests open real windows.
QTEST_MAIN(TestSkinStyle)
#include "tst_skinstyle.moc"
