/*
 * Renders Mustache HTML layouts, kept in a project folder, with parameters, object colours and the
 * rows of data connections, then delivers the result. ExecuteToHtml reads the layout and reads
 * every connection it names into ConnectionRows before rendering anything. It nests linked detail
 * rows under master rows whose key column holds the same text. Execute sends the HTML to the
 * installed presenter or to a PDF, HTML or ODF file. PDF output goes through ReportDocument and
 * PaintReport, which lay the HTML out on A4 pages with a footer. The presenter is a single
 * process-wide pointer set by InstallReportPresenter.
 */
#include "reports/ReportEngine.h"

#include <kainjow/mustache.hpp>

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>
#include <QTextDocumentWriter>

#include "reports/DataConnection.h"

namespace orvex {
namespace {

using Data = kainjow::mustache::data;

// The function-local static starts as null; returning a reference lets InstallReportPresenter
// assign through it.
ReportPresenter*& Presenter() {
    static ReportPresenter* presenter = nullptr;
    return presenter;
}

// toStdString gives UTF-8, and every key and value handed to the template goes through here.
std::string Utf8(const QString& text) {
    return text.toStdString();
}

Data ColourData(const QHash<QString, QString>& colours) {
    Data object;
    for (auto it = colours.cbegin(); it != colours.cend(); ++it) object.set(Utf8(it.key()), Utf8(it.value()));
    return object;
}

// One connection's rows, read whole, each with its values by column name.
struct ConnectionRows {
    QStringList columns;
    QList<QStringList> values;
    QList<QHash<QString, QString>> colours;
};

// Open comes first because a query's columns are known only once it has run. Restore runs on both
// the normal and the throwing path, and the rethrow stops the whole render.
ConnectionRows ReadConnection(DataConnection& connection) {
    ConnectionRows result;
    connection.Open();
    try {
        // A query's columns are known once it has run.
        for (const ReportColumn& column : connection.Cols()) result.columns.append(column.name);
        connection.First();
        while (!connection.Eof()) {
            // A row rejected by Validate is skipped entirely, but Next still advances.
            if (connection.Validate()) {
                QStringList row = connection.Row();
                while (row.size() < result.columns.size()) row.append(QString());
                result.values.append(row);
                // Colours are taken right after Row, because Row is where connections set them.
                result.colours.append(connection.RowColours());
            }
            connection.Next();
        }
    } catch (...) {
        connection.Restore();
        throw;
    }
    connection.Restore();
    return result;
}

Data RowData(const ConnectionRows& rows, int row) {
    Data object;
    for (int c = 0; c < rows.columns.size(); ++c) object.set(Utf8(rows.columns[c]), Utf8(rows.values[row][c]));
    object.set("colours", ColourData(rows.colours[row]));
    // "n" is the 1-based position among the kept rows; for example, if the second query row fails
    // Validate, the third query row gets "2".
    object.set("n", Utf8(QString::number(row + 1)));
    return object;
}

bool Landscape(const QString& html) {
    // The layout asks for landscape through an attribute written content="landscape", found by a
    // plain substring search.
    return html.contains(QStringLiteral("content=\"landscape\""));
}

QPageLayout ReportPageLayout(bool landscape) {
    // Margins are in millimetres: 20 on the left, 12 at the top, 10 on the right and 12 at the
    // bottom.
    return QPageLayout(QPageSize(QPageSize::A4), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(20, 12, 10, 12), QPageLayout::Millimeter);
}

void SaveBytes(const QString& file, const QByteArray& bytes) {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing file as it was.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw FileError(QStringLiteral("Не вдалося записати файл \"%1\": %2").arg(file, out.errorString()));
}

}  // namespace

void InstallReportPresenter(ReportPresenter* presenter) {
    Presenter() = presenter;
}

ReportEngine::ReportEngine() = default;
ReportEngine::~ReportEngine() = default;

void ReportEngine::SetProjectFile(const QString& folder) {
    // Changing the folder clears the open flag, so the next Open checks the new folder.
    m_project = folder;
    m_open = false;
}

void ReportEngine::Open() {
    // Open only checks that the folder exists, and repeated calls do nothing.
    if (m_open) return;
    if (!QFileInfo(m_project).isDir())
        throw ReportError(QStringLiteral("Не знайдено папку шаблонів звітів \"%1\".").arg(QDir::toNativeSeparators(m_project)));
    m_open = true;
}

void ReportEngine::Close() {
    m_open = false;
    // Close clears the report and the detail links but keeps the parameters, the colours and the
    // connections.
    m_report.clear();
    m_details.clear();
}

void ReportEngine::SelectReport(const QString& name) {
    Open();
    const QString file = QDir(m_project).filePath(name + QStringLiteral(".html"));
    // An empty name is refused; otherwise the check would look for a bare ".html" file.
    if (name.isEmpty() || !QFileInfo(file).isFile())
        throw ReportError(QStringLiteral("Звіт \"%1\" не знайдено: немає шаблону \"%2\".")
                              .arg(name, QDir::toNativeSeparators(file)));
    m_report = name;
}

void ReportEngine::ClearParameters() {
    m_parameters.clear();
    m_colours.clear();
}

void ReportEngine::SetParameter(const QString& name, const QString& value) {
    m_parameters[name] = value;
}

void ReportEngine::SetObjectColour(const QString& object, const QString& colour) {
    m_colours[object] = colour;
}

void ReportEngine::AddConnection(DataConnection* connection) {
    m_connections.append(connection);
}

DataConnection* ReportEngine::Connection(const QString& name) const {
    for (DataConnection* c : m_connections)
        if (c->Name() == name) return c;
    return nullptr;
}

void ReportEngine::LinkDetail(const QString& master, const QString& detail, const QString& key) {
    m_details.append({master, detail, key});
}

void ReportEngine::SetDestination(ReportDestination destination, const QString& file) {
    m_destination = destination;
    m_file = file;
}

QString ReportEngine::LayoutText() const {
    // SelectReport must have succeeded before rendering.
    if (m_report.isEmpty()) throw ReportError(QStringLiteral("Звіт не вибрано."));
    const QString path = QDir(m_project).filePath(m_report + QStringLiteral(".html"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("Не вдалося прочитати шаблон звіту \"%1\": %2")
                              .arg(QDir::toNativeSeparators(path), file.errorString()));
    return QString::fromUtf8(file.readAll());
}

QString ReportEngine::ExecuteToHtml() {
    const QString layout = LayoutText();
    kainjow::mustache::mustache tmpl(Utf8(layout));
    // Parse errors are reported with the library's message before any connection is read.
    if (!tmpl.is_valid())
        throw ReportError(QStringLiteral("Помилка у шаблоні звіту \"%1\": %2")
                              .arg(m_report, QString::fromStdString(tmpl.error_message())));

    Data data;
    for (auto it = m_parameters.cbegin(); it != m_parameters.cend(); ++it) data.set(Utf8(it.key()), Utf8(it.value()));
    // Colours go under "colours" so that {{colours.Object}} resolves; a parameter of that name is
    // overwritten here.
    data.set("colours", ColourData(m_colours));

    // Only the connections the layout names are read; all of them before anything is rendered.
    QHash<QString, ConnectionRows> read;
    for (DataConnection* c : m_connections)
        if (layout.contains(u'#' + c->Name()) || layout.contains(u'^' + c->Name())) read.insert(c->Name(), ReadConnection(*c));

    // Each connection that was read becomes a top-level list under its name, detail connections
    // included.
    for (auto it = read.cbegin(); it != read.cend(); ++it) {
        const ConnectionRows& rows = it.value();
        Data list{Data::type::list};
        for (int r = 0; r < rows.values.size(); ++r) {
            Data row = RowData(rows, r);
            for (const DetailLink& link : m_details) {
                // A link is ignored when the layout does not name its detail connection.
                if (link.master != it.key() || !read.contains(link.detail)) continue;
                const ConnectionRows& detail = read[link.detail];
                const qsizetype masterKey = rows.columns.indexOf(link.key);
                const qsizetype detailKey = detail.columns.indexOf(link.key);
                Data details{Data::type::list};
                // When either side lacks the key column, the master row still gets an empty detail
                // list.
                if (masterKey >= 0 && detailKey >= 0)
                    for (int d = 0; d < detail.values.size(); ++d)
                        if (detail.values[d][detailKey] == rows.values[r][masterKey]) details.push_back(RowData(detail, d));
                // The matched rows sit under the detail's name inside the master row, so
                // {{#Master}}{{#Detail}} walks them.
                row.set(Utf8(link.detail), details);
            }
            list.push_back(row);
        }
        data.set(Utf8(it.key()), list);
    }

    std::string html = tmpl.render(data);
    // Errors raised during rendering are checked as well.
    if (!tmpl.is_valid())
        throw ReportError(QStringLiteral("Помилка у шаблоні звіту \"%1\": %2")
                              .arg(m_report, QString::fromStdString(tmpl.error_message())));
    return QString::fromStdString(html);
}

void ReportEngine::Execute() {
    // The HTML is built before the switch, so any failure throws before a destination is touched.
    const RenderedReport report{m_report, ExecuteToHtml()};
    switch (m_destination) {
    case ReportDestination::Preview:
        // With no presenter installed, preview and print silently do nothing.
        if (Presenter()) Presenter()->Preview(report);
        break;
    case ReportDestination::Printer:
        if (Presenter()) Presenter()->Print(report);
        break;
    case ReportDestination::Pdf:
        // m_file is used only by the file destinations.
        WriteReportPdf(report.html, m_file);
        break;
    case ReportDestination::Html:
        WriteReportHtml(report.html, m_file);
        break;
    case ReportDestination::Odf:
        WriteReportOdf(report.html, m_file);
        break;
    }
}

std::unique_ptr<QTextDocument> ReportDocument(const QString& html) {
    auto document = std::make_unique<QTextDocument>();
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPointSizeF(10);
    document->setDefaultFont(font);
    // The margin is zero because the page margins come from ReportPageLayout instead.
    document->setDocumentMargin(0);
    document->setHtml(html);
    // The landscape flag travels as a dynamic property so that PaintReport can pick the
    // orientation.
    document->setProperty("landscape", Landscape(html));
    return document;
}

void PaintReport(const QTextDocument& source, QPagedPaintDevice& device) {
    // The page layout must be set before the paint rectangle is read from it.
    device.setPageLayout(ReportPageLayout(source.property("landscape").toBool()));
    // Drawing uses a clone, so the caller's document keeps its own page size and paint device; the
    // flag is copied across explicitly.
    std::unique_ptr<QTextDocument> document(source.clone());
    document->setProperty("landscape", source.property("landscape"));
    document->documentLayout()->setPaintDevice(&device);
    const QRectF page = device.pageLayout().paintRectPixels(device.logicalDpiX());

    QFont footerFont(QStringLiteral("DejaVu Sans"));
    footerFont.setPointSizeF(8);
    QPainter painter(&device);
    painter.setFont(footerFont);
    // The footer band is two text lines high and the body takes the rest; for example, a page 2000
    // px tall with a 40 px font height gives an 80 px footer and a 1920 px body.
    const qreal footer = painter.fontMetrics().height() * 2.0;
    const QSizeF body(page.width(), page.height() - footer);
    document->setPageSize(body);
    // An empty document still prints one page.
    const int pages = qMax(1, document->pageCount());

    for (int p = 0; p < pages; ++p) {
        if (p > 0) device.newPage();
        painter.save();
        // Shifting up by p body heights and clipping to that band draws only page p's slice; for
        // example, with p=2 and a 1920 px body, the band runs from y 3840 to 5760.
        painter.translate(0, -p * body.height());
        const QRectF visible(0, p * body.height(), body.width(), body.height());
        painter.setClipRect(visible);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = visible;
        context.palette.setColor(QPalette::Text, Qt::black);
        document->documentLayout()->draw(&painter, context);
        // The painter is restored before the footer, so the shift and the clip do not apply to it.
        painter.restore();
        painter.setFont(footerFont);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, body.height(), body.width(), footer), Qt::AlignRight | Qt::AlignBottom,
                         QStringLiteral("Сторінка %1 з %2").arg(p + 1).arg(pages));
    }
}

void WriteReportPdf(const QString& html, const QString& file) {
    const std::unique_ptr<QTextDocument> document = ReportDocument(html);
    {
        QPdfWriter writer(file);
        writer.setResolution(300);
        writer.setCreator(QStringLiteral("Orvex"));
        PaintReport(*document, writer);
    }
    // The file's existence and a nonzero size are the only signs checked that writing succeeded.
    if (!QFileInfo(file).isFile() || QFileInfo(file).size() == 0)
        throw FileError(QStringLiteral("Не вдалося записати файл \"%1\".").arg(file));
}

void WriteReportHtml(const QString& html, const QString& file) {
    SaveBytes(file, html.toUtf8());
}

void WriteReportOdf(const QString& html, const QString& file) {
    const std::unique_ptr<QTextDocument> document = ReportDocument(html);
    // The "odf" format of QTextDocumentWriter writes an OpenDocument text file.
    QTextDocumentWriter writer(file, "odf");
    if (!writer.write(document.get()))
        throw FileError(QStringLiteral("Не вдалося записати файл \"%1\".").arg(file));
}

}  // namespace orvex
