/*
 * Runs the application's report commands and supplies the window that shows or prints rendered
 * reports. The constructor creates a ReportSet on the database and a PreviewPresenter, and
 * installs that presenter through InstallReportPresenter. The destructor removes it again.
 * Main-menu reports check rights, ask for the doctor and period through the shared TSetPeriodForm
 * in AskPeriod, set the engine's destination to Preview and run the report inside Guarded. The
 * schedule prints skip the period dialog.
 */
#include "reports/TReportForm.h"

#include <QAction>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>
#include <QToolBar>

#include "app/Windows.h"
#include "core/Context.h"
#include "core/Prompt.h"
#include "reports/TSetPeriodForm.h"
#include "users/Accounts.h"

namespace orvex {
namespace {

// Saves a report shown in the preview: PDF, HTML or ODF text, by the name's extension.
void SaveReport(const RenderedReport& report, QWidget* /*parent*/) {
    const QString file = ChooseSaveFile(QStringLiteral("Зберегти звіт"), {},
                                        QStringLiteral("Документ PDF (*.pdf);;Web-сторінка (HTML) (*.html *.htm);;"
                                                       "Текстовий документ ODF (*.odt)"));
    if (file.isEmpty()) return;
    Guarded([&] {
        const QString ext = QFileInfo(file).suffix().toLower();
        // The suffix is compared in lower case. Any other suffix goes to PDF with ".pdf" added:
        // "a.PDF" is kept as it is, "a" becomes "a.pdf" and "a.txt" becomes "a.txt.pdf".
        if (ext == u"html" || ext == u"htm")
            WriteReportHtml(report.html, file);
        else if (ext == u"odt")
            WriteReportOdf(report.html, file);
        else
            WriteReportPdf(report.html, ext == u"pdf" ? file : file + QStringLiteral(".pdf"));
    });
}

class PreviewPresenter : public ReportPresenter {
public:
    void Preview(const RenderedReport& report) override {
        // The document must outlive the dialog, because the paintRequested handler paints from it
        // each time the preview repaints.
        const std::unique_ptr<QTextDocument> document = ReportDocument(report.html);
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(QStringLiteral("Друк"));
        QPrintPreviewDialog preview(&printer);
        preview.setWindowTitle(QStringLiteral("Перегляд перед друком"));
        preview.resize(900, 700);
        QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                         [&](QPrinter* p) { PaintReport(*document, *p); });
        // The save action is added to the first toolbar found in the dialog. If there is none, the
        // preview has no save action.
        if (auto* bar = preview.findChild<QToolBar*>()) {
            bar->addSeparator();
            QAction* save = bar->addAction(QStringLiteral("Зберегти у файл..."));
            save->setToolTip(QStringLiteral("Зберегти у файл: PDF, Web-сторінка (HTML), текст ODF"));
            // Capturing report and preview by reference works because exec below blocks until the
            // dialog closes, inside this method.
            QObject::connect(save, &QAction::triggered, &preview, [&] { SaveReport(report, &preview); });
        }
        preview.exec();
    }

    void Print(const RenderedReport& report) override {
        const std::unique_ptr<QTextDocument> document = ReportDocument(report.html);
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(QStringLiteral("Друк"));
        QPrintDialog dialog(&printer);
        dialog.setWindowTitle(QStringLiteral("Друк"));
        // A cancelled print dialog paints nothing.
        if (dialog.exec() == QDialog::Accepted) PaintReport(*document, printer);
    }
};

}  // namespace

