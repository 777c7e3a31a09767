/*
 * A full-screen installation wizard built from four stacked pages. The folder page picks the
 * target, the options page picks the shortcuts, the progress page shows the unpacking, and the
 * done page ends the run. Every page switch only changes the stack's index. InstallClick does all
 * the work in one blocking call: it makes the target folder, runs PackageUnpacker, then
 * WriteShortcuts, then WriteUninstaller with the list of written files, and pumps repaint events
 * between the steps. Questions and errors go through the shared InstallDialogs.
 */
#include "installer/TInstallForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QPixmap>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStorageInfo>
#include <QTreeView>
#include <QVBoxLayout>

#include "installer/InstallDialogs.h"
#include "installer/Package.h"
#include "installer/Shortcuts.h"

namespace orvex::installer {
namespace {

// Top of the progress bar's range. The bar is set to it only after the shortcuts and the
// uninstaller are written, not when the unpacking reports its last value.
constexpr int kProgressEnd = 110;

// Makes a larger bold label for page headings. The window title enlarges it once more, so with a
// 10 pt base font a heading is 14 pt and the title 21 pt.
QLabel* Heading(const QString& text) {
    auto* label = new QLabel(text);
    QFont f = label->font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setBold(true);
    label->setFont(f);
    return label;
}

// Puts a stretch before the buttons so they sit on the right. b may be null, as on the done page,
// which has a single button.
QHBoxLayout* ButtonRow(QPushButton* a, QPushButton* b) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(a);
    if (b) row->addWidget(b);
    return row;
}

}  // namespace

TInstallForm::TInstallForm(Setup setup, const ShortcutFolders& folders, InstallDialogs& dialogs, QWidget* parent)
    : QWidget(parent), m_setup(std::move(setup)), m_shortcuts(folders), m_dialogs(dialogs) {
    setWindowTitle(QStringLiteral("Встановлення системи \"Orvex\" v. ") + m_setup.version);
    setWindowIcon(QIcon(QStringLiteral(":/icons/orvex-256.png")));

    auto* title = Heading(QStringLiteral("Встановлення системи Orvex"));
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    title->setFont(big);
    ui.version = new QLabel(QStringLiteral("версія ") + m_setup.version);
    // The pages are added in the order of the Page enum (folder 0, options 1, progress 2, done 3),
    // because every page switch is a setCurrentIndex with an enum value.
    ui.pages = new QStackedWidget;
    ui.pages->addWidget(MakeFolderPage());
    ui.pages->addWidget(MakeOptionsPage());
    ui.pages->addWidget(MakeProgressPage());
    ui.pages->addWidget(MakeDonePage());

    // The wizard covers the screen; its pages keep to a readable width in the middle.
    auto* panel = new QFrame;
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setMaximumWidth(820);
    auto* panelLayout = new QVBoxLayout(panel);
    auto* logo = new QLabel;
    logo->setPixmap(QPixmap(QStringLiteral(":/icons/orvex-64.png")));
    auto* titles = new QVBoxLayout;
    titles->addWidget(title);
    titles->addWidget(ui.version);
    auto* header = new QHBoxLayout;
    header->addWidget(logo);
    header->addLayout(titles, 1);
    panelLayout->addLayout(header);
    panelLayout->addSpacing(12);
    panelLayout->addWidget(ui.pages, 1);

    // Stretch factors 1:4:1 give the panel about two thirds of the width, up to its 820 pixel cap.
    // The vertical 1:8:1 keeps it centred with small margins.
    auto* centre = new QHBoxLayout;
    centre->addStretch(1);
    centre->addWidget(panel, 4);
    centre->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addLayout(centre, 8);
    layout->addStretch(1);
}

TInstallForm::~TInstallForm() = default;

