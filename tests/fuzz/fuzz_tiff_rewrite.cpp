// Fuzz target: any byte string as a working file (a real file, as the kit
// opens it with O_NOFOLLOW) through every rewrite path: a page replaced in
// place, a page replaced by appending and relinking, a page appended, a page
// deleted, and the pages copied in reverse order (page order and compaction).
// After each step that succeeds the chain must read with the expected page
// count and a written page must read back as written; a step that fails must
// leave the file's bytes as they were.
#include "fuzz_input.h"
#include "kit_file.h"
#include "kit_formats.h"
#include "kit_tiff.h"
#include "kit_tiff_chain.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const std::string& Folder() {
    static const std::string folder = MakeFuzzFolder("rewrite");
    return folder;
}

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Pages in the chain, whether or not the first one reads.
int Pages(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY);
    KitTiffChain chain;
    const bool read = fd >= 0 && KitTiffReadChain(fd, chain);
    if (fd >= 0) close(fd);
    return read ? int(chain.ifdOffsets.size()) : -1;
}

bool SamePixels(const KitBitmap& a, const KitBitmap& b) {
    if (a.width != b.width || a.height != b.height || a.bitsPerPixel != b.bitsPerPixel) return false;
    const size_t used = (size_t(a.width) * size_t(a.bitsPerPixel) + 7) / 8;
    for (int32_t y = 0; y < a.height; ++y)
        if (std::memcmp(a.Row(y), b.Row(y), used) != 0) return false;
    return true;
}

KitBitmap SmallPage(int bpp, uint8_t seed) {
    KitBitmap b;
    KitAllocBitmap(b, 19, 11, bpp, true);
    b.xResolution = b.yResolution = 150;
    const size_t used = (size_t(b.width) * size_t(bpp) + 7) / 8;
    for (int32_t y = 0; y < b.height; ++y)
        for (size_t x = 0; x < used; ++x) b.Row(y)[x] = uint8_t(seed + x * 5 + size_t(y) * 3);
    if (bpp == 1 && b.width % 8)
        for (int32_t y = 0; y < b.height; ++y) b.Row(y)[used - 1] &= uint8_t(0xFF << (8 - b.width % 8));
    return b;
}

bool LoadPage(const std::string& path, int page, KitBitmap& bmp) {
    KitLoadOptions options;
    options.pageNumber = page;
    return KitLoadPage(path, bmp, options) == KIT_SUCCESS;
}

// A step's result: success must give the expected count and page, failure
// the old bytes.
void Check(const std::string& path, const std::string& before, int rc, int expectPages, int page,
           const KitBitmap* written) {
    if (rc != KIT_SUCCESS) {
        if (Bytes(path) != before) std::abort();
        return;
    }
    if (Pages(path) != expectPages) std::abort();
    KitBitmap back;
    if (written && (!LoadPage(path, page, back) || !SamePixels(back, *written))) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = Folder() + "/work.tif";
    unlink(path.c_str());
    if (!WriteFuzzInput(path, data, size)) return 0;
    KitFileInfo info;
    if (KitGetFileInfo(path, info, KIT_INFO_TOTAL_PAGES) < 0) return 0;
    int pages = Pages(path);
    if (pages < 1 || pages > 64) return 0;

    // In place: page 1 with its own shape (uncompressed pages take this path).
    KitBitmap first;
    if (LoadPage(path, 1, first) && uint64_t(first.width) * uint64_t(first.height) <= (uint64_t(1) << 20)) {
        for (int32_t y = 0; y < first.height; ++y) first.Row(y)[0] ^= 0x5A;
        if (first.bitsPerPixel == 1 && first.width < 8)
            for (int32_t y = 0; y < first.height; ++y) first.Row(y)[0] &= uint8_t(0xFF << (8 - first.width));
        const std::string before = Bytes(path);
        const int rc = KitTiffReplace(path, first, KIT_FMT_TIFF, 2, 1);
        Check(path, before, rc, pages, 1, rc == KIT_SUCCESS && first.bitsPerPixel != 16 ? &first : nullptr);
    }
    // Appended and relinked: the last page by a page of another shape.
    const KitBitmap other = SmallPage(size % 2 ? 8 : 1, data[0 % (size ? size : 1)]);
    std::string before = Bytes(path);
    Check(path, before, KitTiffReplace(path, other, KIT_FMT_TIFF, 2, pages), pages, pages, &other);
    // Appended at the end.
    const KitBitmap added = SmallPage(24, 7);
    before = Bytes(path);
    int rc = KitTiffAppend(path, added, KIT_FMT_TIFF_LZW, 0, false);
    if (rc == KIT_SUCCESS) ++pages;
    Check(path, before, rc, pages, pages, &added);
    // Deleted: the first page.
    before = Bytes(path);
    rc = KitTiffDelete(path, 1);
    if (rc == KIT_SUCCESS) --pages;
    Check(path, before, rc, pages, 0, nullptr);
    // Page order and compaction: every page, last first.
    std::vector<int> order;
    for (int i = pages - 1; i >= 0; --i) order.push_back(i);
    const std::string copy = Folder() + "/copy.tif";
    unlink(copy.c_str());
    const int fd = open(copy.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return 0;
    before = Bytes(path);
    rc = KitTiffCopyPagesTo(path, order, fd);
    close(fd);
    if (Bytes(path) != before) std::abort();  // the source is only read
    if (rc == KIT_SUCCESS && Pages(copy) != int(order.size())) std::abort();
    return 0;
}
