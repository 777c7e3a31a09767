/*
 * Lays out the two-sided paper form 039 as a workbook and fills it from a counted table. Drawing
 * registers the cell styles once and provides the drawing steps that both sides share. DrawSide1
 * and DrawSide2 draw the fixed frames. Form039Workbook then writes the counted values into row
 * pairs, adds the form's row-sum formulas where no counted value stands, and closes with the
 * totals pair. Each formula is stored with a value computed here from cells already written, so
 * cells must be filled before the sums and totals that cover them.
 */
#include "reports/Form039Workbook.h"

#include "core/Fmt.h"
#include "core/Paths.h"
#include "core/Settings.h"
#include "core/db/DateNumber.h"
#include "reports/CodeBoxes.h"

namespace orvex {
namespace {

// Sheet indexes follow the order of AddSheet in Form039Workbook.
constexpr int kSide1 = 1;
constexpr int kSide2 = 2;
// One pair of rows for each possible day of a month.
constexpr int kPairs = 31;
// Side 1 has columns numbered 1–28 and side 2 columns numbered 29–51, so a column's number is
// mostly the report code it shows.
constexpr int kSide1Columns = 28;
constexpr int kSide2Columns = 23;
// A number cell hides a zero, as an empty line of the paper form is blank.
const QString kNumberFormat = QStringLiteral("General;-General;;@");

// An inclusive cell range for a heading; vertical picks the rotated heading style.
struct Heading {
    int firstRow, firstColumn, lastRow, lastColumn;
    const char* text;
    bool vertical;
};

// Side 1, rows 10 to 13.
constexpr Heading kSide1Headings[] = {
    {10, 1, 13, 1, "Числа місяця", true},
    {10, 2, 13, 2, "Фактично відпрацьовано годин", true},
    {10, 3, 13, 3, "Кількість відвідувань, усього", true},
    {10, 4, 13, 4, "З них первинних, усього (2-й рядок: у т.ч. сільських жителів)", true},
    {10, 5, 13, 5, "З них первинних дітей до 17 років включно", true},
    {10, 6, 13, 6, "Надано невідкладну допомогу", true},
    {10, 7, 13, 7, "Проведено знеболювань при лікуванні (1-й рядок: інфільтраційних, 2-й: провідникових)", true},
    {10, 8, 13, 8, "Запломбовано зубів, усього", true},
    {10, 9, 10, 16, "З них з приводу:", false},
    {11, 9, 12, 10, "карієсу", false},
    {13, 9, 13, 9, "постійних", true},
    {13, 10, 13, 10, "тимчасових", true},
    {11, 11, 11, 14, "ускладненого карієсу", false},
    {12, 11, 12, 12, "постійних зубів", false},
    {12, 13, 12, 14, "тимчасових зубів", false},
    {13, 11, 13, 11, "пульпіт", true},
    {13, 12, 13, 12, "періодонтит", true},
    {13, 13, 13, 13, "пульпіт", true},
    {13, 14, 13, 14, "періодонтит", true},
    {11, 15, 12, 16, "з них вилікувано в одне відвідування", false},
    {13, 15, 13, 15, "пульпіт (вітальним хірургічним методом)", true},
    {13, 16, 13, 16, "періодонтит", true},
    {10, 17, 13, 17, "Депульповано зубів без карієсу", true},
    {10, 18, 11, 21, "Поставлено пломб із:", false},
    {12, 18, 13, 18, "цементів", true},
    {12, 19, 13, 19, "амальгами", true},
    {12, 20, 13, 20, "хімічних композитів", true},
    {12, 21, 13, 21, "світлових композитів", true},
    {10, 22, 10, 26, "Проведено курс лікування захворювань пародонту", false},
    {11, 22, 13, 22, "кількість хворих", true},
    {11, 23, 11, 26, "із них проведено:", false},
    {12, 23, 13, 23, "повне зняття зубних відкладень", true},
    {12, 24, 13, 24, "медикаментозна терапія", true},
    {12, 25, 12, 26, "хірургічне лікування", false},
    {13, 25, 13, 25, "кюретаж", true},
    {13, 26, 13, 26, "клаптеві та інші операції", true},
    {10, 27, 13, 27, "Тимчасове шинування зубів", true},
    {10, 28, 13, 28, "Проведено курс лікування захворювань слизової оболонки порожнини рота", true},
};

// Side 2, rows 1 to 4.
constexpr Heading kSide2Headings[] = {
    {1, 1, 4, 1, "Видалено зубів, усього", true},
    {1, 2, 1, 7, "З них:", false},
    {2, 2, 2, 3, "постійних у дорослих з приводу", false},
    {3, 2, 4, 2, "ускладненого карієсу", true},
    {3, 3, 4, 3, "захворювань пародонту", true},
    {2, 4, 2, 5, "постійних у дітей", false},
    {3, 4, 4, 4, "з приводу ускладненого карієсу", true},
    {3, 5, 4, 5, "за ортодонтичними показаннями", true},
    {2, 6, 2, 7, "тимчасових у дітей", false},
    {3, 6, 4, 6, "з приводу ускладненого карієсу", true},
    {3, 7, 4, 7, "фізіологічна зміна", true},
    {1, 8, 4, 8, "Проведено операцій, усього", true},
    {1, 9, 2, 11, "з них з приводу:", false},
    {3, 9, 4, 9, "гострих запальних процесів", true},
    {3, 10, 4, 10, "пухлин і пухлиноподібних утворень", true},
    {3, 11, 4, 11, "інших", true},
    {1, 12, 4, 12, "Санованих у плановому порядку та за зверненням, усього (2-й рядок: УОП)", true},
    {1, 13, 1, 15, "Дорослих", false},
    {2, 13, 4, 13, "оглянуто в порядку планової санації", true},
    {2, 14, 4, 14, "з них потребували санації", true},
    {2, 15, 4, 15, "санованих (2-й рядок: УОП)", true},
    {1, 16, 1, 18, "Дітей", false},
    {2, 16, 4, 16, "оглянуто в порядку планової санації", true},
    {2, 17, 4, 17, "з них потребували санації", true},
    {2, 18, 4, 18, "санованих (2-й рядок: УОП)", true},
    {1, 19, 1, 22, "Профілактика", false},
    {2, 19, 4, 19, "навчено гігієни порожнини рота", true},
    {2, 20, 4, 20, "герметизація фісур", true},
    {2, 21, 4, 21, "професійна гігієна", true},
    {2, 22, 4, 22, "ремінералізуюча терапія", true},
    {1, 23, 4, 23, "Відпрацьовано УОП", true},
};

class Drawing {
public:
    // Each style is built from the one before it, so the order matters: title keeps the bold
    // centred text of centeredBold, and boxes keeps the bottom line of underlined.
    explicit Drawing(Workbook& book) : m_book(book) {
        CellStyle cell;
        cell.border = true;
        cell.align = CellStyle::Center;
        cell.numberFormat = kNumberFormat;
        number = book.Style(cell);
        CellStyle total = cell;
        total.bold = true;
        totalNumber = book.Style(total);
        CellStyle dated = cell;
        dated.size = 8;
        dated.numberFormat = QStringLiteral("dd.mm.yyyy");
        date = book.Style(dated);
        CellStyle head;
        head.border = true;
        head.align = CellStyle::Center;
        head.wrap = true;
        head.size = 8;
        heading = book.Style(head);
        head.vertical = true;
        verticalHeading = book.Style(head);
        CellStyle plain;
        plain.size = 8;
        small = book.Style(plain);
        plain.size = 10;
        text = book.Style(plain);
        plain.align = CellStyle::Right;
        right = book.Style(plain);
        plain.align = CellStyle::Center;
        plain.bold = true;
        centeredBold = book.Style(plain);
        plain.size = 11;
        plain.wrap = true;
        title = book.Style(plain);
        CellStyle line;
        line.size = 10;
        line.bottomLine = true;
        underlined = book.Style(line);
        line.align = CellStyle::Center;
        line.bold = true;
        boxes = book.Style(line);
    }

