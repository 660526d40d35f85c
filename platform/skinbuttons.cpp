// The skin's push buttons: bevel, focus rectangle and caption.

#include "platform/skinpaint.h"
#include "platform/skinstyle.h"

#include <QPainter>
#include <QStyleOption>

#include <algorithm>

namespace tarnelo {

using namespace skinpaint;

// Bevel, focus rectangle, then the caption on top. The launcher's captions fill
// columns 3 to 100 of a 104-pixel button, so the focus rectangle's sides run one
// pixel further out than the classic style's, over the inner column of the ring.
void SkinStyle::drawButton(const QStyleOptionButton &button, QPainter *painter, const QWidget *widget) const
{
    // For a 104×23 button at the origin, the focus rectangle set up below spans columns 2 to 101
    // and rows 3 to 19, one column outside each end of the caption.
    drawButtonBevel(button, painter, widget);
    if (button.state & State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Only the QStyleOption base part is copied: state, palette, direction and rect carry
        // over, and the button's own fields do not.
        focus.QStyleOption::operator=(button);
        focus.rect = button.rect.adjusted(2, 3, -2, -3);
        drawFocusRect(focus, painter);
    }
    // The caption may use everything inside the border: the launcher's captions
    // need 101 of a 104-pixel button's width.
    QStyleOptionButton label = button;
    // A one-pixel inset on every side keeps the caption off the border: a 104-pixel button leaves
    // columns 1 to 102, 102 pixels wide.
    label.rect = button.rect.adjusted(1, 1, -1, -1);
    drawButtonLabel(label, painter, widget);
}

// Paints face, optional ring, then border, so the one-pixel border drawn last lies over the
// antialiased edge of the fill; save and restore keep pen, brush and hints from reaching the menu
// arrow.
void SkinStyle::drawButtonBevel(const QStyleOptionButton &button, QPainter *painter, const QWidget *widget) const
{
    const SkinColours &c = colours();
    const bool enabled = button.state & State_Enabled;
    // Checked toggle buttons (State_On) are drawn pressed, as well as buttons held down.
    const bool pressed = button.state & (State_Sunken | State_On);
    const QRect &rect = button.rect;
    const QRectF outline = outlineOf(rect);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    if (!enabled) {
        painter->setBrush(colour(c.disabledFace));
    } else if (pressed) {
        // A pressed face darkens only its top quarter: on a 23-pixel button the shadow fades into
        // the flat face over about six rows.
        QLinearGradient face(rect.topLeft(), rect.bottomLeft());
        face.setColorAt(0, colour(c.pressedShadow));
        face.setColorAt(0.25, colour(c.pressedFace));
        face.setColorAt(1, colour(c.pressedFace));
        painter->setBrush(face);
    } else {
        // The gradient runs from row 1 to the second-last row, so its end colours fall on the rows
        // just inside the border.
        painter->setBrush(vertical(rect.adjusted(0, 1, 0, -1), c.faceTop, c.faceBottom));
    }
    painter->drawRoundedRect(outline, kButtonRadius, kButtonRadius);

    // Two-pixel ring inside the border: the mouse wins over focus, pressing hides both.
    const bool focused = button.state & State_HasFocus || button.features & QStyleOptionButton::DefaultButton;
    if (enabled && !pressed && (button.state & State_MouseOver || focused)) {
        const bool hovered = button.state & State_MouseOver;
        const QLinearGradient ring = vertical(rect.adjusted(0, 1, 0, -1), hovered ? c.hoverTop : c.focusTop,
                                              hovered ? c.hoverBottom : c.focusBottom);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(QBrush(ring), 2));
        // A 2-pixel pen centred two pixels in covers rows and columns 1 and 2, just inside the
        // border at 0.
        painter->drawRoundedRect(QRectF(rect).adjusted(2, 2, -2, -2), 2, 2);
    }

    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(colour(enabled ? c.border : c.disabledBorder), 1));
    painter->drawRoundedRect(outline, kButtonRadius, kButtonRadius);
    painter->restore();

    if (button.features & QStyleOptionButton::HasMenu) {
        const int size = proxy()->pixelMetric(PM_MenuButtonIndicator, &button, widget);
        // If the indicator metric were 12, a 104×23 button at the origin would get a 6×6 arrow at
        // column 93, row 8.
        const QRect arrow(rect.right() - size + 2, rect.height() / 2 - size / 2 + 3, size - 6, size - 6);
        drawArrow(PE_IndicatorArrowDown, button, visualRect(button.direction, rect, arrow), enabled, painter, widget);
    }
}