QWidget* TInstallForm::MakeFolderPage() {
    auto* page = new QWidget;
    // Starts with the caller's default target. Picking a folder in the tree replaces it, and the
    // text is read again only when Install is pressed.
    ui.target = new QLineEdit(m_setup.defaultTarget);
    ui.drive = new QComboBox;
    // The home folder first, then every mounted file system that can hold a program.
    ui.drive->addItem(QStringLiteral("Домашній каталог (%1)").arg(QDir::homePath()), QDir::homePath());
    // Skips read-only mounts and the pseudo file systems under /proc, /sys, /dev and /run. Each
    // item's data is the root path that DriveChanged shows in the tree.
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady() && !volume.isReadOnly() &&
            !volume.rootPath().startsWith(QStringLiteral("/proc")) && !volume.rootPath().startsWith(QStringLiteral("/sys")) &&
            !volume.rootPath().startsWith(QStringLiteral("/dev")) && !volume.rootPath().startsWith(QStringLiteral("/run")))
            ui.drive->addItem(volume.rootPath(), volume.rootPath());

    m_model = new QFileSystemModel(this);
    // Lists only directories, without the . and .. entries. The columns after the name are hidden,
    // so the tree is a plain folder chooser.
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_model->setRootPath(QDir::homePath());
    ui.folders = new QTreeView;
    ui.folders->setModel(m_model);
    ui.folders->setHeaderHidden(true);
    for (int c = 1; c < m_model->columnCount(); ++c) ui.folders->hideColumn(c);
    ui.folders->setRootIndex(m_model->index(QDir::homePath()));

    ui.next = new QPushButton(QStringLiteral("Далі ->"));
    ui.cancel = new QPushButton(QStringLiteral("Відмінити"));

    auto* driveRow = new QHBoxLayout;
    driveRow->addWidget(new QLabel(QStringLiteral("Диск:")));
    driveRow->addWidget(ui.drive, 1);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(Heading(QStringLiteral("Куди встановлювати програму")));
    layout->addWidget(ui.target);
    layout->addLayout(driveRow);
    layout->addWidget(ui.folders, 1);
    layout->addLayout(ButtonRow(ui.next, ui.cancel));

    connect(ui.drive, &QComboBox::currentIndexChanged, this, &TInstallForm::DriveChanged);
    // The selection model exists only after setModel, so this connection has to come after it.
    connect(ui.folders->selectionModel(), &QItemSelectionModel::currentChanged, this, &TInstallForm::FolderPicked);
    // Next does no checking; the target is validated only when Install is pressed.
    connect(ui.next, &QPushButton::clicked, this, [this] { ui.pages->setCurrentIndex(OptionsPage); });
    connect(ui.cancel, &QPushButton::clicked, this, &QWidget::close);
    return page;
}

