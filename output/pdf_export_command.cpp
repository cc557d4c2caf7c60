// PDF export: the export copy and its hand-over to the suite, or the dialog
// loop, the checks of the target and the plug-in's conversion with progress.
#include "pdf_export_command.h"

#include "atomic_file.h"
#include "display_string.h"
#include "event_wait.h"
#include "kit_file.h"
#include "kit_formats.h"
#include "message_box.h"
#include "message_ids.h"
#include "mf_pdfplugin.h"
#include "page_store.h"
#include "pdf_export_host.h"
#include "save_as_command.h"
#include "save_host.h"
#include "string_table.h"
#include "suite_hand_over.h"
#include "suite_texts.h"
#include "suite_window.h"
#include "temp_name.h"
#include "utf16_text.h"

#include <wx/app.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <atomic>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>

namespace {

// Copy-data kind of the export request.
constexpr uint32_t kSuiteExportPdf = 0;
constexpr const char* kPdfExtension = "pdf";
// Longest file name and path the export takes, in characters (UTF-16 units).
constexpr size_t kMaxNameChars = 200;
constexpr size_t kMaxPathChars = 255;
// While the plug-in converts, the window is looked after this often.
constexpr int kConvertPollMs = 20;

// Bytes the caller may still write in folder; false when the system cannot say.
bool FreeBytes(const std::string& folder, uint64_t& bytes) {
    struct statvfs fs;
    if (statvfs(folder.empty() ? "/" : folder.c_str(), &fs) != 0) return false;
    bytes = uint64_t(fs.f_bavail) * uint64_t(fs.f_frsize);
    return true;
}

// What the plug-in converts: the working file when it is a TIFF or a JPEG
// file, which the plug-in reads as they are; a document of another format
// (PNG, BMP, GIF, PNM, JPEG 2000) as a Deflate TIFF made from it in the
// temporary folder, lossless, removed again when the conversion is done.
class PluginSource {
public:
    explicit PluginSource(const std::string& workPath) : m_path(workPath) {
        KitFileInfo info;
        if (KitGetFileInfo(workPath, info, 0) < 0) return;
        const KitContainer container = KitContainerOf(info.format);
        if (container == KitContainer::Tiff || container == KitContainer::Jpeg) return;
        std::string temporary;
        const int fd = CreateTempFile(FolderOf(workPath), int(getpid()), temporary);
        if (fd < 0) return;
        close(fd);
        m_temporary = temporary;
        if (KitConvertFile(workPath, temporary, KIT_FMT_TIFF_DEFLATE, 0, 0) == KIT_SUCCESS) m_path = temporary;
    }
    ~PluginSource() {
        if (!m_temporary.empty()) unlink(m_temporary.c_str());
    }
    PluginSource(const PluginSource&) = delete;
    PluginSource& operator=(const PluginSource&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    std::string m_temporary;
};

}  // namespace

void CPdfExportCommand::Run() {
    CPageStore* store = m_host.GetPageStore();
    if (!store) return;
    std::string documentPath;
    bool toSuite = false;
    {
        wxBusyCursor wait;
        if (!m_saveAs.WaitForWorkCopy()) return;
        documentPath = store->GetOriginalPath();
        toSuite = !IsStandaloneMode() && FindSuiteWindow();
        if (!toSuite) {
            // The plug-in converts the working file: it takes every edit, and
            // no copy is made that nobody would read.
            if (!m_saveAs.MergeEdits(OrderRewrite::WhenReordered)) return;
            store->CommitCurrentPage(false, false, {});
            m_host.ClearHistory();
        }
    }
    const std::string baseName = DocumentBaseName(documentPath, false);
    if (toSuite)
        HandToSuite(baseName);
    else
        ExportWithPlugin(baseName);
}

void CPdfExportCommand::HandToSuite(const std::string& baseName) {
    std::string exportCopy;
    int written = PAGE_STORE_FAILED;
    {
        wxBusyCursor wait;
        written = m_saveAs.WriteEditedCopy(kExportCopySuffix, OrderRewrite::WhenReordered, exportCopy);
    }
    // A copy that was not written is never offered to the suite.
    if (written != PAGE_STORE_OK) {
        wxLogError("Export: writing the copy %s failed (result %d)", DisplayString(exportCopy), written);
        return;
    }
    wxBusyCursor wait;
    HandOverToSuite(kSuiteExportPdf, "Export", exportCopy, baseName);
}

void CPdfExportCommand::ExportWithPlugin(const std::string& baseName) {
    CPageStore* store = m_host.GetPageStore();
    for (;;) {
        std::string out;
        if (!m_exportHost.RunCompactPdfDialog(baseName, kPdfTypeText, out)) return;
        wxBusyCursor wait;
        const std::string source = store->GetWorkPath();
        switch (CheckTarget(source, out)) {
            case PdfTargetCheck::AskAgain: continue;
            case PdfTargetCheck::Stop: return;
            case PdfTargetCheck::Ok: break;
        }
        Convert(source, out);
        return;
    }
}

PdfTargetCheck CPdfExportCommand::CheckTarget(const std::string& source, std::string& out) {
    KitFileInfo work;
    const uint64_t needed = KitGetFileInfo(source, work, 0) >= 0 ? work.fileSize : 0;
    uint64_t available = 0;
    if (FreeBytes(FolderOf(out), available) && available < needed) {
        ShowMessage(MSG_PDF_NO_DISK_SPACE, 0, MB_OK);
        return PdfTargetCheck::Stop;
    }
    const size_t dot = out.find_last_of('.');
    if (dot == std::string::npos || out.compare(dot + 1, std::string::npos, kPdfExtension) != 0) out += ".pdf";
    const size_t slash = out.find_last_of('/');
    if (Utf16Length(slash == std::string::npos ? out : out.substr(slash + 1)) > kMaxNameChars) {
        ShowMessage(MSG_PDF_NAME_TOO_LONG, CAPTION_APP, MB_ICONHAND);
        return PdfTargetCheck::AskAgain;
    }
    if (Utf16Length(out) > kMaxPathChars) {
        ShowMessage(MSG_PDF_PATH_TOO_LONG, CAPTION_APP, MB_ICONHAND);
        return PdfTargetCheck::AskAgain;
    }
    KitFileInfo info;
    if (KitGetFileInfo(source, info, KIT_INFO_TOTAL_PAGES) < 0 || info.totalPages < 1) {
        ShowMessage(MSG_PDF_SOURCE_UNREADABLE, CAPTION_APP, MB_ICONHAND);
        return PdfTargetCheck::Stop;
    }
    return PdfTargetCheck::Ok;
}

void CPdfExportCommand::Convert(const std::string& workPath, const std::string& out) {
    const PluginSource pluginSource(workPath);
    const std::string& source = pluginSource.Path();
    std::atomic<int> page{0}, pageCount{0};
    std::atomic<bool> done{false};
    int result = MF_PDF_ENTRY_MISSING;
    bool loaded = false;
    std::thread worker([&] {
        // The window looks at the page on its own turns: waking it for every
        // page would take the processor from the conversion.
        loaded = MfRunPdfPlugin(MfPluginFolder(), source, out, result, [&](int p, int n) {
            pageCount = n;
            page = p;
        });
        done = true;
        wxWakeUpIdle();
    });
    {
        // The window repaints and shows the progress; nothing else runs meanwhile.
        wxWindowDisabler noInput;
        int shown = 0;
        DispatchEventsUntil([&] { return done.load(); }, kConvertPollMs, [&] {
            if (page == shown) return;
            shown = page;
            m_exportHost.ShowProgress(
                FormatStringText(MSG_PDF_EXPORT_PROGRESS, {std::to_string(shown), std::to_string(pageCount.load())}));
        });
    }
    worker.join();
    m_exportHost.ShowProgress("");
    if (!loaded) {
        wxLogError("Export: the PDF plug-in could not be loaded from %s", DisplayString(MfPluginFolder()));
        return;
    }
    if (result == 0)
        wxLogMessage("Export: wrote %s", DisplayString(out));
    else
        wxLogError("Export: converting %s into %s failed (result %d)", DisplayString(source),
                   DisplayString(out), result);
    m_exportHost.ReportResult(result);
}
