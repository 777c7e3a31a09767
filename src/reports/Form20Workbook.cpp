/*
 * Lays out form 20 as a two-sheet workbook, with the title page on sheet 1 and tables 4600–4604 on
 * sheet 2. Form20Workbook adds the sheets in the order kTitle and kTables number them, builds the
 * shared styles once, then draws each sheet. The layout uses fixed rows and columns. A and P
 * values land in column 8 from kF20FirstARow and kF20FirstPRow, in the order of kActivityRows and
 * kProstheticRows. Put writes a value and merges it across the given columns when they span more
 * than one.
 */
#include "reports/Form20Workbook.h"

#include "core/Paths.h"

namespace orvex {
namespace {

// Sheet numbers used by every drawing call. They must match the order of the two AddSheet calls.
constexpr int kTitle = 1;
constexpr int kTables = 2;

// Table 4601, rows A1–A21.
constexpr const char* kActivityRows[] = {
    "Кількість відпрацьованих годин",
    "Кількість відвідувань, усього",
    "з них первинних",
    "з них первинних дітей до 14 років включно",
    "Запломбовано зубів, усього",
    "з них з приводу: карієсу",
    "пульпіту",
    "періодонтиту",
    "Поставлено пломб, усього",
    "з них: з фотополімерних матеріалів",
    "з хімічних композитів",
    "з інших матеріалів",
    "Проведено курс лікування захворювань пародонту",
    "Проведено курс лікування захворювань слизової оболонки порожнини рота",
    "Видалено постійних зубів, усього",
    "з них: у дорослих",
    "у дітей до 14 років включно",
    "Проведено операцій, усього",
    "з них імплантацій",
    "Кількість осіб, яким проведено профілактичні заходи",
    "Відпрацьовано УОП, усього",
};

// Table 4602: row number and title of each row, P1–P10 and P12–P14.
struct Row {
    int number;
    const char* title;
};
// P11 has no row, so each entry carries its own number. The 13 entries fill sheet rows 42 to 54 in
// this order.
constexpr Row kProstheticRows[] = {
    {1, "Кількість осіб, які отримали зубні протези"},
    {2, "Виготовлено одиночних коронок, штифтових зубів і вкладок, усього"},
    {3, "з них литих коронок"},
    {4, "Виготовлено мостоподібних протезів, усього"},
    {5, "з них суцільнолитих"},
    {6, "Виготовлено знімних протезів, усього"},
    {7, "з них суцільнолитих бюгельних"},
    {8, "Виготовлено постійних шин, усього"},
    {9, "з них суцільнолитих"},
    {10, "Виготовлено ортодонтичних апаратів"},
    {12, "Виготовлено металокерамічних і фарфорових одиниць"},
    {13, "Кількість осіб, яким проведено ортодонтичне лікування"},
    {14, "з них дітей"},
};

struct Styles {
    // One CellStyle is changed step by step and registered after each change, so every style
    // inherits the earlier flags until s is reset. For example, centeredLine is size 10 with a
    // bottom line and centered text. centeredBold drops the line and adds bold. big is
    // centeredBold at size 12.
    explicit Styles(Workbook& book) {
        CellStyle s;
        s.size = 10;
        text = book.Style(s);
        s.wrap = true;
        wrapped = book.Style(s);
        s.wrap = false;
        s.bottomLine = true;
        line = book.Style(s);
        s.align = CellStyle::Center;
        centeredLine = book.Style(s);
        s.bottomLine = false;
        s.bold = true;
        centeredBold = book.Style(s);
        s.size = 12;
        big = book.Style(s);
        s = CellStyle{};
        s.size = 8;
        s.italic = true;
        s.align = CellStyle::Center;
        hint = book.Style(s);
        s = CellStyle{};
        s.size = 9;
        s.border = true;
        s.wrap = true;
        s.align = CellStyle::Left;
        boxLeft = book.Style(s);
        s.align = CellStyle::Center;
        box = book.Style(s);
        s.bold = true;
        boxBold = book.Style(s);
        s = CellStyle{};
        s.size = 10;
        s.border = true;
        s.align = CellStyle::Center;
        number = book.Style(s);
        s.bold = true;
        boldNumber = book.Style(s);
        s = CellStyle{};
        s.size = 10;
        s.align = CellStyle::Right;
        right = book.Style(s);
        s.bold = true;
        s.align = CellStyle::Left;
        heading = book.Style(s);
    }
    // Style ids returned by Workbook::Style, passed to every cell call.
    int text, wrapped, line, centeredLine, centeredBold, big, hint, boxLeft, box, boxBold, number, boldNumber, right,
        heading;
};

// When lastColumn equals column, only the single cell is written, with no merge.
void Put(Workbook& book, int sheet, int row, int column, int lastColumn, const QString& value, int style) {
    book.SetText(sheet, row, column, value, style);
    if (lastColumn > column) book.Merge(sheet, row, column, row, lastColumn, style);
}

void DrawTitlePage(Workbook& book, const Styles& s, const F20Data& data, int year) {
    WorkbookSheet& sheet = book.Sheet(kTitle);
    // Every title row spans columns 1–9, so those nine columns share one width.
    for (int c = 1; c <= 9; ++c) sheet.columnWidths[c] = 12;
    Put(book, kTitle, 1, 1, 9, QStringLiteral("ЗВІТНІСТЬ"), s.big);
    Put(book, kTitle, 2, 1, 9, QStringLiteral("ДЕРЖАВНЕ СТАТИСТИЧНЕ СПОСТЕРЕЖЕННЯ"), s.centeredBold);
    Put(book, kTitle, 3, 1, 9, QStringLiteral("Конфіденційність гарантується одержувачем інформації"), s.hint);
    Put(book, kTitle, 4, 1, 9,
        QStringLiteral("Порушення порядку подання або використання даних державних статистичних спостережень "
                       "тягне за собою відповідальність, установлену законом"),
        s.box);
    // A taller row so the wrapped two-line notice shows in full.
    sheet.rowHeights[4] = 28;

    Put(book, kTitle, 7, 1, 9, QStringLiteral("Кому подається (назва і адреса одержувача):"), s.text);
    Put(book, kTitle, 8, 1, 9, data.recipient, s.line);
    Put(book, kTitle, 10, 1, 9, QStringLiteral("Ким подається (назва та адреса організації):"), s.text);
    Put(book, kTitle, 11, 1, 9, data.sender, s.line);

    Put(book, kTitle, 14, 1, 4, QStringLiteral("Подають"), s.boxBold);
    Put(book, kTitle, 14, 5, 6, QStringLiteral("Термін подання"), s.boxBold);
    Put(book, kTitle, 14, 7, 9, QStringLiteral("Форма № 20"), s.boxBold);
    Put(book, kTitle, 15, 1, 4,
        QStringLiteral("Стоматологічні поліклініки, відділення, кабінети — управлінню (відділу) охорони здоров`я"),
        s.boxLeft);
    Put(book, kTitle, 15, 5, 6, QStringLiteral("до 20 січня після звітного року"), s.box);
    Put(book, kTitle, 15, 7, 9, QStringLiteral("(річна)\nЗатверджено наказом МОЗ України"), s.box);
    sheet.rowHeights[15] = 44;

    Put(book, kTitle, 31, 1, 9, QStringLiteral("ЗВІТ"), s.big);
    Put(book, kTitle, 32, 1, 9, QStringLiteral("ЛІКУВАЛЬНО-ПРОФІЛАКТИЧНОГО ЗАКЛАДУ"), s.centeredBold);
    Put(book, kTitle, 33, 1, 9, QStringLiteral("(стоматологічна поліклініка, відділення, кабінет)"), s.hint);
    Put(book, kTitle, 34, 1, 5, QStringLiteral("за"), s.right);
    // The year is a number cell in column 6, between "за" and "рік".
    book.SetNumber(kTitle, 34, 6, year, s.centeredBold);
    Put(book, kTitle, 34, 7, 7, QStringLiteral("рік"), s.text);

    Put(book, kTitle, 37, 1, 3, QStringLiteral("Найменування закладу:"), s.text);
    // For example, zaklad "X" and type "міський" give "X (міський)".
    Put(book, kTitle, 37, 4, 9, data.zaklad + QStringLiteral(" (") + data.institutionType + u')', s.line);
    Put(book, kTitle, 38, 1, 5, QStringLiteral("АРК Крим, область:"), s.text);
    // QStringList::value gives an empty string for an out-of-range region, so such a stored value
    // prints a blank line.
    Put(book, kTitle, 38, 6, 9, Form20Regions().value(data.region), s.line);
    Put(book, kTitle, 39, 1, 6, QStringLiteral("Населений пункт:"), s.text);
    Put(book, kTitle, 39, 7, 9, data.place, s.line);
    Put(book, kTitle, 40, 1, 9, data.postalAddress, s.centeredLine);
    Put(book, kTitle, 41, 1, 9, QStringLiteral("(поштова адреса)"), s.hint);
}

void DrawTables(Workbook& book, const Styles& s, const F20Values& v, const F20Data& data) {
    WorkbookSheet& sheet = book.Sheet(kTables);
    sheet.columnWidths[1] = 22;
    sheet.columnWidths[2] = 14;
    for (int c = 3; c <= 9; ++c) sheet.columnWidths[c] = 10;
    // Column 7 is narrowed after the loop, so this value overrides the 10 set above.
    sheet.columnWidths[7] = 7;

    // 4600: staff.
    Put(book, kTables, 1, 1, 8, QStringLiteral("1. Кадри закладу на кінець звітного року (фізичні особи)"), s.heading);
    Put(book, kTables, 1, 9, 9, QStringLiteral("(4600)"), s.right);
    book.SetText(kTables, 3, 1, QStringLiteral("Найменування посади"), s.boxBold);
    // Headers that span both header rows 3 and 4 are merged down as well as across.
    book.Merge(kTables, 3, 1, 4, 2, s.boxBold);
    book.SetText(kTables, 3, 3, QStringLiteral("Кількість фізичних осіб"), s.boxBold);
    book.Merge(kTables, 3, 3, 4, 4, s.boxBold);
    Put(book, kTables, 3, 5, 8, QStringLiteral("з них мають кваліфікаційну категорію"), s.boxBold);
    book.SetText(kTables, 4, 5, QStringLiteral("вищу"), s.boxBold);
    book.SetText(kTables, 4, 6, QStringLiteral("першу"), s.boxBold);
    book.Merge(kTables, 4, 6, 4, 7, s.boxBold);
    book.SetText(kTables, 4, 8, QStringLiteral("другу"), s.boxBold);
    book.SetText(kTables, 3, 9, QStringLiteral("Пройшли курси удосконалення"), s.boxBold);
    book.Merge(kTables, 3, 9, 4, 9, s.boxBold);
    sheet.rowHeights[3] = 26;
    sheet.rowHeights[4] = 26;
    // Start and end columns of the six numbered header cells. The pairs 1–2, 3–4 and 6–7 are
    // merged.
    const int numbered[] = {1, 3, 5, 6, 8, 9};
    const int numberedLast[] = {2, 4, 5, 7, 8, 9};
    for (int i = 0; i < 6; ++i) Put(book, kTables, 5, numbered[i], numberedLast[i], QString::number(i + 1), s.box);

    constexpr int kStaffColumns[] = {3, 5, 6, 8, 9};
    // Sheet row 12 is skipped because it holds the total of the dentist rows 6–11. Rows 13 and 14
    // hold the middle staff and the technicians.
    constexpr int kStaffRows[] = {6, 7, 8, 9, 10, 11, 13, 14};
    const auto staffCell = [&](int sheetRow, int column, int style) {
        book.SetStyle(kTables, sheetRow, column, style);
        // Columns 3 and 6 span two columns, matching the merged headers above them.
        if (column == 3 || column == 6) book.Merge(kTables, sheetRow, column, sheetRow, column + 1, style);
    };
    for (int row = 0; row < 8; ++row) {
        const int r = kStaffRows[row];
        Put(book, kTables, r, 1, 2, Form20StaffRowTitles()[row], s.boxLeft);
        const QStringList cells = data.staff.value(row);
        for (int c = 0; c < 5; ++c) {
            staffCell(r, kStaffColumns[c], s.number);
            bool isNumber = false;
            // An empty or non-numeric cell gets only the style and border, and is left blank.
            const double number = cells.value(c + 1).toDouble(&isNumber);
            if (isNumber) book.SetNumber(kTables, r, kStaffColumns[c], number);
        }
    }
    // Row 12: all dentists, the sum of rows 6–11.
    Put(book, kTables, 12, 1, 2, QStringLiteral("Усього лікарів-стоматологів"), s.boxBold);
    for (int column : kStaffColumns) {
        staffCell(12, column, s.boldNumber);
        double sum = 0;
        // The rows 6–11 written above are read back, so the formula cell also carries the computed
        // total as its stored result.
        for (int r = 6; r <= 11; ++r) sum += book.Number(kTables, r, column);
        book.SetFormula(kTables, 12, column,
                        QStringLiteral("=SUM(%1:%2)").arg(CellName(6, column), CellName(11, column)), sum);
    }

    // 4601: activity.
    Put(book, kTables, 16, 1, 8, QStringLiteral("2. Діяльність закладу"), s.heading);
    Put(book, kTables, 16, 9, 9, QStringLiteral("(4601)"), s.right);
    // The same header is drawn above table 4601 at row 17 and above table 4602 at row 41.
    const auto header = [&](int row) {
        Put(book, kTables, row, 1, 6, QStringLiteral("Найменування показника"), s.boxBold);
        book.SetText(kTables, row, 7, QStringLiteral("№ рядка"), s.boxBold);
        Put(book, kTables, row, 8, 9, QStringLiteral("Кількість"), s.boxBold);
    };
    header(17);
    for (int i = 1; i <= 21; ++i) {
        // A1 lands on row 18 and A21 on row 38.
        const int r = kF20FirstARow + i - 1;
        Put(book, kTables, r, 1, 6, QString::fromUtf8(kActivityRows[i - 1]), s.boxLeft);
        book.SetNumber(kTables, r, 7, i, s.box);
        book.SetNumber(kTables, r, 8, v.A[i], s.number);
        book.Merge(kTables, r, 8, r, 9, s.number);
    }

    // 4602: prosthetics and orthodontics.
    Put(book, kTables, 40, 1, 8, QStringLiteral("3. Зубопротезування та ортодонтія"), s.heading);
    Put(book, kTables, 40, 9, 9, QStringLiteral("(4602)"), s.right);
    header(41);
    // r grows by one per entry, so P10 is on row 51 and P12 directly follows on row 52, numbered
    // 12.
    int r = kF20FirstPRow;
    for (const Row& row : kProstheticRows) {
        Put(book, kTables, r, 1, 6, QString::fromUtf8(row.title), s.boxLeft);
        book.SetNumber(kTables, r, 7, row.number, s.box);
        book.SetNumber(kTables, r, 8, double(v.P[row.number]), s.number);
        book.Merge(kTables, r, 8, r, 9, s.number);
        ++r;
    }

    // 4603: X-ray pictures and units; 4604: dental chairs; the head.
    Put(book, kTables, 56, 1, 3, QStringLiteral("(4603) Кількість рентгенівських знімків зубів"), s.wrapped);
    // The picture count comes from the counted values, while the number of X-ray units comes from
    // the kept data.
    book.SetNumber(kTables, 56, 4, double(v.x), s.number);
    Put(book, kTables, 56, 5, 8, QStringLiteral("Кількість рентгенапаратів"), s.right);
    book.SetNumber(kTables, 56, 9, data.xrayUnits, s.number);
    sheet.rowHeights[56] = 26;
    Put(book, kTables, 57, 1, 4, QStringLiteral("(4604) Кількість стоматологічних установок"), s.text);
    book.SetNumber(kTables, 57, 5, data.chairs, s.number);
    Put(book, kTables, 58, 1, 7, QStringLiteral("Керівник"), s.right);
    Put(book, kTables, 58, 8, 9, data.director, s.line);
}

}  // namespace

Workbook Form20Workbook(const F20Values& values, const F20Data& data, int year) {
    Workbook book;
    // The sheets must exist before the Draw functions fetch them by number.
    book.AddSheet(QStringLiteral("Титульний лист"));
    book.AddSheet(QStringLiteral("Таблиці 4600-4604"));
    const Styles styles(book);
    DrawTitlePage(book, styles, data, year);
    DrawTables(book, styles, values, data);
    return book;
}

QString Form20WorkbookPath() {
    // The file name f20.xlsx is appended to the local config folder.
    return LocalConfigFolder() + QStringLiteral("f20.xlsx");
}

}  // namespace orvex
