// Each control of the skin in each state it draws, read pixel by pixel on
// the X display.

#include "skinstyleprobes.h"

#include <QTest>

// Runs one row per control kind and state. The data function pairs each row with probes, which are
// expected colours at points inside one part of the control. The test function then builds that
// control in that state and checks the grabbed pixels against the probes.
class TestSkinStyleStates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void everyStateOfEveryControl_data();
    void everyStateOfEveryControl();
};

void TestSkinStyleStates::initTestCase()
{
    useCaptionFont();
}

void TestSkinStyleStates::init()
{
    // Before each row this resets to style 0 and moves the mouse to kParking, so a hover row
    // cannot leave the pointer over the next row's control.
    applySkinStyle(0);
    QCursor::setPos(kParking);
}

void TestSkinStyleStates::cleanupTestCase()
{
    // Leaves the application in style 0 once the last row is done.
    applySkinStyle(0);
}

void TestSkinStyleStates::everyStateOfEveryControl_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("state");
    QTest::addColumn<Probes>("probes");
    // Expected colours come from style 1's colour set and the application palette, apart from the
    // white of the edit fields, so the rows follow the style's own values.
    const tarnelo::SkinColours &c = SkinStyle::coloursOf(1);
    const QRgb white = qRgb(255, 255, 255);
    // The palette is read when the rows are built. The combo box's focused field is expected in
    // this highlight colour, and the gaps of the dotted focus rectangle show the window
    // background.
    const QRgb highlight = QApplication::palette().color(QPalette::Highlight).rgb();
    const QRgb background = QApplication::palette().color(QPalette::Window).rgb();
    // The hovered arrow's lower end is arrowBottom made lighter by QColor::lighter with factor
    // 108, which is about 8 per cent brighter. The combo box and spin box hover rows share it.
    const QRgb hoveredArrowBottom = QColor::fromRgb(c.arrowBottom).lighter(108).rgb();
    // Each row is tagged "kind, state", for example "push button, hover". It also carries the two
    // words as columns, because the test function picks the control and the input from them.
    const auto row = [](const char *kind, const char *state, const Probes &probes) {
        QTest::addRow("%s, %s", kind, state) << QString::fromLatin1(kind) << QString::fromLatin1(state) << probes;
    };
    using enum Part;

    // 104 x 25, as on the launcher. Border, face, the two-pixel ring inside the
    // border at x 1 and 2, the dotted focus rectangle from x 2, y 3.
    const Probe border = exactly(Whole, {0, 12}, c.border);
    // The middle of the face, at x 52 of the 104-pixel width, may be any colour between the
    // gradient's two end colours.
    const Probe face = between(Whole, {52, 4}, c.faceTop, c.faceBottom);
    // The ring's pixels must keep face colours. This is how the normal row shows that neither a
    // hover ring nor a focus ring is drawn.
    const Probes noRing
        = {between(Whole, {1, 12}, c.faceTop, c.faceBottom), between(Whole, {-2, 12}, c.faceTop, c.faceBottom)};
    // These are the same two points at y 3 that the focus row expects in the text colour. Here
    // they must stay face-coloured, so no dotted rectangle is drawn.
    const Probes noDots
        = {between(Whole, {3, 3}, c.faceTop, c.faceBottom), between(Whole, {11, 3}, c.faceTop, c.faceBottom)};
    // Shared by the focus and default rows: the ring on both sides, plus a point near the top
    // edge, all in the focus gradient.
    const Probes focusRing
        = {between(Whole, {1, 12}, c.focusTop, c.focusBottom), between(Whole, {-2, 12}, c.focusTop, c.focusBottom),
           between(Whole, {52, 1}, c.focusTop, c.focusBottom)};
    // The normal look: the top edge at y 0 is border-coloured, and y 2 is held to a narrower range
    // than the mid-face probe.
    row("push button", "normal",
        Probes{border, exactly(Whole, {52, 0}, c.border), face,
               between(Whole, {52, 2}, c.faceTop, mixed(c.faceTop, c.faceBottom, 0.15))}
            + noRing + noDots);
    // Hover draws the same ring in the hover colours. There are no dot probes, so this row does
    // not depend on focus dots.
    row("push button", "hover",
        {border, face, between(Whole, {1, 12}, c.hoverTop, c.hoverBottom),
         between(Whole, {-2, 12}, c.hoverTop, c.hoverBottom), between(Whole, {52, 1}, c.hoverTop, c.hoverBottom)});
    // Pressed: the face is flat pressedFace at the ring point and near the bottom (y 22), matched
    // with an allowance of 1. Meanwhile y 2 shades between pressedShadow and pressedFace.
    row("push button", "pressed",
        {border, exactly(Whole, {1, 12}, c.pressedFace, 1), exactly(Whole, {52, 22}, c.pressedFace, 1),
         between(Whole, {52, 2}, c.pressedShadow, c.pressedFace)});
    // The dotted rectangle: at y 3 the pixels at x 3 and x 11 are text while x 4 between them is
    // face. Down the left side x 2 alternates, text at y 6 and focus colour at y 5.
    row("push button", "focus",
        Probes{border, face, exactly(Whole, {3, 3}, c.text), exactly(Whole, {11, 3}, c.text),
               between(Whole, {4, 3}, c.faceTop, c.faceBottom), exactly(Whole, {2, 6}, c.text),
               between(Whole, {2, 5}, c.focusTop, c.focusBottom)}
            + focusRing);
    // A default button shows the focus ring without the dotted rectangle.
    row("push button", "default", Probes{border, face} + focusRing + noDots);
    // Disabled border and face are single flat colours, so every probe here is exact rather than a
    // range.
    row("push button", "disabled",
        {exactly(Whole, {0, 12}, c.disabledBorder), exactly(Whole, {52, 4}, c.disabledFace),
         exactly(Whole, {1, 12}, c.disabledFace), exactly(Whole, {52, 2}, c.disabledFace)});

    // Around the caption of a check box or radio button: every other pixel.
    const Probes dottedFocusRect = {exactly(FocusRect, {1, 0}, c.text),     exactly(FocusRect, {0, 1}, c.text),
                                    exactly(FocusRect, {2, 0}, background), exactly(FocusRect, {-2, -1}, c.text),
                                    exactly(FocusRect, {-1, -2}, c.text),   exactly(FocusRect, {-1, -1}, background)};

    // 13 x 13 indicators: a square one-pixel frame, a face shaded from bottom
    // right to top left, a two-pixel ring inside the frame under the mouse.
    const Probes checkFrame = {exactly(Indicator, {0, 6}, c.border), exactly(Indicator, {6, 0}, c.border),
                               exactly(Indicator, {-1, 6}, c.border)};
    // The bottom colour comes first, because the indicator face is shaded from bottom right to top
    // left.
    const Probe checkFace = between(Indicator, {6, 4}, c.faceBottom, c.faceTop);
    row("check box", "normal",
        checkFrame
            + Probes{checkFace, between(Indicator, {1, 6}, c.faceBottom, c.faceTop),
                     between(Indicator, {3, 6}, c.faceBottom, c.faceTop)});
    // Under the mouse, x 1 and x 2 on the middle row take the hover colours; these two pixels are
    // the ring.
    row("check box", "hover",
        checkFrame
            + Probes{checkFace, between(Indicator, {1, 6}, c.hoverTop, c.hoverBottom),
                     between(Indicator, {2, 6}, c.hoverTop, c.hoverBottom)});
    // Pressed shades the indicator from pressedShadow to pressedFace instead of the face colours.
    row("check box", "pressed",
        checkFrame
            + Probes{between(Indicator, {6, 4}, c.pressedShadow, c.pressedFace),
                     between(Indicator, {1, 6}, c.pressedShadow, c.pressedFace)});
    // Three points along the check mark: (3, 6), (6, 8) and (9, 4).
    row("check box", "checked",
        checkFrame
            + Probes{checkFace, exactly(Indicator, {3, 6}, c.mark), exactly(Indicator, {6, 8}, c.mark),
                     exactly(Indicator, {9, 4}, c.mark)});
    // The dots surround the caption (the FocusRect part), while the indicator keeps its normal
    // face.
    row("check box", "focus", checkFrame + Probes{checkFace} + dottedFocusRect);
    row("check box", "disabled",
        {exactly(Indicator, {0, 6}, c.disabledBorder), exactly(Indicator, {6, 4}, c.disabledFace),
         exactly(Indicator, {3, 6}, c.disabledFace)});

    // Round indicators, antialiased: the outline's pixels come close to the colour.
    const Probe radioEdge = exactly(Indicator, {0, 6}, c.border, 40);
    // The centre of the 13-pixel indicator.
    const Probe radioMiddle = between(Indicator, {6, 6}, c.faceBottom, c.faceTop);
    row("radio button", "normal", {radioEdge, radioMiddle, between(Indicator, {2, 6}, c.faceBottom, c.faceTop)});
    // At x 2 the antialiased hover ring may be up to 12 off the range.
    row("radio button", "hover", {radioEdge, radioMiddle, between(Indicator, {2, 6}, c.hoverTop, c.hoverBottom, 12)});
    row("radio button", "pressed", {radioEdge, between(Indicator, {6, 6}, c.pressedShadow, c.pressedFace)});
    // The dot at the centre is mark-coloured within 6, while x 2 keeps the face colours, so the
    // mark stops short of where the ring lies.
    row("radio button", "checked",
        {radioEdge, exactly(Indicator, {5, 5}, c.mark, 6), exactly(Indicator, {6, 6}, c.mark, 6),
         between(Indicator, {2, 6}, c.faceBottom, c.faceTop)});
    row("radio button", "focus", Probes{radioEdge, radioMiddle} + dottedFocusRect);
    row("radio button", "disabled",
        {exactly(Indicator, {0, 6}, c.disabledBorder, 40), exactly(Indicator, {6, 6}, c.disabledFace)});

    // A one-pixel blue-grey frame around the white field, whatever the mouse and the focus do.
    const Probes editNormal = {exactly(Whole, {0, 10}, c.editFrame), exactly(Whole, {50, 0}, c.editFrame),
                               exactly(Whole, {-1, 10}, c.editFrame), exactly(Whole, {-3, 10}, white)};
    // Normal, hover and focus share one set of probes, because neither the frame nor the field
    // changes with the mouse or focus.
    row("line edit", "normal", editNormal);
    row("line edit", "hover", editNormal);
    row("line edit", "focus", editNormal);
    row("line edit", "disabled",
        {exactly(Whole, {0, 10}, c.disabledBorder), exactly(Whole, {50, 0}, c.disabledBorder)});

    // The frame below the title, with rounded corners.
    const Probes groupFrame = {exactly(Whole, {0, 40}, c.groupFrame), exactly(Whole, {-1, 40}, c.groupFrame),
                               exactly(Whole, {100, -1}, c.groupFrame)};
    row("group box", "normal", groupFrame);
    row("group box", "hover", groupFrame);
    row("group box", "disabled",
        {exactly(Whole, {0, 40}, c.disabledBorder), exactly(Whole, {100, -1}, c.disabledBorder)});
    // With the check set, the indicator point (9, 4) is mark-coloured. Unchecked, in the next row,
    // the same point shows the face.
    row("checkable group box", "checked",
        groupFrame + Probes{exactly(Indicator, {0, 6}, c.border), exactly(Indicator, {9, 4}, c.mark)});
    row("checkable group box", "normal",
        groupFrame + Probes{exactly(Indicator, {0, 6}, c.border), between(Indicator, {9, 4}, c.faceBottom, c.faceTop)});

    // The edit frame, and a raised arrow button that lightens at the bottom under
    // the mouse and is shaded the other way round while pressed.
    const QRgb sunkenTop = mixed(c.arrowBottom, c.arrowTop, 0.35);
    const Probe comboFrame = exactly(Whole, {0, 10}, c.editFrame);
    // The arrow button's border is matched with an allowance of 2.
    const Probe arrowBorder = exactly(Arrow, {0, 8}, c.arrowBorder, 2);
    // The arrow shades from arrowTop downwards, and the field's probed pixel stays white without
    // focus.
    row("combo box", "normal",
        {comboFrame, arrowBorder, between(Arrow, {3, 2}, c.arrowTop, c.arrowBottom),
         between(Arrow, {3, -3}, c.arrowBottom, mixed(c.arrowBottom, c.arrowTop, 0.25)),
         exactly(Field, {-2, 2}, white)});
    // Under the mouse the lower probe's range turns toward the lightened bottom colour.
    row("combo box", "hover", {comboFrame, arrowBorder, between(Arrow, {3, -3}, hoveredArrowBottom, c.arrowTop)});
    // Pressed reverses the shading: the upper probe runs from arrowBottom to sunkenTop, the mix of
    // the two ends at 0.35.
    row("combo box", "pressed", {comboFrame, between(Arrow, {3, 1}, c.arrowBottom, sunkenTop)});
    // Focus turns the probed field pixel from white to the palette highlight.
    row("combo box", "focus", {comboFrame, arrowBorder, exactly(Field, {-2, 2}, highlight)});
    row("combo box", "disabled",
        {exactly(Whole, {0, 10}, c.disabledBorder), exactly(Arrow, {3, 4}, c.disabledFace),
         exactly(Arrow, {0, 8}, c.disabledBorder, 2)});

    // The up button, drawn as the combo box's arrow button.
    const Probe spinFrame = exactly(Whole, {0, 10}, c.editFrame);
    // The up button's top is shared by the normal, hover and focus rows; focus changes nothing
    // that these probes read.
    const Probe upTop = between(Arrow, {2, 1}, c.arrowTop, mixed(c.arrowTop, c.arrowBottom, 0.35));
    row("spin box", "normal", {spinFrame, upTop, exactly(Arrow, {0, 4}, c.arrowBorder, 2)});
    row("spin box", "hover", {spinFrame, upTop, between(Arrow, {2, -2}, hoveredArrowBottom, c.arrowTop)});
    // Pressed uses the same sunken shading as the combo box's arrow.
    row("spin box", "pressed", {spinFrame, between(Arrow, {2, 1}, c.arrowBottom, sunkenTop)});
    row("spin box", "focus", {spinFrame, upTop});
    row("spin box", "disabled", {exactly(Whole, {0, 10}, c.disabledBorder), exactly(Arrow, {2, 2}, c.disabledFace)});
}

