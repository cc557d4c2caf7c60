// Fuzz target: any byte string as an image file through file information and
// page loading (every page the information reports, up to four), and each
// page that loads through the print document's PDF writing.
#include "kit_file.h"
#include "print_document.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An anonymous in-memory file, reached by path as the kit expects.
    static const int fd = memfd_create("fuzz-page", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size)) return 0;
    KitFileInfo info;
    if (KitGetFileInfo(path, info, KIT_INFO_TOTAL_PAGES) < 0) return 0;
    const int pages = info.totalPages < 4 ? info.totalPages : 4;
    for (int p = 1; p <= pages; ++p) {
        KitLoadOptions by;
        by.pageNumber = p;
        KitFileInfo page;
        if (KitGetFileInfo(path, page, 0, &by) < 0) continue;
        KitLoadOptions at;
        at.flags = KIT_LOAD_BY_OFFSET;
        at.directoryOffset = page.directoryOffset;
        auto bmp = std::make_unique<KitBitmap>();
        if (KitLoadPage(path, *bmp, at) != KIT_SUCCESS) continue;
        // Pages up to a few million pixels keep the runs quick.
        if (uint64_t(bmp->width) * uint64_t(bmp->height) > (uint64_t(1) << 22)) continue;
        const CPrintPageFrame a4{595.28, 841.89, 18, 18, 2400, 3400, 300};
        CPrintBitmapSource source{1, [&](int, const CPrintPageFrame&) {
            CPrintPage printed;
            printed.size = {bmp->width, bmp->height};
            printed.bitmap = std::move(bmp);
            return printed;
        }};
        WritePrintDocument(source, a4, [](const uint8_t*, size_t) { return true; });
    }
    return 0;
}
