#pragma once

#include "resources/windowdefinitions.h"

#include <QLabel>

namespace tarnelo {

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
