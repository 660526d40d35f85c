#include "app/moduleloader.h"

#include "app/cannotopenbox.h"
#include "browser/browsermodule.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace tarnelo {
namespace {

constexpr char moduleName[] = "tarnelo_webengine";

QString findModule()
{
    const QDir programDir(QCoreApplication::applicationDirPath());
    const QStringList places = {programDir.path(), programDir.filePath(QStringLiteral(TARNELO_INSTALLED_MODULE_DIR)),
#ifdef TARNELO_MODULE_DIR
                                QStringLiteral(TARNELO_MODULE_DIR)
#endif
    };
    for (const QString &dir : places) {
        const QString path = QDir(dir).filePath(QLatin1String(moduleName) + QLatin1String(".so"));
        if (QFile::exists(path))
            return path;
    }
    return QLatin1String(moduleName); // let the loader search its own paths
}

// Loaded into a running application, the engine warns that it should have been
// set up before the application object; the module does that set-up itself, so
// the two warnings say nothing the user could act on. Installed only while the
// module loads.
QtMessageHandler previousHandler = nullptr;

void dropLateSetUpWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg
        && (message.startsWith(QLatin1String("Qt WebEngine seems to be initialized from a plugin"))
            || message.startsWith(QLatin1String("Attribute Qt::AA_ShareOpenGLContexts must be set before"))))
        return;
    previousHandler(type, context, message);
}

struct LateSetUpWarningsDropped {
    LateSetUpWarningsDropped() { previousHandler = qInstallMessageHandler(dropLateSetUpWarnings); }
    ~LateSetUpWarningsDropped() { qInstallMessageHandler(previousHandler); }
};

QString reinstallAdvice()
{
    return QCoreApplication::translate("tarnelo::ModuleLoader",
                                       "Reinstall Tarnelo (the tarnelo package) to bring the module and the "
                                       "libraries it needs back. The launcher keeps working.");
}

} // namespace

std::unique_ptr<BrowserModule> loadBrowserModule(LastResponseAccess &lastResponse)
{
    // The library stays loaded for the life of the process.
    QLibrary library(findModule());
    const LateSetUpWarningsDropped quiet;
    if (!library.load()) {
        // The loader's own words (dlerror's) name the file and what is wrong with it.
        tellBrowserCannotOpen(
            QCoreApplication::translate("tarnelo::ModuleLoader", "Tarnelo could not load its web engine module: %1")
                .arg(library.errorString()),
            reinstallAdvice());
        return nullptr;
    }
    auto create = reinterpret_cast<CreateBrowserModule>(library.resolve(createBrowserModuleSymbol));
    if (!create) {
        tellBrowserCannotOpen(
            QCoreApplication::translate("tarnelo::ModuleLoader", "%1 is not Tarnelo's web engine module: %2")
                .arg(library.fileName(), library.errorString()),
            reinstallAdvice());
        return nullptr;
    }
    return std::unique_ptr<BrowserModule>(create(lastResponse));
}

} // namespace tarnelo
