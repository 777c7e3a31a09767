// Two workstations of one practice on the PostgreSQL server, each its own process as at the surgery:
// this executable started again as a workstation (its Context, the network the program chooses for a
// server database, the main window and the card file), driven by lines on its input and answering on
// its output. What one does reaches the other only through the server.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <memory>
#include <unistd.h>

#include "app/TMainForm.h"
#include "core/Fmt.h"
#include "core/Lang.h"
#include "core/RefreshTimer.h"
#include "core/db/RowSet.h"
#include "finance/Account.h"
#include "network/ServerNetwork.h"
#include "patients/CardPage.h"
#include "patients/TAddUser.h"
#include "patients/TKartForm.h"
#include "patients/VisitPage.h"
#include "patients/Visits.h"
#include "reports/Form039.h"
#include "scheduling/Appointments.h"
#include "scheduling/DayGrid.h"
#include "support/Engines.h"
#include "support/WindowTest.h"
#include "users/Accounts.h"
#include "users/TDocSelForm.h"
#include "users/TLoginForm.h"

namespace orvex {
namespace {

// The day the workstations book, treat and take payments on.
const QDate kWorkDay(2024, 3, 20);

// Set for the started workstation: the server database's connection string.
constexpr const char* kWorkstationEnv = "ORVEX_WORKSTATION";
// What the workstation answers starts with this; everything else on its output is the test runner's.
const QByteArray kAnswer = "@@ ";

const char* StateName(RowSet::State state) {
    switch (state) {
        case RowSet::State::Inactive: return "inactive";
        case RowSet::State::Browse: return "browse";
        case RowSet::State::Edit: return "edit";
        case RowSet::State::Insert: return "insert";
    }
    return "?";
}

// ---- The started workstation ----

// Commands, one a line (the answer is one line too):
//   interval                the card file's refresh interval (ms)
//   list                    the names in the card file's list, "|" between them
//   add NAME                registers a patient as "Новий" does (the first doctor) -> "PID|messages"
//   edit PID TEXT           types TEXT into the card's first field -> "STATE|field|messages"
//   save, cancel            the card's buttons -> STATE
//   visit PID TEXT          types TEXT into the treatment of the card's visit -> "STATE|messages"
//   visitcancel             the visit's "Відмінити" -> "STATE|messages"
//   deletevisit PID         "Видалити відвідування", answered No if asked -> "messages|visits left"
//   midvisit PID            an edit of the card, then a transaction that adds a visit with a report
//                           item and changes the card, not committed -> VID
//   addvisit PID            a visit now on the day of the bookings, with a filling's report item -> VID
//   book NAME HH:MM         books the patient on the day of the bookings -> "ok|messages" or "refused|messages"
//   day                     the bookings of that day as the day grid reads them, "TIME NAME|…"
//   pay PID HRYVNIAS        a payment on that day -> "ok"
//   paid PID                the patient's payments summed, in hryvnias
//   form039                 the year's form 039 counts, "code.slot=amount" for each that is not zero
//   quit
class Workstation : public test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        m_conninfo = qEnvironmentVariable(kWorkstationEnv);
        if (m_conninfo.isEmpty()) GTEST_SKIP() << "a workstation of WorkstationsTest, started by it";
    }

    static void Answer(const QString& text) {
        std::fputs((kAnswer + text.toUtf8() + '\n').constData(), stdout);
        std::fflush(stdout);
    }

    TKartForm& kart() { return *windows.kart; }
    QLineEdit* Field() { return qobject_cast<QLineEdit*>(kart().ui.card->ui.cardFields[0]); }
    QString Messages() {
        const QString texts = prompts.Texts().join(u'/');
        prompts.Clear();
        return texts;
    }

