/*
 * A proxy over Qt's classic "Windows" style that repaints a chosen set of standard controls in one
 * of three colour schemes and leaves everything else to the base style. polish records each
 * qualifying widget in m_takenOver with whether it already had hover events, unpolish restores
 * that and drops it, and a widget's destroyed signal drops it too. The three draw entry points
 * send elements of recorded widgets to the skin's painting in skinbuttons.cpp and skincontrols.cpp
 * and pass the rest to QProxyStyle. applySkinStyle installs a skin or the classic style
 * application-wide, and activeSkin returns the skin in force, if any.
 */
#include "platform/skinstyle.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleFactory>
#include <QStyleOption>

#include <array>

namespace tarnelo {
namespace {

// 1: Luna blue, 2: Luna olive green, 3: Luna silver.
constexpr std::array<SkinColours, 3> kColours = {{
    {
        .border = qRgb(0, 60, 116),
        .faceTop = qRgb(255, 255, 255),
        .faceBottom = qRgb(214, 208, 197),
        .hoverTop = qRgb(248, 179, 48),
        .hoverBottom = qRgb(229, 151, 0),
        .focusTop = qRgb(206, 231, 255),
        .focusBottom = qRgb(105, 130, 238),
        .pressedShadow = qRgb(209, 204, 193),
        .pressedFace = qRgb(226, 223, 214),
        .disabledBorder = qRgb(201, 199, 186),
        .disabledFace = qRgb(245, 244, 234),
        .disabledText = qRgb(161, 161, 146),
        .text = qRgb(0, 0, 0),
        .mark = qRgb(33, 161, 33),
        .editFrame = qRgb(127, 157, 185),
        .arrowTop = qRgb(225, 234, 254),
        .arrowBottom = qRgb(174, 200, 247),
        .arrowBorder = qRgb(152, 180, 235),
        .groupFrame = qRgb(208, 208, 191),
        .groupTitle = qRgb(0, 70, 213),
    },
    {
        .border = qRgb(55, 98, 6),
        .faceTop = qRgb(255, 255, 255),
        .faceBottom = qRgb(216, 214, 184),
        .hoverTop = qRgb(248, 179, 48),
        .hoverBottom = qRgb(229, 151, 0),
        .focusTop = qRgb(214, 226, 170),
        .focusBottom = qRgb(143, 167, 79),
        .pressedShadow = qRgb(204, 202, 174),
        .pressedFace = qRgb(227, 225, 203),
        .disabledBorder = qRgb(201, 199, 186),
        .disabledFace = qRgb(245, 244, 234),
        .disabledText = qRgb(161, 161, 146),
        .text = qRgb(0, 0, 0),
        .mark = qRgb(104, 133, 33),
        .editFrame = qRgb(164, 185, 127),
        .arrowTop = qRgb(236, 241, 214),
        .arrowBottom = qRgb(187, 205, 135),
        .arrowBorder = qRgb(164, 185, 127),
        .groupFrame = qRgb(208, 208, 191),
        .groupTitle = qRgb(55, 98, 6),
    },
    {
        .border = qRgb(46, 46, 72),
        .faceTop = qRgb(255, 255, 255),
        .faceBottom = qRgb(204, 203, 219),
        .hoverTop = qRgb(250, 206, 100),
        .hoverBottom = qRgb(236, 165, 30),
        .focusTop = qRgb(226, 227, 244),
        .focusBottom = qRgb(150, 152, 196),
        .pressedShadow = qRgb(198, 197, 214),
        .pressedFace = qRgb(222, 222, 233),
        .disabledBorder = qRgb(200, 200, 210),
        .disabledFace = qRgb(244, 244, 246),
        .disabledText = qRgb(161, 161, 166),
        .text = qRgb(0, 0, 0),
        .mark = qRgb(68, 68, 104),
        .editFrame = qRgb(165, 172, 178),
        .arrowTop = qRgb(252, 252, 254),
        .arrowBottom = qRgb(210, 210, 226),
        .arrowBorder = qRgb(165, 165, 190),
        .groupFrame = qRgb(200, 200, 210),
        .groupTitle = qRgb(60, 60, 110),
    },
}};

// Standard controls only; flat and icon-only buttons keep the classic look.
bool qualifies(const QWidget *widget)
{
    // An icon-only push button (icon, no text) is left alone, but one with text, or with neither,
    // qualifies; a line edit qualifies only with a frame.
    if (const auto *button = qobject_cast<const QPushButton *>(widget))
        return !button->isFlat() && !(button->text().isEmpty() && !button->icon().isNull());
    if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
        return edit->hasFrame();
    return qobject_cast<const QCheckBox *>(widget) || qobject_cast<const QRadioButton *>(widget)
        || qobject_cast<const QGroupBox *>(widget) || qobject_cast<const QComboBox *>(widget)
        || qobject_cast<const QAbstractSpinBox *>(widget);
}

// A taken-over button may become flat or lose its caption later: judge what is painted.
bool hasSkinnedLook(const QStyleOptionButton &button)
{
    return !(button.features & QStyleOptionButton::Flat) && !(button.text.isEmpty() && !button.icon.isNull());
}

} // namespace

// QProxyStyle takes ownership of the created base style; a number isColourStyle rejects falls back
// to scheme 1.
SkinStyle::SkinStyle(int colourStyle)
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Windows"))),
      m_colourStyle(isColourStyle(colourStyle) ? colourStyle : 1)
{
}

const SkinColours &SkinStyle::coloursOf(int colourStyle)
{
    // Schemes are numbered from 1: scheme 3 reads kColours[2], and a rejected number reads the
    // first.
    return kColours[size_t(isColourStyle(colourStyle) ? colourStyle - 1 : 0)];
}

bool SkinStyle::isTakenOver(const QWidget *widget) const
{
    return widget && m_takenOver.contains(widget);
}

void SkinStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    // Skipping a widget already recorded keeps its first record: polished again after WA_Hover was
    // set, it would be recorded as having had hover, and unpolish would leave hover on.
    if (!qualifies(widget) || m_takenOver.contains(widget))
        return;
    // The value remembers whether hover events were on before the skin took the widget.
    m_takenOver.insert(widget, widget->testAttribute(Qt::WA_Hover));
    // Hover events make Qt repaint the control as the mouse enters and leaves it.
    widget->setAttribute(Qt::WA_Hover);
    // Dropping the entry on destruction keeps a freed address from being taken for a later widget
    // allocated there.
    connect(widget, &QObject::destroyed, this, &SkinStyle::forget);
}

