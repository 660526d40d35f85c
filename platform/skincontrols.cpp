// The skin's other standard controls: check boxes, radio buttons, framed line
// edits, group boxes, combo and spin boxes, and the arrows they share with
// push buttons that have a menu.

#include "platform/skinpaint.h"
#include "platform/skinstyle.h"

#include <QAbstractSpinBox>
#include <QPainter>
#include <QStyleOption>

#include <array>

namespace tarnelo {

using namespace skinpaint;

// Draws a one-pixel square border, fills the inside by state (disabled, pressed, hovered or
// resting), then adds a tick when checked or a solid square when partly checked.
void SkinStyle::drawCheckIndicator(const QStyleOption &option, QPainter *painter) const
{
    const SkinColours &c = colours();
    const bool enabled = option.state & State_Enabled;
    const bool pressed = option.state & State_Sunken;
    const QRect &r = option.rect;
    const QRect inner = r.adjusted(1, 1, -1, -1);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(colour(enabled ? c.border : c.disabledBorder));
    painter->setBrush(Qt::NoBrush);
    // Without antialiasing a one-pixel pen outlines one pixel past a QRect's right and bottom, so
    // shrinking by one keeps the border on the rect's last column and row.
    painter->drawRect(r.adjusted(0, 0, -1, -1));
    if (!enabled) {
        painter->fillRect(inner, colour(c.disabledFace));
    } else if (pressed) {
        painter->fillRect(inner, vertical(inner, c.pressedShadow, c.pressedFace));
    } else {
        // The resting face runs diagonally from the bottom colour at top-left to the top colour at
        // bottom-right, the reverse of a button's face.
        QLinearGradient face(inner.topLeft(), inner.bottomRight());
        face.setColorAt(0, colour(c.faceBottom));
        face.setColorAt(1, colour(c.faceTop));
        if (option.state & State_MouseOver) {
            painter->fillRect(inner, vertical(inner, c.hoverTop, c.hoverBottom));
            // Redrawing the face two pixels in leaves a two-pixel band of the hover gradient
            // around it.
            painter->fillRect(inner.adjusted(2, 2, -2, -2), face);
        } else {
            painter->fillRect(inner, face);
        }
    }

    const QColor mark = colour(enabled ? c.mark : c.disabledText);
    // The marks are laid out in a 13×13 box centred in the rect: a 15×15 rect puts the box one
    // pixel in from its top-left.
    const QPoint origin = r.topLeft() + QPoint((r.width() - 13) / 2, (r.height() - 13) / 2);
    if (option.state & State_On) {
        // The classic seven-column tick, three pixels thick.
        constexpr std::array<int, 7> tops = {5, 6, 7, 6, 5, 4, 3};
        // Column i of the tick is three pixels tall from tops[i]: the third column, x 5 of the
        // box, fills rows 7 to 9, the lowest point of the V.
        for (int i = 0; i < int(tops.size()); ++i)
            painter->fillRect(QRect(origin + QPoint(3 + i, tops[size_t(i)]), QSize(1, 3)), mark);
    } else if (option.state & State_NoChange) {
        // Partly checked shows a solid 7×7 square over the same columns 3 to 9 and rows 3 to 9
        // that the tick spans.
        painter->fillRect(QRect(origin + QPoint(3, 3), QSize(7, 7)), mark);
    }
    painter->restore();
}

// The ellipse is filled and outlined in one call, the hover ring is laid two pixels in, and a
// checked button gets a dot of radius 2.5 at the centre.
void SkinStyle::drawRadioIndicator(const QStyleOption &option, QPainter *painter) const
{
    const SkinColours &c = colours();
    const bool enabled = option.state & State_Enabled;
    const QRect &r = option.rect;
    const QRectF outline = outlineOf(r);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QLinearGradient face(r.topLeft(), r.bottomRight());
    face.setColorAt(0, colour(c.faceBottom));
    face.setColorAt(1, colour(c.faceTop));
    if (!enabled)
        painter->setBrush(colour(c.disabledFace));
    else if (option.state & State_Sunken)
        painter->setBrush(vertical(r, c.pressedShadow, c.pressedFace));
    else
        painter->setBrush(face);
    painter->setPen(QPen(colour(enabled ? c.border : c.disabledBorder), 1));
    painter->drawEllipse(outline);
    // Pressing hides the hover ring, as it does on push buttons.
    if (enabled && option.state & State_MouseOver && !(option.state & State_Sunken)) {
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(QBrush(vertical(r, c.hoverTop, c.hoverBottom)), 2));
        painter->drawEllipse(QRectF(r).adjusted(2, 2, -2, -2));
    }
    if (option.state & State_On) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(colour(enabled ? c.mark : c.disabledText));
        painter->drawEllipse(QRectF(r).center(), 2.5, 2.5);
    }
    painter->restore();
}

