/*
 * Edits this workstation's network settings and applies them. Each showing reloads the stored
 * values, and UpdateEnabled enables or hides fields to match the network switch and the chosen
 * role. A client picks the shared database file through a folder chooser, and choosing "Сервер"
 * offers the machine's reachable IPv4 addresses. Save writes every field back as one settings
 * group and then does one of three things: it only closes while the connection window is up, it
 * ends the program while the main window is shown, and otherwise it starts or stops the network
 * service at once.
 */
#include "network/TNetForm.h"

#include <QCheckBox>
#include <QCompleter>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QHostInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/Windows.h"
#include "widgets/SettingField.h"
#include "core/Context.h"
#include "core/Paths.h"
#include "core/Prompt.h"
#include "core/Settings.h"
#include "app/TConnectForm.h"
#include "core/Shell.h"
#include "network/NetworkNode.h"

namespace orvex {
namespace {

// Shown by OfferServerAddresses when ServerAddresses finds no address clients could reach, after
// the host field has been set to 127.0.0.1.
const QString kOnlyLoopback = QStringLiteral(
    "На цьому комп`ютері немає мережевого підключення з адресою IPv4, до якої могли б під`єднатися "
    "клієнти (є лише 127.0.0.1). Підключіть комп`ютер до мережі й виберіть \"Сервер\" ще раз.");

}  // namespace

// Only builds the widgets; their values come from Load on every showing. Role index 0 is "Клієнт"
// and 1 is "Сервер", and UpdateEnabled, Load, Save and the activated handler all rely on that
// order.
TNetForm::TNetForm(Context& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    setWindowTitle(QStringLiteral("Налагодження мережевої роботи"));
    auto* v = new QVBoxLayout(this);

    ui.network = new QCheckBox(QStringLiteral("Активна робота у мережі"), this);
    v->addWidget(ui.network);

    auto* form = m_form = new QFormLayout;
    ui.role = new QComboBox(this);
    ui.role->addItems({QStringLiteral("Клієнт"), QStringLiteral("Сервер")});
    form->addRow(QStringLiteral("Мережа"), ui.role);

    auto* baseRow = new QHBoxLayout;
    ui.netBase = new QLineEdit(this);
    RefuseUnstorableLetters(ui.netBase);
    // The path can only be filled by ChooseDatabaseFolder or by Load, never typed, so it always
    // names a file that was found or was stored.
    ui.netBase->setReadOnly(true);
    // A long share path rarely fits the field, so its full text is also shown as the tooltip.
    connect(ui.netBase, &QLineEdit::textChanged, ui.netBase, &QLineEdit::setToolTip);
    ui.folderButton = new QToolButton(this);
    ui.folderButton->setText(QStringLiteral("..."));
    baseRow->addWidget(ui.netBase, 1);
    baseRow->addWidget(ui.folderButton);
    form->addRow(QStringLiteral("Мережева база даних"), baseRow);
    ui.defaultBaseNote = new QLabel(QStringLiteral("База по замовчуванню"), this);
    ui.defaultBaseNote->setStyleSheet(QStringLiteral("color: #555;"));
    form->addRow(QString(), ui.defaultBaseNote);

    ui.host = new QLineEdit(this);
    form->addRow(QStringLiteral("IP-адреса сервера:"), ui.host);
    ui.port = new QLineEdit(this);
    ui.port->setMaximumWidth(100);
    form->addRow(QStringLiteral("Порт"), ui.port);
    ui.refreshInterval = new QSpinBox(this);
    // A stored interval that is zero or missing is shown as 4000 by Load; the spin box never holds
    // less than 1.
    ui.refreshInterval->setRange(1, 99999999);
    ui.refreshInterval->setSingleStep(500);
    form->addRow(QStringLiteral("Інтервал оновлення даних після внесення змін (мс.)"), ui.refreshInterval);
    v->addLayout(form);

    ui.status = new QLabel(QStringLiteral("Підключення відсутні"), this);
    v->addWidget(ui.status);

    auto* buttons = new QHBoxLayout;
    auto* save = new QPushButton(QStringLiteral("Зберегти зміни"), this);
    auto* cancel = new QPushButton(QStringLiteral("Відмінити"), this);
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    v->addLayout(buttons);

    connect(ui.network, &QCheckBox::toggled, this, &TNetForm::UpdateEnabled);
    // activated fires only on a user's choice, not on Load's setCurrentIndex, so stored settings
    // never replace a typed host with offered addresses.
    connect(ui.role, &QComboBox::activated, this, [this](int index) {
        if (index == 1) OfferServerAddresses();
        UpdateEnabled();
    });
    connect(ui.folderButton, &QToolButton::clicked, this, &TNetForm::ChooseDatabaseFolder);
    connect(save, &QPushButton::clicked, this, &TNetForm::Save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Wide enough for a shared database path on a mounted share to show whole.
    resize(720, sizeHint().height());
}

// Loading after the base event means a cancelled showing's edits are gone the next time the dialog
// opens.
void TNetForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Load();
}

void TNetForm::Load() {
    // The key list names the keys of the group that are read; each is then picked out by name.
    // Flags are stored as "1" or "0".
    const QString s = ReadSettingsGroup(WorkstationSettingsPath(),
                                        QStringLiteral("NETWORK;SERVER;HOST;PORT;NETBASE;RTIME;"));
    ui.network->setChecked(GetSettingText(QStringLiteral("NETWORK"), s) == u"1");
    ui.role->setCurrentIndex(GetSettingText(QStringLiteral("SERVER"), s) == u"1" ? 1 : 0);
    ui.host->setText(GetSettingText(QStringLiteral("HOST"), s));
    ui.port->setText(GetSettingText(QStringLiteral("PORT"), s));
    ui.netBase->setText(GetSettingText(QStringLiteral("NETBASE"), s));
    const int interval = GetSettingInt(QStringLiteral("RTIME"), s);
    ui.refreshInterval->setValue(interval > 0 ? interval : 4000);
    UpdateEnabled();
}

// The role is locked while the network is off. Host and folder are usable only for a client, and
// the default-base note shows only for a server.
void TNetForm::UpdateEnabled() {
    const bool on = ui.network->isChecked();
    const bool client = ui.role->currentIndex() == 0;
    ui.role->setEnabled(on);
    ui.host->setEnabled(client);
    ui.folderButton->setEnabled(client);
    // The whole row goes, so a client's window has no empty line where the note was.
    m_form->setRowVisible(ui.defaultBaseNote, !client);
}

// Accepts a folder holding data.base itself or in its data subfolder. For a chosen folder
// /mnt/share this tries /mnt/share/data.base, then /mnt/share/data/data.base, and warns when
// neither is a file. The path field is left unchanged on cancel or failure.
void TNetForm::ChooseDatabaseFolder() {
    QString folder = ChooseFolder(QStringLiteral("Вибір розміщення віддаленої бази"));
    if (folder.isEmpty()) return;
    folder = WithSeparator(folder);
    const QString direct = folder + "data.base";
    const QString inData = folder + "data" + QDir::separator() + "data.base";
    if (QFileInfo(direct).isFile())
        ui.netBase->setText(direct);
    else if (QFileInfo(inData).isFile())
        ui.netBase->setText(inData);
    else
        ShowWarning(QStringLiteral("Бази даних не знайдено !"));
}

// Writes all six keys at once. If writing fails, Guarded returns false and the dialog stays open
// with nothing else changed.
void TNetForm::Save() {
    QString changes;
    AppendSetting(QStringLiteral("NETWORK"),
                  ui.network->isChecked() ? QStringLiteral("1") : QStringLiteral("0"), changes);
    AppendSetting(QStringLiteral("SERVER"),
                  ui.role->currentIndex() == 1 ? QStringLiteral("1") : QStringLiteral("0"), changes);
    AppendSetting(QStringLiteral("HOST"), ui.host->text(), changes);
    AppendSetting(QStringLiteral("PORT"), ui.port->text(), changes);
    AppendSetting(QStringLiteral("NETBASE"), ui.netBase->text(), changes);
    AppendSetting(QStringLiteral("RTIME"), QString::number(ui.refreshInterval->value()), changes);
    if (!Guarded([&] { WriteSettingsGroup(WorkstationSettingsPath(), changes); })) return;

    Windows& w = m_ctx.windows;
    // While the connection window is up, the settings are only saved; that window uses them when
    // it connects.
    if (w.connect && w.connect->isVisible()) {
        accept();
        return;
    }
    Q_EMIT m_ctx.notifications.networkSettingsChanged();  // the main window's icons are stale now
    // With the main window shown, the running network cannot take the new role, so the program
    // ends after the message.
    if (m_ctx.shell && m_ctx.shell->IsShown()) {
        ShowInfo(QStringLiteral("Необхідно перезапустити програму!"));
        accept();
        EndProgram(m_ctx);
        return;
    }
    // A checked network with an unusable database file saves the settings but starts nothing.
    if (ui.network->isChecked()) {
        if (FileUsable(ui.netBase->text())) m_ctx.network->StartNetwork();
    } else {
        m_ctx.network->StopNetwork();
    }
    accept();
}

void TNetForm::OfferServerAddresses() {
    // The addresses the clients can reach, the first proposed; the others are offered as the
    // field is typed into. Never the host name's loopback address (127.0.1.1 on Debian).
    const QStringList addresses = ServerAddresses(interfaces ? interfaces() : MachineInterfaces());
    // UnfilteredPopupCompletion lists every address whatever has been typed, so the user can
    // switch to another interface.
    auto* completer = new QCompleter(addresses, ui.host);
    completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    ui.host->setCompleter(completer);
    ui.host->setToolTip(addresses.join(u'\n'));
    // With no usable address the field still gets the loopback so it is not empty, and the warning
    // explains why clients cannot connect.
    if (addresses.isEmpty()) {
        ui.host->setText(QStringLiteral("127.0.0.1"));
        ShowWarning(kOnlyLoopback);
        return;
    }
    ui.host->setText(addresses.first());
}

}  // namespace orvex
