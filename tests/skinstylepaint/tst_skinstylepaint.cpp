// The skinned push button's pixels on the X display: face, border, hover,
// pressed, disabled, focus and default rings, and how the caption fits.

#include "skinstylefixtures.h"

#include <QTest>

// Each test builds its own window; init resets the style to 0 and parks the cursor between tests,
// and cleanupTestCase leaves style 0 behind.
class TestSkinStylePaint : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void faceAndBorder();
    void hoverRingFollowsTheMouse();
    void pressedShowsSunkenFaceAndShiftedCaption();
    void disabledLook();
    void focusAndDefaultShowBlueRing_data();
    void focusAndDefaultShowBlueRing();
    void coloursAreTheOnlyDifference_data();
    void coloursAreTheOnlyDifference();
    void captionFitsOrWrapsCleanly_data();
    void captionFitsOrWrapsCleanly();
};

void TestSkinStylePaint::initTestCase()
{
    // Set once before any test, since every caption measurement depends on the font.
    useCaptionFont();
}

void TestSkinStylePaint::init()
{
    applySkinStyle(0);
    // Keeps any newly opened button from starting under the mouse with a hover ring.
    QCursor::setPos(kParking);
}

void TestSkinStylePaint::cleanupTestCase()
{
    applySkinStyle(0);
}

void TestSkinStylePaint::faceAndBorder()
{
    SkinnedWindow window;
    QPushButton *button = window.button(kDnf);
    QVERIFY(window.open());
    const QImage image = grabbed(button);
    // Mid-points of the four edges of the 104x25 button: x 0 and 103 at y 12, and y 0 and 24 at x
    // 52.
    for (const QPoint &edge : {QPoint(0, 12), QPoint(103, 12), QPoint(52, 0), QPoint(52, 24)})
        VERIFY_PIXEL(image, edge.x(), edge.y(), isDarkBlue);
    // Rounded corners: the corner pixel is not the border colour.
    QVERIFY(image.pixel(0, 0) != image.pixel(0, 12));
    // Near-white at the top, grey-beige at the bottom, getting darker on the way.
    VERIFY_PIXEL(image, 52, 1, isNearWhite);
    VERIFY_PIXEL(image, 52, 23, isGreyBeige);
    // Column 3 at rows 6 and 18: the face is a vertical gradient, so the upper point must be
    // lighter.
    QVERIFY(qGray(image.pixel(3, 6)) > qGray(image.pixel(3, 18)));
    // Black caption, no dotted focus rectangle on a button without focus.
    const Ink ink = inkOfCaption(image);
    // More than 100 ink pixels shows a caption was drawn, not just stray dark pixels.
    QVERIFY(ink.count > 100);
    int blackest = 255;
    // The darkest channel along the caption's middle row must fall below 40, i.e. black text
    // rather than grey.
    for (int x = ink.box.left(); x <= ink.box.right(); ++x)
        blackest = std::min(blackest, darkest(image.pixel(x, ink.box.center().y())));
    QVERIFY(blackest < 40);
    QVERIFY(!hasDottedRow(image));
}

void TestSkinStylePaint::hoverRingFollowsTheMouse()
{
    SkinnedWindow window;
    QPushButton *button = window.button(kDnf);
    QVERIFY(window.open());
    // Points one and two pixels inside the left border and just inside the top, right and bottom,
    // where the hover ring lies.
    const QList<QPoint> ring = {QPoint(1, 12), QPoint(2, 12), QPoint(52, 1), QPoint(101, 12), QPoint(52, 23)};
    const auto ringIsOrange = [&](const QImage &image) {
        return std::all_of(ring.cbegin(), ring.cend(), [&](QPoint p) { return isOrange(image.pixel(p)); });
    };
    // Reads the screen rather than a fresh grab, so the test sees whether the hover change really
    // caused a repaint.
    QVERIFY(!ringIsOrange(onScreen(button)));

    QVERIFY(SkinnedWindow::hover(button, QPoint(52, 12)));
    QTRY_VERIFY(ringIsOrange(onScreen(button)));
    QVERIFY(button->testAttribute(Qt::WA_UnderMouse));

    QCursor::setPos(kParking);
    // Polls until the repaint after leaving lands, with the top face pixel near-white again.
    QTRY_VERIFY(isNearWhite(onScreen(button).pixel(52, 1)));
    QVERIFY(!ringIsOrange(onScreen(button)));
}