void SkinStyle::unpolish(QWidget *widget)
{
    if (const auto it = m_takenOver.constFind(widget); it != m_takenOver.cend()) {
        // Hover is turned off only when the skin turned it on.
        if (!it.value())
            widget->setAttribute(Qt::WA_Hover, false);
        disconnect(widget, &QObject::destroyed, this, &SkinStyle::forget);
        m_takenOver.erase(it);
    }
    QProxyStyle::unpolish(widget);
}

// Called from destroyed, when the widget part is already gone, so only the pointer is used as a
// key.
void SkinStyle::forget(QObject *widget)
{
    m_takenOver.remove(widget);
}

void SkinStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                              const QWidget *widget) const
{
    // Only the elements listed are skinned for a recorded widget; any other element, or any widget
    // not recorded, goes to the base style.
    if (isTakenOver(widget)) {
        switch (element) {
        case PE_IndicatorCheckBox:
            drawCheckIndicator(*option, painter);
            return;
        case PE_IndicatorRadioButton:
            drawRadioIndicator(*option, painter);
            return;
        case PE_FrameGroupBox:
            drawGroupFrame(*option, painter);
            return;
        case PE_PanelLineEdit:
        case PE_FrameLineEdit:
            // A line edit whose option has no line width, a frameless one, falls back to the base
            // style.
            if (const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
                frame && frame->lineWidth > 0) {
                // The panel element fills as well as framing; the frame element only frames.
                drawEditFrame(*option, painter, element == PE_PanelLineEdit);
                return;
            }
            break;
        case PE_FrameFocusRect:
            // The dotted focus rectangle replaces the base one only on recorded buttons (push,
            // check and radio); other controls keep the base style's.
            if (qobject_cast<const QAbstractButton *>(widget)) {
                drawFocusRect(*option, painter);
                return;
            }
            break;
        default:
            break;
        }
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void SkinStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                            const QWidget *widget) const
{
    const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
    // A recorded button that has since become flat or icon-only falls through to the base style,
    // as does any other element.
    if (button && isTakenOver(widget) && hasSkinnedLook(*button)) {
        switch (element) {
        case CE_PushButton:
            drawButton(*button, painter, widget);
            return;
        case CE_PushButtonBevel:
            drawButtonBevel(*button, painter, widget);
            return;
        case CE_PushButtonLabel:
            drawButtonLabel(*button, painter, widget);
            return;
        default:
            break;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void SkinStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                   const QWidget *widget) const
{
    if (isTakenOver(widget)) {
        switch (control) {
        case CC_ComboBox:
            // An option of the wrong type falls through to the base style instead of being drawn
            // as a combo.
            if (const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option)) {
                drawComboBox(*combo, painter, widget);
                return;
            }
            break;
        case CC_SpinBox:
            if (const auto *spin = qstyleoption_cast<const QStyleOptionSpinBox *>(option)) {
                drawSpinBox(*spin, painter, widget);
                return;
            }
            break;
        case CC_GroupBox:
            if (const auto *group = qstyleoption_cast<const QStyleOptionGroupBox *>(option)) {
                drawGroupBox(*group, painter, widget);
                return;
            }
            break;
        default:
            break;
        }
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

const SkinStyle *activeSkin()
{
    // QApplication::style needs a widget application; under a plain QCoreApplication, or none,
    // this gives null.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return nullptr;
    return qobject_cast<const SkinStyle *>(QApplication::style());
}

int applySkinStyle(int style)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return 0;
    // Returns the number of the scheme put in force, or 0 when the classic style is used or there
    // is no widget application.
    if (SkinStyle::isColourStyle(style)) {
        // setStyle unpolishes every control with the style in force (an older
        // skin gives its controls back) before the new skin polishes them, and
        // deletes the old style. The application takes ownership of the new one.
        QApplication::setStyle(new SkinStyle(style));
        return style;
    }
    const QStyle *current = QApplication::style();
    // The classic style is left in place when already in force, so a repeated call does not make
    // Qt unpolish and repolish every widget; a skin in force, or any other style, is replaced.
    const bool classic = !qobject_cast<const SkinStyle *>(current)
        && current->name().compare(QLatin1String("windows"), Qt::CaseInsensitive) == 0;
    if (!classic)
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    return 0;
}

} // namespace tarnelo
