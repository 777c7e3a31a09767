// orvex-mkpak: builds the installation package inst.pak from the staged program folder.
//   orvex-mkpak OUT STAGE IMAGE README ICONS
// The program's own files come from the staged folder; settings and the database from the pristine
// installation image (a staged folder may hold a developer's records); the help is the README as
// HTML; the icons go to icons/. Nothing is rewritten when no input changed since the last run.

#include <zip.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMap>
#include <QSaveFile>
#include <QTextDocument>
#include <QTextStream>
#include <cstdio>

namespace {

QTextStream err(stderr);

bool Skipped(const QString& relative) {
    static const QStringList programsOwnFolders = {"data/", "bkp/", "photo/"};
    for (const QString& folder : programsOwnFolders)
        if (relative.startsWith(folder)) return true;
    // the installer itself is written into the program folder as the uninstaller when it runs
    return relative == u"Install" || relative == u"Uninstall" || relative == u"uninstall.lst" ||
           relative.endsWith(QStringLiteral(".lock")) || relative.endsWith(QStringLiteral(".part"));
}

void Collect(const QString& root, QMap<QString, QString>& files, bool skip) {
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(root).relativeFilePath(path);
        if (!skip || !Skipped(relative)) files[relative] = path;
    }
}

QByteArray HelpHtml(const QString& readme) {
    QFile in(readme);
    if (!in.open(QIODevice::ReadOnly)) return {};
    QTextDocument doc;
    doc.setMarkdown(QString::fromUtf8(in.readAll()));
    doc.setMetaInformation(QTextDocument::DocumentTitle, QStringLiteral("Довідка по Orvex"));
    return doc.toHtml().toUtf8();
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {  // Qt wants one; a build has none
        const QString runtime = QDir::tempPath() + "/orvex-mkpak-runtime";
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6) {
        err << "usage: orvex-mkpak OUT STAGE IMAGE README ICONS\n";
        return 2;
    }
    const QString out = args[1];

    QMap<QString, QString> files;  // name in the package → source file
    Collect(args[2], files, true);
    Collect(args[3], files, false);  // the image wins over the staged user files
    QMap<QString, QString> icons;
    Collect(args[5], icons, false);
    for (auto it = icons.cbegin(); it != icons.cend(); ++it) files[QStringLiteral("icons/") + it.key()] = it.value();
    const QByteArray help = HelpHtml(args[4]);

    // The installer turns "_" into "і" on the way out; such a name would arrive changed.
    for (const QString& name : files.keys())
        if (name.contains(u'_') && !name.contains(QStringLiteral("beckup")))
            err << "orvex-mkpak: warning: " << name << " will be installed with \"і\" in place of \"_\"\n";

    QCryptographicHash inputs(QCryptographicHash::Sha1);
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QFileInfo info(it.value());
        inputs.addData(QStringLiteral("%1 %2 %3 %4\n")
                           .arg(it.key())
                           .arg(info.size())
                           .arg(info.lastModified().toMSecsSinceEpoch())
                           .arg(info.isExecutable())
                           .toUtf8());
    }
    inputs.addData(help);
    const QByteArray stamp = inputs.result().toHex();
    const QString stampFile = out + ".inputs";
    QFile previous(stampFile);
    if (QFileInfo::exists(out) && previous.open(QIODevice::ReadOnly) && previous.readAll() == stamp) return 0;
    previous.close();

    QDir().mkpath(QFileInfo(out).absolutePath());
    const QString part = out + ".part";
    QFile::remove(part);
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(part).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z) {
        err << "orvex-mkpak: cannot create " << part << '\n';
        return 1;
    }
    auto fail = [&](const QString& what) {
        err << "orvex-mkpak: " << what << ": " << zip_strerror(z) << '\n';
        zip_discard(z);
        QFile::remove(part);
        return 1;
    };
    for (const char* folder : {"bkp/", "config/", "data/", "photo/"}) {
        const zip_int64_t i = zip_dir_add(z, folder, ZIP_FL_ENC_UTF_8);
        if (i < 0) return fail(QString::fromLatin1(folder));
        zip_file_set_external_attributes(z, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, (040755u) << 16);
    }
    auto add = [&](const QString& name, zip_source_t* source, bool executable) {
        if (!source) return false;
        const zip_int64_t i = zip_file_add(z, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (i < 0) {
            zip_source_free(source);
            return false;
        }
        zip_file_set_external_attributes(z, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX,
                                          (executable ? 0100755u : 0100644u) << 16);
        return true;
    };
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        if (!add(it.key(), zip_source_file(z, QFile::encodeName(it.value()).constData(), 0, -1),
                 QFileInfo(it.value()).isExecutable()))
            return fail(it.key());
    if (!help.isEmpty() &&
        !add(QStringLiteral("OrvexHelp.html"), zip_source_buffer(z, help.constData(), zip_uint64_t(help.size()), 0),
             false))
        return fail(QStringLiteral("OrvexHelp.html"));
    if (zip_close(z) != 0) return fail(out);
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(out).constData()) != 0) {
        err << "orvex-mkpak: cannot write " << out << '\n';
        return 1;
    }
    // A stamp that is not written must not stay behind either: the old one could match these inputs
    // again later and keep a package that was made from other ones.
    QSaveFile s(stampFile);
    if (!s.open(QIODevice::WriteOnly) || s.write(stamp) != stamp.size() || !s.commit()) {
        err << "orvex-mkpak: cannot write " << stampFile << ": " << s.errorString() << '\n';
        QFile::remove(stampFile);
        return 1;
    }
    return 0;
}
