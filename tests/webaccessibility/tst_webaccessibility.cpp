// Whether the web engine is asked to show pages to assistive technologies:
// what Qt's bridge reads (the bus's two properties, the always-on variable)
// against what the user already set for the engine.

#include "core/webaccessibility.h"

#include <QTest>

using namespace tarnelo;

namespace {

// The first element of every row's argument list.
const QString program = QStringLiteral("/usr/bin/tarnelo");

// What the engine is asked for, as NAME=value lines.
QByteArrayList lines(const QList<EnvironmentSetting> &settings)
{
    // One NAME=value line per setting, kept in the given order, so a row also fails if the
    // settings come in another order.
    QByteArrayList result;
    for (const EnvironmentSetting &setting : settings)
        result.append(setting.name + '=' + setting.value);
    return result;
}

} // namespace

// Each row fills an AccessibilityStart and checks two results: whether assistive technology counts
// as on, and which settings the engine is given.
class TestWebAccessibility : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void environment_data();
    void environment();
};

void TestWebAccessibility::environment_data()
{
    QTest::addColumn<bool>("alwaysOn");
    QTest::addColumn<bool>("busIsEnabled");
    QTest::addColumn<bool>("busScreenReader");
    QTest::addColumn<bool>("engineVariableSet");
    QTest::addColumn<QVariant>("chromiumFlags"); // invalid: not set
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QByteArrayList>("expected");

    // An invalid QVariant marks the flags variable as not set, and the test then leaves
    // chromiumFlags at its default.
    const QVariant unset;
    const QStringList plain{program};
    const QByteArrayList none;
    // The only setting any row expects; the other rows expect none.
    const QByteArrayList asked{"QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY=1"};

    // Nothing on: the engine starts as it always did.
    QTest::newRow("nothing on") << false << false << false << false << unset << plain << false << none;
    // While the bridge is off, flags alone ask for nothing, even a switch that forces renderer
    // accessibility.
    QTest::newRow("nothing on, flags set")
        << false << false << false << false << QVariant(QStringLiteral("--disable-gpu")) << plain << false << none;
    QTest::newRow("nothing on, --force-renderer-accessibility given")
        << false << false << false << false << QVariant(QStringLiteral("--force-renderer-accessibility")) << plain
        << false << none;

    // Each way Qt's bridge is turned on.
    QTest::newRow("bus IsEnabled") << false << true << false << false << unset << plain << true << asked;
    // Any one of the two bus properties or the always-on variable is enough to count as on. When
    // the user has set nothing, the engine is asked.
    QTest::newRow("bus ScreenReaderEnabled") << false << false << true << false << unset << plain << true << asked;
    QTest::newRow("bus both") << false << true << true << false << unset << plain << true << asked;
    QTest::newRow("always on") << true << false << false << false << unset << plain << true << asked;
    QTest::newRow("always on, other flags")
        << true << false << false << false << QVariant(QStringLiteral("--disable-gpu --no-sandbox")) << plain << true
        << asked;
    // A set but empty flags variable behaves like flags without the switch.
    QTest::newRow("always on, empty flags")
        << true << false << false << false << QVariant(QString()) << plain << true << asked;
    // A switch counts only when its whole name matches.
    QTest::newRow("always on, a switch that only begins alike")
        << true << false << false << false << QVariant(QStringLiteral("--force-renderer-accessibility-x")) << plain
        << true << asked;
    // Words after a bare -- are not read as switches.
    QTest::newRow("always on, the switch after --")
        << true << false << false << false << QVariant(QStringLiteral("-- --disable-renderer-accessibility")) << plain
        << true << asked;
    // On the command line a switch counts only after --webEngineArgs, not before it.
    QTest::newRow("always on, the switch before --webEngineArgs")
        << true << false << false << false << unset
        << QStringList{program, QStringLiteral("--disable-renderer-accessibility"), QStringLiteral("--webEngineArgs")}
        << true << asked;
    // The flags variable replaces the command line's switches.
    QTest::newRow("always on, flags hide --webEngineArgs")
        << true << false << false << false << QVariant(QStringLiteral("--disable-gpu"))
        << QStringList{program, QStringLiteral("--webEngineArgs"), QStringLiteral("--disable-renderer-accessibility")}
        << true << asked;

    // What the user set stays as it is.
    QTest::newRow("on, engine variable set") << true << true << true << true << unset << plain << true << none;
    // A disabling switch in the flags leaves nothing to set, even though the screen reader
    // property keeps the result on.
    QTest::newRow("on, flags turn it off")
        << false << false << true << false << QVariant(QStringLiteral("--disable-renderer-accessibility")) << plain
        << true << none;
    // Quotes and leading white space do not hide the user's own forcing switch, so nothing is
    // added.
    QTest::newRow("on, flags turn it on")
        << false << true << false << false
        << QVariant(QStringLiteral(" --disable-gpu \"--force-renderer-accessibility\"")) << plain << true << none;
    // A single dash and an =value still mark the switch as given.
    QTest::newRow("on, flags with a value")
        << true << false << false << false << QVariant(QStringLiteral("-force-renderer-accessibility=basic")) << plain
        << true << none;
    // With the flags variable unset, a disabling switch after --webEngineArgs counts as the user's
    // choice.
    QTest::newRow("on, --webEngineArgs turn it off")
        << true << false << false << false << unset
        << QStringList{program, QStringLiteral("--webEngineArgs"), QStringLiteral("--disable-renderer-accessibility")}
        << true << none;
}

void TestWebAccessibility::environment()
{
    QFETCH(bool, alwaysOn);
    QFETCH(bool, busIsEnabled);
    QFETCH(bool, busScreenReader);
    QFETCH(bool, engineVariableSet);
    QFETCH(QVariant, chromiumFlags);
    QFETCH(QStringList, arguments);
    QFETCH(bool, on);
    QFETCH(QByteArrayList, expected);
    AccessibilityStart start;
    start.alwaysOnSet = alwaysOn;
    start.busIsEnabled = busIsEnabled;
    start.busScreenReaderEnabled = busScreenReader;
    start.engineVariableSet = engineVariableSet;
    // Assigned only for valid data, so rows marked "not set" keep the field's default.
    if (chromiumFlags.isValid())
        start.chromiumFlags = chromiumFlags.toString();
    start.arguments = arguments;
    // The on result and the environment are checked separately. Rows such as "on, engine variable
    // set" expect on with no setting at all.
    QCOMPARE(assistiveTechnologyOn(start), on);
    QCOMPARE(lines(webAccessibilityEnvironment(start)), expected);
}

QTEST_GUILESS_MAIN(TestWebAccessibility)
#include "tst_webaccessibility.moc"
