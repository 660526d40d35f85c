#pragma once

// Pixel probes of the skin tests: which part of a control a pixel is read in,
// the colours it may have, and what the failing probes were.

#include "skinstylefixtures.h"

namespace {

// Where a pixel is read: the whole control, the indicator of a check box, radio
// button or checkable group box, the focus rectangle of a check box or radio
// button, the arrow button of a combo box or the up button of a spin box, or the
// current-item field of a combo box.
enum class Part { Whole, Indicator, FocusRect, Arrow, Field };

// The pixel at `at` inside `part` (negative coordinates count from the right or
// bottom, -1 being the last column or row) lies channel by channel between
// `from` and `to`, give or take `slack`.
struct Probe {
    Part part;
    QPoint at;
    QRgb from;
    QRgb to;
    int slack = 0;
};
using Probes = QList<Probe>;

inline Probe exactly(Part part, QPoint at, QRgb colour, int slack = 0)
{
    return {part, at, colour, colour, slack};
}
inline Probe between(Part part, QPoint at, QRgb from, QRgb to, int slack = 3)
{
    return {part, at, from, to, slack};
}

inline QRgb mixed(QRgb a, QRgb b, qreal t)
{
    const auto channel = [t](int x, int y) { return int(x + (y - x) * t + 0.5); };
    return qRgb(channel(qRed(a), qRed(b)), channel(qGreen(a), qGreen(b)), channel(qBlue(a), qBlue(b)));
}

inline QRect partRect(QWidget *control, Part part)
{
    QStyle *style = control->style();
    if (part == Part::Whole)
        return control->rect();
    if (auto *group = qobject_cast<QGroupBox *>(control)) {
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.textAlignment = group->alignment();
        option.subControls = QStyle::SC_All;
        option.lineWidth = 1;
        return style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxCheckBox, group);
    }
    if (auto *button = qobject_cast<QAbstractButton *>(control)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const bool radio = qobject_cast<QRadioButton *>(button);
        if (part == Part::FocusRect)
            return style->subElementRect(radio ? QStyle::SE_RadioButtonFocusRect : QStyle::SE_CheckBoxFocusRect,
                                         &option, button);
        return style->subElementRect(radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option,
                                     button);
    }
    if (auto *combo = qobject_cast<QComboBox *>(control)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        return style->subControlRect(QStyle::CC_ComboBox, &option,
                                     part == Part::Field ? QStyle::SC_ComboBoxEditField : QStyle::SC_ComboBoxArrow,
                                     combo);
    }
    QStyleOptionSpinBox option;
    option.initFrom(control);
    option.frame = true;
    return style->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, control);
}

// The probes that `image` (the control's pixels) fails, described; empty when all pass.
inline QString misses(QWidget *control, const QImage &image, const Probes &probes)
{
    QStringList failed;
    for (const Probe &probe : probes) {
        const QRect part = partRect(control, probe.part);
        const QPoint at(probe.at.x() < 0 ? part.right() + 1 + probe.at.x() : part.left() + probe.at.x(),
                        probe.at.y() < 0 ? part.bottom() + 1 + probe.at.y() : part.top() + probe.at.y());
        const QRgb c = image.pixel(at);
        const auto within = [&](int value, int a, int b) {
            return value >= std::min(a, b) - probe.slack && value <= std::max(a, b) + probe.slack;
        };
        if (!within(qRed(c), qRed(probe.from), qRed(probe.to))
            || !within(qGreen(c), qGreen(probe.from), qGreen(probe.to))
            || !within(qBlue(c), qBlue(probe.from), qBlue(probe.to)))
            failed << QStringLiteral("%1,%2 is %3, not %4..%5")
                          .arg(at.x())
                          .arg(at.y())
                          .arg(describe(c), describe(probe.from), describe(probe.to));
    }
    return failed.join(QLatin1String("; "));
}

} // namespace

Q_DECLARE_METATYPE(Probes)
