// Unexpected-fault reporting (message 174), installed by the application.
#include "fault_report.h"

#include <atomic>
#include <utility>

// Counts unexpected faults and calls the installed reporter, if any; the function-local static is
// built on first use, so installing never meets an unconstructed object.
static std::function<void()>& Reporter() {
    static std::function<void()> reporter;
    return reporter;
}
static std::atomic<int> s_nFaults{0};

void SetFaultReporter(std::function<void()> reporter) { Reporter() = std::move(reporter); }

void ReportUnexpectedFault() {
    ++s_nFaults;
    if (Reporter()) Reporter()();
}

int GetReportedFaultCount() { return s_nFaults.load(); }
