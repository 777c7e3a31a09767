#pragma once

#include <QWidget>

class QLineEdit;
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
    } ui;

    static const QString kFilters;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OpenClick();
    void RestoreClick();

    QString m_folder;
    RecoveryDialogs& m_dialogs;
    bool m_warned = false;
};

}  // namespace orvex::recovery
