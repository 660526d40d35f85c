#pragma once

#include "core/gradient.h"

#include <QColor>
#include <QLabel>

#include <array>

namespace tarnelo {

// How a launcher label looks: three gradient stops from top to bottom, its text
// colour and alignment, and whether the text is raised (a copy drawn one pixel
// right and down first).
struct GradientLabelLook {
    std::array<Rgb, 3> stops;
    Rgb textColour;
    Qt::Alignment alignment;
    bool raised;
};

// A label that paints its whole area itself, row by row, and its text straight
// over the gradient. It takes no focus and raises no events. It is a QLabel
// that paints itself so that screen readers read it as a label with its text.
class GradientLabel : public QLabel
{
    Q_OBJECT

public:
    GradientLabel(const QString &text, const GradientLabelLook &look, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    GradientLabelLook m_look;
};

} // namespace tarnelo