TReportForm::TReportForm(Context& ctx, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_reports(std::make_unique<ReportSet>(ctx.db)),
      m_presenter(std::make_unique<PreviewPresenter>()) {
    setWindowTitle(QStringLiteral("Звіти"));
    InstallReportPresenter(m_presenter.get());
}

void TReportForm::UsePreviewWindow() {
    InstallReportPresenter(m_presenter.get());
}

TReportForm::~TReportForm() {
    // Removes the presenter before m_presenter is destroyed with the form, so nothing is left
    // pointing at it.
    InstallReportPresenter(nullptr);
}

// Returns false when there is no period window or the user cancels. With a day, the dialog starts
// on that day with the kind locked to Day. Without one, no presets are given and the kind stays
// free. Entry 0, "all doctors", leaves request.doctor at its default.
bool TReportForm::AskPeriod(ReportRequest& request, std::optional<QDate> day) {
    TSetPeriodForm* period = m_ctx.windows.setPeriod.get();
    if (!period) return false;
    const TSetPeriodForm::Result r =
        day ? period->Choose(day, PeriodKind::Day, true) : period->Choose({}, {}, false);
    if (!r.confirmed) return false;
    request.doctorText = r.doctorText;
    if (r.doctorIndex > 0) request.doctor = m_ctx.logins.UserNumberAt(r.doctorIndex);
    request.start = r.start;
    request.end = r.end;
    return true;
}

void TReportForm::PrintFinancial() {
    // Both the rep and pvis rights are required. Because of short-circuit evaluation, the
    // administrator password is asked for only when both are present.
    if (!(m_ctx.user.rights.rep && m_ctx.user.rights.pvis) || !AdminPasswordPrompt()) return;
    ReportRequest request;
    if (!AskPeriod(request, {})) return;
    m_reports->engine().SetDestination(ReportDestination::Preview);
    Guarded([&] { m_reports->PrintFinancial(request); });
}

void TReportForm::PrintCommonFinancial() {
    if (!(m_ctx.user.rights.rep && m_ctx.user.rights.pvis) || !AdminPasswordPrompt()) return;
    ReportRequest request;
    if (!AskPeriod(request, {})) return;
    m_reports->engine().SetDestination(ReportDestination::Preview);
    Guarded([&] { m_reports->PrintCommonFinancial(request); });
}

void TReportForm::PrintDailyTreatment(const QDate& day) {
    if (!m_ctx.user.rights.rep) return;
    ReportRequest request;
    if (!AskPeriod(request, day)) return;
    m_reports->engine().SetDestination(ReportDestination::Preview);
    Guarded([&] { m_reports->PrintDailyTreatment(request); });
}

void TReportForm::PrintForm037(const QDate& day) {
    if (!m_ctx.user.rights.rep) return;
    ReportRequest request;
    if (!AskPeriod(request, day)) return;
    m_reports->engine().SetDestination(ReportDestination::Preview);
    // Form 037 also receives today's date along with the chosen period.
    Guarded([&] { m_reports->PrintForm037(request, QDate::currentDate()); });
}

void TReportForm::PrintDayList(const QDate& day) {
    // The schedule prints check no rights and ask for no period.
    m_reports->engine().SetDestination(ReportDestination::Preview);
    Guarded([&] {
        m_reports->PrintDayList(DayGridRows(m_ctx.db, day), m_ctx.user.number, m_ctx.user.name, day);
    });
}

void TReportForm::PrintWeek(const QDate& day, int doctor, const QString& doctorText) {
    m_reports->engine().SetDestination(ReportDestination::Preview);
    Guarded([&] {
        QStringList headings;
        // There are seven headings, one per day counted from WeekStart(day): if that is a Monday,
        // they run from Monday to Sunday.
        for (int d = 0; d < 7; ++d) headings.append(WeekDateHeading(WeekStart(day).addDays(d)));
        m_reports->PrintWeek(WeekGridRows(m_ctx.db, day), doctor, doctorText, headings,
                             QDateTime::currentDateTime());
    });
}

void TReportForm::PrintReminders(const Rows& list, const QString& doctorText, const QDate& day) {
    m_reports->engine().SetDestination(ReportDestination::Preview);
    Guarded([&] { m_reports->PrintReminders(list, doctorText, day, QDate::currentDate()); });
}

void TReportForm::PrintAudit(const Rows& lines, const QString& heading) {
    m_reports->engine().SetDestination(ReportDestination::Preview);
    Guarded([&] { m_reports->PrintAudit(lines, heading, QDate::currentDate()); });
}

}  // namespace orvex
