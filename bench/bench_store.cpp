// Page store figures on 300 dpi A4 pages (2480 x 3508): page read and
// write-back against memcpy and against document size, the load-time G4
// conversion against tiffcp, and peak memory while visiting a large document.
#include "figure.h"

#include "bench_pages.h"
#include "bench_store_host.h"
#include "kit_file.h"
#include "kit_formats.h"
#include "page_store.h"
#include "temp_name.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

// A document of n copies of page, written once and reused by every figure.
std::string Document(const std::string& name, int n, const KitBitmap& page, int format) {
    const std::string path = BenchDir() + "/" + name;
    if (std::filesystem::exists(path)) return path;
    for (int i = 0; i < n; ++i)
        if (KitSavePage(path, page, format, 0, 2, KIT_SAVE_APPEND) != KIT_SUCCESS) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            std::exit(1);
        }
    return path;
}

// A store whose working file is doc itself (a generated file the figure may
// change), with every dirty page flushed first so that the disk's write-back of
// the generation does not land inside the measurement.
struct OpenStore {
    BenchStoreHost host;
    CPageStore store{host};
    OpenStore(const std::string& doc, const std::string& temp) : host(temp) {
        store.SetOriginalPath(doc);
        store.LoadDocument();
        store.SetWorkPath(doc);
        sync();
    }
};

double MemcpyMs(size_t bytes) {
    std::vector<uint8_t> a(bytes, 1), b(bytes, 2);
    return MedianMs(15, [&] { std::memcpy(b.data(), a.data(), bytes); asm volatile("" ::: "memory"); });
}

void Touch(CPageStore& s) { s.GetPage()->GetBitmap()->Row(0)[0] ^= 1; s.GetPage()->SetModified(true); }

}  // namespace

ORVEL_FIGURES(std::vector<std::string>({"read_vs_memcpy"}), [] {
    auto page = BenchColourPage(1);
    const std::string doc = Document("read1.tif", 1, *page, KIT_FMT_TIFF);
    OpenStore s(doc, BenchDir() + "/t-read");
    const double read = MedianMs(15, [&] { s.store.SelectPage(0, true); });
    return std::vector<double>{read / MemcpyMs(page->pixels.size())};
});

ORVEL_FIGURES(std::vector<std::string>({"writeback_200_vs_1"}), [] {
    auto page = BenchColourPage(2);
    const std::string one = Document("writeback1.tif", 1, *page, KIT_FMT_TIFF);
    const std::string many = Document("colour200.tif", 200, *page, KIT_FMT_TIFF);
    OpenStore a(one, BenchDir() + "/t-wb1");
    OpenStore b(many, BenchDir() + "/t-wb200");
    int at = 100;
    b.store.SelectPage(at, false);
    return std::vector<double>{MedianRatio(
        15, [&] { Touch(a.store); a.store.SelectPage(0, true); },
        [&] {
            Touch(b.store);
            at = at == 100 ? 101 : 100;
            b.store.SelectPage(at, false);
        })};
});

ORVEL_FIGURES(std::vector<std::string>({"load_g4_200_vs_tiffcp"}), [] {
    auto page = BenchTextPage(3);
    const std::string doc = Document("g4_200.tif", 200, *page, KIT_FMT_TIFF_CCITT_G4);
    const std::string out = BenchDir() + "/tiffcp-out.tif";
    const std::string cmd = "tiffcp -c none '" + doc + "' '" + out + "'";
    const double tiffcp = MedianMs(3, [&] {
        std::filesystem::remove(out);
        if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "tiffcp failed\n");
    });
    const double load = MedianMs(3, [&] {
        const std::string temp = BenchDir() + "/t-g4";
        {
            BenchStoreHost host(temp);
            CPageStore store(host);
            store.SetOriginalPath(doc);
            if (store.LoadDocument() != PAGE_STORE_OK) std::fprintf(stderr, "load failed\n");
        }
        std::filesystem::remove_all(temp);
    });
    std::filesystem::remove(out);
    return std::vector<double>{load / tiffcp};
});

ORVEL_FIGURES(std::vector<std::string>({"visit_200_rss_ratio"}), [] {
    auto page = BenchColourPage(4);
    const size_t pageBytes = page->pixels.size();
    const std::string doc = Document("colour200.tif", 200, *page, KIT_FMT_TIFF);
    page.reset();
    // A child process of its own, so that its peak resident size is the visit's alone.
    const pid_t child = fork();
    if (child == 0) {
        BenchStoreHost host(BenchDir() + "/t-visit");
        CPageStore store(host);
        store.SetOriginalPath(doc);
        if (store.LoadDocument() != PAGE_STORE_OK) _exit(2);
        for (int i = 0; i < store.GetPageCount(); ++i)
            if (store.SelectPage(i, false) != PAGE_STORE_OK) _exit(3);
        _exit(0);
    }
    int status = 0;
    struct rusage usage {};
    wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::vector<double>{};
    const double peak = double(usage.ru_maxrss) * 1024.0;
    return std::vector<double>{peak / (4.0 * double(pageBytes) + 50.0 * 1024 * 1024)};
});
