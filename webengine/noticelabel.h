#pragma once

#include <QColor>
#include <QLabel>

namespace tarnelo {

// The browser window's one-line notice: red text with no background of its own,
// so the window's background shows around and between the letters; a new text
// (QLabel::setText, which takes a copy) repaints the window's background under
// the old one first, so nothing of a longer earlier text remains.
//
// It paints itself, but as a QLabel: screen readers read it as a label with its
// text, and setText tells them of the new text as a change of the label's name,
// so the new instruction is announced.
class NoticeLabel : public QLabel
{
    Q_OBJECT

public:
    NoticeLabel(const QString &text, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_colour{255, 0, 0};
};

} // namespace tarnelo
