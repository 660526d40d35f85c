/*
 * Finds the engine's switches in the flags variable or in the argument list, and looks one switch
 * up in them the way the engine parses them.
 */
#include "core/engineswitches.h"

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
        // A quote toggles grouping and is dropped, but it still marks a word, so flags of just ""
        // yield one empty word.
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

} // namespace

QStringList engineSwitches(const std::optional<QString> &chromiumFlags, const QStringList &arguments)
{
    if (chromiumFlags)
        return flagWords(*chromiumFlags);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // The marker matches in any case, and everything after its first occurrence is returned;
        // with no marker there are no switches.
        if (arguments[i].compare(QLatin1String("--webEngineArgs"), Qt::CaseInsensitive) == 0)
            return arguments.mid(i + 1);
    }
    return {};
}

bool hasEngineSwitch(const QStringList &switches, QStringView name)
{
    for (const QString &word : switches) {
        // A lone -- ends the switches, so a --no-sandbox after it is not found.
        if (word == QLatin1String("--"))
            return false;
        QStringView given(word);
        if (given.startsWith(u"--"))
            given = given.sliced(2);
        else if (given.startsWith(u'-'))
            given = given.sliced(1);
        else
            continue;
        // With the name no-sandbox, "--no-sandbox=1" matches, but "--no-sandboxes" and
        // "no-sandbox" without dashes do not.
        if (given == name || (given.startsWith(name) && given.sliced(name.size()).startsWith(u'=')))
            return true;
    }
    return false;
}

} // namespace tarnelo
