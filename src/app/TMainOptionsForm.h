#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace orvex {

class Context;

// "Базові налаштування": the surgery's identity for the printed forms, the formula kind, the
// number of chairs, the next card number, and this workstation's backups and shared settings.
class TMainOptionsForm : public QDialog {
    Q_OBJECT
public:
    explicit TMainOptionsForm(Context& ctx, QWidget* parent = nullptr);

    // Fills the fields from both settings files and opt.cn (done on every showing).
    void Load();
    void AutoDetect();  // "Автовизначення"
    void ChooseBackupFolder();
    bool Save();  // "Зберегти"; false when a write failed (its error shown)
    // Moves the practice's database from the engine in use to the other one (administrator only),
    // the progress bar following the tables; true when it was moved.
    bool MoveDatabase();

    struct Ui {
        QLineEdit* zaklad = nullptr;
        QLineEdit* director = nullptr;
        QLineEdit* zkpo = nullptr;
        QLineEdit* edrpou = nullptr;
        QComboBox* formulaType = nullptr;
        QSpinBox* workPlaces = nullptr;
        QLineEdit* cardNumber = nullptr;
        QSpinBox* backupCount = nullptr;
        QSpinBox* idleLock = nullptr;  // minutes without input before the lock; 0 never
        QLineEdit* backupPath = nullptr;
        QCheckBox* netOpt = nullptr;
        QLabel* database = nullptr;  // the engine and the file or server in use
        QLabel* moveTarget = nullptr;  // where the move takes the database
        QLineEdit* movePassword = nullptr;  // the server's, when the move goes to it
        QPushButton* move = nullptr;
        QProgressBar* moveProgress = nullptr;
        QLabel* moveStep = nullptr;  // the table copied last
    } ui;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowMoveTarget();

    Context& m_ctx;
    QList<QWidget*> m_idleWhileMoving;
    QLabel* m_passwordLabel = nullptr;  // what cannot be used while the database is being moved
};

}  // namespace orvex