void TestSkinStylePaint::pressedShowsSunkenFaceAndShiftedCaption()
{
    SkinnedWindow window;
    QPushButton *button = window.button(kDnf);
    QVERIFY(window.open());
    const QImage normal = grabbed(button);
    // setDown changes the drawn state without a mouse press, and grabbed paints at once, so no
    // event wait is needed.
    button->setDown(true);
    const QImage pressed = grabbed(button);

    VERIFY_PIXEL(pressed, 0, 12, isDarkBlue);
    // A flat grey-beige face, darker than the raised one's top.
    for (const QPoint &p : {QPoint(52, 6), QPoint(52, 22), QPoint(1, 12)}) {
        VERIFY_PIXEL(pressed, p.x(), p.y(), isGreyBeige);
        // Each point lies within 6 grey levels of the bottom one: the pressed face is flat, not a
        // gradient.
        QVERIFY(std::abs(qGray(pressed.pixel(p)) - qGray(pressed.pixel(52, 22))) <= 6);
    }
    QVERIFY(qGray(pressed.pixel(52, 6)) < qGray(normal.pixel(52, 2)) - 10);

    const Ink up = inkOfCaption(normal);
    const Ink down = inkOfCaption(pressed);
    QVERIFY(up.count > 100);
    // The caption moves exactly one pixel right and down; the count may differ by up to 5% (20 of
    // 400 pixels) from antialiasing after the shift.
    QCOMPARE(down.box, up.box.translated(1, 1));
    QVERIFY(std::abs(down.count - up.count) <= up.count / 20);
}

void TestSkinStylePaint::disabledLook()
{
    SkinnedWindow window;
    QPushButton *button = window.button(kDnf);
    // An enabled twin at x 150 supplies the caption box, since the disabled caption is too light
    // for isInk to find.
    QPushButton *enabled = window.button(kDnf, QPoint(150, 10));
    button->setEnabled(false);
    QVERIFY(window.open());
    const QImage image = grabbed(button);

    VERIFY_PIXEL(image, 0, 12, isGreyish);
    // The disabled border is greyish and lighter than 150, not dark blue.
    QVERIFY(qGray(image.pixel(0, 12)) > 150);
    for (const QPoint &p : {QPoint(52, 2), QPoint(52, 22), QPoint(1, 12)}) {
        const QRgb face = image.pixel(p);
        // The disabled face stays light but warm: every channel at least 225 and red above blue.
        QVERIFY2(darkest(face) >= 225 && qRed(face) > qBlue(face), qPrintable(describe(face)));
    }
    // A grey caption in the same place as the enabled one's black caption.
    int darkestCaption = 255;
    const QImage normal = grabbed(enabled);
    const Ink ink = inkOfCaption(normal);
    for (int y = ink.box.top(); y <= ink.box.bottom(); ++y)
        for (int x = ink.box.left(); x <= ink.box.right(); ++x)
            darkestCaption = std::min(darkestCaption, qGray(image.pixel(x, y)));
    // The darkest caption pixel lies in grey 120..175, neither black nor lost in the face.
    QVERIFY2(darkestCaption >= 120 && darkestCaption <= 175, qPrintable(QString::number(darkestCaption)));
}

void TestSkinStylePaint::focusAndDefaultShowBlueRing_data()
{
    QTest::addColumn<bool>("focus");
    QTest::addColumn<bool>("isDefault");
    QTest::newRow("focused") << true << false;
    QTest::newRow("default") << false << true;
}

void TestSkinStylePaint::focusAndDefaultShowBlueRing()
{
    QFETCH(bool, focus);
    QFETCH(bool, isDefault);
    SkinnedWindow window;
    QPushButton *button = window.button(kDnf);
    QPushButton *plain = window.button(kDnf, QPoint(150, 10));
    button->setDefault(isDefault);
    // Both rows open the window active, so they differ only in focus and default.
    QVERIFY(window.openActive());
    if (focus)
        QVERIFY(SkinnedWindow::focus(button));

    const QImage image = grabbed(button);
    // Ring points one pixel inside at left, right and top, two at top, and one above the bottom
    // border.
    for (const QPoint &p : {QPoint(1, 12), QPoint(102, 12), QPoint(52, 1), QPoint(52, 2), QPoint(52, 23)})
        VERIFY_PIXEL(image, p.x(), p.y(), isRingBlue);
    VERIFY_PIXEL(image, 0, 12, isDarkBlue);
    // The dotted rectangle shows only with focus; the default row has the ring without it.
    QCOMPARE(hasDottedRow(image), focus);
    QVERIFY(!hasDottedRow(grabbed(plain)));
    // Ring and focus rectangle leave the caption where it was.
    QCOMPARE(inkIn(image, image.rect().adjusted(6, 6, -6, -6)).box,
             inkIn(grabbed(plain), image.rect().adjusted(6, 6, -6, -6)).box);
}

