/*
 * Points the report window's report set at the preview, then runs the caller's fill on it under
 * Guarded; without that window it returns false at once.
 */
#include "reports/ReportPreview.h"

#include "app/Windows.h"
#include "core/Context.h"
#include "core/Prompt.h"
#include "reports/TReportForm.h"

namespace orvex {

bool PreviewReport(Context& ctx, const std::function<void(ReportSet&)>& fill) {
    if (!ctx.windows.report) return false;
    ReportSet& reports = ctx.windows.report->reports();
    reports.engine().SetDestination(ReportDestination::Preview);
    return Guarded([&] { fill(reports); });
}

}  // namespace orvex
