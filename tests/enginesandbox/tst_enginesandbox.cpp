// Whether the web engine will refuse to start for want of its sandbox: the
// process's ids against the ways of switching the sandbox off, as the engine
// reads them.

#include "core/enginesandbox.h"

#include <QTest>

using namespace tarnelo;

// Lets the refusal and the id set travel through QTest data columns.
Q_DECLARE_METATYPE(tarnelo::SandboxRefusal)
Q_DECLARE_METATYPE(tarnelo::ProcessIds)

namespace {

// The three user ids, then the three group ids, all alike; the mixed rows below show the order as
// real, effective, saved.
ProcessIds sameIds(unsigned uid, unsigned gid)
{
    return {uid, uid, uid, gid, gid, gid};
}

// Stands as argv[0] in every command line.
const QString program = QStringLiteral("/usr/bin/tarnelo");

} // namespace

class TestEngineSandbox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusal_data();
    void refusal();
};

void TestEngineSandbox::refusal_data()
{
    QTest::addColumn<ProcessIds>("ids");
    QTest::addColumn<bool>("disableSandboxSet");
    // An invalid QVariant means the flags variable is absent, which is kept apart from an empty
    // one.
    QTest::addColumn<QVariant>("chromiumFlags"); // invalid: not set
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<SandboxRefusal>("expected");

    const ProcessIds root = sameIds(0, 0);
    const ProcessIds user = sameIds(1000, 1000);
    const QVariant unset;
    const QStringList plain{program};

    QTest::newRow("normal user") << user << false << unset << plain << SandboxRefusal::None;
    // Group 0 alone is not refused; only a user id of 0 is.
    QTest::newRow("user in group root") << sameIds(1000, 0) << false << unset << plain << SandboxRefusal::None;
    QTest::newRow("root") << root << false << unset << plain << SandboxRefusal::Root;
    // The disable-sandbox variable alone clears the root refusal.
    QTest::newRow("root, variable set") << root << true << unset << plain << SandboxRefusal::None;
    QTest::newRow("root, flags --no-sandbox")
        << root << false << QVariant(QStringLiteral("--no-sandbox")) << plain << SandboxRefusal::None;
    // Spaces and tabs split the flags, quotes around a switch are ignored, and other switches
    // around it do not matter.
    QTest::newRow("root, flags among others, quoted")
        << root << false << QVariant(QStringLiteral(" --disable-gpu  \"--no-sandbox\"\t--foo=1 ")) << plain
        << SandboxRefusal::None;
    // One dash and a trailing =value still count as the no-sandbox switch.
    QTest::newRow("root, flags -no-sandbox=1")
        << root << false << QVariant(QStringLiteral("-no-sandbox=1")) << plain << SandboxRefusal::None;
    // Names that only start with or resemble the switch do not count.
    QTest::newRow("root, flags with other switches only")
        << root << false << QVariant(QStringLiteral("--no-sandboxes --disable-setuid-sandbox")) << plain
        << SandboxRefusal::Root;
    // A switch after "--" is not read as a switch.
    QTest::newRow("root, --no-sandbox after --")
        << root << false << QVariant(QStringLiteral("-- --no-sandbox")) << plain << SandboxRefusal::Root;
    // A present but empty variable carries no switch, so root is still refused.
    QTest::newRow("root, empty flags") << root << false << QVariant(QStringLiteral("")) << plain
                                       << SandboxRefusal::Root;
    // With no flags variable, only a switch after the web-engine marker counts; this row spells
    // the marker with a capital W.
    QTest::newRow("root, --webEngineArgs --no-sandbox")
        << root << false << unset
        << QStringList{program, QStringLiteral("--WebEngineArgs"), QStringLiteral("--no-sandbox")}
        << SandboxRefusal::None;
    // A switch before the marker belongs to the program, not the engine.
    QTest::newRow("root, --no-sandbox before --webEngineArgs")
        << root << false << unset
        << QStringList{program, QStringLiteral("--no-sandbox"), QStringLiteral("--webEngineArgs")}
        << SandboxRefusal::Root;
    QTest::newRow("root, --no-sandbox without --webEngineArgs")
        << root << false << unset << QStringList{program, QStringLiteral("--no-sandbox")} << SandboxRefusal::Root;
    // The variable replaces the command line's switches.
    QTest::newRow("root, flags set hide --webEngineArgs")
        << root << false << QVariant(QStringLiteral("--disable-gpu"))
        << QStringList{program, QStringLiteral("--webEngineArgs"), QStringLiteral("--no-sandbox")}
        << SandboxRefusal::Root;
    // Real and effective user ids differ, which is refused even though the real user is not root.
    QTest::newRow("set-user-ID to root") << ProcessIds{1000, 0, 0, 1000, 1000, 1000} << false << unset << plain
                                         << SandboxRefusal::MixedIds;
    QTest::newRow("saved uid differs") << ProcessIds{1000, 1000, 0, 1000, 1000, 1000} << false << unset << plain
                                       << SandboxRefusal::MixedIds;
    QTest::newRow("set-group-ID") << ProcessIds{1000, 1000, 1000, 1000, 50, 50} << false << unset << plain
                                  << SandboxRefusal::MixedIds;
    // The variable also clears the mixed-id refusal.
    QTest::newRow("set-user-ID, variable set")
        << ProcessIds{1000, 0, 0, 1000, 1000, 1000} << true << unset << plain << SandboxRefusal::None;
}

void TestEngineSandbox::refusal()
{
    QFETCH(ProcessIds, ids);
    QFETCH(bool, disableSandboxSet);
    QFETCH(QVariant, chromiumFlags);
    QFETCH(QStringList, arguments);
    QFETCH(SandboxRefusal, expected);
    // Starts with no flags, then fills them only when the row gives a valid value, so "unset" and
    // "" reach sandboxRefusal as different inputs.
    EngineStart start{ids, disableSandboxSet, std::nullopt, arguments};
    if (chromiumFlags.isValid())
        start.chromiumFlags = chromiumFlags.toString();
    QCOMPARE(sandboxRefusal(start), expected);
}

QTEST_GUILESS_MAIN(TestEngineSandbox)
#include "tst_enginesandbox.moc"