    QString Run(const QString& line) {
        const QString command = line.section(u' ', 0, 0);
        const QString rest = line.section(u' ', 1);
        if (command == u"interval") return QString::number(windows.main->CRDRTimer->Interval());
        if (command == u"list") {
            RowSet& rows = kart().patients();
            QStringList names;
            for (int r = 0; r < rows.Count(); ++r) names << rows.ValueAt(r, rows.ColumnIndex("pname")).toString();
            return names.join(u'|');
        }
        if (command == u"add") {
            WhenModal([rest] {
                auto* add = qobject_cast<TAddUser*>(QApplication::activeModalWidget());
                if (!add) {  // not the dialog expected: closed, and the answer says what was shown
                    QApplication::activeModalWidget()->close();
                    return;
                }
                add->ui.nameField->setText(rest);
                WhenModal([] {
                    if (auto* doctors = qobject_cast<TDocSelForm*>(QApplication::activeModalWidget())) {
                        doctors->ui.doctors->setCurrentIndex(0);
                        doctors->Select();
                        if (doctors->isVisible()) doctors->reject();  // refused: its message is answered
                    }
                });
                add->accept();
            });
            kart().NewPatient();
            return kart().patients().Text(QStringLiteral("pid")) + u'|' + Messages();
        }
        if (command == u"edit" || command == u"midvisit") {
            const int pid = rest.section(u' ', 0, 0).toInt();
            if (!kart().patients().Locate(QStringLiteral("pid"), pid)) return QStringLiteral("no card");
            Type(Field(), command == u"edit" ? rest.section(u' ', 1) : QStringLiteral("Ремонт"));
            if (command == u"edit")
                return QString::fromLatin1(StateName(kart().patients().state())) + u'|' + Field()->text() + u'|' +
                       Messages();
            if (kart().patients().state() != RowSet::State::Edit) return QStringLiteral("refused");
            ctx.db.Exec(QStringLiteral("BEGIN"));
            const int vid = AddVisit(ctx.db, pid, QDateTime(QDate(2024, 3, 20), QTime(10, 0)));
            ctx.db.Exec(QStringLiteral("INSERT INTO zvit(vid,fid,cnt) VALUES(%1,9,1)").arg(vid));
            ctx.db.Exec(QStringLiteral("UPDATE pac SET notes=%1 WHERE pid=%2").arg(SqlText(QStringLiteral("наполовину"))).arg(pid));
            return QString::number(vid);
        }
        if (command == u"visit" || command == u"deletevisit") {
            if (!kart().patients().Locate(QStringLiteral("pid"), rest.section(u' ', 0, 0).toInt()))
                return QStringLiteral("no card");
            kart().ui.pages->setCurrentIndex(1);
            VisitPage& page = *kart().ui.visits;
            if (command == u"visit") {
                Type(page.ui.likuv, rest.section(u' ', 1));
                return QString::fromLatin1(StateName(page.visits().state())) + u'|' + Messages();
            }
            prompts.AnswerNo();
            page.DeleteVisit();
            return Messages() + u'|' + QString::number(page.visits().Count());
        }
        if (command == u"visitcancel") {
            kart().ui.visits->CancelVisit();
            return QString::fromLatin1(StateName(kart().ui.visits->visits().state())) + u'|' + Messages();
        }
        if (command == u"addvisit") {
            const int vid = AddVisit(ctx.db, rest.toInt(), QDateTime(kWorkDay, QTime(9, 0)));
            ctx.db.Exec(QStringLiteral("INSERT INTO zvit(vid,fid,cnt) VALUES(%1,9,1)").arg(vid));
            return QString::number(vid);
        }
        if (command == u"book") {
            const AppointmentDesk desk{ctx.db, ctx.user, *ctx.network, ctx.serverLinkDown, {}, 0, kWorkDay};
            const bool booked = BookAppointment(desk, rest.section(u' ', 0, -2),
                                                QTime::fromString(rest.section(u' ', -1), QStringLiteral("HH:mm")), kWorkDay);
            return (booked ? QStringLiteral("ok|") : QStringLiteral("refused|")) + Messages();
        }
        if (command == u"day") {
            QStringList rows;
            for (const DayGridRow& row : DayGridRows(ctx.db, kWorkDay))
                if (!row.patient.isEmpty()) rows << row.time + u' ' + row.patient;
            return rows.join(u'|');
        }
        if (command == u"pay") {
            AddPayment(ctx.db, rest.section(u' ', 0, 0).toInt(), Money{rest.section(u' ', 1).toLongLong() * Money::kScale},
                       Money{}, kWorkDay);
            return QStringLiteral("ok");
        }
        if (command == u"paid") {
            const Rows payments = PaymentList(ctx.db, rest.toInt());
            return QString::number(SumPayments(payments, Money{}).paid.toDouble());
        }
        if (command == u"form039") {
            const F39Table table = CountForm039(ctx.db, Form039Period(2, kWorkDay.year(), 0), -1);
            QStringList counts;
            for (int code = 0; code < 56; ++code)
                for (int slot = 0; slot < 32; ++slot)
                    if (table.amount[code][slot].units != 0)
                        counts << QStringLiteral("%1.%2=%3").arg(code).arg(slot).arg(table.amount[code][slot].toDouble());
            return counts.join(u' ');
        }
        if (command == u"save") kart().SaveChanges();
        else if (command == u"cancel") kart().CancelChanges();
        else return QStringLiteral("unknown command");
        return QString::fromLatin1(StateName(kart().patients().state())) + u'|' + Messages();
    }

