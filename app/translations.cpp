#include "app/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

namespace tarnelo {

Translations::Translations()
{
    // QLocale() is the system locale (LC_ALL, LC_MESSAGES, LANG, LANGUAGE)
    // here, before anything changes the default. Reading only: nothing is
    // written, no cache is made.
    const QLocale locale;
    // English is the source language: without a translation the source text shows.
    if (!m_program.load(locale, QStringLiteral("tarnelo"), QStringLiteral("_"), QStringLiteral(":/i18n")))
        return;
    // Qt's own texts (the boxes' buttons) in the same language, when installed.
    (void)m_qt.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

void Translations::install()
{
    if (!m_qt.isEmpty())
        QCoreApplication::installTranslator(&m_qt);
    if (!m_program.isEmpty())
        QCoreApplication::installTranslator(&m_program);
}

QString Translations::translate(const char *context, const char *sourceText) const
{
    const QString translated = m_program.translate(context, sourceText);
    return translated.isEmpty() ? QString::fromUtf8(sourceText) : translated;
}

} // namespace tarnelo
