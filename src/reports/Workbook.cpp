/*
 * Holds a workbook's sheets and its style list in memory. Setters reach a cell through At, which
 * creates the cell on first touch, so any setter (SetStyle and Merge included) makes Cell return
 * it afterwards. Sheet numbers count from 1 and style numbers from 0, and style 0 is the default
 * style the list starts with.
 */
#include "reports/Workbook.h"

namespace orvex {

// The new list size is returned, so the first sheet is 1, matching the sheet - 1 indexing of
// Sheet.
int Workbook::AddSheet(const QString& name) {
    WorkbookSheet sheet;
    sheet.name = name;
    m_sheets.append(sheet);
    return int(m_sheets.size());
}

// Equal styles share one number: asking twice for the same bold centred style returns the index
// found the first time.
int Workbook::Style(const CellStyle& style) {
    const qsizetype found = m_styles.indexOf(style);
    if (found >= 0) return int(found);
    m_styles.append(style);
    return int(m_styles.size() - 1);
}

WorkbookCell& Workbook::At(int sheet, int row, int column) {
    return Sheet(sheet).cells[{row, column}];
}

void Workbook::SetText(int sheet, int row, int column, const QString& text, int style) {
    WorkbookCell& cell = At(sheet, row, column);
    cell.value = text;
    cell.formula.clear();
    if (style >= 0) cell.style = style;
}

void Workbook::SetNumber(int sheet, int row, int column, double number, int style) {
    WorkbookCell& cell = At(sheet, row, column);
    cell.value = number;
    cell.formula.clear();
    if (style >= 0) cell.style = style;
}

void Workbook::SetFormula(int sheet, int row, int column, const QString& formula, double result, int style) {
    WorkbookCell& cell = At(sheet, row, column);
    cell.value = result;
    cell.formula = formula;
    if (style >= 0) cell.style = style;
}

void Workbook::SetStyle(int sheet, int row, int column, int style) {
    At(sheet, row, column).style = style;
}

void Workbook::Merge(int sheet, int firstRow, int firstColumn, int lastRow, int lastColumn, int style) {
    Sheet(sheet).merges.append({firstRow, firstColumn, lastRow, lastColumn});
    for (int r = firstRow; r <= lastRow; ++r)
        for (int c = firstColumn; c <= lastColumn; ++c) SetStyle(sheet, r, c, style);
}

const WorkbookCell* Workbook::Cell(int sheet, int row, int column) const {
    const auto& cells = Sheet(sheet).cells;
    const auto found = cells.constFind({row, column});
    return found == cells.constEnd() ? nullptr : &*found;
}

double Workbook::Number(int sheet, int row, int column) const {
    const WorkbookCell* cell = Cell(sheet, row, column);
    if (!cell || cell->value.typeId() != QMetaType::Double) return 0;
    return cell->value.toDouble();
}

// Bijective base 26 with no zero digit: column 28 gives (27 % 26 = 1) "B", then column 27 / 26 = 1
// puts "A" in front, so "AB". A column of 0 or less gives an empty name.
QString ColumnName(int column) {
    QString name;
    while (column > 0) {
        const int digit = (column - 1) % 26;
        name.prepend(QChar(u'A' + digit));
        column = (column - 1) / 26;
    }
    return name;
}

QString CellName(int row, int column) {
    return ColumnName(column) + QString::number(row);
}

}  // namespace orvex
