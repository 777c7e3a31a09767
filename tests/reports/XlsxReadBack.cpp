/*
 * Opens an .xlsx as a zip with libzip and keeps every fully read entry as text. It then parses the
 * parts in order. Shared strings come first, because cells of type s refer to them by index. Next
 * comes workbook.xml for the sheet names, then sheetN.xml for each named sheet, N being the
 * sheet's position from 1. Cells are stored per sheet by (row, column), so At on any address not
 * in the file returns a default Cell with present false.
 */
#include "XlsxReadBack.h"

#include <zip.h>

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace orvex::test {
namespace {

// "AB12" → (12, 28).
QPair<int, int> Position(const QString& reference) {
    int column = 0;
    int i = 0;
    while (i < reference.size() && reference[i].isLetter()) column = column * 26 + (reference[i++].unicode() - 'A' + 1);
    return {reference.mid(i).toInt(), column};
}

}  // namespace

XlsxReadBack::XlsxReadBack(const QString& path) {
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    // A file that cannot be opened leaves m_open false and no parts.
    if (!archive) return;
    const zip_int64_t entries = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &stat) != 0) continue;
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        if (!file) continue;
        QByteArray bytes(qsizetype(stat.size), '\0');
        const zip_int64_t read = zip_fread(file, bytes.data(), stat.size);
        zip_fclose(file);
        // An entry is kept only when the read returned all its bytes; a short read drops that part
        // without notice.
        if (read == zip_int64_t(stat.size)) m_parts.insert(QString::fromUtf8(stat.name), QString::fromUtf8(bytes));
    }
    zip_close(archive);

    QStringList shared;
    {
        QXmlStreamReader xml(m_parts.value(QStringLiteral("xl/sharedStrings.xml")));
        QString current;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"si") current.clear();
            // A rich-text si holds several t elements, so their texts are joined; a string's index
            // in shared is its si's position.
            if (xml.isStartElement() && xml.name() == u"t") current += xml.readElementText();
            if (xml.isEndElement() && xml.name() == u"si") shared << current;
        }
    }
    {
        QXmlStreamReader xml(m_parts.value(QStringLiteral("xl/workbook.xml")));
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"sheet") m_sheetNames << xml.attributes().value(QStringLiteral("name")).toString();
        }
    }
    for (int sheet = 1; sheet <= m_sheetNames.size(); ++sheet) {
        // Sheets are found by position, so sheet 1 is read from sheet1.xml, and so on in workbook
        // order.
        QXmlStreamReader xml(m_parts.value(QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet)));
        Cell cell;
        QPair<int, int> at;
        QString type;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"c") {
                cell = Cell{};
                cell.present = true;
                at = Position(xml.attributes().value(QStringLiteral("r")).toString());
                type = xml.attributes().value(QStringLiteral("t")).toString();
            } else if (xml.isStartElement() && xml.name() == u"f") {
                cell.formula = xml.readElementText();
            } else if (xml.isStartElement() && xml.name() == u"v") {
                const QString v = xml.readElementText();
                // Any type other than s, str or inlineStr, including no t attribute, is read as a
                // number; a formula cell keeps both its formula and this cached value.
                if (type == u"s") {
                    cell.text = shared.value(v.toInt());
                } else if (type == u"str" || type == u"inlineStr") {
                    cell.text = v;
                } else {
                    cell.isNumber = true;
                    cell.number = v.toDouble();
                }
            } else if (xml.isEndElement() && xml.name() == u"c") {
                // A cell is stored at its closing tag, after its f and v children have filled it.
                m_cells[sheet].insert(at, cell);
            }
        }
    }
    // Set even when some parts are missing, so IsOpen tells only that the archive opened.
    m_open = true;
}

XlsxReadBack::Cell XlsxReadBack::At(int sheet, int row, int column) const {
    return m_cells.value(sheet).value({row, column});
}

}  // namespace orvex::test
