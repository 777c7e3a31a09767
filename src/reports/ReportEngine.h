#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <memory>

#include "core/Errors.h"

class QPagedPaintDevice;
class QTextDocument;

namespace orvex {

class DataConnection;

// A report that cannot be made: no layout folder, an unknown report, a layout with a mistake.
class ReportError : public Error {
public:
    using Error::Error;
};

enum class ReportDestination { Preview, Printer, Pdf, Html, Odf };

// A report made ready for its destination: the HTML text and the title of its window or job.
struct RenderedReport {
    QString name;
    QString html;
};

// Shows a report on screen or sends it to a printer; the windows install the real one (the preview
// window and the print dialog), tests one that records.
class ReportPresenter {
public:
    virtual ~ReportPresenter() = default;
    virtual void Preview(const RenderedReport& report) = 0;
    virtual void Print(const RenderedReport& report) = 0;
};
void InstallReportPresenter(ReportPresenter* presenter);  // not owned; nullptr: nothing is shown

// The printed reports. Every print goes the same way: open the project (the folder of layouts),
// select a report by its short name, clear and set its parameters, execute to the destination,
// close. A layout is a Mustache HTML file <name>.html in the project folder; its parameters are
// {{name}}, each data connection it names is a list of rows ({{#DayPrintConnection}}…), and a layout
// object's colour is {{colours.Object}}.
class ReportEngine {
public:
    ReportEngine();
    ~ReportEngine();
    ReportEngine(const ReportEngine&) = delete;
    ReportEngine& operator=(const ReportEngine&) = delete;

    void SetProjectFile(const QString& folder);
    const QString& ProjectFile() const { return m_project; }
    void Open();  // throws ReportError when the folder is missing; no-op when open
    void Close();
    bool IsOpen() const { return m_open; }

    // Throws ReportError naming the report when the project has no such layout.
    void SelectReport(const QString& name);
    const QString& SelectedReport() const { return m_report; }
    void ClearParameters();
    void SetParameter(const QString& name, const QString& value);
    QString Parameter(const QString& name) const { return m_parameters.value(name); }
    // The font colour or colour of a named layout object, as an HTML colour ("#ffffff").
    void SetObjectColour(const QString& object, const QString& colour);

    // The connections a layout may name; the engine does not own them.
    void AddConnection(DataConnection* connection);
    DataConnection* Connection(const QString& name) const;
    // Places, in each row of the master, the detail's rows with the same key (the history's sections
    // under each visit).
    void LinkDetail(const QString& master, const QString& detail, const QString& key);
    void ClearDetails() { m_details.clear(); }

    void SetDestination(ReportDestination destination, const QString& file = {});
    ReportDestination Destination() const { return m_destination; }

    // Renders the selected report to its destination. The data is read whole first: a failing query
    // throws and nothing is produced.
    void Execute();
    // Renders the selected report to HTML text (file output and tests).
    QString ExecuteToHtml();

private:
    QString LayoutText() const;
    struct DetailLink {
        QString master;
        QString detail;
        QString key;
    };

    QString m_project;
    bool m_open = false;
    QString m_report;
    QMap<QString, QString> m_parameters;
    QHash<QString, QString> m_colours;
    QList<DataConnection*> m_connections;
    QList<DetailLink> m_details;
    ReportDestination m_destination = ReportDestination::Preview;
    QString m_file;
};

// The document a report's HTML makes, in the fonts the program ships with (DejaVu), A4 pages.
std::unique_ptr<QTextDocument> ReportDocument(const QString& html);
// Prints a report document page by page onto a printer or PDF writer, "Сторінка N з M" at the foot.
void PaintReport(const QTextDocument& document, QPagedPaintDevice& device);
// File output; each throws FileError when the file cannot be written.
void WriteReportPdf(const QString& html, const QString& file);
void WriteReportHtml(const QString& html, const QString& file);
void WriteReportOdf(const QString& html, const QString& file);

}  // namespace orvex
