#pragma once

#include <QList>

#include "reports/ReportEngine.h"

namespace orvex::test {

// Keeps what the reports would have shown on screen or sent to a printer. Header only: the test
// support library stays below the reports.
class RecordingPresenter : public ReportPresenter {
public:
    void Preview(const RenderedReport& report) override {
        previews.append(report);
        shown.append(report);
    }
    void Print(const RenderedReport& report) override {
        printed.append(report);
        shown.append(report);
    }
    QList<RenderedReport> previews;
    QList<RenderedReport> printed;
    QList<RenderedReport> shown;  // both, in order
};

}  // namespace orvex::test
