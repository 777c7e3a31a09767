/*
 * Drives the Form 039 and Form 20 windows as a user would and checks the workbooks they write.
 * SetUp replaces the workbook opener with a recorder that logs each path, runs onOpen and returns
 * openerWorks. A test can therefore see the window mid-export and act as if no spreadsheet program
 * were present. SetUp also adds two doctors, only the second with the right to all doctors'
 * reports, and writes the practice settings that feed the headers. AYearOfWork seeds visits whose
 * item codes land in known cells, and Keep copies each workbook beside the screenshots.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>

#include "XlsxReadBack.h"
#include "core/Fmt.h"
#include "core/Paths.h"
#include "core/Settings.h"
#include "app/TMainForm.h"
#include "app/TMainOptionsForm.h"
#include "core/db/DateNumber.h"
#include "reports/Form039Workbook.h"
#include "reports/Form20Workbook.h"
#include "reports/TF20DataForm.h"
#include "reports/Tf39Form.h"
#include "reports/WorkbookOpener.h"
#include "support/WindowTest.h"

namespace orvex {
namespace {

using test::XlsxReadBack;

// The failure messages the two forms show; tests compare prompt texts against them.
const QString kF39Failed = QStringLiteral("Виникла помилка при формуванні звіту !");
const QString kF20Failed =
    QStringLiteral("При формуванні звіту виникли помилки при завантаженні Microsoft Excel !");

class FormsWindowTest : public test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The recorder captures this, so TearDown resets the opener before the fixture goes.
        SetWorkbookOpener([this](const QString& path) {
            opened << path;
            if (onOpen) onOpen();
            return openerWorks;
        });
        CreateAll();
        // Both users may use reports and edit visits; only the second also gets allreg.
        Rights doctorRights;
        doctorRights.rep = true;
        doctorRights.vedit = true;
        kovalenko = AddUser(QStringLiteral("Коваленко Ірина"), doctorRights);
        Rights all = doctorRights;
        all.allreg = true;
        bondar = AddUser(QStringLiteral("Бондар Петро"), all);
        // MAX_WORK_PLACES is what Form 20 shows as its chairs count, 3 in the empty-form test.
        WriteSettingsGroup(PracticeSettingsPath(), QStringLiteral("ZKUD=1234567##EDRPOU=87654321##"
                                                                 "ZAKLAD=Стоматологічна поліклініка № 2##"
                                                                 "DIRECTOR=Іваненко П. П.##MAX_WORK_PLACES=3##"));
    }
    void TearDown() override {
        SetWorkbookOpener({});
        WindowTest::TearDown();
    }

    int Patient(int doctor, const QDate& birth) {
        // Patients get ids from 5000 upward.
        ctx.db.Exec(QStringLiteral("INSERT INTO pac(pid,pname,uid,birth) VALUES(%1,%2,%3,%4)")
                        .arg(nextPid)
                        .arg(SqlText(QStringLiteral("Пацієнт %1").arg(nextPid)))
                        .arg(doctor)
                        .arg(SqlDate(birth)));
        return nextPid++;
    }
    void Visit(int pid, const QDate& day, bool first, std::initializer_list<std::pair<int, double>> items) {
        // perv is written as a bare true or false literal.
        ctx.db.Exec(QStringLiteral("INSERT INTO vidv(vdate,pid,perv) VALUES(%1,%2,%3)")
                        .arg(SqlDate(day))
                        .arg(pid)
                        .arg(first ? QStringLiteral("true") : QStringLiteral("false")));
        const qint64 vid = ctx.db.LastInsertId();
        for (const auto& [code, amount] : items)
            ctx.db.Exec(QStringLiteral("INSERT INTO zvit(vid,fid,cnt) VALUES(%1,%2,%3)")
                            .arg(vid)
                            .arg(code)
                            .arg(CommaToPoint(QString::number(amount))));
    }
    // A small year of two doctors' work.
    void AYearOfWork() {
        // The dates frame the report periods: March 2024 for the month, September for the second
        // half, and a 2025 visit that no 2024 report may count. The child born in April 2012 is 11
        // in March 2024. Of the five 2024 visits, four belong to the first doctor.
        const int adult = Patient(kovalenko, {1980, 4, 1});
        const int child = Patient(kovalenko, {2012, 4, 1});
        const int other = Patient(bondar, {1970, 1, 1});
        Visit(adult, {2024, 3, 1}, true, {{9, 2}, {51, 1.5}});
        Visit(child, {2024, 3, 20}, true, {{33, 1}, {43, 2.25}});
        Visit(adult, {2024, 3, 20}, false, {{60, 1}, {63, 2}});
        Visit(other, {2024, 3, 20}, true, {{10, 1}});
        Visit(adult, {2024, 9, 3}, false, {{21, 1}});
        Visit(adult, {2025, 1, 1}, false, {{21, 1}});  // the next year
    }
    // Keeps a copy of a written workbook beside the screenshots, for a look by eye.
    static void Keep(const QString& path, const QString& name) {
        QDir().mkpath(ScreenFolder());
        // Removed first because QFile::copy does not overwrite an existing file.
        QFile::remove(ScreenFolder() + u'/' + name);
        QFile::copy(path, ScreenFolder() + u'/' + name);
    }

    int kovalenko = 0;
    int bondar = 0;
    int nextPid = 5000;
    QStringList opened;
    bool openerWorks = true;
    std::function<void()> onOpen;
};

TEST_F(FormsWindowTest, Form039ForAMonthAHalfYearAndAYearFromTheMenu) {
    AYearOfWork();
    ASSERT_TRUE(LogIn(QStringLiteral("Бондар Петро")));
    Tf39Form* form = windows.f39.get();
    QList<int> progress;
    // Each progress value is recorded so the bar's steps can be checked.
    QObject::connect(form->ui.progress, &QProgressBar::valueChanged, [&progress](int v) { progress << v; });
    bool buttonOffWhileWriting = false;
    // Evaluated when the opener is called, while the export is still running, so it sees the
    // window's busy state.
    onOpen = [&] { buttonOffWhileWriting = !form->ui.exportButton->isEnabled() && form->ui.progress->isVisible(); };

    WhenModal([&] {
        EXPECT_EQ(form->ui.director->text(), "Іваненко П. П.");
        EXPECT_EQ(form->ui.doctor->itemText(0), "Усі лікарі");
        EXPECT_EQ(form->ui.doctor->currentText(), "Бондар Петро") << "the doctor chosen at login";
        EXPECT_TRUE(form->ui.doctor->isEnabled());
        form->ui.year->setValue(2024);
        form->ui.kind->setCurrentIndex(0);
        EXPECT_TRUE(form->ui.month->isVisible());
        EXPECT_FALSE(form->ui.half->isVisible());
        // Index 2 gives March, as the period text checked below shows.
        form->ui.month->setCurrentIndex(2);
        form->ui.doctor->setCurrentIndex(form->ui.doctor->findText(QStringLiteral("Коваленко Ірина")));
        SaveScreen(form, QStringLiteral("f39-form"));
        form->ui.exportButton->click();
        form->reject();
    });
    windows.main->action(QStringLiteral("Звіт/Звітність МОЗ/Форма 039-2/o"))->trigger();

    ASSERT_EQ(opened, QStringList({Form039WorkbookPath()}));
    EXPECT_TRUE(buttonOffWhileWriting);
    EXPECT_TRUE(form->ui.exportButton->isEnabled());
    EXPECT_FALSE(form->ui.progress->isVisible());
    // The first five steps and the final 100 are fixed; among the values in between, only 70 is
    // required.
    EXPECT_EQ(progress.mid(0, 5), QList<int>({0, 2, 10, 20, 30}));
    EXPECT_TRUE(progress.contains(70));
    EXPECT_EQ(progress.last(), 100);
    Keep(opened[0], QStringLiteral("f039-month.xlsx"));
    {
        const XlsxReadBack back(opened[0]);
        EXPECT_EQ(back.At(1, 8, 24).text, "Коваленко Ірина");
        EXPECT_EQ(back.At(1, 9, 1).text, "за березень місяць 2024 р.");
        EXPECT_EQ(back.At(1, 1, 25).text, "| 1 | 2 | 3 | 4 | 5 | 6 | 7 |");
        EXPECT_EQ(back.At(1, 5, 1).text, "Стоматологічна поліклініка № 2");
        EXPECT_DOUBLE_EQ(back.At(1, 15, 1).number, DateNumber(QDate(2024, 3, 1)));
        EXPECT_DOUBLE_EQ(back.At(1, 15, 9).number, 2);
        EXPECT_DOUBLE_EQ(back.At(1, 17, 1).number, DateNumber(QDate(2024, 3, 20)));
        EXPECT_DOUBLE_EQ(back.At(1, 17, 3).number, 2) << "the other doctor's visit is not counted";
        EXPECT_DOUBLE_EQ(back.At(1, 17, 5).number, 1);
        EXPECT_DOUBLE_EQ(back.At(2, 8, 5).number, 1) << "a 11-year-old's tooth extracted for orthodontics";
        EXPECT_DOUBLE_EQ(back.At(2, 8, 11).number, 1) << "implantation";
        EXPECT_DOUBLE_EQ(back.At(2, 8, 18).number, 1);
        EXPECT_DOUBLE_EQ(back.At(2, 9, 18).number, 2.25);
        EXPECT_DOUBLE_EQ(back.At(2, 6, 23).number, 1.5);
    }

    // The second half year and the whole year, for all doctors: one row pair without a date.
    const struct {
        int kind, which;
        const char* period;
        double visits, extractedTeeth;
    } cases[] = {
        {1, 2, "за ІІ - півріччя 2024 р.", 1, 0},
        {2, 0, "за 2024 р.", 5, 1},
    };
    // The second half holds only the September visit, so it counts 1. The year counts all five
    // 2024 visits of both doctors, and the 2025 visit is left out.
    for (const auto& c : cases) {
        opened.clear();
        WhenModal([&] {
            form->ui.kind->setCurrentIndex(c.kind);
            EXPECT_FALSE(form->ui.month->isVisible());
            EXPECT_EQ(form->ui.half->isVisible(), c.kind == 1);
            form->ui.half->setCurrentIndex(c.which - 1);
            form->ui.doctor->setCurrentIndex(0);
            if (c.kind == 1) SaveScreen(form, QStringLiteral("f39-form-half-year"));
            form->ui.exportButton->click();
            form->reject();
        });
        windows.main->action(QStringLiteral("Звіт/Звітність МОЗ/Форма 039-2/o"))->trigger();
        ASSERT_EQ(opened.size(), 1);
        Keep(opened[0], c.kind == 1 ? QStringLiteral("f039-half-year.xlsx") : QStringLiteral("f039-year.xlsx"));
        const XlsxReadBack back(opened[0]);
        EXPECT_EQ(back.At(1, 9, 1).text, QString::fromUtf8(c.period));
        EXPECT_EQ(back.At(1, 8, 24).text, "");
        EXPECT_FALSE(back.At(1, 15, 1).isNumber);
        EXPECT_DOUBLE_EQ(back.At(1, 15, 3).number, c.visits) << c.period;
        EXPECT_DOUBLE_EQ(back.At(2, 6, 1).number, c.extractedTeeth) << c.period;
        // Row 17 would start a second pair, which the undated periods never use.
        EXPECT_FALSE(back.At(1, 17, 3).isNumber);
    }
    EXPECT_TRUE(prompts.Texts().isEmpty()) << prompts.Texts().join(u'\n').toStdString();
}

TEST_F(FormsWindowTest, Form039WithoutTheRightForAllDoctorsCountsOnlyOwnPatients) {
    AYearOfWork();
    ASSERT_TRUE(LogIn(QStringLiteral("Коваленко Ірина")));
    Tf39Form* form = windows.f39.get();
    form->show();
    // Without allreg the doctor list is disabled and preset to the logged-in user.
    EXPECT_FALSE(form->ui.doctor->isEnabled());
    EXPECT_EQ(form->ui.doctor->currentText(), "Коваленко Ірина");
    form->ui.doctor->setCurrentIndex(0);  // the list is off; the action holds on to its own rule
    form->ui.year->setValue(2024);
    form->ui.kind->setCurrentIndex(2);
    ASSERT_TRUE(form->Export());
    // Four visits: the adult's three in 2024 plus the child's one; the other doctor's visit and
    // the 2025 visit are left out.
    EXPECT_DOUBLE_EQ(XlsxReadBack(opened.value(0)).At(1, 15, 3).number, 4);
    form->hide();
}

TEST_F(FormsWindowTest, Form039TellsWhenTheWorkbookCannotBeWrittenOrOpened) {
    ASSERT_TRUE(LogIn(QStringLiteral("Адміністратор")));
    Tf39Form* form = windows.f39.get();
    form->show();
    // Another program holds the name: a folder stands where the workbook goes.
    ASSERT_TRUE(QDir().mkpath(Form039WorkbookPath() + QStringLiteral("/held")));
    // Export returns false and shows the form's own failure text, whose details name the workbook
    // file.
    EXPECT_FALSE(form->Export());
    EXPECT_EQ(prompts.Texts(), QStringList({kF39Failed}));
    EXPECT_TRUE(prompts.shown().value(0).details.contains(QStringLiteral("f039.xlsx")));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(form->ui.exportButton->isEnabled());
    EXPECT_FALSE(form->ui.progress->isVisible());

    EXPECT_FALSE(form->ui.written->isVisible()) << "nothing was written";

    // No spreadsheet program: the workbook is written, its path shown, and the failure said.
    QDir(Form039WorkbookPath()).removeRecursively();
    prompts.Clear();
    openerWorks = false;
    EXPECT_FALSE(form->Export());
    // The text comes from WorkbookNotOpenedText and contains the path, so the user can find the
    // file.
    EXPECT_EQ(prompts.Texts(), QStringList({WorkbookNotOpenedText(Form039WorkbookPath())}));
    EXPECT_TRUE(prompts.Texts().value(0).contains(Form039WorkbookPath()));
    EXPECT_TRUE(QFile::exists(Form039WorkbookPath()));
    EXPECT_TRUE(form->ui.exportButton->isEnabled());
    EXPECT_TRUE(form->ui.written->isVisible());
    EXPECT_EQ(form->ui.written->text(), "Звіт записано у файл: " + Form039WorkbookPath());

    // Opened: the path is shown all the same, and nothing is asked.
    prompts.Clear();
    openerWorks = true;
    // Cleared so the text checked next must come from this export.
    form->ui.written->clear();
    EXPECT_TRUE(form->Export());
    EXPECT_EQ(prompts.Texts(), QStringList());
    EXPECT_EQ(form->ui.written->text(), "Звіт записано у файл: " + Form039WorkbookPath());
    SaveScreen(form, QStringLiteral("f039-written"));
    form->hide();
}

TEST_F(FormsWindowTest, Form20StartsEmptyAndSavesEveryKeyAtOnce) {
    ASSERT_TRUE(LogIn(QStringLiteral("Адміністратор")));
    TF20DataForm* form = windows.f20Data.get();
    form->show();
    // Nothing saved yet: the region list starts at its first entry and the counters at 0. Director
    // and chairs come from the practice settings written in SetUp.
    EXPECT_EQ(form->ui.region->currentText(), "АР Крим");
    EXPECT_EQ(form->ui.hoursWorked->value(), 0);
    EXPECT_EQ(form->ui.xrayUnits->value(), 0);
    EXPECT_EQ(form->ui.staff->item(6, 0)->text(), "Середній мед. персонал");
    EXPECT_EQ(form->ui.staff->item(0, 1)->text(), "");
    EXPECT_EQ(form->ui.director->text(), "Іваненко П. П.");
    EXPECT_EQ(form->ui.chairs->text(), "3");
    // Save stays off until something is edited.
    EXPECT_FALSE(form->ui.saveButton->isEnabled());

    form->ui.recipient->setText(QStringLiteral("Управління охорони здоров`я"));
    EXPECT_TRUE(form->ui.saveButton->isEnabled());
    form->ui.staff->item(0, 1)->setText(QStringLiteral("12a"));
    // Staff cells accept only digits; a mixed entry is cleared, not trimmed.
    EXPECT_EQ(form->ui.staff->item(0, 1)->text(), "") << "only digits";
    form->ui.staff->item(0, 1)->setText(QStringLiteral("3"));
    form->ui.staff->item(6, 5)->setText(QStringLiteral("2"));
    form->ui.region->setCurrentIndex(12);
    form->ui.institutionType->setCurrentText(QStringLiteral("міський"));
    form->ui.hoursWorked->setValue(1650);
    form->ui.xrayUnits->setValue(2);
    form->ui.place->setText(QStringLiteral("Львів"));
    SaveScreen(form, QStringLiteral("f20-data-form"));
    // All F20 keys are written at once into the practice group; keys the form does not own are
    // kept.
    ASSERT_TRUE(form->Save());
    EXPECT_FALSE(form->ui.saveButton->isEnabled());

    const QString s = ReadSettingsGroup(PracticeSettingsPath(), {});
    EXPECT_EQ(GetSettingText(QStringLiteral("F20KOMU"), s), "Управління охорони здоров`я");
    EXPECT_EQ(GetSettingText(QStringLiteral("F20OBL"), s), "12");
    EXPECT_EQ(GetSettingText(QStringLiteral("F20ZAKL"), s), "міський");
    EXPECT_EQ(GetSettingText(QStringLiteral("F20HW"), s), "1650");
    EXPECT_EQ(GetSettingText(QStringLiteral("F20RA"), s), "2");
    EXPECT_EQ(GetSettingText(QStringLiteral("F20NP"), s), "Львів");
    // Staff row N is stored under F20TN as six comma-joined fields, title first, with empty fields
    // left empty; the multi-word title comes back quoted.
    EXPECT_EQ(GetSettingText(QStringLiteral("F20T1"), s), "Стоматолог,3,,,,");
    EXPECT_EQ(GetSettingText(QStringLiteral("F20T7"), s), "\"Середній мед. персонал\",,,,,2");
    EXPECT_EQ(GetSettingText(QStringLiteral("DIRECTOR"), s), "Іваненко П. П.") << "other keys stay";

    form->hide();
    // Showing the window again reloads its fields from the settings, so the checks below read what
    // was stored.
    form->show();  // read back
    EXPECT_EQ(form->ui.region->currentText(), "Львівська");
    EXPECT_EQ(form->ui.staff->item(0, 1)->text(), "3");
    EXPECT_EQ(form->ui.staff->item(6, 5)->text(), "2");
    EXPECT_FALSE(form->ui.saveButton->isEnabled());
    form->hide();
}

TEST_F(FormsWindowTest, Form20GeneratesTheYearFromTheMenu) {
    AYearOfWork();
    // Settings as the data window would save them; F20HW, 1650, becomes the first value on sheet
    // 2.
    WriteSettingsGroup(PracticeSettingsPath(),
                       QStringLiteral("F20KOMU=Управління охорони здоров`я##F20KYM=СП № 2##F20ZAKL=міський##"
                                      "F20OBL=12##F20NP=Львів##F20POST=79000, м. Львів##F20HW=1650##F20RA=2##"
                                      "F20T1=Стоматолог,3,1,1,0,2##"));
    ASSERT_TRUE(LogIn(QStringLiteral("Адміністратор")));
    TF20DataForm* form = windows.f20Data.get();
    QString captionWhileWriting;
    bool enabledWhileWriting = true;
    // Records the window's title and enabled state at the moment the opener runs.
    onOpen = [&] {
        captionWhileWriting = form->windowTitle();
        enabledWhileWriting = form->isEnabled();
    };
    WhenModal([&] {
        form->ui.year->setValue(2024);
        EXPECT_EQ(form->ui.doctor->currentText(), "Усі лікарі");
        form->ui.generateButton->click();
        form->reject();
    });
    windows.main->action(QStringLiteral("Звіт/Звітність МОЗ/Форма №20"))->trigger();

    ASSERT_EQ(opened, QStringList({Form20WorkbookPath()}));
    EXPECT_EQ(captionWhileWriting, "Форма № 20 - Формування звіту ...");
    EXPECT_FALSE(enabledWhileWriting);
    EXPECT_EQ(form->windowTitle(), "Форма № 20");
    EXPECT_TRUE(form->isEnabled());
    Keep(opened[0], QStringLiteral("f20.xlsx"));
    const XlsxReadBack back(opened[0]);
    EXPECT_EQ(back.At(1, 8, 1).text, "Управління охорони здоров`я");
    EXPECT_EQ(back.At(1, 37, 4).text, "Стоматологічна поліклініка № 2 (міський)");
    EXPECT_EQ(back.At(1, 38, 6).text, "Львівська");
    EXPECT_DOUBLE_EQ(back.At(1, 34, 6).number, 2024);
    EXPECT_DOUBLE_EQ(back.At(2, 6, 3).number, 3);
    const struct {
        int row;
        double value;
    } rows[] = {
        {18, 1650}, {19, 5}, {20, 3}, {21, 1}, {22, 3}, {23, 3}, {26, 1}, {27, 1}, {32, 1}, {33, 0},
        {34, 1},    {35, 1}, {36, 1}, {37, 0}, {38, 1.5}, {43, 2}, {44, 2},
    };
    // Column 8 from row 18 holds A1 onward: row 18 is the 1650 hours worked and row 19 the five
    // 2024 visits of both doctors.
    for (const auto& r : rows) EXPECT_DOUBLE_EQ(back.At(2, r.row, 8).number, r.value) << "row " << r.row;
    // Row 57 column 5 is the chairs count, MAX_WORK_PLACES=3 from SetUp.
    EXPECT_DOUBLE_EQ(back.At(2, 57, 5).number, 3);
    EXPECT_EQ(back.At(2, 58, 8).text, "Іваненко П. П.");

    // No spreadsheet program: told, and the window is usable again.
    opened.clear();
    openerWorks = false;
    form->show();
    // Generate returns false when the workbook was written but not opened, and leaves the title
    // and the enabled state restored.
    EXPECT_FALSE(form->Generate());
    EXPECT_EQ(prompts.Texts(), QStringList({WorkbookNotOpenedText(Form20WorkbookPath())}));
    EXPECT_EQ(form->ui.written->text(), "Звіт записано у файл: " + Form20WorkbookPath());
    EXPECT_TRUE(form->ui.written->isVisible());
    EXPECT_EQ(form->windowTitle(), "Форма № 20");
    EXPECT_TRUE(form->isEnabled());
    form->hide();
}

TEST_F(FormsWindowTest, Form20BaseSettingsButtonsBringBackWhatWasChangedThere) {
    ASSERT_TRUE(LogIn(QStringLiteral("Адміністратор")));
    TF20DataForm* form = windows.f20Data.get();
    form->show();
    form->ui.recipient->setText(QStringLiteral("ще не збережено"));
    // Both buttons are checked with the same edits in the main options window, and each click
    // brings its saved values back into this form.
    for (QToolButton* button : {form->ui.directorButton, form->ui.zakladButton}) {
        WhenModal([&] {
            windows.mainOptions->ui.director->setText(QStringLiteral("Нова Н. Н."));
            windows.mainOptions->ui.zaklad->setText(QStringLiteral("Усмішка"));
            windows.mainOptions->ui.workPlaces->setValue(6);
            ASSERT_TRUE(windows.mainOptions->Save());
            windows.mainOptions->accept();
        });
        button->click();
        EXPECT_EQ(form->ui.director->text(), "Нова Н. Н.");
        EXPECT_EQ(form->ui.zaklad->text(), "Усмішка");
        EXPECT_EQ(form->ui.chairs->text(), "6");
        EXPECT_EQ(form->ui.recipient->text(), "ще не збережено") << "the window's own edits stay";
    }
    form->hide();
}

TEST_F(FormsWindowTest, Form20ShowsAnEngineFailureAndIsUsableAgain) {
    ASSERT_TRUE(LogIn(QStringLiteral("Адміністратор")));
    TF20DataForm* form = windows.f20Data.get();
    form->show();
    // Dropping a table the report reads makes generation fail inside the engine.
    ctx.db.ExecNative(QStringLiteral("DROP TABLE zvit"));
    EXPECT_FALSE(form->Generate());
    ASSERT_EQ(prompts.shown().size(), 1);
    // The prompt is the engine's own error, not the spreadsheet-loading message.
    EXPECT_NE(prompts.Texts().value(0), kF20Failed);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(form->windowTitle(), "Форма № 20");
    EXPECT_TRUE(form->isEnabled());
    EXPECT_TRUE(form->ui.generateButton->isEnabled());
    form->hide();
}

}  // namespace
}  // namespace orvex
