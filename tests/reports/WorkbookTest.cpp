/*
 * Checks the two statistics workbooks cell by cell after a round trip. Each test builds the report
 * input directly, saves it with SaveXlsx and reads the file back with XlsxReadBack, so positions,
 * numbers, formulas and cached formula results are checked as they are stored in the file. The
 * Form 039 tests cover a month, a year and an empty table, and the Form 20 test covers both
 * sheets. The last test checks that a failed save leaves no partial file and that a second save
 * replaces the workbook.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "FormsFixture.h"
#include "XlsxReadBack.h"
#include "core/Errors.h"
#include "core/Paths.h"
#include "core/Settings.h"
#include "core/db/DateNumber.h"
#include "reports/Form039Workbook.h"
#include "reports/Form20Workbook.h"
#include "reports/XlsxWriter.h"

namespace orvex {
namespace {

using test::XlsxReadBack;

// The first argument picks the period kind (0 month, 1 half year, 2 year); the last is the month
// or the half, and a year passes 0 there.
TEST(Form039TextTest, PeriodTexts) {
    EXPECT_EQ(Form039PeriodText(0, 2024, 3), "за березень місяць 2024 р.");
    EXPECT_EQ(Form039PeriodText(0, 2024, 10), "за жовтень місяць 2024 р.");  // "10- жовтень"
    EXPECT_EQ(Form039PeriodText(0, 2024, 12), "за грудень місяць 2024 р.");
    EXPECT_EQ(Form039PeriodText(1, 2024, 1), "за І - півріччя 2024 р.");
    EXPECT_EQ(Form039PeriodText(1, 2024, 2), "за ІІ - півріччя 2024 р.");
    EXPECT_EQ(Form039PeriodText(2, 2024, 0), "за 2024 р.");
}

class WorkbookTest : public test::FormsTest {
protected:
    // Saves and reads the workbook back from the program's config folder.
    XlsxReadBack SaveAndRead(const Workbook& book, const QString& path) {
        // SaveXlsx throws FileError when it cannot write, as the last test shows, so a failed
        // write ends the test before any file is read.
        SaveXlsx(book, path);
        XlsxReadBack back(path);
        // An unreadable file fails only this expectation; the returned reader is then empty and
        // every At gives a default, absent cell.
        EXPECT_TRUE(back.IsOpen()) << path.toStdString();
        return back;
    }
};

TEST_F(WorkbookTest, Form039MonthWritesWorkedDaysIntoConsecutivePairs) {
    // Settings are KEY=value pairs separated by "##". ZKUD and EDRPOU fill the digit boxes; EDRPOU
    // 87654321 shows only its first seven digits, 8765432. ZAKLAD is the name checked in row 5.
    WriteSettingsGroup(PracticeSettingsPath(),
                       QStringLiteral("ZKUD=1234567##EDRPOU=87654321##ZAKLAD=Стоматологічна поліклініка № 2##"));
    // Indexed as amount[code][day of month] and value-initialised, so every amount not set here is
    // zero.
    F39Table t{};
    t.amount[3][1] = Money::fromDouble(4);
    t.amount[9][1] = Money::fromDouble(2);
    t.amount[10][1] = Money::fromDouble(1);
    t.amount[8][1] = Money::fromDouble(1);    // second row, column 7
    t.amount[55][1] = Money::fromDouble(2);   // second row, column 4
    t.amount[3][20] = Money::fromDouble(1);
    t.amount[39][20] = Money::fromDouble(1);  // implantation: side 2 column 11
    t.amount[40][20] = Money::fromDouble(1);
    t.amount[52][20] = Money::fromDouble(2.25);
    t.amount[53][20] = Money::fromDouble(1.5);
    t.amount[54][20] = Money::fromDouble(0.75);
    t.amount[31][20] = Money::fromDouble(2);
    t.amount[32][20] = Money::fromDouble(1);
    t.amount[23][20] = Money::fromDouble(1);
    t.amount[40][25] = Money::fromDouble(1);  // a day with side 2 only: not written
    const F39Period march = Form039Period(0, 2024, 3);
    const F39Header header =
        Form039HeaderFromSettings(QStringLiteral("Коваленко Ірина"), Form039PeriodText(0, 2024, 3));
    // Worked days take row pairs in turn, not by date. Day 1 gets the first pair and day 20 the
    // second. Pair k starts at row 15 + 2k on side 1 and at row 6 + 2k on side 2.
    const XlsxReadBack back = SaveAndRead(Form039Workbook(t, march, header), Form039WorkbookPath());

    EXPECT_EQ(back.SheetNames(), QStringList({"Сторона 1", "Сторона 2"}));
    // Header.
    EXPECT_EQ(back.At(1, 1, 25).text, "| 1 | 2 | 3 | 4 | 5 | 6 | 7 |");
    EXPECT_EQ(back.At(1, 2, 25).text, "| 8 | 7 | 6 | 5 | 4 | 3 | 2 |");
    EXPECT_EQ(back.At(1, 5, 1).text, "Стоматологічна поліклініка № 2");
    EXPECT_EQ(back.At(1, 8, 24).text, "Коваленко Ірина");
    EXPECT_EQ(back.At(1, 9, 1).text, "за березень місяць 2024 р.");

    // Day 1 fills side-1 rows 15–16 and day 20 fills rows 17–18. The first column of a pair's
    // first row holds the day as a date number. Day 20's side-2 amounts land in that side's second
    // pair, rows 8–9.
    const struct {
        int sheet, row, column;
        double number;
    } numbers[] = {
        {1, 15, 1, DateNumber(QDate(2024, 3, 1))},
        {1, 15, 3, 4}, {1, 15, 9, 2}, {1, 15, 10, 1}, {1, 16, 7, 1}, {1, 16, 4, 2},
        {1, 17, 1, DateNumber(QDate(2024, 3, 20))},
        {1, 17, 3, 1}, {1, 17, 23, 1},
        {2, 8, 11, 1}, {2, 8, 12, 1}, {2, 9, 12, 2.25}, {2, 9, 15, 1.5}, {2, 9, 18, 0.75},
        {2, 8, 3, 2}, {2, 8, 4, 1},
    };
    for (const auto& n : numbers) {
        const XlsxReadBack::Cell cell = back.At(n.sheet, n.row, n.column);
        EXPECT_TRUE(cell.isNumber && cell.formula.isEmpty()) << n.sheet << ":" << n.row << "," << n.column;
        EXPECT_DOUBLE_EQ(cell.number, n.number) << n.sheet << ":" << n.row << "," << n.column;
    }
    EXPECT_FALSE(back.At(1, 19, 1).isNumber) << "day 25 has nothing on side 1";
    // Day 25 is the third worked day, so its side-2 pair would start at row 10; column 12 is where
    // code 40 landed for day 20 at row 8.
    EXPECT_FALSE(back.At(2, 10, 12).isNumber);
    EXPECT_FALSE(back.At(1, 15, 2).isNumber) << "zero amounts stay empty";

    // The form's own sums, with the values they give.
    const struct {
        int sheet, row, column;
        const char* formula;
        double result;
    } formulas[] = {
        {1, 15, 8, "SUM(I15:N15)", 3},
        {1, 17, 22, "SUM(W17:Z17)", 1},
        {2, 8, 1, "SUM(B8:G8)", 3},
        {2, 8, 8, "SUM(I8:K8)", 1},
        {1, 77, 3, "SUMPRODUCT(MOD(ROW(C15:C76),2)*C15:C76)", 5},
        {1, 78, 4, "SUMPRODUCT((1-MOD(ROW(D15:D76),2))*D15:D76)", 2},
        {1, 77, 8, "SUMPRODUCT(MOD(ROW(H15:H76),2)*H15:H76)", 3},
        {2, 68, 1, "SUMPRODUCT((1-MOD(ROW(A6:A67),2))*A6:A67)", 3},
        {2, 69, 12, "SUMPRODUCT(MOD(ROW(L6:L67),2)*L6:L67)", 2.25},
        {1, 75, 8, "SUM(I75:N75)", 0},  // the last pair
    };
    // A formula cell carries its cached result, so no recalculation is needed. Row 77 sums the
    // first rows of the side-1 pairs (odd rows) and row 78 the second rows (even rows). On side 2,
    // pairs begin on even rows, so row 68 sums even rows and row 69 odd rows. Traced: C15 4 + C17
    // 1 = 5, and SUM(I15:N15) is 2 + 1 = 3 from codes 9 and 10.
    for (const auto& f : formulas) {
        const XlsxReadBack::Cell cell = back.At(f.sheet, f.row, f.column);
        EXPECT_EQ(cell.formula, QString::fromUtf8(f.formula)) << f.sheet << ":" << f.row << "," << f.column;
        EXPECT_DOUBLE_EQ(cell.number, f.result) << f.formula;
    }

    // Printed on A4 landscape, one page wide.
    const QString side1 = back.Part(QStringLiteral("xl/worksheets/sheet1.xml"));
    // The first 600 characters of the sheet XML, which hold the page setup, are printed when this
    // fails.
    EXPECT_TRUE(side1.contains(QStringLiteral("paperSize=\"9\""))) << side1.left(600).toStdString();
    EXPECT_TRUE(side1.contains(QStringLiteral("orientation=\"landscape\"")));
    EXPECT_TRUE(side1.contains(QStringLiteral("fitToPage=\"1\"")));
}

TEST_F(WorkbookTest, Form039YearGoesIntoTheFirstPairWithoutADate) {
    F39Table t{};
    t.amount[3][1] = Money::fromDouble(250);
    t.amount[51][1] = Money::fromDouble(12.5);
    const XlsxReadBack back = SaveAndRead(
        Form039Workbook(t, Form039Period(2, 2024, 0), Form039HeaderFromSettings({}, Form039PeriodText(2, 2024, 0))),
        Form039WorkbookPath());
    EXPECT_FALSE(back.At(1, 15, 1).isNumber);
    EXPECT_DOUBLE_EQ(back.At(1, 15, 3).number, 250);
    // Side 2's first pair begins at row 6, and code 51 goes to its column 23.
    EXPECT_DOUBLE_EQ(back.At(2, 6, 23).number, 12.5);
    EXPECT_EQ(back.At(1, 8, 24).text, "") << "no doctor's name for all doctors";
    // The month test wrote ZKUD=1234567; this one writes no settings, and the seven boxes hold
    // only spaces.
    EXPECT_EQ(back.At(1, 1, 25).text, "|    |    |    |    |    |    |    |");
}

TEST_F(WorkbookTest, Form039WithoutVisitsHasOnlyItsHeader) {
    const XlsxReadBack back = SaveAndRead(
        Form039Workbook(F39Table{}, Form039Period(0, 2024, 2), Form039HeaderFromSettings({}, QStringLiteral("за"))),
        Form039WorkbookPath());
    // Rows 15–76 are all 31 pairs of side 1.
    for (int r = 15; r <= 76; ++r)
        for (int c = 1; c <= 28; ++c) {
            // Those columns hold SUM formulas whose cached 0 would read as a number.
            if (c == 8 || c == 22) continue;  // the form's own sums
            ASSERT_FALSE(back.At(1, r, c).isNumber) << r << "," << c;
        }
    // The column totals exist even for an empty table and evaluate to 0.
    EXPECT_DOUBLE_EQ(back.At(1, 77, 3).number, 0);
}

TEST_F(WorkbookTest, Form20CellsOfBothSheets) {
    F20Data data;
    data.recipient = QStringLiteral("Управління охорони здоров`я, м. Львів");
    data.sender = QStringLiteral("Стоматологічна поліклініка № 2");
    data.institutionType = QStringLiteral("міський");
    data.region = 12;
    data.place = QStringLiteral("Львів");
    data.postalAddress = QStringLiteral("79000, м. Львів, вул. Зелена, 1");
    data.xrayUnits = 2;
    data.chairs = 5;
    data.director = QStringLiteral("Іваненко П. П.");
    data.zaklad = QStringLiteral("СП № 2");
    // Eight staff rows of six fields: the first, the title, is empty, and the other five go to
    // numeric columns. For each row the fields are its number, "1", "", "0" and "2".
    for (int row = 0; row < 8; ++row) data.staff.append({QString(), QString::number(row + 1), "1", "", "0", "2"});
    F20Values v;
    // A[i] = 10·i gives each line a distinct value; A21 is then set to 12.75 so that a fraction is
    // checked too.
    for (int i = 1; i <= 21; ++i) v.A[i] = i * 10;
    v.A[21] = 12.75;
    for (int i = 1; i <= 14; ++i) v.P[i] = i;
    v.x = 44;

    const XlsxReadBack back = SaveAndRead(Form20Workbook(v, data, 2024), Form20WorkbookPath());
    ASSERT_EQ(back.SheetNames().size(), 2);
    EXPECT_EQ(back.At(1, 8, 1).text, data.recipient);
    EXPECT_EQ(back.At(1, 11, 1).text, data.sender);
    EXPECT_DOUBLE_EQ(back.At(1, 34, 6).number, 2024);
    // The institution line joins zaklad and institutionType as "zaklad (type)".
    EXPECT_EQ(back.At(1, 37, 4).text, "СП № 2 (міський)");
    // Region 12 is written as the region's name, not as its number.
    EXPECT_EQ(back.At(1, 38, 6).text, "Львівська");
    EXPECT_EQ(back.At(1, 39, 7).text, "Львів");
    EXPECT_EQ(back.At(1, 40, 1).text, data.postalAddress);

    // Staff rows 1–6 to rows 6–11, 7–8 to 13–14; columns 1–5 to 3, 5, 6, 8, 9.
    EXPECT_DOUBLE_EQ(back.At(2, 6, 3).number, 1);
    // Staff row 6 lands on sheet row 11; column 3 holds that row's first numeric field, row + 1.
    EXPECT_DOUBLE_EQ(back.At(2, 11, 3).number, 6);
    EXPECT_DOUBLE_EQ(back.At(2, 13, 3).number, 7);
    EXPECT_DOUBLE_EQ(back.At(2, 14, 3).number, 8);
    EXPECT_DOUBLE_EQ(back.At(2, 14, 5).number, 1);
    EXPECT_FALSE(back.At(2, 14, 6).isNumber) << "an empty staff cell stays empty";
    // "0" is still written as a number, unlike the empty field beside it.
    EXPECT_TRUE(back.At(2, 14, 8).isNumber);
    EXPECT_DOUBLE_EQ(back.At(2, 14, 9).number, 2);
    // Row 12 is the form's subtotal of rows 6–11: 1 + 2 + … + 6 = 21.
    EXPECT_EQ(back.At(2, 12, 3).formula, "SUM(C6:C11)");
    EXPECT_DOUBLE_EQ(back.At(2, 12, 3).number, 21);

    // A1–A21 go to column 8, rows 18–38.
    for (int i = 1; i <= 21; ++i) EXPECT_DOUBLE_EQ(back.At(2, 17 + i, 8).number, v.A[i]) << "A" << i;
    // P1–P10 go to rows 42–51.
    for (int i = 1; i <= 10; ++i) EXPECT_DOUBLE_EQ(back.At(2, 41 + i, 8).number, double(i)) << "P" << i;
    // P12 follows at row 52, so these checks skip P11.
    for (int i = 12; i <= 14; ++i) EXPECT_DOUBLE_EQ(back.At(2, 40 + i, 8).number, double(i)) << "P" << i;
    // The same row shows x in column 4 and xrayUnits in column 9; row 57 column 5 holds chairs.
    EXPECT_DOUBLE_EQ(back.At(2, 56, 4).number, 44);
    EXPECT_DOUBLE_EQ(back.At(2, 56, 9).number, 2);
    EXPECT_DOUBLE_EQ(back.At(2, 57, 5).number, 5);
    EXPECT_EQ(back.At(2, 58, 8).text, "Іваненко П. П.");
}

TEST_F(WorkbookTest, AFailedSaveLeavesNoHalfFile) {
    Workbook book;
    book.AddSheet(QStringLiteral("1"));
    book.SetNumber(1, 1, 1, 5);
    // A folder that does not exist.
    EXPECT_THROW(SaveXlsx(book, Folder() + QStringLiteral("missing/f039.xlsx")), FileError);
    EXPECT_FALSE(QFile::exists(Folder() + QStringLiteral("missing/f039.xlsx")));
    // A target that cannot be replaced: the old one stays, no temporary file is left beside it.
    const QString blocked = Path(QStringLiteral("config/f20.xlsx"));
    // A non-empty folder now sits at the target path, and a file cannot replace it.
    ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral("/inside")));
    try {
        SaveXlsx(book, blocked);
        ADD_FAILURE() << "saved over a folder";
    } catch (const FileError& e) {
        // The error text names the target file.
        EXPECT_TRUE(e.text().contains(QStringLiteral("f20.xlsx"))) << e.text().toStdString();
    }
    EXPECT_TRUE(QFileInfo(blocked).isDir());
    // Hidden files are listed too, so a leftover temporary is found whatever its name begins with.
    // Any entry containing "xlsx" counts as left over.
    const QStringList left = QDir(Path(QStringLiteral("config"))).entryList(QDir::Files | QDir::Hidden);
    EXPECT_TRUE(left.filter(QStringLiteral("xlsx")).isEmpty()) << left.join(u' ').toStdString();
    // Replacing an existing workbook.
    const QString path = Form039WorkbookPath();
    SaveXlsx(book, path);
    book.SetNumber(1, 1, 1, 7);
    SaveXlsx(book, path);
    // Reading 7 shows that the second save replaced the first file's content.
    EXPECT_DOUBLE_EQ(XlsxReadBack(path).At(1, 1, 1).number, 7);
}

}  // namespace
}  // namespace orvex
