#include "core/enginesandbox.h"

#include <utility>

namespace tarnelo {
namespace {

// The words of QTWEBENGINE_CHROMIUM_FLAGS as the engine splits them: at white
// space, with double quotes grouping.
QStringList flagWords(const QString &flags)
{
    QStringList words;
    QString word;
    bool quoted = false, inWord = false;
    for (const QChar c : flags) {
        if (c == u'"') {
            quoted = !quoted;
            inWord = true;
        } else if (c.isSpace() && !quoted) {
            if (inWord)
                words.append(std::exchange(word, QString()));
            inWord = false;
        } else {
            word.append(c);
            inWord = true;
        }
    }
    if (inWord)
        words.append(word);
    return words;
}

// The engine's switches: the variable's words when it is set, else what
// follows --webEngineArgs on the program's command line.
QStringList engineSwitches(const EngineStart &start)
{
    if (start.chromiumFlags)
        return flagWords(*start.chromiumFlags);
    for (qsizetype i = 0; i < start.arguments.size(); ++i) {
        if (start.arguments[i].compare(QLatin1String("--webEngineArgs"), Qt::CaseInsensitive) == 0)
            return start.arguments.mid(i + 1);
    }
    return {};
}

// Chromium takes "--name", "-name" and "--name=value" as a switch, up to a lone "--".
bool hasNoSandboxSwitch(const QStringList &switches)
{
    for (const QString &word : switches) {
        if (word == QLatin1String("--"))
            return false;
        QStringView name(word);
        if (name.startsWith(u"--"))
            name = name.sliced(2);
        else if (name.startsWith(u'-'))
            name = name.sliced(1);
        else
            continue;
        if (name == u"no-sandbox" || name.startsWith(u"no-sandbox="))
            return true;
    }
    return false;
}

} // namespace

SandboxRefusal sandboxRefusal(const EngineStart &start)
{
    if (start.disableSandboxSet || hasNoSandboxSwitch(engineSwitches(start)))
        return SandboxRefusal::None;
    const ProcessIds &ids = start.ids;
    const bool sameUids = ids.realUid == ids.effectiveUid && ids.realUid == ids.savedUid;
    const bool sameGids = ids.realGid == ids.effectiveGid && ids.realGid == ids.savedGid;
    if (!sameUids || !sameGids)
        return SandboxRefusal::MixedIds;
    return ids.realUid == 0 ? SandboxRefusal::Root : SandboxRefusal::None;
}

} // namespace tarnelo