QWidget* TInstallForm::MakeOptionsPage() {
    auto* page = new QWidget;
    auto* box = new QGroupBox(QStringLiteral(" Параметри інсталяції "));
    ui.menu = new QCheckBox(QStringLiteral("Значок в меню \"Пуск\""));
    ui.desktop = new QCheckBox(QStringLiteral("Значок на робочому столі"));
    ui.menu->setChecked(true);
    ui.desktop->setChecked(true);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->addWidget(ui.menu);
    boxLayout->addWidget(ui.desktop);

    ui.back = new QPushButton(QStringLiteral("<- Назад"));
    ui.install = new QPushButton(QStringLiteral("Встановити"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(box);
    layout->addStretch(1);
    layout->addLayout(ButtonRow(ui.back, ui.install));

    connect(ui.back, &QPushButton::clicked, this, [this] { ui.pages->setCurrentIndex(FolderPage); });
    connect(ui.install, &QPushButton::clicked, this, &TInstallForm::InstallClick);
    return page;
}

QWidget* TInstallForm::MakeProgressPage() {
    auto* page = new QWidget;
    ui.file = new QLabel;
    ui.file->setTextInteractionFlags(Qt::NoTextInteraction);
    ui.progress = new QProgressBar;
    ui.progress->setRange(0, kProgressEnd);
    ui.progress->setTextVisible(false);
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    layout->addWidget(new QLabel(QStringLiteral("Встановлення:")));
    layout->addWidget(ui.file);
    layout->addWidget(ui.progress);
    layout->addStretch(2);
    return page;
}

QWidget* TInstallForm::MakeDonePage() {
    auto* page = new QWidget;
    ui.done = new QPushButton(QStringLiteral("Готово"));
    auto* label = Heading(QStringLiteral("завершено !"));
    label->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    layout->addWidget(label);
    layout->addStretch(2);
    layout->addLayout(ButtonRow(ui.done, nullptr));
    connect(ui.done, &QPushButton::clicked, this, &TInstallForm::DoneClick);
    return page;
}

void TInstallForm::DriveChanged(int index) {
    const QString root = ui.drive->itemData(index).toString();
    m_model->setRootPath(root);
    ui.folders->setRootIndex(m_model->index(root));
}

// Proposes an Orvex subfolder of the picked folder: choosing /mnt/data gives /mnt/data/Orvex. An
// invalid index gives an empty path, which leaves the typed text unchanged.
void TInstallForm::FolderPicked() {
    const QString folder = m_model->filePath(ui.folders->currentIndex());
    if (!folder.isEmpty()) ui.target->setText(QDir(folder).filePath(QStringLiteral("Orvex")));
}

void TInstallForm::InstallClick() {
    QString target = ui.target->text().trimmed();
    // Only a leading tilde is expanded: "~/Orvex" with home /home/user becomes /home/user/Orvex.
    if (target.startsWith(u'~')) target = QDir::homePath() + target.mid(1);
    // Resolves a relative path against the current working directory and removes .. parts before
    // the folder is checked.
    target = QDir::cleanPath(QDir(target).absolutePath());
    // mkdir creates only the last level, so a target whose parent is missing is refused here and
    // the user stays on the options page.
    if (!QFileInfo(target).isDir() && !QDir().mkdir(target)) {
        m_dialogs.Error(this, QStringLiteral("Виникла помилка при створенні каталогу!\n\rПеревірте шлях до програми"));
        return;
    }

    ui.pages->setCurrentIndex(ProgressPage);
    ui.progress->setValue(0);
    PackageUnpacker unpacker(m_setup.package, target);
    // Each question from the unpacker is put to the user as a yes/no dialog, and the answer is
    // returned to it.
    unpacker.askKeep = [this](const QString& question) { return m_dialogs.YesNo(this, question); };
    unpacker.progress = [this](const QString& name, int percent) {
        ui.file->setText(name);
        ui.progress->setValue(percent);
        // Events are processed without user input so the label and the bar repaint during the
        // blocking unpack. Clicks and keys wait until later, so Install cannot start again
        // meanwhile.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    try {
        unpacker.Unpack();
        ui.file->setText(QStringLiteral("Встановлення ярликів"));
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        WriteShortcuts(target, m_setup.version, ui.menu->isChecked(), ui.desktop->isChecked(), m_shortcuts);
        ui.file->setText(QStringLiteral("Реєстрація програми в системі"));
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // The uninstaller comes last because it needs the list of files the unpacker actually
        // wrote.
        WriteUninstaller(target, m_setup.installer, unpacker.Written());
    } catch (const InstallError& e) {
        m_dialogs.Error(this, e.text);
        // A damaged package ends the wizard, since another folder would not help. Any other error
        // returns to the folder page for another try.
        if (e.text == kDamagedPackage) {
            close();
            return;
        }
        ui.pages->setCurrentIndex(FolderPage);
        return;
    }
    ui.progress->setValue(kProgressEnd);
    ui.file->setText(QStringLiteral("Файли скопійовано !"));
    ui.pages->setCurrentIndex(DonePage);
}

void TInstallForm::DoneClick() {
    // Looks for readme.txt beside the installer, not in the target, and opens it only if it
    // exists. The wizard closes either way.
    const QString readme = QFileInfo(m_setup.installer).absolutePath() + QStringLiteral("/readme.txt");
    if (QFileInfo(readme).isFile()) m_dialogs.OpenDocument(readme);
    close();
}

}  // namespace orvex::installer
