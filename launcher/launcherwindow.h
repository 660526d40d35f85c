#pragma once

// The start-up window: the banner, two gradient labels and twenty push buttons,
// built from the launcher's window definition. It keeps no data: it raises
// `created` once its controls exist (before it is first shown) and `closing`
// once a close has been accepted, while the controls still exist (the window
// is deleted on close); whoever owns the program decides what those mean.
// The buttons' click handlers are bound from outside.

#include "launcher/bannerimage.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QPushButton;

namespace tarnelo {
namespace windowing {
class WindowPlacer;
}

struct WindowDefinition;

class LauncherWindow : public QWidget
{
    Q_OBJECT

public:
    // The banner, and the same drawn at twice the size for high-density screens.
    explicit LauncherWindow(QByteArray bannerJpeg, QByteArray bannerJpegAt2x = {});

    // Raises `created`, then shows and activates the window.
    void present();

    // The push buttons in tab order; nullptr for a name the window lacks.
    const QList<QPushButton *> &buttonsInTabOrder() const { return m_tabOrder; }
    QPushButton *button(const QString &controlName) const;
    windowing::WindowPlacer *placer() const { return m_placer; }

Q_SIGNALS:
    void created();
    void closing();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createControls(const WindowDefinition &design);

    windowing::WindowPlacer *m_placer = nullptr;
    BannerImage m_banner;
    QList<QPushButton *> m_tabOrder;
    QPointer<QWidget> m_rememberedFocus;
};

} // namespace tarnelo
