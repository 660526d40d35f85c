#pragma once

// The second window: the embedded browser 网页, the red notice line 公告 under
// it and three action buttons that lie below the client area until the window
// is made taller. Built from its window definition every time it is created;
// closing it destroys it with all its live state.
//
// The window takes Esc, Tab and Shift+Tab before any control or page sees them
// (see windowing::handleWindowKeys).

#include "browser/browserwindowhandle.h"

#include <QWidget>

class QPushButton;
class QWebEngineProfile;

namespace tarnelo {
namespace windowing {
class WindowPlacer;
}

class BrowserBox;
class NoticeLabel;
struct WindowDefinition;

class BrowserWindow : public QWidget, public BrowserWindowHandle
{
    Q_OBJECT

public:
    explicit BrowserWindow(QWebEngineProfile *profile);

    QWidget *widget() override { return this; }
    void navigate(const QByteArray &address) override;
    void showNotice(const QString &text) override;
    void setOuterHeight(int height) override;

    BrowserBox *browserBox() const { return m_box; }
    NoticeLabel *notice() const { return m_notice; }
    // nullptr for a name the window lacks.
    QPushButton *actionButton(const QString &controlName) const;
    windowing::WindowPlacer *placer() const { return m_placer; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void createControls(const WindowDefinition &design, QWebEngineProfile *profile);

    windowing::WindowPlacer *m_placer = nullptr;
    BrowserBox *m_box = nullptr;
    NoticeLabel *m_notice = nullptr;
};

} // namespace tarnelo