void TestSkinStylePaint::coloursAreTheOnlyDifference_data()
{
    QTest::addColumn<int>("style");
    QTest::newRow("style 2") << 2;
    QTest::newRow("style 3") << 3;
}

void TestSkinStylePaint::coloursAreTheOnlyDifference()
{
    QFETCH(int, style);
    // A plain Window, so the style changes only through the calls below, on the same existing
    // button.
    Window window;
    QPushButton *button = window.button(kDnf);
    QVERIFY(window.open());
    applySkinStyle(1);
    const QImage luna = grabbed(button);
    // applySkinStyle must report the requested style, and the active skin must agree, before the
    // second grab.
    QCOMPARE(applySkinStyle(style), style);
    QCOMPARE(activeSkin()->colourStyle(), style);
    const QImage other = grabbed(button);

    QCOMPARE(inkOfCaption(other).box, inkOfCaption(luna).box);
    // The same outline: the window shows through at the same corner pixels.
    const QRgb background = window.palette().color(QPalette::Window).rgb();
    // Every pixel equal to the window background in one grab must be so in the other, so the
    // corner cut-outs match exactly.
    for (int y = 0; y < luna.height(); ++y)
        for (int x = 0; x < luna.width(); ++x)
            QCOMPARE(other.pixel(x, y) == background, luna.pixel(x, y) == background);
    // Different colours: border and face.
    QVERIFY(other.pixel(0, 12) != luna.pixel(0, 12));
    QVERIFY(qGray(other.pixel(0, 12)) < 110);
    QVERIFY(other.pixel(52, 22) != luna.pixel(52, 22));
    // The other style keeps a dark border and a light face; only their colours change.
    QVERIFY(qGray(other.pixel(52, 22)) > 190);
}

void TestSkinStylePaint::captionFitsOrWrapsCleanly_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("lines");
    // The 104x24 row checks that one pixel less height still fits on one line.
    QTest::newRow("DNF in 104x25") << kDnf << kLauncherButton << 1;
    QTest::newRow("QQ in 104x25") << kQq << kLauncherButton << 1;
    QTest::newRow("DNF in 104x24") << kDnf << QSize(104, 24) << 1;
    // At 64 px wide the caption must wrap onto two lines.
    QTest::newRow("DNF in 64x40") << kDnf << QSize(64, 40) << 2;
    QTest::newRow("QQ in 64x40") << kQq << QSize(64, 40) << 2;
}

// The whole caption shows, centred: as many caption pixels as in a button wide
// enough for any caption, on one line or on two.
void TestSkinStylePaint::captionFitsOrWrapsCleanly()
{
    QFETCH(QString, caption);
    QFETCH(QSize, size);
    QFETCH(int, lines);
    SkinnedWindow window(QSize(400, 100));
    QPushButton *button = window.button(caption, QPoint(10, 10), size);
    // Same caption and height but 300 px wide, giving the reference ink count and one-line box.
    QPushButton *wide = window.button(caption, QPoint(10, 55), QSize(300, size.height()));
    QVERIFY(window.open());
    const QImage image = grabbed(button);
    const Ink ink = inkOfCaption(image);
    const Ink full = inkOfCaption(grabbed(wide));

    // An ink count within 5% of the wide button's means no part of the caption is clipped.
    QVERIFY2(std::abs(ink.count - full.count) <= full.count / 20,
             qPrintable(QStringLiteral("%1 caption pixels, %2 in a wide button").arg(ink.count).arg(full.count)));
    const QRect box = ink.box;
    // Left and right margins within 2 px of each other, e.g. box 20..83 in a 104 wide image leaves
    // 20 and 104 - 1 - 83 = 20.
    QVERIFY2(std::abs(box.left() - (image.width() - 1 - box.right())) <= 2, qPrintable(QDebug::toString(box)));
    QVERIFY2(std::abs(box.top() - (image.height() - 1 - box.bottom())) <= 2, qPrintable(QDebug::toString(box)));
    // One line must match the wide button's height; two lines must be more than 6 px taller and
    // narrower than the single line.
    if (lines == 1)
        QCOMPARE(box.height(), full.box.height());
    else
        QVERIFY2(box.height() > full.box.height() + 6 && box.width() < full.box.width(),
                 qPrintable(QDebug::toString(box)));
}

QTEST_MAIN(TestSkinStylePaint)
#include "tst_skinstylepaint.moc"
