// The launcher and browser windows as laid out: every control in creation
// order with its kind, rectangle and caption. Captions are compared as UTF-8
// bytes; full-width punctuation is spelt as escapes.

#include "resources/windowdefinitions.h"
#include "controlnamed.h"

#include <QTest>

using tarnelo::ControlDefinition;
using tarnelo::ControlKind;
using tarnelo::WindowDefinition;

// Lets ControlKind serve as a QTest column and be fetched with QFETCH.
Q_DECLARE_METATYPE(tarnelo::ControlKind)

namespace {

// Treats rectangles as half-open, so rectangles that only touch do not overlap. For example, a at
// x 8 with width 104 ends before 112; b at x 112 gives 112 < 112, which is false, so there is no
// overlap. A rectangle of zero width or height overlaps nothing.
bool overlap(const QRect &a, const QRect &b)
{
    return a.x() < b.x() + b.width() && b.x() < a.x() + a.width() && a.y() < b.y() + b.height()
        && b.y() < a.y() + a.height();
}

// The definitions live as long as the program.
const WindowDefinition &windowNamed(const char *name)
{
    // Any name other than "launcher" yields the browser window, so every tag or column that names
    // a window must be one of the two.
    return qstrcmp(name, "launcher") == 0 ? tarnelo::launcherWindowDefinition() : tarnelo::browserWindowDefinition();
}

} // namespace

// Checks the two window definitions: their caption, outer size and control count, each control
// against a table, overlaps between controls, which controls carry a look, and lookups of names no
// control has.
class TestWindowDefinitions : public QObject
{
    Q_OBJECT

private:
    // Columns shared by the launcher and browser control tables and read back by checkControl.
    static void addControlColumns();
    // Checks the current row against the window passed in, which must match the data function that
    // built the rows.
    static void checkControl(const WindowDefinition &window);

private Q_SLOTS:
    void windows_data();
    void windows();
    void launcherControls_data();
    void launcherControls();
    void browserControls_data();
    void browserControls();
    void noControlsOverlap_data();
    void noControlsOverlap();
    void looksOnGradientLabelsOnly_data();
    void looksOnGradientLabelsOnly();
    void unknownNamesAreAbsent_data();
    void unknownNamesAreAbsent();
};

void TestWindowDefinitions::windows_data()
{
    QTest::addColumn<QByteArray>("caption");
    QTest::addColumn<int>("outerWidth");
    QTest::addColumn<int>("outerHeight");
    QTest::addColumn<bool>("minimiseButton");
    QTest::addColumn<int>("controlCount");

    // Gives outer size in pixels, whether a minimise button is shown, and control counts that
    // match the 22 and 5 rows of the two control tables.
    QTest::newRow("launcher") << QByteArray("Tarnelo") << 363 << 517 << true << 22;
    QTest::newRow("browser") << QByteArray("如果点亮图标失败\xEF\xBC\x8C多尝试几次即可\xEF\xBC\x81") << 716 << 636
                             << false << 5;
}

void TestWindowDefinitions::windows()
{
    QFETCH(QByteArray, caption);
    QFETCH(int, outerWidth);
    QFETCH(int, outerHeight);
    QFETCH(bool, minimiseButton);
    QFETCH(int, controlCount);

    // The data tag names the window.
    const WindowDefinition &window = windowNamed(QTest::currentDataTag());
    QCOMPARE(QByteArray(window.caption), caption);
    QCOMPARE(window.outerWidth, outerWidth);
    QCOMPARE(window.outerHeight, outerHeight);
    QCOMPARE(window.minimiseButton, minimiseButton);
    // The size is cast so both sides of QCOMPARE have one type.
    QCOMPARE(qsizetype(window.controls.size()), qsizetype(controlCount));
}

void TestWindowDefinitions::addControlColumns()
{
    QTest::addColumn<int>("position"); // creation order, from 1
    QTest::addColumn<ControlKind>("kind");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QByteArray>("caption"); // UTF-8; null: any non-empty single line
}

