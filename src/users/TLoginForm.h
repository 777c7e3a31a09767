#pragma once

#include <QDialog>
#include <QElapsedTimer>

#include "users/Accounts.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvex {

class Context;

// The login window: choose a user, type the password. It rebuilds the shared login list (Context)
// other windows translate user positions, numbers and names with.
class TLoginForm : public QDialog {
    Q_OBJECT
public:
    explicit TLoginForm(Context& ctx, QWidget* parent = nullptr);
    // Rebuilds the list and selects LOGINDEX (done on every showing, and when the users window
    // closes with changes).
    void Rebuild();
    void Enter();  // the login button

    struct Ui {
        QComboBox* users = nullptr;
        QLineEdit* password = nullptr;
        QPushButton* enterButton = nullptr;
        QPushButton* exitButton = nullptr;
        QLabel* label1 = nullptr;
        QLabel* label2 = nullptr;
    } ui;

protected:
    void showEvent(QShowEvent* event) override;

private:
    Context& m_ctx;
    LoginAttempts m_attempts;
    QElapsedTimer m_clock;
};

}  // namespace orvex
