// The one message raised below the commands for an unexpected fault inside an
// image operation (message 174). The application installs the reporter; until
// then a fault is only counted, so library code never needs the user interface.
#pragma once

#include <functional>

void SetFaultReporter(std::function<void()> reporter);
void ReportUnexpectedFault();
int GetReportedFaultCount();