    // Writes a value on one row and merges it across to lastColumn when that column lies to the
    // right.
    void Text(int sheet, int row, int column, int lastColumn, const QString& value, int style) {
        m_book.SetText(sheet, row, column, value, style);
        if (lastColumn > column) m_book.Merge(sheet, row, column, row, lastColumn, style);
    }

    // Only ranges wider or taller than one cell are merged. The numbers row then counts the
    // columns up from firstNumber, e.g. 29 to 51 on side 2.
    void Headings(int sheet, const Heading* begin, const Heading* end, int numbersRow, int columns, int firstNumber) {
        for (const Heading* h = begin; h != end; ++h) {
            const int style = h->vertical ? verticalHeading : heading;
            m_book.SetText(sheet, h->firstRow, h->firstColumn, QString::fromUtf8(h->text), style);
            if (h->lastRow > h->firstRow || h->lastColumn > h->firstColumn)
                m_book.Merge(sheet, h->firstRow, h->firstColumn, h->lastRow, h->lastColumn, style);
        }
        for (int c = 1; c <= columns; ++c)
            m_book.SetText(sheet, numbersRow, c, QString::number(firstNumber + c - 1), heading);
    }

    // The empty frame of the 31 row pairs and the totals pair.
    void Grid(int sheet, int firstRow, int columns) {
        // The 62 day rows get the plain number style, and the two rows after them get the bold
        // totals style.
        for (int r = firstRow; r < firstRow + 2 * kPairs; ++r)
            for (int c = 1; c <= columns; ++c) m_book.SetStyle(sheet, r, c, number);
        for (int r = firstRow + 2 * kPairs; r < firstRow + 2 * kPairs + 2; ++r)
            for (int c = 1; c <= columns; ++c) m_book.SetStyle(sheet, r, c, totalNumber);
    }

