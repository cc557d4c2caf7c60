// Shared pieces of the single-page codecs: file opening, the output file that
// replaces its target only when complete, buffered reading, encoder rows and
// density units.
#include "kit_codec_support.h"

#include "kit_color.h"
#include "kit_pixel_access.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Gives the codecs their file access and unit conversions. Input must be a regular file and is
// read through a buffer that is refilled as it runs empty. Output goes to a temporary file beside
// the target, which Commit renames into place; without a Commit the destructor deletes it.
// Encoders fetch page rows one at a time, converted where needed into a single reused row buffer.
int KitOpenForRead(const std::string& path, KitFilePtr& file, uint64_t& sizeBytes) {
    file.reset(std::fopen(path.c_str(), "rb"));
    if (!file) return KIT_ERR_FILE_NOT_FOUND;
    struct stat st {};
    if (fstat(fileno(file.get()), &st) != 0 || !S_ISREG(st.st_mode)) {
        file.reset();
        return KIT_ERR_FILE_NOT_FOUND;
    }
    sizeBytes = uint64_t(st.st_size);
    return KIT_SUCCESS;
}

KitOutputFile::~KitOutputFile() {
    // An open file here means Commit was never reached. Commit empties m_file, so a finished
    // target is left alone.
    if (m_file) {
        m_file.reset();
        std::remove(m_temp.c_str());
    }
}

int KitOutputFile::Open(const std::string& path) {
    // Shared by all outputs of the process, so two writers of the same target try different names.
    static std::atomic<unsigned> counter{0};
    m_target = path;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Staying in the target's folder keeps the final rename within one file system, where it
        // replaces the target in one step.
        m_temp = path + ".part" + std::to_string(getpid()) + "-" + std::to_string(counter++);
        // Exclusive creation: never follows a link or reuses a name that appeared meanwhile.
        const int fd = ::open(m_temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return KIT_ERR_WRITE;
        }
        // A replaced file keeps its permissions.
        struct stat target {};
        if (::stat(path.c_str(), &target) == 0 && S_ISREG(target.st_mode)) fchmod(fd, target.st_mode & 07777);
        m_file.reset(fdopen(fd, "wb"));
        // The descriptor passes to m_file only when fdopen succeeds; otherwise it must be closed
        // here.
        if (!m_file) {
            ::close(fd);
            std::remove(m_temp.c_str());
            return KIT_ERR_WRITE;
        }
        return KIT_SUCCESS;
    }
    return KIT_ERR_WRITE;
}

int KitOutputFile::Commit() {
    if (!m_file) return KIT_ERR_WRITE;
    const bool flushed = std::fflush(m_file.get()) == 0 && !std::ferror(m_file.get());
    // release() hands the file over, so the destructor will not close it again. The result of
    // fclose counts because closing can still report a failed write.
    const bool closed = std::fclose(m_file.release()) == 0;
    if (!flushed || !closed || std::rename(m_temp.c_str(), m_target.c_str()) != 0) {
        std::remove(m_temp.c_str());
        return KIT_ERR_WRITE;
    }
    return KIT_SUCCESS;
}

bool KitByteReader::Fill() {
    // Adds the length of the outgoing buffer, so m_bufferStart stays the file offset of the
    // buffer's first byte.
    m_bufferStart += m_end;
    m_pos = 0;
    m_end = std::fread(m_buffer.data(), 1, m_buffer.size(), m_file);
    return m_end > 0;
}

bool KitByteReader::Byte(uint8_t& value) {
    if (m_pos == m_end && !Fill()) return false;
    value = m_buffer[m_pos++];
    return true;
}

// On false, part of out may already be filled and those bytes are consumed.
bool KitByteReader::Read(void* out, size_t size) {
    auto* dst = static_cast<uint8_t*>(out);
    while (size > 0) {
        if (m_pos == m_end && !Fill()) return false;
        const size_t n = std::min(size, m_end - m_pos);
        std::memcpy(dst, m_buffer.data() + m_pos, n);
        m_pos += n;
        dst += n;
        size -= n;
    }
    return true;
}

// Reads through the gap instead of seeking, so a skip past the end of the file fails here.
bool KitByteReader::Skip(uint64_t size) {
    while (size > 0) {
        if (m_pos == m_end && !Fill()) return false;
        const size_t n = size_t(std::min<uint64_t>(size, m_end - m_pos));
        m_pos += n;
        size -= n;
    }
    return true;
}

KitEncoderRows::KitEncoderRows(const KitBitmap& page, KitRowLayout layout)
    : m_page(page), m_grey(layout != KitRowLayout::Bgr && KitIsGray(page)), m_rgb(layout == KitRowLayout::GreyOrRgb) {
    // The page is tested for grey once, and that fixes the row format for all rows: 1 byte a pixel
    // for grey, otherwise 3.
    m_row.resize(size_t(page.width) * (m_grey ? 1 : 3));
}

// The pointer leads either into the page or to m_row, which the next call may overwrite, so use a
// row before asking for another.
const uint8_t* KitEncoderRows::Row(int32_t y) {
    if (m_page.bitsPerPixel == 24 && !m_rgb) return m_page.Row(y);
    // With a grey ramp the index already is the grey value, so the stored row serves as it is.
    if (m_grey && m_page.bitsPerPixel == 8 && KitHasGreyRamp(m_page)) return m_page.Row(y);
    const uint8_t* row = m_page.Row(y);
    if (m_grey) {
        // Grey palette entries have red == green == blue.
        for (int32_t x = 0; x < m_page.width; ++x) {
            const uint32_t i = KitGetIndex(row, x, m_page.bitsPerPixel);
            // An index beyond the palette becomes black.
            m_row[size_t(x)] = i < m_page.palette.size() ? m_page.palette[i].red : 0;
        }
        return m_row.data();
    }
    KitRowToBgr(m_page, y, m_row.data());
    if (m_rgb)
        for (size_t i = 0; i + 2 < m_row.size(); i += 3) std::swap(m_row[i], m_row[i + 2]);
    return m_row.data();
}

int32_t KitDpiFromPerMetre(double perMetre) {
    // The negated test also catches NaN, and the upper bound keeps the result within int32_t.
    if (!(perMetre > 0) || perMetre > 1e9) return 0;
    return int32_t(std::lround(perMetre * 0.0254));
}

uint32_t KitPerMetreFromDpi(int32_t dpi) {
    // 300 dpi gives 11811 per metre, which KitDpiFromPerMetre rounds back to 300.
    return dpi > 0 ? uint32_t(std::lround(double(dpi) / 0.0254)) : 0;
}

void KitSetSinglePageInfo(KitFileInfo& info, int32_t format, int32_t width, int32_t height,
                          int32_t bitsPerPixel, int32_t xDpi, int32_t yDpi, uint64_t fileSizeBytes) {
    info = KitFileInfo{};
    info.format = format;
    info.width = width;
    info.height = height;
    info.bitsPerPixel = bitsPerPixel;
    info.xResolution = xDpi;
    info.yResolution = yDpi;
    info.pageNumber = 1;
    info.totalPages = 1;
    info.fileSize = fileSizeBytes;
}