    QString m_conninfo;
};

TEST_F(Workstation, DISABLED_Run) {
    // As the program starts on a server.
    ctx.db.OpenServer(m_conninfo);
    ctx.network = MakeNetwork(ctx.db, ctx.serverLinkDown, m_conninfo);
    ASSERT_FALSE(ctx.serverLinkDown);
    CreateWindows(ctx);
    windows.login->Rebuild();
    ASSERT_TRUE(orvex::LogIn(ctx.db, ctx.logins, ctx.logins.PositionOf(-1), QString(), Lang(QStringLiteral("Admin")),
                      ctx.user));
    windows.main->show();
    kart().show();

    QEventLoop loop;
    QByteArray input;
    QSocketNotifier notifier(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &loop, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {  // the test that started this one is gone
            loop.quit();
            return;
        }
        input.append(buffer, n);
        // A command may open a dialog and so run the loop again: no new reading meanwhile.
        notifier.setEnabled(false);
        for (qsizetype end = input.indexOf('\n'); end >= 0; end = input.indexOf('\n')) {
            const QString line = QString::fromUtf8(input.left(end));
            input.remove(0, end + 1);
            if (line == u"quit") {
                loop.quit();
                return;
            }
            Answer(Run(line));
        }
        notifier.setEnabled(true);
    });
    Answer(QStringLiteral("ready"));
    loop.exec();
    windows.main->hide();
    kart().hide();
}

// ---- The test ----

constexpr int kAnswerMs = 30000;  // a loaded machine; an answer normally takes milliseconds

// A workstation process; killed and reaped if the test ends with it still running.
class Station {
public:
    explicit Station(const QString& conninfo) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kWorkstationEnv), conninfo);
        // Its program folder in one of ours: a killed workstation cannot remove it itself.
        env.insert(QStringLiteral("TMPDIR"), m_temporary.path());
        m_process.setProcessEnvironment(env);
        m_process.setReadChannel(QProcess::StandardOutput);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--gtest_also_run_disabled_tests"),
                         QStringLiteral("--gtest_filter=Workstation.DISABLED_Run")});
    }
    ~Station() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kAnswerMs);
        }
    }
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    // The next answer; empty (with a failure) when none came.
    QString Answer() {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < kAnswerMs) {
            while (m_process.canReadLine()) {
                const QByteArray line = m_process.readLine();
                if (line.startsWith(kAnswer)) return QString::fromUtf8(line.mid(kAnswer.size()).chopped(1));
            }
            if (m_process.state() == QProcess::NotRunning) break;
            m_process.waitForReadyRead(500);
        }
        ADD_FAILURE() << "no answer from the workstation";
        return {};
    }
    QString Ask(const QString& command) {
        m_process.write((command + u'\n').toUtf8());
        m_process.waitForBytesWritten(kAnswerMs);
        return Answer();
    }
    // Ends the workstation as the user would; its exit code (its own test's result).
    int Quit() {
        m_process.write("quit\n");
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(kAnswerMs)) return -1;
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    void Kill() {
        m_process.kill();  // SIGKILL: nothing of the program runs after it
        m_process.waitForFinished(kAnswerMs);
    }

private:
    QTemporaryDir m_temporary;
    QProcess m_process;  // ended before the folder goes
};

class WorkstationsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        if (HasFatalFailure()) return;
        ORVEX_OPEN_ON(holder, Engine::PostgreSQL, db, Path(QStringLiteral("data/data.base")));
        db.Exec(QStringLiteral("INSERT INTO users(uid,uname,upass,rid) VALUES(1,%1,\"\",1)")
                    .arg(SqlText(QStringLiteral("Коваленко Олег"))));
        db.Exec(QStringLiteral("INSERT INTO pac(pid,pname,uid,arch,notes) VALUES(5,%1,1,0,%2)")
                    .arg(SqlText(QStringLiteral("Бойко Марія")), SqlText(QStringLiteral("алергія"))));
    }
    void TearDown() override {
        db.Close();
        ProgramFolderTest::TearDown();
    }
    std::unique_ptr<Station> Start() {
        auto station = std::make_unique<Station>(holder.ConnInfo());
        EXPECT_EQ(station->Answer(), "ready");
        return station;
    }
    // The answer to `command` once `done` holds it, asked again every half second.
    static QString AskUntil(Station& station, const QString& command, const std::function<bool(const QString&)>& done,
                            int ms) {
        QElapsedTimer clock;
        clock.start();
        QString answer = station.Ask(command);
        while (!done(answer) && clock.elapsed() < ms) {
            QTest::qWait(500);
            answer = station.Ask(command);
        }
        return answer;
    }
    QString Card(int pid) {
        const Rows rows = db.Query("SELECT * FROM pac WHERE pid=" + QString::number(pid));
        QStringList values;
        for (int c = 0; c < rows.columns.size(); ++c) values << rows.Value(0, c).toString();
        return values.join(u'|');
    }

    test::EngineDatabase holder;
    Database db;
};