    // A value of the form: only amounts above zero are written.
    void Value(int sheet, int row, int column, Money amount) {
        if (amount.units > 0) m_book.SetNumber(sheet, row, column, amount.toDouble(), number);
    }

    // =SUM(first:last) of one row, unless a counted value already stands there.
    void RowSum(int sheet, int row, int column, int first, int last) {
        // A sum cell holding a non-zero counted value is left as it stands. Otherwise it gets the
        // formula with the range's sum as written so far, so an empty pair holds a zero that the
        // number format hides.
        if (m_book.Cell(sheet, row, column) && m_book.Number(sheet, row, column) != 0) return;
        double sum = 0;
        for (int c = first; c <= last; ++c) sum += m_book.Number(sheet, row, c);
        m_book.SetFormula(sheet, row, column,
                          QStringLiteral("=SUM(%1:%2)").arg(CellName(row, first), CellName(row, last)), sum,
                          number);
    }

    // The totals pair: first rows and second rows of the day pairs summed apart.
    void Totals(int sheet, int firstRow, int firstColumn, int columns) {
        // The 62 day rows end at lastRow, and the two total rows follow directly.
        const int lastRow = firstRow + 2 * kPairs - 1;
        const int totalRow = lastRow + 1;
        // Were the pairs to start at row 15, the first rows would be odd: the first total would
        // weight the range by MOD(ROW(),2) and the second by 1-MOD(ROW(),2).
        const bool firstRowsOdd = firstRow % 2 == 1;
        for (int c = firstColumn; c <= columns; ++c) {
            const QString range = CellName(firstRow, c) + u':' + CellName(lastRow, c);
            for (int second = 0; second < 2; ++second) {
                double sum = 0;
                // Steps through every second row, starting on the first or the second row of the
                // pairs.
                for (int r = firstRow + second; r <= lastRow; r += 2) sum += m_book.Number(sheet, r, c);
                // MOD(ROW(),2) is 1 on odd rows: those are the first rows when the pairs start odd.
                const bool odd = (second == 0) == firstRowsOdd;
                const QString weight = odd ? QStringLiteral("MOD(ROW(%1),2)").arg(range)
                                           : QStringLiteral("(1-MOD(ROW(%1),2))").arg(range);
                m_book.SetFormula(sheet, totalRow + second, c, QStringLiteral("=SUMPRODUCT(%1*%2)").arg(weight, range),
                                  sum, totalNumber);
            }
        }
    }

