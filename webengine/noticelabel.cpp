/*
 * Draws the label's plain text itself in its fixed red, left-aligned and vertically centred on a
 * single line.
 */
#include "webengine/noticelabel.h"

#include <QPainter>

namespace tarnelo {

NoticeLabel::NoticeLabel(const QString &text, QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(false);
}

void NoticeLabel::paintEvent(QPaintEvent *)
{
    if (text().isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(m_colour);
    // TextDontClip lets a text wider than the label run past its edge.
    painter.drawText(rect(), int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip), text());
}

} // namespace tarnelo
