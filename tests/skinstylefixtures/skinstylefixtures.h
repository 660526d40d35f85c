/*
 * Tests build a Window or SkinnedWindow, place launcher-sized buttons in it by hand and open it.
 * They then read a control's pixels in one of two ways: a widget grab, which paints the current
 * state afresh, or the screen, which holds what the last real repaint left. The colour predicates
 * and the caption-ink scan judge those pixels. SkinnedWindow applies the skin style in its
 * constructor, before any child exists, so every control added afterwards is created under that
 * style. FirstPaint and EventCounter are event filters that watch a widget and never consume its
 * events. makeControl builds controls from the kind names listed in kQualifying and kLeftAlone.
 */
#pragma once

// What the control-skin tests share: colour tests for pixels, windows whose
// controls the skin takes over, the standard controls by name, and pixel
// probes that say which part of a control they read.

#include "platform/skinstyle.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyleFactory>
#include <QTest>

#include <algorithm>
#include <memory>

using tarnelo::activeSkin;
using tarnelo::applySkinStyle;
using tarnelo::SkinStyle;

namespace {

const QString kDnf = QStringLiteral("点亮DNF7级非原创");
const QString kQq = QStringLiteral("点亮QQ播客非原创");
// The launcher button size, 104 wide and 25 high; the paint tests' coordinates assume it, e.g.
// 52,12 is the centre and 103,12 the right edge.
const QSize kLauncherButton(104, 25);
const QPoint kParking(1020, 764); // a screen corner no test window reaches

// A colour is only as light as its smallest channel, so isNearWhite needs all three at 238 or
// more: rgb(250,245,238) passes, rgb(250,245,237) fails.
inline int darkest(QRgb c)
{
    return std::min({qRed(c), qGreen(c), qBlue(c)});
}
// Caption pixels are those with qGray (r*11 + g*16 + b*5, over 32) below 110, so antialiased edge
// pixels lighter than that are not counted.
inline bool isInk(QRgb c)
{
    return qGray(c) < 110;
}
inline bool isDarkBlue(QRgb c)
{
    // Blue must exceed red by more than 50 and the pixel must be dark, e.g. rgb(0,60,160) has
    // qGray (0 + 960 + 800) / 32 = 55 and passes.
    return qBlue(c) > qRed(c) + 50 && qGray(c) < 110;
}
inline bool isNearWhite(QRgb c)
{
    return darkest(c) >= 238;
}
inline bool isGreyBeige(QRgb c)
{
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    // A light warm grey: channels fall from red to blue, blue is at least 190, red at most 232 and
    // at least 6 above blue; rgb(226,222,214) passes, while a neutral grey rgb(220,220,220) fails
    // on r - b.
    return b >= 190 && r <= 232 && r >= g && g >= b && r - b >= 6;
}
inline bool isOrange(QRgb c)
{
    // Strong red, middling green, little blue, e.g. rgb(240,170,60) passes.
    return qRed(c) >= 200 && qGreen(c) >= 120 && qGreen(c) <= 205 && qBlue(c) <= 90;
}
inline bool isRingBlue(QRgb c)
{
    // Blue at least 200 and more than 40 above red, whatever green is.
    return qBlue(c) >= 200 && qBlue(c) > qRed(c) + 40;
}
inline bool isGreyish(QRgb c)
{
    // Red and green each within 20 of blue; callers check lightness separately.
    return std::abs(qRed(c) - qBlue(c)) <= 20 && std::abs(qGreen(c) - qBlue(c)) <= 20;
}

// Used only to make failure messages readable.
inline QString describe(QRgb c)
{
    return QStringLiteral("rgb(%1,%2,%3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

// The predicate's name is stringised into the message, so a failure reads like "isDarkBlue at
// 0,12: rgb(...)"; image, x and y are evaluated more than once.
#define VERIFY_PIXEL(image, x, y, predicate)                                                                           \
    QVERIFY2(predicate((image).pixel((x), (y))),                                                                       \
             qPrintable(QStringLiteral(#predicate " at %1,%2: ").arg(x).arg(y) + describe((image).pixel((x), (y)))))

inline QImage grabbed(QWidget *widget)
{
    // Paints the widget through its own paint code into a pixmap, so the current state shows
    // without waiting for a screen repaint; RGB32 makes pixel values comparable across grabs.
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// What the X server shows, i.e. what the last real repaint left there.
inline QImage onScreen(QWidget *widget)
{
    // grabWindow takes coordinates within the top-level window, so the widget's offset inside it
    // is needed.
    const QPoint at = widget->mapTo(widget->window(), QPoint(0, 0));
    return widget->screen()
        ->grabWindow(widget->window()->winId(), at.x(), at.y(), widget->width(), widget->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Bounding box and number of caption pixels inside `area`.
struct Ink {
    // Union of all ink pixels; it stays a null rect when count is 0.
    QRect box;
    int count = 0;
};

inline Ink inkIn(const QImage &image, const QRect &area)
{
    Ink ink;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (isInk(image.pixel(x, y))) {
                // Uniting a 1x1 rect grows the box; the first unite onto the null default gives
                // just that pixel.
                ink.box |= QRect(x, y, 1, 1);
                ++ink.count;
            }
    return ink;
}

// Inside the border and its antialiased corners.
inline Ink inkOfCaption(const QImage &button)
{
    // A 2 px inset: for a 104x25 button it scans x 2..101 and y 2..22, so the dark border never
    // counts as caption.
    return inkIn(button, button.rect().adjusted(2, 2, -2, -2));
}

// A row the dotted focus rectangle runs along: dark and light pixels alternate.
inline bool hasDottedRow(const QImage &image)
{
    // Only rows 2..6 near the top and columns 10 to width-10 are tried, which skips the border and
    // rounded ends; one row where every pixel differs in inkness from its right neighbour is
    // enough.
    for (int y = 2; y <= 6; ++y) {
        bool alternates = true;
        for (int x = 10; x < image.width() - 10 && alternates; ++x)
            alternates = isInk(image.pixel(x, y)) != isInk(image.pixel(x + 1, y));
        if (alternates)
            return true;
    }
    return false;
}

inline QIcon redIcon()
{
    // A solid 16x16 red fill, easy to tell apart from caption and face pixels.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    return QIcon(pixmap);
}

// The kind strings must match the two lists below exactly; an unknown kind ends the run through
// qFatal.
inline QWidget *makeControl(const QString &kind, QWidget *parent)
{
    if (kind == QLatin1String("push button"))
        return new QPushButton(kDnf, parent);
    if (kind == QLatin1String("push button with icon"))
        return new QPushButton(redIcon(), QStringLiteral("确定"), parent);
    if (kind == QLatin1String("flat button")) {
        auto *button = new QPushButton(QStringLiteral("平"), parent);
        button->setFlat(true);
        return button;
    }
    if (kind == QLatin1String("icon-only button"))
        return new QPushButton(redIcon(), QString(), parent);
    if (kind == QLatin1String("check box"))
        return new QCheckBox(QStringLiteral("记住"), parent);
    if (kind == QLatin1String("radio button"))
        return new QRadioButton(QStringLiteral("单选"), parent);
    if (kind == QLatin1String("group box") || kind == QLatin1String("checkable group box")) {
        auto *group = new QGroupBox(QStringLiteral("分组"), parent);
        // Both group box kinds share this branch; only the one whose name starts with "checkable"
        // gets a check box.
        group->setCheckable(kind.startsWith(QLatin1String("checkable")));
        return group;
    }
    if (kind == QLatin1String("line edit"))
        return new QLineEdit(QStringLiteral("12345"), parent);
    if (kind == QLatin1String("frameless line edit")) {
        auto *edit = new QLineEdit(QStringLiteral("12345"), parent);
        edit->setFrame(false);
        return edit;
    }
    if (kind == QLatin1String("combo box") || kind == QLatin1String("editable combo box")) {
        auto *combo = new QComboBox(parent);
        combo->addItems({QStringLiteral("一"), QStringLiteral("二")});
        combo->setEditable(kind.startsWith(QLatin1String("editable")));
        return combo;
    }
    if (kind == QLatin1String("spin box"))
        return new QSpinBox(parent);
    if (kind == QLatin1String("double spin box"))
        return new QDoubleSpinBox(parent);
    if (kind == QLatin1String("label"))
        return new QLabel(QStringLiteral("状态：就绪"), parent);
    if (kind == QLatin1String("framed label")) {
        auto *label = new QLabel(QStringLiteral("状态：就绪"), parent);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        return label;
    }
    if (kind == QLatin1String("plain widget"))
        return new QWidget(parent);
    if (kind == QLatin1String("scroll bar"))
        return new QScrollBar(Qt::Horizontal, parent);
    if (kind == QLatin1String("progress bar")) {
        auto *bar = new QProgressBar(parent);
        bar->setValue(40);
        return bar;
    }
    qFatal("unknown control kind %s", qPrintable(kind));
}

// The kinds tests treat as qualifying; kLeftAlone lists the remaining kinds makeControl builds.
const QStringList kQualifying = {
    QStringLiteral("push button"), QStringLiteral("push button with icon"),
    QStringLiteral("check box"),   QStringLiteral("radio button"),
    QStringLiteral("group box"),   QStringLiteral("line edit"),
    QStringLiteral("combo box"),   QStringLiteral("editable combo box"),
    QStringLiteral("spin box"),    QStringLiteral("double spin box"),
};
const QStringList kLeftAlone = {
    QStringLiteral("flat button"), QStringLiteral("icon-only button"), QStringLiteral("frameless line edit"),
    QStringLiteral("label"),       QStringLiteral("framed label"),     QStringLiteral("plain widget"),
    QStringLiteral("scroll bar"),  QStringLiteral("progress bar"),
};

// A fixed-size top-level window at a fixed place, its children placed by hand
// like the program's windows.
class Window : public QWidget
{
public:
    explicit Window(QSize size = QSize(300, 80))
    {
        // A fixed size and position keep grabs repeatable and keep the window clear of kParking.
        setFixedSize(size);
        move(60, 60);
    }

    QPushButton *button(const QString &caption, QPoint at = QPoint(10, 10), QSize size = kLauncherButton)
    {
        auto *button = new QPushButton(caption, this);
        button->setGeometry(QRect(at, size));
        // NoFocus keeps a ring from appearing unless a test calls SkinnedWindow::focus, which
        // raises the policy again.
        button->setFocusPolicy(Qt::NoFocus);
        return button;
    }

    bool open()
    {
        show();
        // False if the window is not exposed within QTest's default wait; callers wrap it in
        // QVERIFY.
        return QTest::qWaitForWindowExposed(this);
    }
};

// The pixel tests' fixture: a window whose controls the skin (style 1 unless
// told) takes over as they are created, and the ways to put a control into a
// state the skin draws.
class SkinnedWindow : public Window
{
public:
    // The style is applied before any child button exists, so buttons added later are created
    // under it.
    explicit SkinnedWindow(QSize size = QSize(300, 80), int style = 1) : Window(size) { applySkinStyle(style); }

    // Shown and active, so that a control can take the keyboard focus.
    bool openActive()
    {
        if (!open())
            return false;
        // activateWindow only requests activation, so the wait confirms it before any focus test
        // runs.
        activateWindow();
        return QTest::qWaitForWindowActive(this);
    }

    static bool hover(QWidget *control, QPoint at)
    {
        // Moves the real pointer instead of sending synthetic events, then waits until Qt reports
        // the control under the mouse; false if that never happens within the wait.
        QCursor::setPos(control->mapToGlobal(at));
        return QTest::qWaitFor([control] { return control->underMouse(); });
    }

    static bool focus(QWidget *control)
    {
        // StrongFocus replaces the NoFocus that Window::button set.
        control->setFocusPolicy(Qt::StrongFocus);
        control->setFocus(Qt::TabFocusReason);
        return QTest::qWaitFor([control] { return control->hasFocus(); });
    }
};

// Remembers whether the skin had taken the widget over when it was first painted.
class FirstPaint : public QObject
{
public:
    // The filter is installed at construction, so it has to exist before the widget's first paint
    // to record it.
    explicit FirstPaint(QWidget *widget) : m_widget(widget) { widget->installEventFilter(this); }
    bool seen = false;
    bool takenOver = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only the first paint of the watched widget counts; later paints leave both flags as they
        // were.
        if (watched == m_widget && event->type() == QEvent::Paint && !seen) {
            seen = true;
            // takenOver is false whenever no skin is active.
            takenOver = activeSkin() && activeSkin()->isTakenOver(m_widget);
        }
        // Returning false lets the widget handle every event itself.
        return false;
    }

private:
    QWidget *m_widget;
};

class EventCounter : public QObject
{
public:
    EventCounter(QWidget *widget, QEvent::Type type) : m_type(type) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Counts events of the one type and passes all events on.
        if (event->type() == m_type)
            ++count;
        return false;
    }

private:
    QEvent::Type m_type;
};

} // namespace

// The caption font of the program's windows, which the pixel probes assume.
inline void useCaptionFont()
{
    // A 12 px font fixes caption height, on which ink counts and boxes in the probes depend.
    QFont font(QStringLiteral("WenQuanYi Zen Hei"));
    font.setPixelSize(12);
    QApplication::setFont(font);
    // Fails the test when the requested family is not what Qt actually resolved.
    QCOMPARE(QFontInfo(QApplication::font()).family(), QStringLiteral("WenQuanYi Zen Hei"));
}
