#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QTimer;

namespace orvex {

class Context;

// "Встановлення звязку з базою даних.": opens the program's database connection when created
// (making the day's backup first on a stand-alone or server workstation) and, shown while the
// database is unreachable, retries every 5 seconds. Leaving it with "Вихід" ends the program.
class TConnectForm : public QDialog {
    Q_OBJECT
public:
    explicit TConnectForm(Context& ctx, QWidget* parent = nullptr);

    // The documented opening: backup, then the local or network database. Errors are shown.
    void OpenDatabase();
    // One retry (Timer1's tick). The window keeps retrying after a failed opening; an error is shown
    // once, not at every tick.
    void Retry();

    QTimer* Timer1 = nullptr;  // 5000 ms retry
    QTimer* Timer2 = nullptr;  // 2000 ms status line reset

    struct Ui {
        QLabel* title = nullptr;  // what cannot be reached: the shared database, or the local file
        QLabel* hint = nullptr;   // for the local file: how to put a backup copy in its place
        QLabel* status = nullptr;
        // Where the database is: "Файл бази даних" or "Сервер PostgreSQL" with its settings.
        QRadioButton* useFile = nullptr;
        QRadioButton* useServer = nullptr;
        QLineEdit* host = nullptr;
        QSpinBox* port = nullptr;
        QLineEdit* database = nullptr;
        QLineEdit* user = nullptr;
        QLineEdit* password = nullptr;  // kept for this session only, never written
        QPushButton* test = nullptr;    // "Перевірити з`єднання"
        QPushButton* apply = nullptr;   // "Застосувати": writes the choice and tries it at once
    } ui;

    // The server connection string in use (with the password typed here); empty on the file engine.
    QString ConnInfo() const { return m_connInfo; }
    // "Перевірити з`єднання": opens the server the fields name, says whether it answered.
    bool TestServer();
    // "Застосувати": writes the engine and server to the workstation settings and retries.
    void ApplyChoice();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;  // no Esc: only "Вихід" leaves

private:
    void Open(const QString& file);
    void OpenServer();  // the server the settings name; its daily dump, then the upgrade
    QWidget* BuildEnginePanel();
    void LoadChoice();
    void ShowProblem(const QString& title, const QString& hint);
    // Runs an opening; false (its error shown unless it was the last one shown) when it fails.
    bool Attempt(const std::function<void()>& open);
    void Configure();  // "Налагодження"

    Context& m_ctx;
    QString m_lastError;
    QString m_connInfo;
};

}  // namespace orvex
