// The kit's file operations: picks the container by the file's first bytes
// (reading) or by the format code (writing) and hands over to the TIFF code or
// the single-page codecs; depth changes asked for by a save happen here.
#include "kit_file.h"

#include "kit_codecs.h"
#include "kit_color.h"
#include "kit_formats.h"
#include "kit_tiff.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Routes each file operation to the code for its container. Reading, converting and deleting start
// from SniffFile, which judges the content and not the file name, while saving goes by the format
// code. TIFF calls pass to the TIFF functions with their page number, and the other containers are
// held to a single page. KitConvertFile is built from the public information, load and save calls.
// The one state shared between calls is this JPEG 2000 option, atomic because it is process-wide
// and read at save time.
std::atomic<int> s_nJ2kOptions{0};

// Any failure to open counts as file not found, whatever the cause. An empty file, a failed read
// and unknown leading bytes all give a format error. A file shorter than the buffer is judged by
// the bytes it has.
int SniffFile(const std::string& path, KitContainer& container) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return KIT_ERR_FILE_NOT_FOUND;
    uint8_t head[32] = {};
    const ssize_t n = pread(fd, head, sizeof head, 0);
    close(fd);
    if (n <= 0) return KIT_ERR_FILE_FORMAT;
    container = KitSniffContainer(head, size_t(n));
    return container == KitContainer::None ? KIT_ERR_FILE_FORMAT : KIT_SUCCESS;
}

// A missing file and an empty one both count as having no data, so a save may fill a file that was
// created beforehand.
bool FileHasData(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

int SaveSinglePage(const std::string& path, const KitBitmap& bitmap, int format, int qualityFactor) {
    switch (KitContainerOf(format)) {
        case KitContainer::Jpeg:
            // The lookup is not checked for null here because KitSavePage has already refused
            // unknown format codes.
            return KitJpegSave(path, bitmap, KitFindFormat(format)->jpegSubsampling, qualityFactor);
        case KitContainer::Jpeg2000:
            // Without the options set, JPEG 2000 pages are written losslessly.
            return KitJ2kSave(path, bitmap, format == KIT_FMT_JP2, s_nJ2kOptions == 0 ? 2 : qualityFactor);
        case KitContainer::Png: case KitContainer::Bmp: case KitContainer::Gif: case KitContainer::Pnm:
            return KitRasterSave(path, bitmap, KitContainerOf(format));
        default:
            return KIT_ERR_INVALID_PARAMETER;
    }
}

}  // namespace

void KitGetDefaultLoadOptions(KitLoadOptions& options) { options = KitLoadOptions{}; }
void KitGetDefaultSaveOptions(KitSaveOptions& options) { options = KitSaveOptions{}; }

// Only the page number is used from options. For single-page containers the result is built in a
// local copy, so info keeps its old content when the codec fails.
int KitGetFileInfo(const std::string& path, KitFileInfo& info, int flags, const KitLoadOptions* options) {
    const int32_t page = options ? options->pageNumber : 1;
    KitContainer container;
    int rc = SniffFile(path, container);
    if (rc != KIT_SUCCESS) return rc;
    if (container == KitContainer::Tiff) return KitTiffInfo(path, info, flags, page);
    if (page != 1) return KIT_ERR_PAGE_NOT_FOUND;
    KitFileInfo got;
    switch (container) {
        case KitContainer::Jpeg: rc = KitJpegInfo(path, got); break;
        case KitContainer::Jpeg2000: rc = KitJ2kInfo(path, got); break;
        default: rc = KitRasterInfo(path, container, got); break;
    }
    if (rc < 0) return rc;
    got.pageNumber = 1;
    // The count stays 0 unless it was asked for, so callers that loop over pages must pass
    // KIT_INFO_TOTAL_PAGES.
    got.totalPages = (flags & KIT_INFO_TOTAL_PAGES) ? 1 : 0;
    info = got;
    return 0;
}

int KitLoadPage(const std::string& path, KitBitmap& bitmap, const KitLoadOptions& options) {
    KitContainer container;
    const int rc = SniffFile(path, container);
    if (rc != KIT_SUCCESS) return rc;
    if (container == KitContainer::Tiff) return KitTiffLoad(path, bitmap, options);
    // A load by offset skips the page number check, and for these containers the offset itself is
    // not used.
    if (!(options.flags & KIT_LOAD_BY_OFFSET) && options.pageNumber != 1) return KIT_ERR_PAGE_NOT_FOUND;
    switch (container) {
        case KitContainer::Jpeg: return KitJpegLoad(path, bitmap);
        case KitContainer::Jpeg2000: return KitJ2kLoad(path, bitmap);
        default: return KitRasterLoad(path, container, bitmap);
    }
}

