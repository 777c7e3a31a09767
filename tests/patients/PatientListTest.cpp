/*
 * Tests the patient-list helpers: the list statement and title, the standard and user group items,
 * a patient's group name, the names offered for booking, and the age, typed-name and photo-size
 * helpers. The pure text and size functions run without a database. The ones reading groups or pac
 * open the program folder's data/data.base afresh in each test. Rows that need single-quoted
 * literals are put in through ExecNative.
 */
#include <gtest/gtest.h>

#include "core/db/Database.h"
#include "patients/PatientList.h"
#include "support/ProgramFolder.h"

namespace orvex {
namespace {

// allreg lifts the uid restriction; otherwise the user's number goes into WHERE ahead of any extra
// filter, joined with AND. Columns default to pac.*, and every case here orders by name.
TEST(PatientListTest, StatementShowsAllPatientsOnlyToThoseWhoWorkForAllDoctors) {
    CurrentUser doctor;
    doctor.number = 7;
    CurrentUser all = doctor;
    all.rights.allreg = true;
    EXPECT_EQ(PatientListSql(all), "SELECT pac.* FROM pac ORDER BY pac.pname");
    EXPECT_EQ(PatientListSql(doctor), "SELECT pac.* FROM pac WHERE pac.uid=7 ORDER BY pac.pname");
    EXPECT_EQ(PatientListSql(all, QStringLiteral("pac.pid"), QStringLiteral("pac.arch=1")),
              "SELECT pac.pid FROM pac WHERE pac.arch=1 ORDER BY pac.pname");
    EXPECT_EQ(PatientListSql(doctor, QStringLiteral("pac.*"), QStringLiteral("pac.arch=1")),
              "SELECT pac.* FROM pac WHERE pac.uid=7 AND pac.arch=1 ORDER BY pac.pname");
    // The title shows the count in brackets, zero included.
    EXPECT_EQ(PatientListTitle(0), "Пацієнти [0]");
    EXPECT_EQ(PatientListTitle(12), "Пацієнти [12]");
}

class PatientListGroups : public test::ProgramFolderTest {};

TEST_F(PatientListGroups, StandardItemsComeFirstThenUserGroupsInTableOrder) {
    Database db;
    db.Open(Path("data/data.base"));
    // Group 7 is inserted before group 3, yet the expected list puts 3 first.
    db.Exec(QStringLiteral("INSERT INTO groups(gid,gname) VALUES(7,\"Діти\")"));
    db.Exec(QStringLiteral("INSERT INTO groups(gid,gname) VALUES(3,\"Ортодонтія\")"));
    const QList<GroupItem> items = GroupItems(db);
    ASSERT_EQ(items.size(), 5);
    // Standard items carry gid -1. The all-patients item has no filter, and each user group
    // filters on arch equal to its gid.
    const struct {
        const char* caption;
        const char* filter;
        int gid;
        int arch;
    } expected[] = {
        {"Усі", "", -1, 0},         {"Загальна", "arch=0", -1, 0},
        {"Архів", "arch=1", -1, 1}, {"Ортодонтія", "arch=3", 3, 3},
        {"Діти", "arch=7", 7, 7},
    };
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(items[i].caption, QString::fromUtf8(expected[i].caption)) << i;
        EXPECT_EQ(items[i].filter, QString::fromUtf8(expected[i].filter)) << i;
        EXPECT_EQ(items[i].gid, expected[i].gid) << i;
        EXPECT_EQ(items[i].arch, expected[i].arch) << i;
    }
}

TEST_F(PatientListGroups, GroupOfAPatientByNameOrNumber) {
    Database db;
    db.Open(Path("data/data.base"));
    db.Exec(QStringLiteral("INSERT INTO groups(gid,gname) VALUES(3,\"Ортодонтія\")"));
    // The native statements take single-quoted literals, so the apostrophe is doubled. Pid 4
    // points to group 7, which does not exist here.
    for (const char* row :
         {"1,'Бойко Марія',0", "2,'Коваль Петро',1", "3,'O''Brien Ann',3", "4,'Без групи',7"})
        db.ExecNative(QStringLiteral("INSERT INTO pac(pid,pname,arch) VALUES(") + QString::fromUtf8(row) +
                      u')');
    // Lookups by pid pass an int and by pname a string, and the pname holding an apostrophe must
    // match as stored. An unknown patient or a missing group gives an empty name.
    const struct {
        const char* column;
        QVariant value;
        const char* group;
    } cases[] = {
        {"pid", 1, "Загальна"},   {"pname", QStringLiteral("Коваль Петро"), "Архів"},
        {"pid", 3, "Ортодонтія"}, {"pname", QStringLiteral("O'Brien Ann"), "Ортодонтія"},
        {"pid", 4, ""},  // its group is gone
        {"pid", 99, ""},          {"pname", QStringLiteral("Нікого"), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GroupNameOfPatient(db, QString::fromLatin1(c.column), c.value), QString::fromUtf8(c.group))
            << c.column << " " << c.value.toString().toStdString();
}

TEST_F(PatientListGroups, BookingOffersTheUsersPatientsOutsideTheArchiveByName) {
    Database db;
    db.Open(Path("data/data.base"));
    // Rows are pid, name, arch, uid. Doctor 7 has pids 1, 2 and 4 outside the archive, since pid 3
    // is in arch 1. Uid 8 adds pid 5, but pid 6 is archived.
    for (const char* row : {"1,'Ярош Олег',0,7", "2,'Бойко Марія',0,7", "3,'Коваль Петро',1,7",
                            "4,'Ґудзь Анна',3,7", "5,'Антонюк Іра',0,8", "6,'Архівна Ніна',1,8"})
        db.ExecNative(QStringLiteral("INSERT INTO pac(pid,pname,arch,uid) VALUES(") + QString::fromUtf8(row) +
                      u')');
    CurrentUser doctor;
    doctor.number = 7;
    CurrentUser all = doctor;
    all.rights.allreg = true;
    // Ґ sorts after Г, not after Я: the names come in Ukrainian order.
    EXPECT_EQ(BookableNames(db, doctor), (QStringList{"Бойко Марія", "Ґудзь Анна", "Ярош Олег"}));
    // The all-doctors user gets every non-archived patient, still in name order.
    EXPECT_EQ(BookableNames(db, all), (QStringList{"Антонюк Іра", "Бойко Марія", "Ґудзь Анна", "Ярош Олег"}));
}

// Age counts completed calendar years, so the birthday itself already adds the year.
TEST(PatientListTest, AgeIsWholeYearsByTheCalendar) {
    const QDate today(2024, 3, 5);
    EXPECT_EQ(AgeText(QDate(2023, 3, 5), today), "1");  // the birthday itself
    EXPECT_EQ(AgeText(QDate(2023, 3, 6), today), "0");
    EXPECT_EQ(AgeText(QDate(1980, 3, 6), today), "43");  // a day short of 44 years (16070 days)
    EXPECT_EQ(AgeText(QDate(1980, 3, 5), today), "44");
    // Someone born on 29 February turns one on 1 March of a year without that day, not on 28
    // February.
    EXPECT_EQ(AgeText(QDate(2000, 2, 29), QDate(2001, 2, 28)), "0");
    EXPECT_EQ(AgeText(QDate(2000, 2, 29), QDate(2001, 3, 1)), "1");
    // An invalid birth date gives an empty text rather than a number.
    EXPECT_EQ(AgeText(QDate(), today), "");
}

TEST(PatientListTest, TypedNameGetsCapitalsAtTheStartAndAfterBlanks) {
    // Each case gives the text and caret in, then the expected text, caret and changed flag. The
    // cases show only the last character is raised, and only when it is the whole text or follows
    // a blank. A caret of 0 on a one-letter text comes back as 1.
    const struct {
        const char* text;
        int caret;
        const char* result;
        int resultCaret;
        bool changed;
    } cases[] = {
        {"і", 1, "І", 1, true},
        {"ї", 0, "Ї", 1, true},
        {"g", 1, "G", 1, true},
        {"Ґ", 1, "Ґ", 1, false},
        {"Шевченко т", 10, "Шевченко Т", 10, true},
        {"Шевченко т", 3, "Шевченко Т", 3, true},  // the caret stays where it was
        {"Шевченко Тарас г", 16, "Шевченко Тарас Г", 16, true},
        {"Шевченко та", 11, "Шевченко та", 11, false},  // only the letter right after a blank
        {"Шевченко 1", 10, "Шевченко 1", 10, false},
        {"", 0, "", 0, false},
    };
    for (const auto& c : cases) {
        const TypedName typed = CapitaliseTypedName(QString::fromUtf8(c.text), c.caret);
        EXPECT_EQ(typed.text, QString::fromUtf8(c.result)) << c.text;
        EXPECT_EQ(typed.caret, c.resultCaret) << c.text;
        EXPECT_EQ(typed.changed, c.changed) << c.text;
    }
}

// The picture is scaled to fit 126 by 126 keeping its ratio. For example, 640x480 scales by
// 126/640 to 126x94.5, shown as 95. Smaller pictures are enlarged, a side that would round to 0 is
// kept at 1, and a zero side gives an empty size.
TEST(PatientListTest, PhotoFitsThe126PixelSquare) {
    const struct {
        QSize picture;
        QSize shown;
    } cases[] = {
        {{640, 480}, {126, 95}},                                                   // 94.5 rounds up
        {{480, 640}, {95, 126}}, {{300, 300}, {126, 126}}, {{63, 20}, {126, 40}},  // small pictures grow
        {{5000, 10}, {126, 1}},                                                    // never vanishes
        {{0, 100}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(PhotoFit(c.picture), c.shown) << c.picture.width();
}

}  // namespace
}  // namespace orvex