// Each control of the skin in each state it draws, read pixel by pixel in
// style 1.
void TestSkinStyleStates::everyStateOfEveryControl()
{
    QFETCH(QString, kind);
    QFETCH(QString, state);
    QFETCH(Probes, probes);
    // 320 by 100 leaves room for the largest control, the 200 by 60 group box placed at (10, 10).
    SkinnedWindow window(QSize(320, 100));
    QWidget *control = makeControl(kind, &window);
    auto *pushButton = qobject_cast<QPushButton *>(control);
    auto *button = qobject_cast<QAbstractButton *>(control);
    auto *group = qobject_cast<QGroupBox *>(control);
    // Push buttons get kLauncherButton, the 104 by 25 the probes assume. Group boxes get 200 by
    // 60, and every other control 100 by 22.
    control->setGeometry(QRect(QPoint(10, 10), pushButton ? kLauncherButton : group ? QSize(200, 60) : QSize(100, 22)));
    // With no focus policy the control does not take focus when the window activates; only the
    // focus row gives it focus, through SkinnedWindow::focus.
    control->setFocusPolicy(Qt::NoFocus);
    if (auto *spin = qobject_cast<QSpinBox *>(control))
        spin->setValue(50); // both buttons enabled
    // A checkable group box has its check set both ways, so the normal row sees it unchecked
    // whatever its starting state. Other buttons are only ever checked, never unchecked.
    if (group && group->isCheckable())
        group->setChecked(state == u"checked");
    else if (button && state == u"checked")
        button->setChecked(true);
    if (pushButton && state == u"default")
        pushButton->setDefault(true);
    // Every state except "disabled" leaves the control enabled.
    control->setEnabled(state != u"disabled");
    // The window must be open and active before the hover and focus steps.
    QVERIFY(window.openActive());

    // The mouse goes to the arrow or up button, the indicator, or the middle.
    const bool hasArrow = qobject_cast<QComboBox *>(control) || qobject_cast<QAbstractSpinBox *>(control);
    // Combo boxes and spin boxes are aimed at their arrow or up button. Check boxes and radio
    // buttons are aimed at the indicator. Everything else is aimed at its whole rectangle.
    const Part target = hasArrow ? Part::Arrow : button && !pushButton ? Part::Indicator : Part::Whole;
    const QPoint centre = partRect(control, target).center();
    // Normal, checked, default and disabled need no input and pass through this chain untouched.
    if (state == u"hover")
        QVERIFY(SkinnedWindow::hover(control, centre));
    else if (state == u"focus")
        QVERIFY(SkinnedWindow::focus(control));
    else if (state == u"pressed" && button)
        button->setDown(true);
    else if (state == u"pressed")
        QTest::mousePress(control, Qt::LeftButton, {}, centre);

    // Retries until misses returns an empty string, because painting can trail the state change;
    // on time-out the compared text shows in the failure.
    QTRY_COMPARE(misses(control, grabbed(control), probes), QString());
    if (state == u"pressed" && !button)
        QTest::mouseRelease(control, Qt::LeftButton, {}, centre);
    // A press on the combo box can open its popup; hiding it here keeps the popup from outliving
    // the row.
    if (auto *combo = qobject_cast<QComboBox *>(control))
        combo->hidePopup();
}

QTEST_MAIN(TestSkinStyleStates)
#include "tst_skinstylestates.moc"
