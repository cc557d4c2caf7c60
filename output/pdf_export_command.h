// PDF export: with the suite, the edited document is written to an export
// copy beside the working file (working path + "2.tmp"; untouched pages keep
// their bytes) and handed over as a 520-byte copy-data block (dwData 0).
// Without it the edits go into the working file, the user picks a folder and
// name in the compact-PDF dialog, and the plug-in, loaded from the program's
// folder, converts the working file on a thread of its own while the window
// repaints and the status bar tells the page it is on; the PDF is written
// beside its target and renamed into place. Both clear the history.
#pragma once

#include <string>

class CSaveAsCommand;
class IPdfExportHost;
class ISaveHost;

// What the export asks before converting.
enum class PdfTargetCheck { Ok, AskAgain, Stop };

class CPdfExportCommand {
public:
    CPdfExportCommand(ISaveHost& host, IPdfExportHost& exportHost, CSaveAsCommand& saveAs)
        : m_host(host), m_exportHost(exportHost), m_saveAs(saveAs) {}
    CPdfExportCommand(const CPdfExportCommand&) = delete;
    CPdfExportCommand& operator=(const CPdfExportCommand&) = delete;

    void Run();

    // The file type the dialog offers.
    static constexpr const char* kPdfTypeText = "PDF Files(*.pdf)";
    // Appended to the working path to name the export copy.
    static constexpr const char* kExportCopySuffix = "2.tmp";

private:
    // Writes the export copy and hands it to the suite.
    void HandToSuite(const std::string& baseName);
    // The dialog, the checks and the conversion, until the user cancels or
    // the conversion ran.
    void ExportWithPlugin(const std::string& baseName);
    // The free space beside out, the ".pdf" ending, the name's and the path's
    // lengths and the working file's information; each refusal shown.
    PdfTargetCheck CheckTarget(const std::string& source, std::string& out);
    // The plug-in's conversion of the working file into out, with the window
    // kept alive; the result reported.
    void Convert(const std::string& workPath, const std::string& out);

    ISaveHost& m_host;
    IPdfExportHost& m_exportHost;
    CSaveAsCommand& m_saveAs;
};