    // Style indexes returned by Workbook::Style, used by the drawing code and by Form039Workbook.
    int number, totalNumber, date, heading, verticalHeading, small, text, right, centeredBold, title, underlined,
        boxes;

private:
    Workbook& m_book;
};

// Column 1 holds the dates and is wider; rows 10 to 14, the headings and column numbers, are set
// as the sheet's repeated rows.
void DrawSide1(Workbook& book, Drawing& d, const F39Header& header) {
    WorkbookSheet& sheet = book.Sheet(kSide1);
    sheet.columnWidths[1] = 9.5;
    for (int c = 2; c <= kSide1Columns; ++c) sheet.columnWidths[c] = 4.6;
    for (int r = 10; r <= 12; ++r) sheet.rowHeights[r] = 22;
    sheet.rowHeights[13] = 118;
    sheet.rowHeights[7] = 30;
    sheet.repeatFirstRow = 10;
    sheet.repeatLastRow = 14;

    d.Text(kSide1, 1, 1, 12, QStringLiteral("Міністерство охорони здоров`я України"), d.text);
    d.Text(kSide1, 1, 19, 24, QStringLiteral("Код за ЗКУД"), d.right);
    d.Text(kSide1, 1, 25, 28, FormatCodeBoxes(header.zkud), d.boxes);
    d.Text(kSide1, 2, 19, 24, QStringLiteral("Код за ЄДРПОУ"), d.right);
    d.Text(kSide1, 2, 25, 28, FormatCodeBoxes(header.edrpou), d.boxes);
    d.Text(kSide1, 3, 20, 28, QStringLiteral("МЕДИЧНА ДОКУМЕНТАЦІЯ"), d.centeredBold);
    d.Text(kSide1, 4, 20, 28, QStringLiteral("Форма № 039-2/о"), d.centeredBold);
    d.Text(kSide1, 5, 20, 28, QStringLiteral("Затверджено наказом МОЗ України"), d.small);
    d.Text(kSide1, 6, 20, 28, QStringLiteral("від 27.12.1999 р. № 302"), d.small);
    d.Text(kSide1, 4, 1, 12, QStringLiteral("Найменування закладу"), d.small);
    d.Text(kSide1, 5, 1, 12, header.zaklad, d.underlined);
    d.Text(kSide1, 7, 1, 28,
           QStringLiteral("ЩОДЕННИК ОБЛІКУ РОБОТИ ЛІКАРЯ-СТОМАТОЛОГА (СТОМАТОЛОГА) СТОМАТОЛОГІЧНОЇ ПОЛІКЛІНІКИ, "
                          "ВІДДІЛЕННЯ, КАБІНЕТУ"),
           d.title);
    d.Text(kSide1, 8, 14, 23, QStringLiteral("Прізвище, ім`я, по батькові лікаря"), d.right);
    d.Text(kSide1, 8, 24, 28, header.doctor, d.underlined);
    d.Text(kSide1, 9, 1, 28, header.periodText, d.centeredBold);

    d.Headings(kSide1, std::begin(kSide1Headings), std::end(kSide1Headings), 14, kSide1Columns, 1);
    d.Grid(kSide1, kF39Side1FirstRow, kSide1Columns);
    // Each day's date cell spans both rows of its pair.
    for (int pair = 0; pair < kPairs; ++pair) {
        const int r = kF39Side1FirstRow + 2 * pair;
        book.Merge(kSide1, r, 1, r + 1, 1, d.date);
    }
    // The totals label fills column 1 of both total rows, leaving columns 2–28 to Totals.
    book.SetText(kSide1, kF39Side1TotalRow, 1, QStringLiteral("Усього"), d.totalNumber);
    book.Merge(kSide1, kF39Side1TotalRow, 1, kF39Side1TotalRow + 1, 1, d.totalNumber);
}

// Side 2 has no title block: its headings start at row 1, and rows 1 to 5 are its repeated rows.
void DrawSide2(Workbook& book, Drawing& d) {
    WorkbookSheet& sheet = book.Sheet(kSide2);
    for (int c = 1; c <= kSide2Columns; ++c) sheet.columnWidths[c] = 5.6;
    sheet.rowHeights[1] = 22;
    sheet.rowHeights[2] = 30;
    sheet.rowHeights[3] = 60;
    sheet.rowHeights[4] = 60;
    sheet.repeatFirstRow = 1;
    sheet.repeatLastRow = 5;
    d.Headings(kSide2, std::begin(kSide2Headings), std::end(kSide2Headings), 5, kSide2Columns, 29);
    d.Grid(kSide2, kF39Side2FirstRow, kSide2Columns);
}

}  // namespace

// Index 0 is the first half year and index 1 the second, as Form039PeriodText picks them.
const QStringList& HalfYearChoices() {
    static const QStringList choices = {QStringLiteral("І - півріччя"), QStringLiteral("ІІ - півріччя")};
    return choices;
}

// Reads its arguments as Form039Period does: months are clamped to 1–12, and a half other than 2
// means the first. The month name is the chosen NumberedMonthChoices entry without its first four
// characters.
QString Form039PeriodText(int kind, int year, int monthOrHalf) {
    const QString y = QString::number(year);
    switch (kind) {
        case 0:
            return QStringLiteral("за ") + NumberedMonthChoices().value(qBound(1, monthOrHalf, 12) - 1).mid(4) +
                   QStringLiteral(" місяць ") + y + QStringLiteral(" р.");
        case 1:
            return QStringLiteral("за ") + HalfYearChoices().value(monthOrHalf == 2 ? 1 : 0) + u' ' + y +
                   QStringLiteral(" р.");
        default:
            return QStringLiteral("за ") + y + QStringLiteral(" р.");
    }
}

Workbook Form039Workbook(const F39Table& t, const F39Period& period, const F39Header& header) {
    Workbook book;
    book.AddSheet(QStringLiteral("Сторона 1"));
    book.AddSheet(QStringLiteral("Сторона 2"));
    Drawing d(book);
    DrawSide1(book, d, header);
    DrawSide2(book, d);

    // Side 1 takes codes 2–28 in their own columns, except code 8, which goes to the second row of
    // column 7 while column 8 is left to its row sum; code 55 goes to the second row of column 4.
    // Side 2 takes codes 29–51 in columns 1–23, and codes 52, 53 and 54 in the second rows of
    // columns 12, 15 and 18.
    const auto writeDay = [&](int slot, int r1, int r2) {
        for (int c = 2; c <= 28; ++c)
            if (c != 8) d.Value(kSide1, r1, c, t.amount[c][slot]);
        d.Value(kSide1, r1 + 1, 7, t.amount[8][slot]);
        d.Value(kSide1, r1 + 1, 4, t.amount[55][slot]);
        for (int c = 29; c <= 51; ++c) d.Value(kSide2, r2, c - 28, t.amount[c][slot]);
        d.Value(kSide2, r2 + 1, 12, t.amount[52][slot]);
        d.Value(kSide2, r2 + 1, 15, t.amount[53][slot]);
        d.Value(kSide2, r2 + 1, 18, t.amount[54][slot]);
    };
    if (period.monthly) {
        int r1 = kF39Side1FirstRow;
        int r2 = kF39Side2FirstRow;
        // Only days with a positive side-1 code (2–28) are written, packed into consecutive pairs:
        // work on the 3rd and the 10th fills the first two pairs.
        for (int slot = 1; slot <= 31; ++slot) {
            bool worked = false;
            for (int c = 2; c <= 28; ++c) worked = worked || t.amount[c][slot].units > 0;
            if (!worked) continue;
            // The date is the period start plus slot − 1, stored as a day number in the date
            // style.
            book.SetNumber(kSide1, r1, 1, DateNumber(period.start.addDays(slot - 1)), d.date);
            writeDay(slot, r1, r2);
            r1 += 2;
            r2 += 2;
        }
    } else {
        // A period that is not monthly has a single slot, written undated into the first pair.
        writeDay(1, kF39Side1FirstRow, kF39Side2FirstRow);
    }

    // The form's own sums: teeth filled (8) and periodontal patients (22) on side 1, teeth
    // extracted (1) and operations (8) on side 2, then the totals.
    for (int pair = 0; pair < kPairs; ++pair) {
        // This runs over all 31 pairs, so pairs left unwritten get formulas too.
        const int r1 = kF39Side1FirstRow + 2 * pair;
        const int r2 = kF39Side2FirstRow + 2 * pair;
        d.RowSum(kSide1, r1, 8, 9, 14);
        d.RowSum(kSide1, r1, 22, 23, 26);
        d.RowSum(kSide2, r2, 1, 2, 7);
        d.RowSum(kSide2, r2, 8, 9, 11);
    }
    // Totals come after the row sums they include; side 1 starts at column 2, past the dates.
    d.Totals(kSide1, kF39Side1FirstRow, 2, kSide1Columns);
    d.Totals(kSide2, kF39Side2FirstRow, 1, kSide2Columns);
    return book;
}

// Reads ZKUD, EDRPOU and ZAKLAD from the practice settings group and passes the doctor and the
// period text through, in the order of F39Header's fields.
F39Header Form039HeaderFromSettings(const QString& doctor, const QString& periodText) {
    const QString s = ReadSettingsGroup(PracticeSettingsPath(), QStringLiteral("ZKUD;EDRPOU;ZAKLAD;"));
    return {GetSettingText(QStringLiteral("ZKUD"), s), GetSettingText(QStringLiteral("EDRPOU"), s),
            GetSettingText(QStringLiteral("ZAKLAD"), s), doctor, periodText};
}

// The workbook file lives in the local configuration folder under a fixed name.
QString Form039WorkbookPath() {
    return LocalConfigFolder() + QStringLiteral("f039.xlsx");
}

}  // namespace orvex
