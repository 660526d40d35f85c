#include "platform/windowing.h"

#include "platform/controlclip.h"
#include "platform/windowplacer.h"
#include "platform/x11window.h"
#include "core/geometry.h"
#include "core/windowplacement.h"

#include <QApplication>
#include <QFont>
#include <QImageReader>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tarnelo::windowing {
namespace {

QPoint scaledDown(int x, int y, double scale)
{
    return QPoint(deviceToQt(x, scale), deviceToQt(y, scale));
}

// A PNG of the resources, read as PNG. An image whose format Qt has to guess
// first makes it load every image plugin installed and ask each whether it
// reads that format; on a system with Qt PDF's plugin that alone costs the
// launcher a fifth of its start and ten megabytes.
QPixmap pngResource(const QString &path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

// Qt writes a window's WM_NAME while it makes the native window, once more
// right after (no event follows either), and at each new caption. The show
// event comes after the first two and before the window is mapped; a caption's
// change event comes after the caption has gone out.
class WindowNames : public QObject
{
public:
    explicit WindowNames(QObject *application) : QObject(application) { application->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Show && type != QEvent::WindowTitleChange) || !watched->isWidgetType())
            return false;
        const auto *widget = static_cast<const QWidget *>(watched);
        const QWindow *handle = widget->windowHandle();
        if (widget->isWindow() && widget->internalWinId() && handle)
            x11::writeName(uint32_t(widget->internalWinId()), handle->title());
        return false;
    }
};

} // namespace

QSize primaryScreenSize()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize();
}

void prepareTopLevel(QWidget *window, const QString &caption, bool minimiseButton)
{
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowCloseButtonHint;
    if (minimiseButton)
        flags |= Qt::WindowMinimizeButtonHint;
    window->setWindowFlags(flags);
    window->setWindowTitle(caption);
    // A window without an icon of its own shows the application's, which the
    // program sets once; one made without it (a window test) reads the
    // pictures itself.
    if (QApplication::windowIcon().isNull())
        window->setWindowIcon(applicationIcon());
}

WindowPlacer *placeCentred(QWidget *window, const QSize &outerSize)
{
    // Every design length scales with Qt's factor; the centring is done in the
    // screen's own pixels, so an odd difference is not lost to the scaling.
    const double scale = scaleOf(window);
    const PixelRect screen = deviceScreenRect();
    PixelRect outer = centredDeviceRect(screen.width, screen.height, outerSize.width(), outerSize.height(), scale);
    outer.x += screen.x;
    outer.y += screen.y;
    // A fixed size before the native window exists is what makes the window
    // manager drop maximise and the resize handles. The placer makes size and
    // place exact.
    window->setFixedSize(outerSize);
    window->setGeometry(QRect(scaledDown(outer.x, outer.y, scale), outerSize));
    auto *placer = new WindowPlacer(window, outer); // owned by the window
    ControlClip::setOuterHeight(window, outerSize.height());
    new ControlClip(window); // owned by the window
    return placer;
}

void setOuterHeight(WindowPlacer &placer, int height)
{
    ControlClip::setOuterHeight(placer.window(), height);
    placer.setOuterHeight(scaledLength(height, scaleOf(placer.window())));
}

QRect outerRect(const WindowPlacer &placer)
{
    const QWidget *window = placer.window();
    const PixelRect outer = placer.outerRect();
    const PixelRect client = placer.clientRect();
    const double scale = scaleOf(window);
    const QPoint size = scaledDown(outer.width, outer.height, scale);
    // Until Qt has seen the window's last configure its widgets are not laid
    // out at that size yet; its own view is the one that holds until then.
    if (outer.width <= 0 || scaledDown(client.width, client.height, scale) != QPoint(window->width(), window->height()))
        return window->frameGeometry();
    return QRect(scaledDown(outer.x, outer.y, scale), QSize(size.x(), size.y()));
}

void keepWindowNamesReadable()
{
    if (x11::available())
        new WindowNames(qApp); // owned by the application
}

void restoreOrActivate(QWidget *window)
{
    if (window->isMinimized()) {
        window->showNormal();
        return;
    }
    window->raise();
    window->activateWindow();
}

QIcon applicationIcon()
{
    // As QIcon::addFile would: the twice-as-large pictures on a high-density
    // screen as well.
    const bool highDensity = qApp->devicePixelRatio() > 1.0;
    QIcon icon;
    for (const char *name : {":/icon-16", ":/icon-32"}) {
        icon.addPixmap(pngResource(QString::fromLatin1(name) + QLatin1String(".png")));
        if (highDensity)
            icon.addPixmap(pngResource(QString::fromLatin1(name) + QLatin1String("@2x.png")));
    }
    return icon;
}

QFont defaultGuiFont()
{
    QFont font;
    font.setFamilies(
        {QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Sans Serif")});
    font.setPixelSize(12);
    return font;
}

void endProcess(int exitCode)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(exitCode);
}

} // namespace tarnelo::windowing