// fill paints the palette's Base inside the one-pixel frame; it is true for the line-edit panel
// and for combo and spin boxes, false for the frame element alone.
void SkinStyle::drawEditFrame(const QStyleOption &option, QPainter *painter, bool fill) const
{
    const SkinColours &c = colours();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    if (fill)
        painter->fillRect(option.rect.adjusted(1, 1, -1, -1), option.palette.brush(QPalette::Base));
    painter->setPen(colour(option.state & State_Enabled ? c.editFrame : c.disabledBorder));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

void SkinStyle::drawGroupFrame(const QStyleOption &option, QPainter *painter) const
{
    const SkinColours &c = colours();
    const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(&option);
    painter->save();
    painter->setPen(QPen(colour(option.state & State_Enabled ? c.groupFrame : c.disabledBorder), 1));
    painter->setBrush(Qt::NoBrush);
    // A flat group box gets only a line along its top; when the option is not a frame option the
    // box counts as not flat.
    if (frame && frame->features & QStyleOptionFrame::Flat) {
        painter->drawLine(option.rect.topLeft(), option.rect.topRight());
    } else {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->drawRoundedRect(outlineOf(option.rect), kButtonRadius, kButtonRadius);
    }
    painter->restore();
}

// The classic layout with the skin's frame and title colour.
void SkinStyle::drawGroupBox(const QStyleOptionGroupBox &group, QPainter *painter, const QWidget *widget) const
{
    QStyleOptionGroupBox skinned = group;
    skinned.textColor = colour(group.state & State_Enabled ? colours().groupTitle : colours().disabledText);
    // The base style draws title and frame through proxy(), so the frame primitive comes back to
    // this style's drawPrimitive and its skinned group frame.
    QProxyStyle::drawComplexControl(CC_GroupBox, &skinned, painter, widget);
}

void SkinStyle::drawComboBox(const QStyleOptionComboBox &combo, QPainter *painter, const QWidget *widget) const
{
    const bool enabled = combo.state & State_Enabled;
    if (combo.subControls & SC_ComboBoxFrame) {
        if (combo.frame)
            drawEditFrame(combo, painter, true);
        else
            painter->fillRect(combo.rect, combo.palette.brush(QPalette::Base));
    }
    if (combo.subControls & SC_ComboBoxArrow) {
        const QRect arrow = proxy()->subControlRect(CC_ComboBox, &combo, SC_ComboBoxArrow, widget);
        // Only enabled and hover come from the combo; the arrow looks pressed only when the arrow
        // itself is the part held down, not the text field.
        State state = combo.state & (State_Enabled | State_MouseOver);
        if (combo.activeSubControls == SC_ComboBoxArrow && combo.state & State_Sunken)
            state |= State_Sunken;
        drawArrowButton(arrow, state, painter);
        // The glyph sits three pixels inside the arrow button on every side.
        drawArrow(PE_IndicatorArrowDown, combo, arrow.adjusted(3, 3, -3, -3), enabled, painter, widget);
    }
    if (combo.subControls & SC_ComboBoxEditField) {
        // As in the classic style, the pen chosen here is the one the current
        // text (CE_ComboBoxLabel) is drawn with.
        const bool focused = combo.state & State_HasFocus && !combo.editable;
        const QRect field = proxy()->subControlRect(CC_ComboBox, &combo, SC_ComboBoxEditField, widget);
        if (focused)
            painter->fillRect(field, combo.palette.brush(QPalette::Highlight));
        painter->setPen(focused ? combo.palette.highlightedText().color() : combo.palette.text().color());
        painter->setBackground(focused ? combo.palette.highlight() : combo.palette.base());
        if (focused) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(combo);
            focus.rect = proxy()->subElementRect(SE_ComboBoxFocusRect, &combo, widget);
            focus.state |= State_FocusAtBorder;
            focus.backgroundColor = combo.palette.highlight().color();
            QProxyStyle::drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
        }
    }
}

