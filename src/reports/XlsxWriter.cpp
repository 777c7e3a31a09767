/*
 * Turns an in-memory Workbook into an .xlsx file through libxlsxwriter. SaveXlsx makes one library
 * format per workbook style, in the same order, so a cell's style number indexes the formats
 * vector; WriteSheet then sets each sheet's page, sizes, merges and cells. Every library error
 * passes through Check and becomes a FileError naming the file.
 */
#include "reports/XlsxWriter.h"

#include <xlsxwriter.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/Errors.h"
#include "reports/Workbook.h"

namespace orvex {
namespace {

QString SaveError(const QString& path, const QString& reason) {
    return QStringLiteral("Не вдається записати файл %1: %2").arg(QFileInfo(path).absoluteFilePath(), reason);
}

// Every format uses Times New Roman at the style's size. General alignment sets nothing
// horizontally, while the vertical alignment is always set, either centre or top.
lxw_format* MakeFormat(lxw_workbook* book, const CellStyle& s) {
    lxw_format* f = workbook_add_format(book);
    format_set_font_name(f, "Times New Roman");
    format_set_font_size(f, s.size);
    if (s.bold) format_set_bold(f);
    if (s.italic) format_set_italic(f);
    if (s.border) format_set_border(f, LXW_BORDER_THIN);
    if (s.bottomLine) format_set_bottom(f, LXW_BORDER_THIN);
    switch (s.align) {
        case CellStyle::Left: format_set_align(f, LXW_ALIGN_LEFT); break;
        case CellStyle::Center: format_set_align(f, LXW_ALIGN_CENTER); break;
        case CellStyle::Right: format_set_align(f, LXW_ALIGN_RIGHT); break;
        case CellStyle::General: break;
    }
    format_set_align(f, s.middle ? LXW_ALIGN_VERTICAL_CENTER : LXW_ALIGN_VERTICAL_TOP);
    if (s.wrap) format_set_text_wrap(f);
    if (s.vertical) format_set_rotation(f, 90);
    if (!s.numberFormat.isEmpty()) format_set_num_format(f, s.numberFormat.toUtf8().constData());
    return f;
}

void Check(lxw_error error, const QString& path) {
    if (error != LXW_NO_ERROR) throw FileError(SaveError(path, QString::fromUtf8(lxw_strerror(error))));
}

void WriteSheet(lxw_workbook* book, const WorkbookSheet& sheet, const std::vector<lxw_format*>& formats,
                const QString& path) {
    lxw_worksheet* ws = workbook_add_worksheet(book, sheet.name.toUtf8().constData());
    if (!ws) throw FileError(SaveError(path, QStringLiteral("the sheet cannot be added")));
    worksheet_set_paper(ws, 9);  // A4
    if (sheet.landscape)
        worksheet_set_landscape(ws);
    else
        worksheet_set_portrait(ws);
    // Zero pages high lets the printout run to as many pages as it needs while staying one page
    // wide.
    if (sheet.fitToWidth) worksheet_fit_to_pages(ws, 1, 0);
    worksheet_set_margins(ws, 0.4, 0.4, 0.5, 0.5);
    worksheet_center_horizontally(ws);
    // Workbook rows and columns count from 1 and the library's from 0, hence every - 1 here and
    // below; workbook row 3 is library row 2.
    if (sheet.repeatFirstRow > 0)
        Check(worksheet_repeat_rows(ws, lxw_row_t(sheet.repeatFirstRow - 1), lxw_row_t(sheet.repeatLastRow - 1)),
              path);
    for (auto it = sheet.columnWidths.cbegin(); it != sheet.columnWidths.cend(); ++it)
        Check(worksheet_set_column(ws, lxw_col_t(it.key() - 1), lxw_col_t(it.key() - 1), it.value(), nullptr),
              path);
    for (auto it = sheet.rowHeights.cbegin(); it != sheet.rowHeights.cend(); ++it)
        Check(worksheet_set_row(ws, lxw_row_t(it.key() - 1), it.value(), nullptr), path);

    // A style number outside the formats vector gives a null format, which the library draws in
    // its default look.
    const auto format = [&formats](int style) {
        return style >= 0 && size_t(style) < formats.size() ? formats[size_t(style)] : nullptr;
    };
    // A merged range first: it draws its frame on every cell; the values are written after.
    for (const WorkbookRange& m : sheet.merges) {
        const auto found = sheet.cells.constFind({m.firstRow, m.firstColumn});
        // The range is drawn in its top-left cell's style, which Merge gave to every cell of the
        // range; with no stored top-left cell, style 0 is used.
        const int style = found != sheet.cells.constEnd() ? found->style : 0;
        Check(worksheet_merge_range(ws, lxw_row_t(m.firstRow - 1), lxw_col_t(m.firstColumn - 1),
                                    lxw_row_t(m.lastRow - 1), lxw_col_t(m.lastColumn - 1), "", format(style)),
              path);
    }
    for (auto it = sheet.cells.cbegin(); it != sheet.cells.cend(); ++it) {
        const lxw_row_t row = lxw_row_t(it.key().first - 1);
        const lxw_col_t col = lxw_col_t(it.key().second - 1);
        const WorkbookCell& cell = it.value();
        lxw_format* f = format(cell.style);
        // A formula is written together with its stored result, so the value shows before the
        // spreadsheet recalculates. An empty text and a cell without a value are written blank and
        // keep only their format.
        if (!cell.formula.isEmpty()) {
            Check(worksheet_write_formula_num(ws, row, col, cell.formula.toUtf8().constData(), f,
                                              cell.value.toDouble()),
                  path);
        } else if (cell.value.typeId() == QMetaType::Double) {
            Check(worksheet_write_number(ws, row, col, cell.value.toDouble(), f), path);
        } else if (cell.value.typeId() == QMetaType::QString && !cell.value.toString().isEmpty()) {
            Check(worksheet_write_string(ws, row, col, cell.value.toString().toUtf8().constData(), f), path);
        } else {
            Check(worksheet_write_blank(ws, row, col, f), path);
        }
    }
}

}  // namespace

void SaveXlsx(const Workbook& workbook, const QString& path) {
    const QFileInfo target(path);
    // A name of our own beside the target: the final rename then stays on one file system.
    QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                             QStringLiteral(".XXXXXX"));
    if (!temporary.open()) throw FileError(SaveError(path, temporary.errorString()));
    const QString temporaryPath = temporary.fileName();
    // The file is opened only to reserve a unique name, then closed so the library can create it
    // by that name; the QTemporaryFile object still removes it when destroyed.
    temporary.close();
    const QByteArray temporaryName = QFile::encodeName(temporaryPath);

