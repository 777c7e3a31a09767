#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace orvex::recovery {

class RecoveryDialogs;

// The only window of OrvexRecovery: choose a backup copy and put it in place of the program
// folder's database.
class TRecoveryForm : public QWidget {
    Q_OBJECT
public:
    TRecoveryForm(const QString& programFolder, RecoveryDialogs& dialogs, QWidget* parent = nullptr);

    struct Ui {
        QLineEdit* file = nullptr;
        QPushButton* open = nullptr;
        QPushButton* restore = nullptr;
        QPushButton* exit = nullptr;
        // Only when the workstation works on a database server: its copies in the backup folder,
        // newest first, and the server's password for this restore (empty: ~/.pgpass).
        QLabel* server = nullptr;
        QListWidget* dumps = nullptr;
        QLineEdit* password = nullptr;
    } ui;

    static const QString kFilters;
    static const QString kServerFilters;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OpenClick();
    void RestoreClick();

    QString m_folder;
    RecoveryDialogs& m_dialogs;
    bool m_warned = false;
    bool m_onServer = false;
    QString m_backupFolder;
};

}  // namespace orvex::recovery
