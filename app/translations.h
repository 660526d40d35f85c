#pragma once

// The texts the program adds to its windows' own (boxes, lines on stderr, the
// stopped page) in the user's language: Tarnelo's translation for the system
// locale, from the resources, and Qt's own for the buttons of its boxes. The
// windows' captions and notices are never translated.
//
// Made before the application object, so that the lines printed before it
// exists are translated too (through translate()); install() then hands the
// translations to the application.

#include <QTranslator>

namespace tarnelo {

class Translations
{
public:
    Translations();
    Translations(const Translations &) = delete;
    Translations &operator=(const Translations &) = delete;

    // Once the application object exists.
    void install();
    // Usable before install(); the source text when there is no translation.
    QString translate(const char *context, const char *sourceText) const;

private:
    QTranslator m_program;
    QTranslator m_qt;
};

} // namespace tarnelo
