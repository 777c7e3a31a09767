#pragma once

#include <functional>

namespace orvex {

class Context;
class ReportSet;

// Shows a report in the preview window: `fill` prints it on the program's report set, whose
// destination is set to the preview first. Nothing without the report window; an error the
// printing throws is shown. True when the report was printed.
bool PreviewReport(Context& ctx, const std::function<void(ReportSet&)>& fill);

}  // namespace orvex
