#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QVariant>

namespace orvex {

// How a cell is drawn: the few properties the statutory forms need.
struct CellStyle {
    enum Align { General, Left, Center, Right };
    int size = 9;  // points
    bool bold = false;
    bool italic = false;
    bool border = false;       // a thin frame on all four sides
    bool bottomLine = false;   // only a line to write on
    Align align = General;
    bool middle = true;        // vertically centred; otherwise at the top
    bool wrap = false;
    bool vertical = false;     // text turned 90°, read from the bottom up
    QString numberFormat;      // "dd.mm.yyyy", "0", …; empty: as the spreadsheet shows a number

    friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

// A cell: a number (double), a text, or a formula with the value it gives.
struct WorkbookCell {
    QVariant value;   // double or QString; a formula's result
    QString formula;  // "=SUM(I15:N15)"; empty for a plain value
    int style = 0;
};

struct WorkbookRange {
    int firstRow, firstColumn, lastRow, lastColumn;
};

// One sheet; rows and columns count from 1, as a spreadsheet names them.
struct WorkbookSheet {
    QString name;
    QMap<QPair<int, int>, WorkbookCell> cells;
    QMap<int, double> columnWidths;  // in characters
    QMap<int, double> rowHeights;    // in points
    QList<WorkbookRange> merges;
    bool landscape = true;
    bool fitToWidth = true;     // printed one page wide
    int repeatFirstRow = 0;     // rows printed on top of every page (0: none)
    int repeatLastRow = 0;
};

// A workbook kept in memory while a form is drawn and filled; XlsxWriter saves it.
class Workbook {
public:
    // Adds a sheet; returns its number (1 for the first).
    int AddSheet(const QString& name);
    int SheetCount() const { return int(m_sheets.size()); }
    WorkbookSheet& Sheet(int sheet) { return m_sheets[sheet - 1]; }
    const WorkbookSheet& Sheet(int sheet) const { return m_sheets[sheet - 1]; }

    // The number of a style, added when new.
    int Style(const CellStyle& style);
    const QList<CellStyle>& Styles() const { return m_styles; }

    void SetText(int sheet, int row, int column, const QString& text, int style = -1);
    void SetNumber(int sheet, int row, int column, double number, int style = -1);
    void SetFormula(int sheet, int row, int column, const QString& formula, double result, int style = -1);
    // Keeps the value and changes the look.
    void SetStyle(int sheet, int row, int column, int style);
    // Merges a range, drawn in one style; its value is the top-left cell's.
    void Merge(int sheet, int firstRow, int firstColumn, int lastRow, int lastColumn, int style);

    // nullptr when the cell was never set.
    const WorkbookCell* Cell(int sheet, int row, int column) const;
    double Number(int sheet, int row, int column) const;  // 0 for an empty or text cell

private:
    WorkbookCell& At(int sheet, int row, int column);
    QList<WorkbookSheet> m_sheets;
    QList<CellStyle> m_styles{CellStyle{}};
};

// "A", …, "Z", "AA", … for a column number.
QString ColumnName(int column);
// "B15" for row 15, column 2.
QString CellName(int row, int column);

}  // namespace orvex