void SkinStyle::drawSpinBox(const QStyleOptionSpinBox &spin, QPainter *painter, const QWidget *widget) const
{
    // The frame needs both the frame flag and the frame sub-control, and its rect comes from the
    // base layout rather than the whole option rect.
    if (spin.frame && spin.subControls & SC_SpinBoxFrame) {
        QStyleOption frame = spin;
        frame.rect = proxy()->subControlRect(CC_SpinBox, &spin, SC_SpinBoxFrame, widget);
        drawEditFrame(frame, painter, true);
    }
    // With no buttons only the frame is drawn.
    if (spin.buttonSymbols == QAbstractSpinBox::NoButtons)
        return;
    const bool plusMinus = spin.buttonSymbols == QAbstractSpinBox::PlusMinus;
    struct Part {
        SubControl control;
        QAbstractSpinBox::StepEnabledFlag step;
        PrimitiveElement symbol;
    };
    const std::array<Part, 2> parts = {{
        {SC_SpinBoxUp, QAbstractSpinBox::StepUpEnabled, plusMinus ? PE_IndicatorSpinPlus : PE_IndicatorSpinUp},
        {SC_SpinBoxDown, QAbstractSpinBox::StepDownEnabled, plusMinus ? PE_IndicatorSpinMinus : PE_IndicatorSpinDown},
    }};
    for (const Part &part : parts) {
        if (!(spin.subControls & part.control))
            continue;
        const QRect rect = proxy()->subControlRect(CC_SpinBox, &spin, part.control, widget);
        // A button draws disabled when the widget is, or when its step is not allowed: at the
        // maximum StepUpEnabled is clear and the up button greys out.
        const bool enabled = spin.state & State_Enabled && spin.stepEnabled & part.step;
        State state = enabled ? State_Enabled : State_None;
        // Pressed and hover states go only to the button under the mouse, so hovering one does not
        // light both.
        if (spin.activeSubControls == part.control)
            state |= spin.state & (State_Sunken | State_MouseOver);
        drawArrowButton(rect, state, painter);
        // The glyph is inset 4 pixels on the left, 5 on the right and 1 at top and bottom.
        drawArrow(part.symbol, spin, rect.adjusted(4, 1, -5, -1), enabled, painter, widget);
    }
}

// The small raised buttons of combo and spin boxes.
void SkinStyle::drawArrowButton(const QRect &rect, QStyle::State state, QPainter *painter) const
{
    // An empty rect, as a sub-control with no room can give, draws nothing.
    if (rect.isEmpty())
        return;
    const SkinColours &c = colours();
    const bool enabled = state & State_Enabled;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (!enabled) {
        painter->setBrush(colour(c.disabledFace));
    } else if (state & State_Sunken) {
        // Held down, the gradient is reversed, so the darker colour is at the top.
        painter->setBrush(vertical(rect, c.arrowBottom, c.arrowTop));
    } else if (state & State_MouseOver) {
        QLinearGradient face = vertical(rect, c.arrowTop, c.arrowBottom);
        // Hover keeps the gradient but lightens its bottom stop by eight percent.
        face.setColorAt(1, colour(c.arrowBottom).lighter(108));
        painter->setBrush(face);
    } else {
        painter->setBrush(vertical(rect, c.arrowTop, c.arrowBottom));
    }
    painter->setPen(QPen(colour(enabled ? c.arrowBorder : c.disabledBorder), 1));
    // The corner radius is 2, smaller than push buttons' kButtonRadius of 3.
    painter->drawRoundedRect(outlineOf(rect), 2, 2);
    painter->restore();
}

// The base style's arrow glyphs, in the skin's colours.
void SkinStyle::drawArrow(PrimitiveElement arrow, const QStyleOption &from, const QRect &rect, bool enabled,
                          QPainter *painter, const QWidget *widget) const
{
    QStyleOption option = from;
    option.rect = rect;
    // Forcing the state to enabled keeps the base style's normal glyph, drawn in the ButtonText
    // colour set next: the skin's border colour, or its disabled-text colour for a disabled
    // control.
    option.state = State_Enabled;
    option.palette.setColor(QPalette::ButtonText, colour(enabled ? colours().border : colours().disabledText));
    QProxyStyle::drawPrimitive(arrow, &option, painter, widget);
}

} // namespace tarnelo