int KitSavePage(const std::string& path, const KitBitmap& bitmap, int format, int bitsPerPixel,
                int qualityFactor, uint32_t flags, const KitSaveOptions* options) {
    const KitFormatEntry* fmt = KitFindFormat(format);
    if (!fmt || !bitmap.IsAllocated()) return KIT_ERR_INVALID_PARAMETER;
    // A save at another depth works on a converted copy; the page stays as it is.
    KitBitmap converted;
    // Points at either the caller's bitmap or the converted copy, which is declared outside the
    // block so that it lives until the write is done.
    const KitBitmap* page = &bitmap;
    if (bitsPerPixel != 0 && bitsPerPixel != bitmap.bitsPerPixel) {
        // The copy comes first because the depth change works in place.
        int rc = KitCopyBitmap(converted, bitmap);
        if (rc == KIT_SUCCESS) rc = KitColorResolution(converted, bitsPerPixel, KIT_CR_FULL_COLOR);
        if (rc != KIT_SUCCESS) return rc;
        page = &converted;
    }
    const bool replace = options && (options->flags & KIT_SAVE_REPLACE);
    if (fmt->container == KitContainer::Tiff) {
        // KIT_SAVE_KEEP_REPLACED counts only together with KIT_SAVE_REPLACE, and a replace takes
        // precedence over KIT_SAVE_APPEND.
        if (replace && (options->flags & KIT_SAVE_KEEP_REPLACED))
            return KitTiffReplaceByAppend(path, *page, format, qualityFactor, options->pageNumber);
        if (replace) return KitTiffReplace(path, *page, format, qualityFactor, options->pageNumber);
        if (!(flags & KIT_SAVE_APPEND)) {
            // A plain save starts the file afresh: emptied in place (never through
            // a link), so a file the caller created exclusively stays the one written.
            const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
            // A missing file is no error here, since the append below creates it.
            if (fd < 0 && errno != ENOENT) return KIT_ERR_WRITE;
            if (fd >= 0) close(fd);
        }
        return KitTiffAppend(path, *page, format, qualityFactor, (flags & KIT_SAVE_BIGTIFF) != 0);
    }
    // Single-page containers: page 1 can be replaced, nothing can follow it.
    if (replace && options->pageNumber != 1) return KIT_ERR_PAGE_NOT_FOUND;
    // Appending is accepted only as a way of writing the first page, when the file is missing or
    // empty.
    if ((flags & KIT_SAVE_APPEND) && !replace && FileHasData(path)) return KIT_ERR_INVALID_PARAMETER;
    return SaveSinglePage(path, *page, format, qualityFactor);
}

// A target outside the TIFF family receives page 1 only. An error part way stops the loop and
// leaves the pages written so far in target.
int KitConvertFile(const std::string& source, const std::string& target, int format, int bitsPerPixel,
                   int qualityFactor) {
    KitFileInfo info;
    int rc = KitGetFileInfo(source, info, KIT_INFO_TOTAL_PAGES);
    if (rc < 0) return rc;
    const int pages = KitIsTiffFamily(format) ? info.totalPages : 1;
    for (int p = 1; p <= pages; ++p) {
        KitLoadOptions lo;
        lo.pageNumber = p;
        KitBitmap bmp;
        rc = KitLoadPage(source, bmp, lo);
        if (rc != KIT_SUCCESS) return rc;
        // Page 1 is saved without the append flag and so starts target afresh; later pages are
        // added behind it. With a multi-page source, target must therefore be a different file, or
        // the remaining pages are gone before they are read.
        rc = KitSavePage(target, bmp, format, bitsPerPixel, qualityFactor, p == 1 ? 0 : KIT_SAVE_APPEND);
        if (rc != KIT_SUCCESS) return rc;
    }
    return KIT_SUCCESS;
}

int KitDeletePage(const std::string& path, int32_t pageNumber, const KitSaveOptions*) {
    KitContainer container;
    const int rc = SniffFile(path, container);
    if (rc != KIT_SUCCESS) return rc;
    if (container != KitContainer::Tiff) return KIT_ERR_INVALID_PARAMETER;
    return KitTiffDelete(path, pageNumber);
}

// Pages count from 0 here but from 1 in KitDeletePage and the load options, so page 3 there is
// entry 2 in this list.
int KitCopyTiffPages(const std::string& source, const std::vector<int>& pages, int targetFd) {
    return KitTiffCopyPagesTo(source, pages, targetFd);
}

// Any value but 0 makes JPEG 2000 saves use the caller's quality factor. The value is read at each
// save, so a change affects every thread's later saves.
void KitSetJ2kOptions(int optionValue) { s_nJ2kOptions = optionValue; }
int KitGetJ2kOptions() { return s_nJ2kOptions; }
