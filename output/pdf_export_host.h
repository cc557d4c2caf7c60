// What PDF export needs of the editor beyond what saving needs: its folder
// and name dialog, the report of the plug-in's result as the page commands
// report theirs, and the status bar for its progress. The image view gives
// it; tests give their own.
#pragma once

#include <string>

class IPdfExportHost {
public:
    virtual ~IPdfExportHost() = default;

    // The compact-PDF dialog, modal, proposing defaultName (no extension) with
    // the one file type typeText; true on OK with the full path it built.
    virtual bool RunCompactPdfDialog(const std::string& defaultName, const std::string& typeText,
                                     std::string& path) = 0;
    // A listed failure code shows its message and drops the newest undo step;
    // any other result burns the current page's pending strokes.
    virtual void ReportResult(int result) = 0;
    // Progress in the status bar; empty clears it.
    virtual void ShowProgress(const std::string& text) = 0;
};
