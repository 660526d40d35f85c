#include "actions/infomessage.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>

namespace tarnelo {
namespace {

// The text view lays out a block (a line of the text) whole when it comes into
// view, which takes seconds for a line of megabytes: longer lines are shown in
// pieces of this length, each a block of its own.
constexpr qsizetype longestBlock = 1 << 17;

// The share of the screen's free area that the text may cover.
QSize textRoom(const QRect &screen)
{
    return {screen.width() * 2 / 3, screen.height() / 2};
}

// The width of the widest line, or of the first line found wider than `room`;
// nothing is measured when the lines alone are too many.
int measuredWidth(const QStringList &lines, const QFontMetrics &metrics, const QSize &room)
{
    if (qsizetype(lines.size()) * metrics.lineSpacing() > room.height())
        return room.width() + 1;
    int widest = 0;
    for (const QString &line : lines) {
        if (line.size() > longestBlock)
            return room.width() + 1; // not worth measuring: it wraps
        widest = std::max(widest, metrics.horizontalAdvance(line));
        if (widest > room.width())
            break;
    }
    return widest;
}

// The text with a line break after every longestBlock characters of a longer
// line (never inside a surrogate pair); the same text when no line is that long.
QString inBoundedBlocks(const QString &text)
{
    QString shown;
    qsizetype lineStart = 0;
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype lineEnd = text.indexOf(u'\n', at);
        const qsizetype end = lineEnd < 0 ? text.size() : lineEnd;
        if (end - at <= longestBlock) {
            at = end + 1;
            continue;
        }
        qsizetype cut = at + longestBlock;
        if (text.at(cut - 1).isHighSurrogate())
            --cut;
        if (shown.isNull())
            shown.reserve(text.size() + text.size() / longestBlock + 1);
        shown.append(QStringView(text).sliced(lineStart, cut - lineStart)).append(u'\n');
        at = lineStart = cut;
    }
    if (shown.isNull())
        return text;
    return shown.append(QStringView(text).sliced(lineStart));
}

// A text too large for the screen goes into a read-only text view in the
// label's place: it scrolls, wraps long lines and lays out only what is in
// view (a label would lay out a megabyte at every size query). The label stays,
// hidden, so the box still holds the text.
void scrollLongText(QMessageBox &box, const QString &text)
{
    auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    const int index = grid && label ? grid->indexOf(label) : -1;
    if (index < 0)
        return;
    const QSize room = textRoom(box.screen()->availableGeometry());
    const QStringList lines = text.split(u'\n');
    const QFontMetrics metrics(label->font());
    const int widest = measuredWidth(lines, metrics, room);
    const int tallest = int(lines.size()) * metrics.lineSpacing();
    if (widest <= room.width() && tallest <= room.height())
        return;

    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    auto *view = new QPlainTextEdit(&box);
    view->setObjectName(QStringLiteral("tarnelo_msgbox_text"));
    view->setReadOnly(true);
    view->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    view->setFont(label->font());
    view->setPlainText(inBoundedBlocks(text));
    const int chrome = 2 * (view->frameWidth() + int(view->document()->documentMargin()))
        + view->verticalScrollBar()->sizeHint().width();
    const bool wraps = widest > room.width();
    view->setFixedSize(wraps ? room.width() : widest + chrome,
                       wraps ? room.height() : std::min(room.height(), tallest + chrome));
    label->hide();
    grid->addWidget(view, row, column, rowSpan, columnSpan);
}

} // namespace

void showInfoMessage(const QString &text)
{
    QMessageBox box;
    box.setWindowTitle(QString::fromUtf8("信息："));
    box.setIcon(QMessageBox::NoIcon);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    scrollLongText(box, text);
    box.exec();
}

} // namespace tarnelo
