#pragma once

#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

namespace orvex::test {

// An .xlsx file read back as a spreadsheet program would find it: the sheets' names, each
// cell's value (shared texts resolved) and formula, and the raw XML of every part.
class XlsxReadBack {
public:
    struct Cell {
        bool present = false;
        bool isNumber = false;
        double number = 0;
        QString text;
        QString formula;
    };

    explicit XlsxReadBack(const QString& path);
    bool IsOpen() const { return m_open; }
    QStringList SheetNames() const { return m_sheetNames; }
    Cell At(int sheet, int row, int column) const;
    QString Part(const QString& name) const { return m_parts.value(name); }

private:
    bool m_open = false;
    QMap<QString, QString> m_parts;
    QStringList m_sheetNames;
    QMap<int, QMap<QPair<int, int>, Cell>> m_cells;
};

}  // namespace orvex::test