TEST_F(WorkstationsTest, ANewPatientReachesTheOtherCardFileAndAnEditedCardIsRefusedThere) {
    db.Exec(QStringLiteral("INSERT INTO vidv(pid,vdate,vtime,perv,likuv) VALUES(5,#4/2/2007#,#12/30/1899 9:5:0#,True,%1)")
                .arg(SqlText(QStringLiteral("Огляд"))));
    auto a = Start();
    auto b = Start();
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(b->Ask(QStringLiteral("list")), "Бойко Марія");

    // Registered on A: B's list has it after the refresh interval, and not from its own doing.
    const int interval = b->Ask(QStringLiteral("interval")).toInt();
    ASSERT_GT(interval, 0);
    const QString added = a->Ask(QStringLiteral("add Андрієнко Ганна"));
    ASSERT_TRUE(added.endsWith(u'|')) << "no message: " << added.toStdString();
    const int pid = added.section(u'|', 0, 0).toInt();
    ASSERT_GT(pid, 0);
    QElapsedTimer clock;
    clock.start();
    const QString list = AskUntil(*b, QStringLiteral("list"), [](const QString& l) { return l.contains(u"Андрієнко"); },
                                  interval + 20000);
    EXPECT_EQ(list, "Андрієнко Ганна|Бойко Марія");
    // The interval after the word arrived; a loaded machine may add seconds.
    EXPECT_LT(clock.elapsed(), interval + 20000);

    // A's edit holds the card: B's typing starts no edit and takes nothing.
    EXPECT_EQ(a->Ask(QStringLiteral("edit 5 Біль при накушуванні")), "edit|Біль при накушуванні|");
    EXPECT_EQ(b->Ask(QStringLiteral("edit 5 Набряк")), "browse||");
    EXPECT_EQ(b->Ask(QStringLiteral("edit %1 Печія").arg(pid)), "edit|Печія|") << "another card is free";
    EXPECT_EQ(b->Ask(QStringLiteral("cancel")), "browse|");

    // Saved on A: the card is free for B, with A's text.
    EXPECT_EQ(a->Ask(QStringLiteral("save")), "browse|");
    const QString edit = AskUntil(*b, QStringLiteral("edit 5 Кровоточивість"), [](const QString& l) { return l.startsWith(u"edit"); },
                                  20000);
    EXPECT_TRUE(edit.startsWith(u"edit|")) << edit.toStdString();
    EXPECT_EQ(b->Ask(QStringLiteral("cancel")), "browse|");

    // A visit in edit on A: B may not delete it, and is told why.
    EXPECT_EQ(a->Ask(QStringLiteral("visit 5 , пломба")), "edit|");
    EXPECT_EQ(b->Ask(QStringLiteral("deletevisit 5")),
              "Відвідування редагується іншим користувачом, або відсутній зв`язок з сервером!|1");
    EXPECT_EQ(a->Ask(QStringLiteral("visitcancel")), "browse|");
    const QString asked = AskUntil(*b, QStringLiteral("deletevisit 5"),
                                   [](const QString& l) { return l.startsWith(u"Ви дійсно"); }, 20000);
    EXPECT_EQ(asked, "Ви дійсно бажаєте видалити відвідування 2 квітня 2007р. ?|1") << "free again: asked, and kept";
    EXPECT_EQ(db.Query(QStringLiteral("SELECT likuv FROM vidv WHERE pid=5")).Value(0, 0).toString(), "Огляд");

    EXPECT_EQ(a->Quit(), 0);
    EXPECT_EQ(b->Quit(), 0);
}