// The row's tag is the control's name.
void TestWindowDefinitions::checkControl(const WindowDefinition &window)
{
    QFETCH(int, position);
    QFETCH(ControlKind, kind);
    QFETCH(QRect, rect);
    QFETCH(QByteArray, caption);

    const QByteArray name = QTest::currentDataTag();
    // The position is bounds-checked before indexing, so a wrong table row fails here instead of
    // reading past the controls.
    QVERIFY(position >= 1 && size_t(position) <= window.controls.size());
    const ControlDefinition &control = window.controls[size_t(position - 1)];
    // The control at that position must carry the tag's name, which pins creation order to the
    // table.
    QCOMPARE(QByteArray(control.name), name);
    QCOMPARE(tarnelo::testing::controlNamed(window, name.constData()), &control); // no name twice
    QVERIFY(control.kind == kind);
    QCOMPARE(control.rect, rect);
    // Every control needs a non-null caption, even where the row accepts any text.
    QVERIFY(control.caption);
    // When the expected caption is null, the control's caption must still be one non-empty line.
    if (caption.isNull()) {
        QVERIFY(*control.caption != '\0');
        QVERIFY(!QByteArray(control.caption).contains('\n'));
    } else {
        QCOMPARE(QByteArray(control.caption), caption);
    }
}

void TestWindowDefinitions::launcherControls_data()
{
    addControlColumns();
    const auto button = ControlKind::PushButton;
    const auto label = ControlKind::GradientLabel;
    // Rows follow creation order, not the numbers in the names: 按钮8 is the fifth control and 按钮7
    // the sixth.
    QTest::newRow("按钮1") << 1 << button << QRect(8, 169, 104, 25) << QByteArray("点亮QQ空间");
    QTest::newRow("按钮2") << 2 << button << QRect(248, 169, 104, 25) << QByteArray("点亮QQ邮箱");
    QTest::newRow("按钮3") << 3 << button << QRect(8, 209, 104, 25) << QByteArray("点亮WEBQQ");
    QTest::newRow("按钮4") << 4 << button << QRect(128, 169, 104, 25) << QByteArray("点亮手机QQ");
    QTest::newRow("按钮8") << 5 << button << QRect(128, 409, 104, 25) << QByteArray("点亮DNF7级非原创");
    QTest::newRow("按钮7") << 6 << button << QRect(248, 369, 104, 25) << QByteArray("点亮QQ西游非原创");
    QTest::newRow("按钮6") << 7 << button << QRect(248, 249, 104, 25) << QByteArray("点亮搜搜百科");
    QTest::newRow("按钮5") << 8 << button << QRect(128, 249, 104, 25) << QByteArray("点亮搜搜个人中心");
    QTest::newRow("按钮9") << 9 << button << QRect(8, 249, 104, 25) << QByteArray("点亮QQ相册");
    QTest::newRow("按钮10") << 10 << button << QRect(128, 289, 104, 25) << QByteArray("点亮QQ家园");
    QTest::newRow("按钮11") << 11 << button << QRect(8, 289, 104, 25) << QByteArray("点亮QQ书签");
    QTest::newRow("按钮12") << 12 << button << QRect(248, 289, 104, 25) << QByteArray("点亮财付通");
    // This label starts 16 pixels left of the window's origin, and its caption is not pinned.
    QTest::newRow("标签1") << 13 << label << QRect(-16, 448, 384, 40) << QByteArray();
    QTest::newRow("标签2") << 14 << label << QRect(0, 128, 360, 32) << QByteArray("标签");
    // From this row on, the buttons are 24 high instead of 25.
    QTest::newRow("按钮13") << 15 << button << QRect(8, 328, 104, 24) << QByteArray("点亮丝路英雄");
    QTest::newRow("按钮14") << 16 << button << QRect(128, 328, 104, 24) << QByteArray("点亮小熊梦工厂");
    QTest::newRow("按钮15") << 17 << button << QRect(248, 328, 104, 24) << QByteArray("点亮3366小游戏");
    QTest::newRow("按钮16") << 18 << button << QRect(8, 368, 104, 24) << QByteArray("点亮企鹅宝贝");
    QTest::newRow("按钮17") << 19 << button << QRect(128, 368, 104, 24) << QByteArray("点亮游戏人生");
    QTest::newRow("按钮18") << 20 << button << QRect(248, 208, 104, 24) << QByteArray("点亮QQ宝贝");
    QTest::newRow("按钮19") << 21 << button << QRect(8, 408, 104, 24) << QByteArray("点亮QQ播客非原创");
    QTest::newRow("按钮20") << 22 << button << QRect(128, 208, 104, 24) << QByteArray("点亮QQ朋友");
}

