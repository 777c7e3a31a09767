// OrvexRecovery: puts a backup copy of the database back in place of the program folder's database.
//   OrvexRecovery                               the window
//   OrvexRecovery --restore FILE [--folder DIR] the same without windows; non-zero with the message on refusal
//                                               (a .dump into the server the workstation's settings name)
//   OrvexRecovery --to-server CONNINFO [--folder DIR]  copies the folder's database to an empty server database
//   OrvexRecovery --to-file CONNINFO [--folder DIR]    copies a server database into the folder's database file

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QTextStream>
#include <cstdio>

#include "recovery/Move.h"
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
                                ? QStringLiteral("Файл %1 не є резервною копією (*.bkp, *.bkf, *.dump).").arg(file)
                                : r.message)
                        << '\n';
    return 1;
}

// Moves the practice's database between the folder's file and a server, a line per table.
int MoveWithoutWindows(bool toServer, const QString& conninfo, const QString& folder) {
    using namespace orvex::recovery;
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!QFileInfo(QDir(folder).filePath(QStringLiteral("data"))).isDir()) {
        err << kNoDataFolder << '\n';
        return 1;
    }
    // Orvex must not write the file while it is copied, nor open it halfway through.
    QLockFile running(RunningLockPath(folder));
    running.setStaleLockTime(0);
    if (!running.tryLock(0)) {
        err << QStringLiteral("Перед перенесенням бази даних закрийте Orvex на цьому комп`ютері.") << '\n';
        return 1;
    }
    const auto progress = [&out](const QString& table, qint64 rows, int done, int total) {
        if (done > 0) out << QStringLiteral("[%1/%2] ").arg(done).arg(total) << MoveProgressLine(table, rows) << Qt::endl;
    };
    const QString file = QDir(folder).filePath(QStringLiteral("data/data.base"));
    const MoveResult r = toServer ? MoveToServer(file, conninfo, progress) : MoveToFile(conninfo, file, progress);
    (r.ok ? out : err) << r.message << Qt::endl;
    return r.ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // The unattended mode needs no display.
    for (int i = 1; i < argc; ++i)
        if ((qstrcmp(argv[i], "--restore") == 0 || qstrcmp(argv[i], "--to-server") == 0 ||
             qstrcmp(argv[i], "--to-file") == 0) && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM") &&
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
    const QCommandLineOption toServer(QStringLiteral("to-server"),
                                      QStringLiteral("Перенести базу даних на сервер PostgreSQL (рядок з`єднання)."),
                                      QStringLiteral("CONNINFO"));
    const QCommandLineOption toFile(QStringLiteral("to-file"),
                                    QStringLiteral("Перенести базу даних із сервера PostgreSQL у файл (рядок з`єднання)."),
                                    QStringLiteral("CONNINFO"));
    parser.addOption(restore);
    parser.addOption(toServer);
    parser.addOption(toFile);
    parser.addOption(folder);
    parser.process(app);

    const QString programFolder =
        parser.isSet(folder) ? QDir(parser.value(folder)).absolutePath() : QApplication::applicationDirPath();
    if (parser.isSet(toServer)) return MoveWithoutWindows(true, parser.value(toServer), programFolder);
    if (parser.isSet(toFile)) return MoveWithoutWindows(false, parser.value(toFile), programFolder);
    if (parser.isSet(restore))
        return RestoreWithoutWindows(QDir().absoluteFilePath(parser.value(restore)), programFolder);

    orvex::recovery::RecoveryDialogs dialogs;
    orvex::recovery::TRecoveryForm form(programFolder, dialogs);
    form.show();
    return app.exec();
}
