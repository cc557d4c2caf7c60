// Write-back under failing writes: 200 page write-backs, each first tried with
// its writes failing from a random one of the calls it makes on (through the
// write-failure shim, as a disk that fills up) and then tried again, then Save. The figure is the
// number of pages of the saved document that are missing or differ from what
// was made of them; it must be 0.
#include "figure.h"

#include "bench_store_host.h"
#include "kit_file.h"
#include "kit_formats.h"
#include "page_store.h"
#include "temp_name.h"
#include "write_fault.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kPages = 8;
constexpr int kWriteBacks = 200;

// A grey page whose pixels depend on seed; turned swaps its sides, so that
// writing it back appends and relinks instead of overwriting in place.
KitBitmap Page(uint32_t seed, bool turned) {
    KitBitmap b;
    KitAllocBitmap(b, turned ? 240 : 320, turned ? 320 : 240, 8, true);
    b.xResolution = b.yResolution = 200;
    for (int32_t y = 0; y < b.height; ++y)
        for (int32_t x = 0; x < b.width; ++x) b.Row(y)[x] = uint8_t(seed * 31 + uint32_t(x) * 7 + uint32_t(y) * 13);
    return b;
}

bool Same(const KitBitmap& a, const KitBitmap& b) {
    if (a.width != b.width || a.height != b.height || a.bitsPerPixel != b.bitsPerPixel) return false;
    for (int32_t y = 0; y < a.height; ++y)
        if (std::memcmp(a.Row(y), b.Row(y), size_t(a.width)) != 0) return false;
    return true;
}

// The current page changed to page, marked modified.
void Change(CPageStore& s, const KitBitmap& page) {
    auto copy = std::make_unique<KitBitmap>();
    KitCopyBitmap(*copy, page);
    s.GetPage()->Attach(std::move(copy));
    s.GetPage()->SetModified(true);
}

}  // namespace

ORVEL_FIGURES(std::vector<std::string>({"writeback_fault_pages_lost"}), [] {
    const std::string dir = BenchDir() + "/faults";
    std::filesystem::create_directories(dir);
    const std::string doc = dir + "/doc.tif";
    std::vector<KitBitmap> expected;
    for (int i = 0; i < kPages; ++i) {
        expected.push_back(Page(uint32_t(i), false));
        KitSavePage(doc, expected.back(), KIT_FMT_TIFF, 0, 2, KIT_SAVE_APPEND);
    }
    BenchStoreHost host(dir + "/temp");
    CPageStore store(host);
    store.SetOriginalPath(doc);
    if (store.LoadDocument() != PAGE_STORE_OK) return std::vector<double>{double(kPages)};
    const std::string work = MakeTempName(host.GetTempPath(), host.GetProcessId());
    std::filesystem::copy_file(doc, work);
    store.SetWorkPath(work);

    std::mt19937 random(20);
    long lastCalls[2] = {8, 8};  // writes the last write-back of each kind made
    int failedFirst = 0;
    for (int i = 0; i < kWriteBacks; ++i) {
        const int current = store.GetCurPage();
        const bool turned = random() % 2 == 0;
        expected[size_t(current)] = Page(uint32_t(1000 + i), turned);
        Change(store, expected[size_t(current)]);
        const int next = int(random() % kPages);
        // From a random one of the calls such a write-back makes on, every
        // write fails, as on a disk that fills up, until the retry.
        const long at = 1 + long(random() % uint32_t(lastCalls[turned]));
        WriteFaultArm(host.GetTempPath().c_str(), -at, random() % 2 ? ENOSPC : EIO);
        if (store.SelectPage(next, true) != PAGE_STORE_OK) ++failedFirst;
        WriteFaultArm(host.GetTempPath().c_str(), 0, 0);
        if (store.GetPage()->IsModified() && store.SelectPage(next, true) != PAGE_STORE_OK) break;
        if (WriteFaultCalls() > 0) lastCalls[turned] = WriteFaultCalls();
        WriteFaultDisarm();
    }
    WriteFaultDisarm();
    const int saved = store.SaveToOriginal(true, false, {});
    int lost = kPages;
    KitFileInfo info;
    if (saved == PAGE_STORE_OK && KitGetFileInfo(doc, info, KIT_INFO_TOTAL_PAGES) >= 0) {
        lost = std::max(0, kPages - info.totalPages);
        for (int p = 0; p < std::min(kPages, int(info.totalPages)); ++p) {
            KitBitmap page;
            KitLoadOptions o;
            o.pageNumber = p + 1;
            if (KitLoadPage(doc, page, o) != KIT_SUCCESS || !Same(page, expected[size_t(p)])) ++lost;
        }
    }
    std::fprintf(stderr, "writeback_fault_pages_lost: %d of %d first tries failed by the injected fault\n",
                 failedFirst, kWriteBacks);
    return std::vector<double>{double(lost)};
});
