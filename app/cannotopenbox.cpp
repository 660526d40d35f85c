/*
 * Reports that the browser window cannot open, first as one flushed line on stderr, then in a
 * modal warning box that returns only once closed.
 */
#include "app/cannotopenbox.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <cstdio>

namespace tarnelo {

void tellBrowserCannotOpen(const QString &why, const QString &whatToDo)
{
    const QString headline = QCoreApplication::translate("tarnelo::CannotOpenBox", "The browser window cannot open.");
    std::fprintf(stderr, "tarnelo: %s %s %s\n", qPrintable(headline), qPrintable(why), qPrintable(whatToDo));
    std::fflush(stderr);
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Tarnelo"),
                    QStringLiteral("%1\n\n%2\n\n%3").arg(headline, why, whatToDo), QMessageBox::Ok);
    // Plain text, so the reasons are never read as rich-text markup.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

} // namespace tarnelo
