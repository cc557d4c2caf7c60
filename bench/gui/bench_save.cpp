// Save figures in the real editor under Xvfb: Save of a 200-page bilevel and
// a 50-page colour document of 300 dpi A4 pages after editing one page, each
// against `cp` of the saved file in the same run, and against `cp` followed by
// `sync` of the copy (Save flushes the new file before it replaces the old);
// and the saved file's size after 20 write-backs of edited pages against the
// same pages written once.
#include "figure.h"

#include "bench_pages.h"
#include "bench_session.h"
#include "command_ids.h"
#include "editor_session.h"
#include "image_view.h"
#include "kit_file.h"
#include "kit_formats.h"
#include "main_frame.h"
#include "orvel_app.h"
#include "page_store.h"
#include "thumbnail_view.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <utility>

namespace {

// Saves and copies of each figure; each Save lasts 0.2 to 2 s.
constexpr int kRuns = 7;

using PageMaker = KitBitmapPtr (*)(uint32_t seed);

std::string WriteDocument(const std::string& name, int pages, int format, PageMaker make) {
    const std::string path = BenchDir() + "/" + name;
    std::remove(path.c_str());  // an earlier pass wrote it: the pages are appended
    for (int i = 0; i < pages; ++i) KitSavePage(path, *make(uint32_t(i)), format, 0, 2, KIT_SAVE_APPEND);
    return path;
}

void ReplaceCurrentPage(EditorSession& s, KitBitmapPtr content) {
    CPageImage* page = s.View()->GetCurrentImage();
    page->Attach(std::move(content));
    page->SetModified(true);
}

// A text page with rows dropped from its bottom: a page of another size.
KitBitmapPtr ShorterTextPage(uint32_t seed, int rowsDropped) {
    const KitBitmapPtr full = BenchTextPage(seed);
    auto page = std::make_unique<KitBitmap>();
    KitAllocBitmap(*page, full->width, full->height - rowsDropped, 1, false);
    page->xResolution = full->xResolution;
    page->yResolution = full->yResolution;
    page->palette = full->palette;
    for (int y = 0; y < page->height; ++y) std::memcpy(page->Row(y), full->Row(y), page->bytesPerRow);
    return page;
}

// Median Save after an edit of the current page over the median `cp` of the
// saved file, and over the median `cp` and `sync` of the copy. These wait on
// the disk and on starting processes more than on a core: the median, over
// the runner's passes too.
std::vector<double> SaveAgainstCopy(const std::string& name, int pages, int format, PageMaker make) {
    const std::string doc = WriteDocument(name, pages, format, make);
    // Each session: its saves, then its copies, then its copies made durable.
    const std::vector<double> runs = PoolSessions(3, [&] {
        EditorSession s;
        if (!OpenAndSettle(s, doc)) return std::vector<double>{};
        // The window has shown the edit before Save is pressed, and has repainted
        // after it before the next edit: one Save's repaint is not the next one's.
        // It also writes out what the machine still holds unwritten: a Save makes
        // its file durable, and the file system would otherwise make it wait for
        // every earlier write too (a build, the figure before).
        const auto settle = [&] {
            const int painted = s.View()->GetPaintCount();
            s.View()->GetCanvas()->Refresh();
            s.RunUntil([&] { return s.View()->GetPaintCount() > painted; }, 5000);
            ::sync();
        };
        std::vector<double> save, copy, durableCopy;
        for (int run = 0; run < kRuns; ++run) {
            ReplaceCurrentPage(s, make(uint32_t(1000 + run)));
            settle();
            wxCommandEvent command(wxEVT_MENU, ID_FILE_SAVE);
            save.push_back(ElapsedMs([&] { s.View()->ProcessEvent(command); }));
            settle();
        }
        const std::string target = doc + ".cp";
        const std::string cp = "cp '" + doc + "' '" + target + "'";
        const std::string cpSync = cp + " && sync '" + target + "'";
        for (int run = 0; run < kRuns; ++run)
            for (auto [command, times] : {std::pair{&cp, &copy}, std::pair{&cpSync, &durableCopy}}) {
                times->push_back(ElapsedMs([&] {
                    if (std::system(command->c_str()) != 0) std::abort();
                }));
                std::filesystem::remove(target);
            }
        if (CPageStore* store = s.Store()) store->SetModified(false);
        std::vector<double> times = save;
        times.insert(times.end(), copy.begin(), copy.end());
        times.insert(times.end(), durableCopy.begin(), durableCopy.end());
        return times;
    });
    if (runs.empty()) return {};
    std::vector<double> save, copy, durableCopy;
    for (size_t i = 0; i < runs.size(); ++i) {
        const size_t part = (i % (3 * kRuns)) / kRuns;
        (part == 0 ? save : part == 1 ? copy : durableCopy).push_back(runs[i]);
    }
    return {MedianOf(save) / MedianOf(copy), MedianOf(save) / MedianOf(durableCopy)};
}

}  // namespace

