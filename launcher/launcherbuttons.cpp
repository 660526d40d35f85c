#include "launcher/launcherbuttons.h"

#include "browser/browserwindowcontroller.h"
#include "launcher/launcherwindow.h"
#include "resources/windowdefinitions.h"

#include <QPushButton>

namespace tarnelo {

void runLauncherButton(const ControlDefinition &button, BrowserWindowController &browser)
{
    // A window that could not be opened has told why; the rest of the handler
    // would only ask for it again.
    if (!browser.openBrowserWindow())
        return;
    browser.setBrowserAddress(QByteArray(button.address));
    if (button.click == ClickAction::Guide)
        browser.showNotice(QString::fromUtf8(button.notice));
    else
        browser.setBrowserWindowHeight(revealedBrowserHeight);
}

void bindLauncherButtons(LauncherWindow &launcher, BrowserWindowController &browser)
{
    for (const ControlDefinition &control : launcherWindowDefinition().controls) {
        if (control.click != ClickAction::Guide && control.click != ClickAction::Reveal)
            continue;
        QPushButton *button = launcher.button(QString::fromUtf8(control.name));
        if (!button)
            continue;
        const ControlDefinition *row = &control; // the table lives as long as the program
        QObject::connect(button, &QPushButton::clicked, &browser,
                         [row, &browser] { runLauncherButton(*row, browser); });
    }
}

} // namespace tarnelo
