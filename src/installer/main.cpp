// Install: puts Orvex into a program folder from the package inst.pak lying beside it.
//   Install                          the wizard
//   Install --target DIR --yes       without windows, keeping every group of the user's files;
//                                    --menu and --desktop add the shortcuts
// The copy written into the program folder as Uninstall removes the installation again
// (Uninstall --yes without a question).

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include "installer/InstallDialogs.h"
#include "installer/Package.h"
#include "installer/Shortcuts.h"
#include "installer/TInstallForm.h"

namespace {

using namespace orvex::installer;

// ORVEX_VERSION is a string macro. It supplies the version for the window title, the shortcuts and
// the final message.
const QString kVersion = QStringLiteral(ORVEX_VERSION);

// Looks for the package beside the executable, whatever the current working directory is.
QString Package() {
    return QApplication::applicationDirPath() + QStringLiteral("/inst.pak");
}

// Resolves a relative folder against the current working directory. Only the last level is
// created, and a failure returns exit code 1.
int InstallWithoutWindows(const QString& folder, bool menu, bool desktop) {
    const QString target = QDir::cleanPath(QDir().absoluteFilePath(folder));
    if (!QFileInfo(target).isDir() && !QDir().mkdir(target)) {
        QTextStream(stderr) << QStringLiteral("Виникла помилка при створенні каталогу!\nПеревірте шлях до програми: ")
                            << target << '\n';
        return 1;
    }
    try {
        PackageUnpacker unpacker(Package(), target);
        // Every question from the unpacker is answered yes, so existing user files are kept
        // without asking.
        unpacker.askKeep = [](const QString&) { return true; };
        unpacker.Unpack();
        WriteShortcuts(target, kVersion, menu, desktop, UserShortcutFolders());
        WriteUninstaller(target, QApplication::applicationFilePath(), unpacker.Written());
    } catch (const InstallError& e) {
        QTextStream(stderr) << e.text.trimmed() << '\n';
        return 1;
    }
    QTextStream(stdout) << QStringLiteral("Orvex %1 встановлено в %2\n").arg(kVersion, target);
    return 0;
}

int RunUninstall(bool ask) {
    // The uninstaller runs from the program folder, so the folder holding the executable is the
    // installation to remove.
    const QString target = QApplication::applicationDirPath();
    InstallDialogs dialogs;
    // Declining returns 1 without removing anything.
    if (ask && !dialogs.YesNo(nullptr, QStringLiteral("Видалити систему Orvex з каталогу %1?\n"
                                                      "Дані картотеки (каталоги data, bkp, photo) та "
                                                      "настройки залишаться на місці.")
                                           .arg(target)))
        return 1;
    const QStringList failed = Uninstall(target, UserShortcutFolders());
    const QString text = failed.isEmpty()
                             ? QStringLiteral("Систему Orvex видалено.")
                             : QStringLiteral("Не вдалося видалити:\n") + failed.join(u'\n');
    // When the question was asked, the result is shown in a dialog. With --yes it goes to stdout
    // on success and to stderr on failure.
    if (ask)
        failed.isEmpty() ? dialogs.Info(nullptr, text) : dialogs.Error(nullptr, text);
    else
        QTextStream(failed.isEmpty() ? stdout : stderr) << text << '\n';
    return failed.isEmpty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    bool windows = true;
    // --yes is looked for by hand because the platform plugin has to be chosen before QApplication
    // exists. A QT_QPA_PLATFORM that is already set is left as it is.
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--yes") == 0) windows = false;
    // Without windows no display is needed.
    if (!windows && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvex Install"));

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption target(QStringLiteral("target"), QStringLiteral("Каталог встановлення."),
                                    QStringLiteral("DIR"));
    const QCommandLineOption yes(QStringLiteral("yes"),
                                 QStringLiteral("Без вікон: наявні настройки, меню та базу залишити."));
    const QCommandLineOption menu(QStringLiteral("menu"), QStringLiteral("Значки в меню програм."));
    const QCommandLineOption desktop(QStringLiteral("desktop"), QStringLiteral("Значок на робочому столі."));
    parser.addOptions({target, yes, menu, desktop});
    parser.process(app);

    // The executable's name decides the role: the copy written as Uninstall removes the
    // installation, and --yes there skips the question.
    if (QFileInfo(QApplication::applicationFilePath()).fileName() == u"Uninstall") return RunUninstall(!parser.isSet(yes));

    if (parser.isSet(yes)) {
        // Without windows a target is required; if it is missing, the program prints a usage line
        // and exits with code 2.
        if (!parser.isSet(target)) {
            QTextStream(stderr) << "Install --target DIR --yes\n";
            return 2;
        }
        return InstallWithoutWindows(parser.value(target), parser.isSet(menu), parser.isSet(desktop));
    }

    InstallDialogs dialogs;
    const ShortcutFolders folders = UserShortcutFolders();
    // For the wizard, --target only replaces the proposed folder. folders is a local because the
    // form keeps a reference to it until exec returns.
    TInstallForm form({kVersion, Package(), QApplication::applicationFilePath(),
                       parser.isSet(target) ? parser.value(target) : QDir::homePath() + QStringLiteral("/Orvex")},
                      folders, dialogs);
    form.showFullScreen();
    return app.exec();
}