ORVEL_FIGURES_IN_PASSES(std::vector<std::string>({"save_200_g4_vs_cp", "save_200_g4_vs_cp_sync"}), [] {
    return SaveAgainstCopy("save_g4.tif", 200, KIT_FMT_TIFF_CCITT_G4, BenchTextPage);
});

ORVEL_FIGURES_IN_PASSES(std::vector<std::string>({"save_200_bilevel_vs_cp", "save_200_bilevel_vs_cp_sync"}), [] {
    return SaveAgainstCopy("save_bilevel.tif", 200, KIT_FMT_TIFF, BenchTextPage);
});

// One page of a 200-page G4 document turned and saved: the saved file against the original.
ORVEL_FIGURES(std::vector<std::string>({"saved_size_g4_200_vs_original"}), [] {
    const std::string doc = WriteDocument("turned_g4.tif", 200, KIT_FMT_TIFF_CCITT_G4, BenchTextPage);
    const double original = double(std::filesystem::file_size(doc));
    EditorSession s;
    if (!OpenAndSettle(s, doc)) return std::vector<double>{};
    for (const int id : {ID_ROTATE_RIGHT, ID_FILE_SAVE}) {
        wxCommandEvent command(wxEVT_MENU, id);
        s.View()->ProcessEvent(command);
    }
    return std::vector<double>{double(std::filesystem::file_size(doc)) / original};
});

ORVEL_FIGURES_IN_PASSES(std::vector<std::string>({"save_50_color_vs_cp", "save_50_color_vs_cp_sync"}), [] {
    return SaveAgainstCopy("save_colour.tif", 50, KIT_FMT_TIFF, BenchColourPage);
});

// 20 edits on 10 pages, each written back when the next page becomes current;
// every other edit changes the page's size, so its write-back is appended and
// leaves the old page's space behind. Then Save; the saved file against the
// same pages written afresh into one file; and the working file before Save
// against the same, the dead space that Save leaves out.
ORVEL_FIGURES(std::vector<std::string>({"saved_size_after_writebacks", "work_size_after_writebacks"}), [] {
    constexpr int kPages = 10, kWriteBacks = 20;
    const std::string doc = WriteDocument("writebacks.tif", kPages, KIT_FMT_TIFF_CCITT_G4, BenchTextPage);
    EditorSession s;
    if (!OpenAndSettle(s, doc)) return std::vector<double>{};
    for (int k = 0; k < kWriteBacks; ++k) {
        s.View()->GoToPage(k % kPages);
        const uint32_t seed = uint32_t(500 + k);
        ReplaceCurrentPage(s, k % 2 ? ShorterTextPage(seed, 8 * (k + 1)) : BenchTextPage(seed));
        s.View()->GoToPage((k + 1) % kPages);
    }
    s.Store()->CommitCurrentPage(false, false, {});
    const double workBytes = double(std::filesystem::file_size(s.Store()->GetWorkPath()));
    wxCommandEvent command(wxEVT_MENU, ID_FILE_SAVE);
    s.View()->ProcessEvent(command);

    const std::string fresh = BenchDir() + "/writebacks_once.tif";
    KitFileInfo info;
    KitGetFileInfo(doc, info, KIT_INFO_TOTAL_PAGES);
    for (int i = 0; i < info.totalPages; ++i) {
        KitLoadOptions options;
        KitGetDefaultLoadOptions(options);
        options.pageNumber = i + 1;
        KitFileInfo pageInfo;
        KitGetFileInfo(doc, pageInfo, 0, &options);
        KitBitmap bitmap;
        if (KitLoadPage(doc, bitmap, options) != KIT_SUCCESS) return std::vector<double>{};
        KitSavePage(fresh, bitmap, pageInfo.format, 0, 2, KIT_SAVE_APPEND);
    }
    const double freshBytes = double(std::filesystem::file_size(fresh));
    return std::vector<double>{double(std::filesystem::file_size(doc)) / freshBytes, workBytes / freshBytes};
});