    lxw_workbook_options options{};
    options.constant_memory = LXW_FALSE;
    lxw_workbook* book = workbook_new_opt(temporaryName.constData(), &options);
    if (!book) throw FileError(SaveError(path, QStringLiteral("out of memory")));
    try {
        std::vector<lxw_format*> formats;
        for (const CellStyle& style : workbook.Styles()) formats.push_back(MakeFormat(book, style));
        for (int s = 1; s <= workbook.SheetCount(); ++s) WriteSheet(book, workbook.Sheet(s), formats, path);
    } catch (...) {
        workbook_close(book);
        throw;  // the temporary file goes with `temporary`
    }
    const lxw_error closed = workbook_close(book);
    if (closed != LXW_NO_ERROR) throw FileError(SaveError(path, QString::fromUtf8(lxw_strerror(closed))));
    // QTemporaryFile creates its file for the owner alone; the saved workbook gets owner
    // read-write and read for group and others.
    QFile::setPermissions(temporaryPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    // rename() replaces the target in one step: readers see the old workbook or the new one.
    if (std::rename(temporaryName.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        throw FileError(SaveError(path, QString::fromLocal8Bit(std::strerror(errno))));
    // After the rename the temporary name holds no file, so auto-removal is switched off before
    // the object goes out of scope.
    temporary.setAutoRemove(false);
}

}  // namespace orvex
