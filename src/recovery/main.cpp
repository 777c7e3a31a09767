// OrvexRecovery: puts a backup copy of the database back in place of the program folder's database.
//   OrvexRecovery                               the window
//   OrvexRecovery --restore FILE [--folder DIR] the same without windows; non-zero with the message on refusal

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTextStream>
#include <cstdio>

#include "recovery/RecoveryDialogs.h"
#include "recovery/Restore.h"
#include "recovery/TRecoveryForm.h"

namespace {

int RestoreWithoutWindows(const QString& file, const QString& folder) {
    using namespace orvex::recovery;
    const RestoreResult r = RestoreDatabase(folder, file);
    if (r.outcome == Outcome::Restored) {
        QTextStream(stdout) << r.message << '\n';
        return 0;
    }
    QTextStream(stderr) << (r.message.isEmpty()
                                ? QStringLiteral("Файл %1 не є резервною копією (*.bkp, *.bkf).").arg(file)
                                : r.message)
                        << '\n';
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // The unattended mode needs no display.
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--restore") == 0 && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM") &&
            !qEnvironmentVariableIsSet("DISPLAY") && !qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OrvexRecovery"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Відновлення бази даних Orvex з резервної копії"));
    parser.addHelpOption();
    const QCommandLineOption restore(QStringLiteral("restore"), QStringLiteral("Відновити базу з файлу."),
                                     QStringLiteral("FILE"));
    const QCommandLineOption folder(QStringLiteral("folder"),
                                    QStringLiteral("Каталог Orvex (типово — каталог цієї програми)."),
                                    QStringLiteral("DIR"));
    parser.addOption(restore);
    parser.addOption(folder);
    parser.process(app);

    const QString programFolder =
        parser.isSet(folder) ? QDir(parser.value(folder)).absolutePath() : QApplication::applicationDirPath();
    if (parser.isSet(restore))
        return RestoreWithoutWindows(QDir().absoluteFilePath(parser.value(restore)), programFolder);

    orvex::recovery::RecoveryDialogs dialogs;
    orvex::recovery::TRecoveryForm form(programFolder, dialogs);
    form.show();
    return app.exec();
}