TEST_F(WorkstationsTest, TwoWorkstationsWorkADayWithNothingLost) {
    auto a = Start();
    auto b = Start();
    ASSERT_FALSE(HasFailure());
    // Each registers a patient of the one doctor; both book, treat and take payments, some for the
    // other's patient.
    const int first = a->Ask(QStringLiteral("add Андрієнко Ганна")).section(u'|', 0, 0).toInt();
    const int second = b->Ask(QStringLiteral("add Гнатюк Павло")).section(u'|', 0, 0).toInt();
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    EXPECT_NE(first, second);

    EXPECT_EQ(a->Ask(QStringLiteral("book Андрієнко Ганна 10:00")), "ok|");
    // The doctor is taken at ten by the other workstation's booking.
    const QString clash = b->Ask(QStringLiteral("book Гнатюк Павло 10:00"));
    EXPECT_TRUE(clash.startsWith(u"refused|") && clash.size() > 8) << clash.toStdString();
    EXPECT_EQ(b->Ask(QStringLiteral("book Гнатюк Павло 11:00")), "ok|");
    EXPECT_EQ(a->Ask(QStringLiteral("book Бойко Марія 12:30")), "ok|");
    const QString day = a->Ask(QStringLiteral("day"));
    EXPECT_EQ(day.count(u'|'), 2) << day.toStdString();
    for (const char* name : {"Андрієнко Ганна", "Гнатюк Павло", "Бойко Марія"})
        EXPECT_TRUE(day.contains(QString::fromUtf8(name))) << name;
    EXPECT_EQ(b->Ask(QStringLiteral("day")), day);

    EXPECT_GT(a->Ask(QStringLiteral("addvisit %1").arg(second)).toInt(), 0);
    EXPECT_GT(b->Ask(QStringLiteral("addvisit %1").arg(first)).toInt(), 0);
    EXPECT_EQ(a->Ask(QStringLiteral("pay %1 500").arg(second)), "ok");
    EXPECT_EQ(b->Ask(QStringLiteral("pay %1 200").arg(second)), "ok");
    EXPECT_EQ(b->Ask(QStringLiteral("pay %1 300").arg(first)), "ok");
    for (Station* station : {a.get(), b.get()}) {
        EXPECT_EQ(station->Ask(QStringLiteral("paid %1").arg(first)), "300");
        EXPECT_EQ(station->Ask(QStringLiteral("paid %1").arg(second)), "700");
    }
    // The year's form counts both workstations' visits, and reads the same on either.
    const QString form = a->Ask(QStringLiteral("form039"));
    EXPECT_TRUE(form.split(u' ').contains(QStringLiteral("3.1=2"))) << form.toStdString();
    EXPECT_EQ(b->Ask(QStringLiteral("form039")), form);

    EXPECT_EQ(a->Quit(), 0);
    EXPECT_EQ(b->Quit(), 0);
    EXPECT_EQ(db.Query(QStringLiteral("SELECT count(*) FROM napr")).Value(0, 0).toInt(), 3);
    EXPECT_EQ(db.Query(QStringLiteral("SELECT count(*) FROM vidv")).Value(0, 0).toInt(), 2);
    EXPECT_EQ(db.Query(QStringLiteral("SELECT count(*) FROM zvit")).Value(0, 0).toInt(), 2);
    EXPECT_EQ(db.Query(QStringLiteral("SELECT count(*) FROM payments")).Value(0, 0).toInt(), 3);
}

TEST_F(WorkstationsTest, AWorkstationKilledMidEditLeavesNeitherItsLockNorHalfItsVisit) {
    const QString before = Card(5);
    auto a = Start();
    auto b = Start();
    ASSERT_FALSE(HasFailure());

    const int vid = a->Ask(QStringLiteral("midvisit 5")).toInt();
    ASSERT_GT(vid, 0);
    EXPECT_EQ(b->Ask(QStringLiteral("edit 5 Набряк")), "browse||") << "A holds the card";

    a->Kill();
    // The server ends the dead workstation's sessions: its transaction goes, and its lock with it.
    const QString edit = AskUntil(*b, QStringLiteral("edit 5 Набряк"),
                                  [](const QString& l) { return l.startsWith(u"edit"); }, 20000);
    EXPECT_TRUE(edit.startsWith(u"edit|")) << edit.toStdString();
    // The lock may have come free halfway through the typing: the edit is begun again on a free card.
    EXPECT_EQ(b->Ask(QStringLiteral("cancel")), "browse|");
    EXPECT_EQ(b->Ask(QStringLiteral("edit 5 Набряк")), "edit|Набряк|");
    EXPECT_EQ(db.Query("SELECT vid FROM vidv WHERE pid=5").Count(), 0);
    EXPECT_EQ(db.Query("SELECT vid FROM zvit WHERE vid=" + QString::number(vid)).Count(), 0);
    EXPECT_EQ(Card(5), before);

    // B's edit is saved as any other.
    EXPECT_EQ(b->Ask(QStringLiteral("save")), "browse|");
    EXPECT_NE(Card(5), before);
    EXPECT_EQ(b->Quit(), 0);
}

}  // namespace
}  // namespace orvex
