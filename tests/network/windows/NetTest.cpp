/*
 * Tests the network settings form, which loads the workstation's network settings, enables its
 * fields by role, proposes a server address, finds a shared database and saves the settings. Each
 * case writes the settings group first and then shows the form, so that showing it loads what was
 * written. Calling reject closes the form without saving. The fixture installs a counting network
 * so that the tests can see whether saving starts or stops it, and the fixture's prompts record
 * every message and answer every dialog.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include "core/Paths.h"
#include "core/Settings.h"
#include "app/TConnectForm.h"
#include "app/TMainForm.h"
#include "network/NetworkNode.h"
#include "network/TNetForm.h"
#include "support/WindowTest.h"

namespace orvex {
namespace {

class NetTest : public test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The context takes ownership of the fake, and the test keeps only a raw pointer to read
        // its start and stop counters afterwards.
        auto fake = std::make_unique<test::CountingNetwork>();
        network = fake.get();
        ctx.network = std::move(fake);
    }

    // Reads the settings file again on each call, so it returns what Save actually wrote and not
    // what the form holds.
    QString Station(const char* key) {
        return GetSettingText(QString::fromLatin1(key), ReadSettingsGroup(WorkstationSettingsPath(), {}));
    }

    test::CountingNetwork* network = nullptr;
};

TEST_F(NetTest, LoadsTheSettingsAndEnablesTheFieldsForTheRole) {
    CreateAll();
    TNetForm* form = windows.net.get();
    // Role 0 is the client and role 1 the server. An RTIME of 1500 is kept, while -20 or an empty
    // value gives 4000, so the form falls back to 4000 when the value is not a usable interval.
    const struct {
        const char* settings;
        bool checked;
        int role;
        int interval;
    } cases[] = {
        {"NETWORK=0##SERVER=0##RTIME=0##", false, 0, 4000},
        {"NETWORK=1##SERVER=0##RTIME=1500##", true, 0, 1500},
        {"NETWORK=1##SERVER=1##RTIME=-20##", true, 1, 4000},
        {"NETWORK=0##SERVER=1##RTIME=##", false, 1, 4000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        // The host, port and base are appended to every case, so those three fields are expected
        // to load the same whatever the network and role flags are.
        WriteSettingsGroup(
            WorkstationSettingsPath(),
            QString::fromUtf8(c.settings) + "HOST=10.0.0.5##PORT=3050##NETBASE=/mnt/share/data.base##");
        form->show();
        EXPECT_EQ(form->ui.network->isChecked(), c.checked);
        EXPECT_EQ(form->ui.role->currentIndex(), c.role);
        EXPECT_EQ(form->ui.role->isEnabled(), c.checked) << "the role needs network operation";
        const bool client = c.role == 0;
        EXPECT_EQ(form->ui.host->isEnabled(), client);
        EXPECT_EQ(form->ui.folderButton->isEnabled(), client);
        EXPECT_EQ(form->ui.defaultBaseNote->isVisible(), !client);
        EXPECT_EQ(form->ui.refreshInterval->value(), c.interval);
        EXPECT_EQ(form->ui.host->text(), "10.0.0.5");
        EXPECT_EQ(form->ui.port->text(), "3050");
        EXPECT_EQ(form->ui.netBase->text(), "/mnt/share/data.base");
        // Closes without saving, so the next case's show reads its own freshly written settings.
        form->reject();
    }

    // Ticking the box enables the role choice at once.
    form->show();
    // Unchecking first makes the following check a real change, so the role reacts to a toggle
    // whatever state the last show loaded.
    form->ui.network->setChecked(false);
    EXPECT_FALSE(form->ui.role->isEnabled());
    form->ui.network->setChecked(true);
    EXPECT_TRUE(form->ui.role->isEnabled());
    form->reject();
}

// "Сервер" proposes an address the clients can reach: the first IPv4 address of an interface that is
// up and not loopback (never what the host name resolves to on Debian, 127.0.1.1); with loopback
// only, a warning.
TEST_F(NetTest, ServerProposesAnAddressClientsCanReach) {
    // These are two loopback forms, a LAN and a Wi-Fi address, one on a down interface and a
    // link-local IPv6 address. In the cases, the first flag marks an interface as up and the
    // second marks it as loopback.
    const QHostAddress lo(QStringLiteral("127.0.0.1")), hostName(QStringLiteral("127.0.1.1"));
    const QHostAddress lan(QStringLiteral("192.168.1.20")), wifi(QStringLiteral("10.0.0.7"));
    const QHostAddress down(QStringLiteral("172.16.0.3")), v6(QStringLiteral("fe80::1"));
    const struct {
        const char* what;
        QList<InterfaceInfo> interfaces;
        QStringList offered;
    } cases[] = {
        {"lan and wifi", {{true, true, {lo}}, {true, false, {v6, lan}}, {true, false, {wifi}}}, {"192.168.1.20", "10.0.0.7"}},
        {"an interface down", {{false, false, {down}}, {true, false, {wifi}}}, {"10.0.0.7"}},
        {"loopback only", {{true, true, {lo, hostName}}, {true, false, {v6}}}, {}},
    };
    // In the first case, the loopback interface and the IPv6 address are skipped, and the LAN and
    // Wi-Fi addresses are offered in interface order.
    for (const auto& c : cases) EXPECT_EQ(ServerAddresses(c.interfaces), c.offered) << c.what;

    CreateAll();
    TNetForm* form = windows.net.get();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.Clear();
        // Replaces the machine's interfaces with the case's list. The lambda captures c by
        // reference, which is valid only while this iteration runs.
        form->interfaces = [&] { return c.interfaces; };
        // An empty HOST lets the test see the address the form proposes.
        WriteSettingsGroup(WorkstationSettingsPath(), "NETWORK=1##SERVER=0##HOST=##");
        form->show();
        form->ui.role->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, which Qt emits only for user choices, so the
        // test emits it to act as the user.
        Q_EMIT form->ui.role->activated(1);
        EXPECT_EQ(form->ui.host->text(), c.offered.isEmpty() ? QStringLiteral("127.0.0.1") : c.offered.first());
        EXPECT_EQ(prompts.Texts().size(), c.offered.isEmpty() ? 1 : 0);
        form->reject();
    }
}

TEST_F(NetTest, FindsTheDatabaseInTheChosenFolderOrItsDataFolder) {
    CreateAll();
    TNetForm* form = windows.net.get();
    test::WriteFile(Path("share1/data.base"), "x");
    test::WriteFile(Path("share2/data/data.base"), "x");
    QDir().mkpath(Path("share3/data"));
    const struct {
        const char* folder;
        const char* found;  // empty: not found
    } cases[] = {
        {"share1", "share1/data.base"},
        {"share2/", "share2/data/data.base"},
        {"share3", ""},
    };
    for (const auto& c : cases) {
        // A sentinel value that shows whether a failed search left the field untouched.
        form->ui.netBase->setText(QStringLiteral("/before"));
        prompts.Clear();
        // This queues the folder that the choose-folder dialog will return; that dialog's title is
        // the first recorded prompt.
        prompts.AnswerText(Path(QString::fromUtf8(c.folder)));
        form->ChooseDatabaseFolder();
        // An empty found string marks a case in which the search must fail, as in share3, whose
        // data folder holds no database.
        const bool found = *c.found != 0;
        EXPECT_EQ(form->ui.netBase->text(),
                  found ? Path(QString::fromUtf8(c.found)) : QStringLiteral("/before"));
        EXPECT_EQ(prompts.Texts(),
                  found ? QStringList{"Вибір розміщення віддаленої бази"}
                        : QStringList({"Вибір розміщення віддаленої бази", "Бази даних не знайдено !"}));
    }
}

TEST_F(NetTest, SavesAllSixSettingsThenActsOnWhatIsOpen) {
    enum Open { ConnectWindow, MainWindow, NeitherOn, NeitherOff };
    const struct {
        Open open;
        const char* info;
        int starts;
        int stops;
    } cases[] = {
        {ConnectWindow, "", 0, 0},                                // only saves
        {MainWindow, "Необхідно перезапустити програму!", 0, 0},  // and ends the program
        {NeitherOn, "", 1, 0},
        {NeitherOff, "", 0, 1},
    };
    CreateAll();
    TNetForm* form = windows.net.get();
    test::WriteFile(Path("share/data.base"), "x");
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.open));
        // Counters are reset for each case, so every case's expected start and stop counts are its
        // own.
        network->starts = network->stops = 0;
        prompts.Clear();
        if (c.open == ConnectWindow) windows.connect->show();
        if (c.open == MainWindow) windows.main->show();
        form->show();
        form->ui.network->setChecked(c.open != NeitherOff);
        form->ui.role->setCurrentIndex(0);
        form->ui.host->setText(QStringLiteral("192.168.1.10"));
        form->ui.port->setText(QStringLiteral("5000"));
        form->ui.netBase->setText(Path("share/data.base"));
        form->ui.refreshInterval->setValue(2500);
        form->Save();

        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(Station("NETWORK"), c.open == NeitherOff ? "0" : "1");
        EXPECT_EQ(Station("SERVER"), "0");
        EXPECT_EQ(Station("HOST"), "192.168.1.10");
        EXPECT_EQ(Station("PORT"), "5000");
        EXPECT_EQ(Station("NETBASE"), Path("share/data.base"));
        EXPECT_EQ(Station("RTIME"), "2500");
        const QString info = QString::fromUtf8(c.info);
        EXPECT_EQ(prompts.Texts(), info.isEmpty() ? QStringList() : QStringList{info});
        EXPECT_EQ(network->starts, c.starts);
        EXPECT_EQ(network->stops, c.stops);
        if (c.open == ConnectWindow) {
            EXPECT_TRUE(windows.connect->isVisible()) << "the connection goes on trying";
        }
        // An open connect window keeps retrying on its timer. Stopping the timer and hiding both
        // windows makes the next case start with only the windows it opens.
        windows.connect->Timer1->stop();
        windows.connect->hide();
        windows.main->hide();
    }
}

}  // namespace
}  // namespace orvex
