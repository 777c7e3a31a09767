/*
 * The login dialog. Each time it is shown, it rebuilds the login list and preselects the position
 * remembered in LOGINDEX. Enter first checks the LoginAttempts lock for the shown name, then calls
 * LogIn, which sets m_ctx.user on success, and then tells the shell. m_clock supplies the
 * monotonic milliseconds that the attempt locks are measured in. Rejecting the dialog ends the
 * program unless the shell is already on screen.
 */
#include "users/TLoginForm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Windows.h"
#include "core/Context.h"
#include "core/Errors.h"
#include "core/Fmt.h"
#include "core/Lang.h"
#include "core/Prompt.h"
#include "core/Settings.h"
#include "core/Shell.h"
#include "users/Accounts.h"

namespace orvex {
namespace {

const QString kNoDoctorYet = QStringLiteral(
    "Увага. Для того, щоб можна було записувати пацієнтів, необхідно, щоб у прогамі був зареєстрований хочаб "
    "один "
    "користувач-лікар. Для цього скористайтесь меню \"Налаштування\"->\"Користувачі та паролі\".");

}  // namespace

TLoginForm::TLoginForm(Context& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    // The timer starts with the dialog, so lock times are measured from here and do not follow the
    // wall clock.
    m_clock.start();
    setWindowTitle(Lang(QStringLiteral("Login.Caption")));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(22, 18, 22, 16);
    ui.label1 = new QLabel(Lang(QStringLiteral("Login.Label1")), this);
    ui.label2 = new QLabel(Lang(QStringLiteral("Login.Label2")), this);
    v->addWidget(ui.label1);
    v->addWidget(ui.label2);
    v->addSpacing(8);

    auto* grid = new QGridLayout;
    ui.users = new QComboBox(this);
    ui.users->setMinimumWidth(240);
    ui.password = new QLineEdit(this);
    ui.password->setEchoMode(QLineEdit::Password);
    grid->addWidget(new QLabel(QStringLiteral("Користувач:"), this), 0, 0);
    grid->addWidget(ui.users, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Пароль:"), this), 1, 0);
    grid->addWidget(ui.password, 1, 1);
    v->addLayout(grid);
    v->addSpacing(8);

    auto* buttons = new QHBoxLayout;
    ui.enterButton = new QPushButton(Lang(QStringLiteral("Enter")), this);
    ui.exitButton = new QPushButton(Lang(QStringLiteral("Exit")), this);
    ui.enterButton->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(ui.enterButton);
    buttons->addWidget(ui.exitButton);
    v->addLayout(buttons);

    connect(ui.users, &QComboBox::activated, this, [this] { ui.password->setFocus(); });
    connect(ui.enterButton, &QPushButton::clicked, this, &TLoginForm::Enter);
    connect(ui.exitButton, &QPushButton::clicked, this, [this] {
        reject();
        EndProgram(m_ctx);
    });
    // Closing the window without logging in leaves nothing to work in: it ends the program too.
    connect(this, &QDialog::rejected, this, [this] {
        // When the dialog is used to log in again while the shell is shown, closing it keeps the
        // program running.
        if (!(m_ctx.shell && m_ctx.shell->IsShown())) EndProgram(m_ctx);
    });
    // The size is fixed at the layout's natural size, but at least 380 pixels wide.
    setFixedSize(sizeHint().expandedTo(QSize(380, 0)));
}

void TLoginForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The list is rebuilt on every showing, so users added since the last login appear.
    Rebuild();
    ui.password->setFocus();
}

void TLoginForm::Rebuild() {
    ui.password->clear();
    // If the rebuild fails, the combo is still filled from whatever the list holds.
    Guarded([this] { m_ctx.logins.Rebuild(m_ctx.db, Lang(QStringLiteral("Admin"))); });
    ui.users->clear();
    ui.users->addItems(m_ctx.logins.Names());
    int position = 0;
    try {
        position = ReadSettingInt(QStringLiteral("LOGINDEX"));
    } catch (const Error&) {
        position = 0;  // an unreadable remembered choice falls back to the administrator
    }
    // A remembered position out of range falls back to 0; for example, 5 with only three names
    // selects the administrator.
    ui.users->setCurrentIndex(position >= 0 && position < ui.users->count() ? position : 0);
}

void TLoginForm::Enter() {
    const QString name = ui.users->currentText();
    // Locks are keyed by the shown name, not the position, so a rebuilt list keeps them.
    if (const int wait = m_attempts.SecondsToWait(name, m_clock.elapsed())) {
        ShowWarning(LoginWaitText(wait));
        ui.password->clear();
        return;
    }
    bool accepted = false;
    // An exception inside LogIn returns here without counting a failed attempt.
    if (!Guarded([&] {
            accepted = LogIn(m_ctx.db, m_ctx.logins, ui.users->currentIndex(), ui.password->text(),
                             Lang(QStringLiteral("Admin")), m_ctx.user);
        }))
        return;
    if (!accepted) {
        m_attempts.Failed(name, m_clock.elapsed());
        ShowWarning(Lang(QStringLiteral("Msg.WrongPass")));
        ui.password->clear();
        return;
    }
    m_attempts.Succeeded(name);
    ui.password->clear();
    if (m_ctx.shell) m_ctx.shell->LoggedIn();
    // A count below 2 means the list holds only the administrator.
    if (m_ctx.logins.Count() < 2) ShowInfo(kNoDoctorYet);
    accept();
}

}  // namespace orvex
