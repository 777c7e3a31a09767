// Orvex: start-up and end of the program.

#include <QApplication>
#include <QLockFile>

#include "app/IdleLock.h"
#include "app/Windows.h"
#include "core/Context.h"
#include "core/Errors.h"
#include "core/Lang.h"
#include "widgets/MessageBoxPrompter.h"
#include "core/Paths.h"
#include "core/PrivateFiles.h"
#include "core/Prompt.h"
#include "core/RunningLock.h"
#include "core/Settings.h"
#include "app/TConnectForm.h"
#include "app/TSplashForm.h"
#include "core/Ukrainian.h"
#include "network/NetworkNode.h"
#include "network/ServerNetwork.h"
#include "users/TLoginForm.h"

int main(int argc, char** argv) {
    // Records, backups, photographs and settings are the owner's alone, whatever the umask.
    orvex::UseOwnerOnlyFileModes();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvex"));
    QApplication::setApplicationDisplayName(QStringLiteral("Orvex"));
    // The program ends only through its own ways out (EndProgram), never because the main window
    // is hidden for a change of user.
    QApplication::setQuitOnLastWindowClosed(false);
    orvex::UseUkrainian();

    orvex::MessageBoxPrompter prompter;
    orvex::InstallPrompter(&prompter);

    // Before anything is read or written: two programs of one folder would write one database and
    // one settings file. The lock is held until the program ends.
    QLockFile running(orvex::RunningLockPath());
    if (orvex::TakeRunningLock(running) == orvex::RunningLock::HeldByAnother) {
        orvex::ShowWarning(orvex::kAlreadyRunning);
        orvex::InstallPrompter(nullptr);
        return 0;
    }

    orvex::Windows windows;
    orvex::Context ctx(windows);
    ctx.netDebug = argc > 1 && QString::fromLocal8Bit(argv[1]) == u"-netdebug";
    // The role of this workstation (server, client or none) is read now; it starts with the main
    // window.
    ctx.network = std::make_unique<orvex::NetworkNode>(ctx.serverLinkDown);

    orvex::TSplashForm splash;
    try {
        orvex::LoadLanguage(orvex::LanguagePath());
    } catch (const orvex::Error& e) {
        orvex::ShowError(e);
        return 1;
    }

    orvex::CreateConnectionWindows(ctx);
    if (!ctx.db.IsOpen()) windows.connect->exec();
    if (!ctx.db.IsOpen()) {
        orvex::DestroyWindows(ctx);
        orvex::FreeLanguage();
        return 0;
    }
    // On a database server the server itself carries the notifications and the edit locks.
    if (ctx.db.engine() == orvex::Engine::PostgreSQL)
        ctx.network = orvex::MakeNetwork(ctx.db, ctx.serverLinkDown, windows.connect->ConnInfo());

    orvex::InitPaths();
    if (const QStringList opened = orvex::TightenPrivateFolders(orvex::ProgramFolder()); !opened.isEmpty())
        orvex::ShowWarning(orvex::TightenedText(opened));
    orvex::CheckSettingsFiles();
    splash.show();
    orvex::CreateWindows(ctx, [&splash](const QString& stage) { splash.SetStage(stage); });
    splash.hide();

    windows.login->show();
    orvex::IdleLock idleLock(ctx);
    const int result = app.exec();
    orvex::DestroyWindows(ctx);
    orvex::FreeLanguage();
    orvex::InstallPrompter(nullptr);
    return result;
}
