// The floor for the launcher's start-up: a window of the same outer size and
// background that shows the launcher's twenty captions as plain Qt push buttons
// in the launcher's font, at the launcher's places. It pays what any Qt program
// drawing this text pays (font files, shaping, the glyph cache) and nothing of
// Tarnelo's own: no banner, gradient labels, skin or window placement.

#include "platform/windowing.h"
#include "resources/windowdefinitions.h"

#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QWidget>

namespace {

class FloorWindow : public QWidget
{
public:
    FloorWindow()
    {
        for (const tarnelo::ControlDefinition &control : tarnelo::launcherWindowDefinition().controls) {
            if (control.kind == tarnelo::ControlKind::PushButton)
                (new QPushButton(tarnelo::text(control.caption), this))->setGeometry(control.rect);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), QColor(236, 236, 236)); }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setFont(tarnelo::windowing::defaultGuiFont());
    FloorWindow window;
    window.setWindowTitle(QStringLiteral("Floor window"));
    window.setFixedSize(361, 496); // as the bare window
    window.move(330, 125);
    window.show();
    return QApplication::exec();
}
