// PDF plug-in entry points: parse "source?target?" (UTF-16), convert every
// page of the source TIFF (or the one page of a JPEG file) and write the PDF
// beside the target, renaming it into place only when the whole document was
// written.
#include "jpeg_stream.h"
#include "mflib_pdfplugin.h"
#include "pdf_writer.h"
#include "tiff_page_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

// Longest argument string read, in UTF-16 code units (two long paths).
constexpr size_t MAX_ARGUMENT_UNITS = 65536;

// UTF-16 to UTF-8; false for an unpaired surrogate.
bool AppendUtf8(const char16_t* begin, const char16_t* end, std::string& out) {
    for (const char16_t* p = begin; p < end; ++p) {
        uint32_t c = *p;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (p + 1 >= end || p[1] < 0xDC00 || p[1] > 0xDFFF) return false;
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(p[1]) - 0xDC00);
            ++p;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return true;
}

// Splits "source?target?" exactly; false when the form is not that.
bool ParsePaths(const char16_t* arg, std::string& source, std::string& target) {
    if (!arg) return false;
    size_t n = 0;
    while (n < MAX_ARGUMENT_UNITS && arg[n] != 0) ++n;
    if (n == MAX_ARGUMENT_UNITS) return false;
    size_t first = 0;
    while (first < n && arg[first] != u'?') ++first;
    size_t second = first + 1;
    while (second < n && arg[second] != u'?') ++second;
    if (first == 0 || first >= n || second >= n || second == first + 1 || second + 1 != n) return false;
    return AppendUtf8(arg, arg + first, source) && AppendUtf8(arg + first + 1, arg + second, target);
}

int QuietHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};

// The temporary file beside the target; removed unless committed.
class PendingFile {
public:
    explicit PendingFile(const std::string& target) : m_target(target), m_path(target + ".XXXXXX") {
        const int fd = mkstemp(m_path.data());
        if (fd < 0) return;
        fchmod(fd, 0644);
        m_file = fdopen(fd, "wb");
        if (!m_file) {
            close(fd);
            unlink(m_path.c_str());
            return;
        }
        std::setvbuf(m_file, nullptr, _IOFBF, 1 << 20);
    }
    ~PendingFile() {
        if (m_file) std::fclose(m_file);
        if (!m_committed) unlink(m_path.c_str());
    }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    std::FILE* file() const { return m_file; }
    // Closes the file and renames it over the target.
    int Commit() {
        std::FILE* f = m_file;
        m_file = nullptr;
        if (std::fclose(f) != 0) return MF_PDF_WRITE_FAILED;
        if (std::rename(m_path.c_str(), m_target.c_str()) != 0) return MF_PDF_TARGET_UNWRITABLE;
        m_committed = true;
        return MF_PDF_OK;
    }

private:
    std::string m_target;
    std::string m_path;
    std::FILE* m_file = nullptr;
    bool m_committed = false;
};

// Where the conversion reports the page it is on; no one listens without a function.
struct Progress {
    MfPdfProgressFn function = nullptr;
    void* context = nullptr;
    void Report(int page, int pageCount) const {
        if (function) function(context, int32_t(page), int32_t(pageCount));
    }
};

// A JPEG file starts with SOI and a marker.
bool IsJpegFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char magic[3] = {};
    return in.read(reinterpret_cast<char*>(magic), 3) && magic[0] == 0xFF && magic[1] == 0xD8 && magic[2] == 0xFF;
}

// The one page of a JPEG file: the file's own bytes.
int ReadJpegFile(const std::string& source, uint64_t size, PdfImage& image) {
    std::ifstream in(source, std::ios::binary);
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        return MF_PDF_NO_MEMORY;
    }
    if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size))) return MF_PDF_SOURCE_UNREADABLE;
    return JpegFilePage(std::move(bytes), image);
}

// Replacing the source by its own PDF would lose the document.
bool IsSameFile(const std::string& target, const struct stat& source) {
    struct stat existing {};
    return stat(target.c_str(), &existing) == 0 && existing.st_dev == source.st_dev && existing.st_ino == source.st_ino;
}

int ConvertJpeg(const std::string& source, const struct stat& info, const std::string& target, const Progress& progress) {
    if (IsSameFile(target, info)) return MF_PDF_TARGET_UNWRITABLE;
    PdfImage image;
    progress.Report(1, 1);
    const int read = ReadJpegFile(source, uint64_t(info.st_size), image);
    if (read != MF_PDF_OK) return read;
    PendingFile pending(target);
    if (!pending.file()) return MF_PDF_TARGET_UNWRITABLE;
    PdfWriter writer(pending.file());
    if (!writer.AddPage(image) || !writer.Finish()) return MF_PDF_WRITE_FAILED;
    return pending.Commit();
}

int Convert(const std::string& source, const std::string& target, const Progress& progress) {
    struct stat info {};
    if (stat(source.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return MF_PDF_SOURCE_UNREADABLE;
    if (IsJpegFile(source)) return ConvertJpeg(source, info, target, progress);
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return MF_PDF_NO_MEMORY;
    // Messages go nowhere: the result code is the report, and the host's own
    // libtiff handlers stay as the host set them.
    TIFFOpenOptionsSetErrorHandlerExtR(options, QuietHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, QuietHandler, nullptr);
    std::unique_ptr<TIFF, TiffCloser> tif(TIFFOpenExt(source.c_str(), "r", options));
    TIFFOpenOptionsFree(options);
    if (!tif) return MF_PDF_SOURCE_UNREADABLE;
    if (IsSameFile(target, info)) return MF_PDF_TARGET_UNWRITABLE;

    // The count walks the directory chain only; a damaged chain shows as damage below.
    const int pageCount = progress.function ? int(TIFFNumberOfDirectories(tif.get())) : 0;
    if (progress.function && !TIFFSetDirectory(tif.get(), 0)) return MF_PDF_SOURCE_CORRUPT;
    PendingFile pending(target);
    if (!pending.file()) return MF_PDF_TARGET_UNWRITABLE;
    PdfWriter writer(pending.file());
    PdfImage image;
    for (int page = 1;; ++page) {
        progress.Report(page, std::max(page, pageCount));
        const int read = ReadTiffPage(tif.get(), uint64_t(info.st_size), image);
        if (read != MF_PDF_OK) return read;
        if (!writer.AddPage(image)) return MF_PDF_WRITE_FAILED;
        if (TIFFLastDirectory(tif.get())) break;
        // A next page that cannot be read is damage, not the end of the document.
        if (!TIFFReadDirectory(tif.get())) return MF_PDF_SOURCE_CORRUPT;
    }
    if (!writer.Finish()) return MF_PDF_WRITE_FAILED;
    return pending.Commit();
}

int32_t ConvertGuarded(const char16_t* paths, int32_t mode, const Progress& progress) {
    try {
        std::string source, target;
        if (mode != 1 || !ParsePaths(paths, source, target)) return MF_PDF_BAD_CALL;
        return Convert(source, target, progress);
    } catch (const std::bad_alloc&) {
        return MF_PDF_NO_MEMORY;
    } catch (...) {
        return MF_PDF_ENCODER_FAILED;
    }
}

}  // namespace

extern "C" int32_t ConvertToPDF1(const char16_t* paths, int32_t mode) { return ConvertGuarded(paths, mode, {}); }

extern "C" int32_t ConvertToPDF1Progress(const char16_t* paths, int32_t mode, MfPdfProgressFn progress,
                                         void* context) {
    return ConvertGuarded(paths, mode, {progress, context});
}
