/*
 * Paints the label's gradient one pixel row at a time over the damaged rectangle, then its single
 * line of text, with a white copy one pixel down and right first when the look is raised.
 */
#include "launcher/gradientlabel.h"

#include <QPainter>
#include <QPaintEvent>

namespace tarnelo {
namespace {

QColor toColor(const Rgb &rgb)
{
    return QColor(rgb.red, rgb.green, rgb.blue);
}

} // namespace

GradientLabel::GradientLabel(const QString &text, const GradientLabelLook &look, QWidget *parent)
    : QLabel(parent), m_look(look)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    setFocusPolicy(Qt::NoFocus);
    // Every pixel of the dirty area is filled by paintEvent, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GradientLabel::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect dirty = event->rect();
    for (int y = dirty.top(); y <= dirty.bottom(); ++y)
        painter.fillRect(dirty.left(), y, dirty.width(), 1, toColor(gradientRow(m_look.stops, height(), y)));

    if (text().isEmpty())
        return;
    const int flags = int(m_look.alignment | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip);
    if (m_look.raised) {
        painter.setPen(Qt::white);
        painter.drawText(rect().translated(1, 1), flags, text());
    }
    painter.setPen(toColor(m_look.textColour));
    painter.drawText(rect(), flags, text());
}

} // namespace tarnelo
