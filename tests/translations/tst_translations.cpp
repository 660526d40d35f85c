// Which language the program's texts take for the locale variables. The system
// locale is read once per process, so each row runs this program again with its
// own environment, in the mode that prints one translated text.

#include "app/translations.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <cstdio>

using namespace tarnelo;

namespace {

// The argument that turns a run of this binary into the child that prints one translation.
constexpr char printMode[] = "--print-translation";
// The child translates only this context and source text. Each row expects either the source text
// itself or its Chinese translation.
constexpr char context[] = "tarnelo::CannotOpenBox";
constexpr char sourceText[] = "The browser window cannot open.";

} // namespace

class TestTranslations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void choosesByLocale_data();
    void choosesByLocale();
};

void TestTranslations::choosesByLocale_data()
{
    QTest::addColumn<QStringList>("variables"); // NAME=value, on an environment without any of them
    QTest::addColumn<QString>("text");
    const QString english = QString::fromUtf8(sourceText);
    const QString chinese = QStringLiteral("无法打开浏览器窗口。");
    QTest::newRow("none set") << QStringList() << english;
    QTest::newRow("C") << QStringList{"LANG=C"} << english;
    QTest::newRow("English") << QStringList{"LANG=en_US.UTF-8"} << english;
    QTest::newRow("Chinese LANG") << QStringList{"LANG=zh_CN.UTF-8"} << chinese;
    // The charset part does not change the choice; the language and region do.
    QTest::newRow("Chinese GBK charset") << QStringList{"LANG=zh_CN.GBK"} << chinese;
    QTest::newRow("LC_ALL over LANG") << QStringList{"LANG=en_US.UTF-8", "LC_ALL=zh_CN.UTF-8"} << chinese;
    QTest::newRow("LC_MESSAGES over LANG") << QStringList{"LANG=en_US.UTF-8", "LC_MESSAGES=zh_CN.UTF-8"} << chinese;
    // LC_ALL outranks LC_MESSAGES as well as LANG.
    QTest::newRow("LC_ALL over LC_MESSAGES") << QStringList{"LC_MESSAGES=zh_CN.UTF-8", "LC_ALL=en_US.UTF-8"} << english;
    // LANGUAGE wins over LANG, and its list is read left to right, so zh_CN comes first.
    QTest::newRow("LANGUAGE first") << QStringList{"LANG=en_US.UTF-8", "LANGUAGE=zh_CN:en"} << chinese;
    // There is no translation for zh_TW, so the source text is printed.
    QTest::newRow("Taiwan Chinese has none") << QStringList{"LANG=zh_TW.UTF-8"} << english;
}

void TestTranslations::choosesByLocale()
{
    QFETCH(QStringList, variables);
    QFETCH(QString, text);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The four locale variables are removed from the inherited environment, so the tester's own
    // locale cannot decide a row.
    for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
        environment.remove(QString::fromLatin1(name));
    // Each entry is split at its first '=', and the value keeps anything after that.
    for (const QString &variable : variables)
        environment.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
    QProcess child;
    child.setProcessEnvironment(environment);
    // Runs this same binary again in print mode.
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(printMode)});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 0);
    // Compared with no line ending, because the child writes with fputs and adds none.
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()), text);
}

int main(int argc, char *argv[])
{
    // Child mode needs exactly this one argument. It prints the translation and exits with 0
    // without running any test.
    if (argc == 2 && qstrcmp(argv[1], printMode) == 0) {
        // As the program does: before the application object exists.
        const Translations translations;
        std::fputs(translations.translate(context, sourceText).toUtf8().constData(), stdout);
        return 0;
    }
    // Otherwise the tests run. A hand-written main replaces the QTest main macro so the child
    // branch can come first.
    QCoreApplication app(argc, argv);
    TestTranslations test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_translations.moc"
