/*
 * Declares the installation wizard widget. Setup carries the version, the package, the installer
 * and the default target, all given once at construction. Ui holds the widgets that the Make*Page
 * methods create; they are null before that. The form keeps references to the shortcut folders and
 * the dialogs, so both must outlive it.
 */
#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTreeView;

namespace orvex::installer {

class InstallDialogs;
struct ShortcutFolders;

// The installation wizard: where to install, which shortcuts, the unpacking, the end.
class TInstallForm : public QWidget {
    Q_OBJECT
public:
    struct Setup {
        QString version;        // "8.0"
        QString package;        // inst.pak beside the installer
        QString installer;      // this program, copied as the uninstaller
        QString defaultTarget;  // ~/Orvex
    };
    TInstallForm(Setup setup, const ShortcutFolders& folders, InstallDialogs& dialogs, QWidget* parent = nullptr);
    ~TInstallForm() override;

    // The values are the stacked widget's indices, so their order must match the order in which
    // the constructor adds the pages.
    enum Page { FolderPage, OptionsPage, ProgressPage, DonePage };

    struct Ui {
        QStackedWidget* pages = nullptr;
        QLabel* version = nullptr;
        QLineEdit* target = nullptr;
        QComboBox* drive = nullptr;
        QTreeView* folders = nullptr;
        QPushButton* next = nullptr;
        QPushButton* cancel = nullptr;
        QCheckBox* menu = nullptr;
        QCheckBox* desktop = nullptr;
        QPushButton* back = nullptr;
        QPushButton* install = nullptr;
        QLabel* file = nullptr;
        QProgressBar* progress = nullptr;
        QPushButton* done = nullptr;
    } ui;

private:
    QWidget* MakeFolderPage();
    QWidget* MakeOptionsPage();
    QWidget* MakeProgressPage();
    QWidget* MakeDonePage();
    void DriveChanged(int index);
    void FolderPicked();
    void InstallClick();
    void DoneClick();

    Setup m_setup;
    const ShortcutFolders& m_shortcuts;
    InstallDialogs& m_dialogs;
    QFileSystemModel* m_model = nullptr;
};

}  // namespace orvex::installer