void TestWindowDefinitions::launcherControls()
{
    checkControl(tarnelo::launcherWindowDefinition());
}

void TestWindowDefinitions::browserControls_data()
{
    addControlColumns();
    const auto button = ControlKind::PushButton;
    // The web box comes first and fills 704 by 560 from the origin.
    QTest::newRow("网页") << 1 << ControlKind::WebBrowserBox << QRect(0, 0, 704, 560) << QByteArray("");
    QTest::newRow("公告") << 2 << ControlKind::NoticeLabel << QRect(8, 568, 696, 24)
                          << QByteArray("如果点亮失败,尝试重试即可\xEF\xBC\x81");
    QTest::newRow("按钮1") << 3 << button << QRect(568, 632, 104, 24) << QByteArray("点亮DNF7级");
    QTest::newRow("按钮2") << 4 << button << QRect(448, 632, 104, 24) << QByteArray("点亮QQ西游6级");
    // This button is 120 wide, unlike the other buttons, which are 104.
    QTest::newRow("按钮3") << 5 << button << QRect(304, 632, 120, 25) << QByteArray("点亮QQ播客");
}

void TestWindowDefinitions::browserControls()
{
    checkControl(tarnelo::browserWindowDefinition());
}

void TestWindowDefinitions::noControlsOverlap_data()
{
    // The column carries nothing; the tag alone picks the window through windowNamed.
    QTest::addColumn<int>("unused");
    QTest::newRow("launcher") << 0;
    QTest::newRow("browser") << 0;
}

void TestWindowDefinitions::noControlsOverlap()
{
    const auto controls = windowNamed(QTest::currentDataTag()).controls;
    // Each unordered pair is tested once, and the failure message names both controls.
    for (size_t i = 0; i < controls.size(); ++i) {
        for (size_t j = i + 1; j < controls.size(); ++j) {
            const QByteArray pair = QByteArray(controls[i].name) + " / " + controls[j].name;
            QVERIFY2(!overlap(controls[i].rect, controls[j].rect), pair.constData());
        }
    }
}

// The window draws each gradient label from its look; no other control has one.
void TestWindowDefinitions::looksOnGradientLabelsOnly_data()
{
    // Reuses the two window tags.
    noControlsOverlap_data();
}

void TestWindowDefinitions::looksOnGradientLabelsOnly()
{
    // A control has a look exactly when it is a gradient label; a failure names the control.
    for (const ControlDefinition &control : windowNamed(QTest::currentDataTag()).controls)
        QVERIFY2((control.kind == ControlKind::GradientLabel) == (control.look != nullptr), control.name);
}

void TestWindowDefinitions::unknownNamesAreAbsent_data()
{
    QTest::addColumn<QByteArray>("window");
    QTest::addColumn<QByteArray>("name");
    // Absent names: empty, a number past the last button, the bare prefix, and names that belong
    // to the other window.
    QTest::newRow("launcher empty") << QByteArray("launcher") << QByteArray("");
    QTest::newRow("launcher 按钮21") << QByteArray("launcher") << QByteArray("按钮21");
    QTest::newRow("launcher 按钮") << QByteArray("launcher") << QByteArray("按钮");
    QTest::newRow("launcher browser's 网页") << QByteArray("launcher") << QByteArray("网页");
    QTest::newRow("launcher browser's 公告") << QByteArray("launcher") << QByteArray("公告");
    QTest::newRow("browser launcher's 按钮4") << QByteArray("browser") << QByteArray("按钮4");
    QTest::newRow("browser launcher's 标签1") << QByteArray("browser") << QByteArray("标签1");
    QTest::newRow("browser 按钮10") << QByteArray("browser") << QByteArray("按钮10");
    QTest::newRow("browser empty") << QByteArray("browser") << QByteArray("");
}

void TestWindowDefinitions::unknownNamesAreAbsent()
{
    QFETCH(QByteArray, window);
    QFETCH(QByteArray, name);
    // controlNamed must return null for each of these names.
    QCOMPARE(tarnelo::testing::controlNamed(windowNamed(window.constData()), name.constData()), nullptr);
}

QTEST_GUILESS_MAIN(TestWindowDefinitions)
#include "tst_windowdefinitions.moc"
