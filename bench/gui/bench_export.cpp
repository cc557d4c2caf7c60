// PDF export figures in the real editor under Xvfb: exporting a 200-page G4
// document from the command to the finished PDF, the compact-PDF dialog
// answered by script, against tiff2pdf of the same document in the same run;
// and the size of the PDF against tiff2pdf's.
#include "figure.h"

#include "bench_pages.h"
#include "bench_session.h"
#include "command_ids.h"
#include "editor_session.h"
#include "image_view.h"
#include "kit_file.h"
#include "kit_formats.h"
#include "message_box.h"
#include "save_as_compact_pdf.h"
#include "selected_folder.h"

#include <wx/combobox.h>

#include <cstdlib>
#include <filesystem>

namespace {

constexpr int kRuns = 11;
constexpr int kPages = 200;

// One pass of the dialog: the folder and name set, OK pressed.
void AnswerDialog(DialogScript& script, const std::string& folder) {
    script.QueueStep([folder](wxDialog& dialog) {
        auto* d = dynamic_cast<CSaveAsCompactPDF*>(&dialog);
        if (!d) return;
        d->GetFolderBrowser()->SetSelectedFolder(folder);
        if (auto* name = dynamic_cast<wxComboBox*>(d->FindWindow(IDC_PDF_NAME))) name->ChangeValue("export");
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        d->ProcessWindowEvent(ok);
    });
}

}  // namespace

ORVEL_FIGURES(std::vector<std::string>({"export_200_g4_vs_tiff2pdf", "export_size_vs_tiff2pdf"}), [] {
    const std::string doc = BenchDir() + "/export_g4.tif";
    for (int i = 0; i < kPages; ++i) KitSavePage(doc, *BenchTextPage(uint32_t(i)), KIT_FMT_TIFF_CCITT_G4, 0, 2, KIT_SAVE_APPEND);
    const std::string folder = BenchDir() + "/export";
    std::filesystem::create_directories(folder);
    const std::string ours = folder + "/export.pdf", theirs = BenchDir() + "/export_tiff2pdf.pdf";

    EditorSession s;
    if (!OpenAndSettle(s, doc)) return std::vector<double>{};
    // The two alternate, so that a slower moment of the machine falls on both;
    // the first pair warms the caches.
    const std::string cmd = "tiff2pdf -o '" + theirs + "' '" + doc + "'";
    std::vector<double> exportMs, tiff2pdfMs;
    for (int run = 0; run <= kRuns; ++run) {
        std::filesystem::remove(ours);
        MessageScript messages;
        DialogScript dialogs;
        AnswerDialog(dialogs, folder);
        wxCommandEvent command(wxEVT_MENU, ID_FILE_EXPORT_PDF);
        const double exported = ElapsedMs([&] { s.View()->ProcessEvent(command); });
        if (!messages.Shown().empty() || !std::filesystem::exists(ours)) return std::vector<double>{};
        s.RunUntil([n = 0]() mutable { return ++n > 10; });
        const double converted = ElapsedMs([&] {
            if (std::system(cmd.c_str()) != 0) std::abort();
        });
        if (run == 0) continue;
        exportMs.push_back(exported);
        tiff2pdfMs.push_back(converted);
    }
    return std::vector<double>{MedianOf(exportMs) / MedianOf(tiff2pdfMs),
                               double(std::filesystem::file_size(ours)) / double(std::filesystem::file_size(theirs))};
});