// Centred both ways and wrapped at word and CJK break opportunities, never elided.
void SkinStyle::drawButtonLabel(const QStyleOptionButton &button, QPainter *painter, const QWidget *widget) const
{
    const SkinColours &c = colours();
    const bool enabled = button.state & State_Enabled;
    QRect rect = button.rect;
    if (button.state & (State_Sunken | State_On))
        rect.translate(1, 1);
    if (button.features & QStyleOptionButton::HasMenu) {
        const int size = proxy()->pixelMetric(PM_MenuButtonIndicator, &button, widget);
        // The caption loses the indicator's width on the right, and visualRect mirrors that cut to
        // the left in a right-to-left layout.
        rect = visualRect(button.direction, button.rect, rect.adjusted(0, 0, -size, 0));
    }
    int flags = Qt::AlignCenter | Qt::TextWordWrap;
    flags |= proxy()->styleHint(SH_UnderlineShortcut, &button, widget) ? Qt::TextShowMnemonic : Qt::TextHideMnemonic;
    if (!button.icon.isNull()) {
        QIcon::Mode mode = enabled ? QIcon::Normal : QIcon::Disabled;
        if (mode == QIcon::Normal && button.state & State_HasFocus)
            mode = QIcon::Active;
        const QPixmap pixmap = button.icon.pixmap(button.iconSize, painter->device()->devicePixelRatio(), mode,
                                                  button.state & State_On ? QIcon::On : QIcon::Off);
        const QSize iconSize = pixmap.deviceIndependentSize().toSize();
        const int gap = button.text.isEmpty() ? 0 : 4;
        // Room is clamped at zero when icon and gap are wider than the rect, so the text is never
        // measured in a negative width.
        const int room = std::max(0, rect.width() - iconSize.width() - gap);
        const QRect textRoom(0, 0, room, rect.height());
        const int textWidth = button.text.isEmpty()
            ? 0
            : std::min(painter->fontMetrics().boundingRect(textRoom, flags, button.text).width(), room);
        // Icon, gap and text are centred as one block: a 100-pixel rect with a 16-pixel icon, a
        // 4-pixel gap and 40 pixels of text puts the icon 20 pixels in and the text rect 40 pixels
        // in, 40 wide.
        const int left = rect.x() + (rect.width() - iconSize.width() - gap - textWidth) / 2;
        painter->drawPixmap(QPoint(left, rect.y() + (rect.height() - iconSize.height()) / 2), pixmap);
        // Narrowing the rect to the text block makes AlignCenter below centre the text there
        // rather than across the whole button.
        rect = QRect(left + iconSize.width() + gap, rect.y(), textWidth, rect.height());
    }
    painter->save();
    painter->setPen(colour(enabled ? c.text : c.disabledText));
    painter->drawText(rect, flags, button.text);
    painter->restore();
}

// Every other pixel, like the classic focus rectangle, in the caption colour.
void SkinStyle::drawFocusRect(const QStyleOption &option, QPainter *painter) const
{
    const QRect &r = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QBrush(colour(colours().text), Qt::Dense4Pattern));
    // The pattern starts at the rectangle's corner, so the dotted pixels fall the same way
    // wherever the button sits.
    painter->setBrushOrigin(r.topLeft());
    painter->drawRect(r.left(), r.top(), r.width(), 1);
    painter->drawRect(r.left(), r.bottom(), r.width(), 1);
    painter->drawRect(r.left(), r.top() + 1, 1, r.height() - 2);
    painter->drawRect(r.right(), r.top() + 1, 1, r.height() - 2);
    painter->restore();
}

} // namespace tarnelo
