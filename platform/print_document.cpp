// Print document: a small PDF writer (one Flate-compressed image per page,
// palette pages as indexed images, deeper pages as RGB) streaming through a
// buffered sink, with the cross-reference table written at the end.
#include "print_document.h"

#include "kit_pixel_access.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr size_t kSinkChunkBytes = 1 << 16;

// Numbers in the document never depend on the process's locale.
std::string Num(double value) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 4);
    return std::string(buf, r.ptr);
}

class PdfOutput {
public:
    explicit PdfOutput(const CPrintSink& sink) : m_sink(sink) { m_buffer.reserve(kSinkChunkBytes); }

    void Put(std::string_view text) { PutBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size()); }
    void PutBytes(const uint8_t* data, size_t size) {
        m_offset += size;
        m_buffer.insert(m_buffer.end(), data, data + size);
        if (m_buffer.size() >= kSinkChunkBytes) Flush();
    }
    bool Flush() {
        if (m_ok && !m_buffer.empty()) m_ok = m_sink(m_buffer.data(), m_buffer.size());
        m_buffer.clear();
        return m_ok;
    }
    bool Ok() const { return m_ok; }
    uint64_t Offset() const { return m_offset; }

private:
    const CPrintSink& m_sink;
    std::vector<uint8_t> m_buffer;
    uint64_t m_offset = 0;
    bool m_ok = true;
};

class PdfDocument {
public:
    explicit PdfDocument(const CPrintSink& sink) : m_out(sink) {
        m_out.Put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
        m_offsets.resize(2);  // 1 catalogue, 2 page tree: written at the end
    }

    // One page; size empty: a blank page. False once anything failed.
    bool AddPage(const KitBitmap* image, const CPrintSize& size, const CPrintPageFrame& frame);
    bool Finish();

private:
    int Reserve() { m_offsets.push_back(0); return int(m_offsets.size()); }
    void Begin(int object) {
        m_offsets[size_t(object) - 1] = m_out.Offset();
        m_out.Put(std::to_string(object) + " 0 obj\n");
    }
    void End() { m_out.Put("endobj\n"); }
    bool WriteImage(int object, int lengthObject, const KitBitmap& image);

    PdfOutput m_out;
    std::vector<uint64_t> m_offsets;  // by object number - 1
    std::vector<int> m_pages;
    bool m_ok = true;
};

bool PdfDocument::WriteImage(int object, int lengthObject, const KitBitmap& image) {
    const bool indexed = image.bitsPerPixel <= 8 && !image.palette.empty() && image.palette.size() <= 256;
    std::string header = "<< /Type /XObject /Subtype /Image /Width " + std::to_string(image.width) +
                         " /Height " + std::to_string(image.height);
    if (indexed) {
        static const char kHex[] = "0123456789abcdef";
        std::string lookup;
        for (const KitRgbQuad& c : image.palette)
            for (uint8_t v : {c.red, c.green, c.blue}) { lookup += kHex[v >> 4]; lookup += kHex[v & 15]; }
        header += " /ColorSpace [/Indexed /DeviceRGB " + std::to_string(image.palette.size() - 1) + " <" + lookup +
                  ">] /BitsPerComponent " + std::to_string(image.bitsPerPixel);
    } else {
        header += " /ColorSpace /DeviceRGB /BitsPerComponent 8";
    }
    header += " /Filter /FlateDecode /Length " + std::to_string(lengthObject) + " 0 R >>\nstream\n";
    Begin(object);
    m_out.Put(header);

    z_stream z{};
    if (deflateInit(&z, Z_BEST_SPEED) != Z_OK) return false;
    const std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&z, deflateEnd);
    const size_t rowBytes = indexed ? (size_t(image.width) * size_t(image.bitsPerPixel) + 7) / 8 : size_t(image.width) * 3;
    std::vector<uint8_t> row(rowBytes), packed(deflateBound(&z, uLong(rowBytes)) + 64);
    const uint64_t start = m_out.Offset();
    for (int32_t y = 0; y <= image.height; ++y) {
        const bool last = y == image.height;
        if (!last) {
            if (indexed) {
                const uint8_t* src = image.Row(y);
                row.assign(src, src + rowBytes);
            } else {
                KitRowToBgr(image, y, row.data());
                for (size_t i = 0; i < rowBytes; i += 3) std::swap(row[i], row[i + 2]);
            }
        }
        z.next_in = row.data();
        z.avail_in = last ? 0 : uInt(rowBytes);
        int rc;
        do {
            z.next_out = packed.data();
            z.avail_out = uInt(packed.size());
            rc = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            if (rc == Z_STREAM_ERROR) return false;
            m_out.PutBytes(packed.data(), packed.size() - z.avail_out);
        } while (z.avail_out == 0 || (last && rc != Z_STREAM_END));
        if (!m_out.Ok()) return false;
    }
    const uint64_t length = m_out.Offset() - start;
    m_out.Put("\nendstream\n");
    End();
    Begin(lengthObject);
    m_out.Put(std::to_string(length) + "\n");
    End();
    return m_out.Ok();
}

bool PdfDocument::AddPage(const KitBitmap* image, const CPrintSize& size, const CPrintPageFrame& frame) {
    if (!m_ok) return false;
    const bool drawn = image && !size.IsEmpty();
    const int imageObject = drawn ? Reserve() : 0;
    const int lengthObject = drawn ? Reserve() : 0;
    const int contentObject = Reserve();
    const int pageObject = Reserve();
    if (drawn && !WriteImage(imageObject, lengthObject, *image)) return m_ok = false;

    std::string content;
    if (drawn) {
        // Printer pixels to points; PDF's y axis runs up from the paper's bottom.
        const double w = size.width * 72.0 / frame.resolutionDpi;
        const double h = size.height * 72.0 / frame.resolutionDpi;
        const double x = frame.printableLeftPt;
        const double y = frame.paperHeightPt - frame.printableTopPt - h;
        content = "q " + Num(w) + " 0 0 " + Num(h) + " " + Num(x) + " " + Num(y) + " cm /Im0 Do Q\n";
    }
    Begin(contentObject);
    m_out.Put("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream\n");
    End();
    Begin(pageObject);
    m_out.Put("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + Num(frame.paperWidthPt) + " " +
              Num(frame.paperHeightPt) + "] /Resources << " +
              (drawn ? "/XObject << /Im0 " + std::to_string(imageObject) + " 0 R >> " : std::string()) +
              ">> /Contents " + std::to_string(contentObject) + " 0 R >>\n");
    End();
    m_pages.push_back(pageObject);
    return m_ok = m_out.Ok();
}

bool PdfDocument::Finish() {
    if (!m_ok) return false;
    std::string kids;
    for (int page : m_pages) kids += std::to_string(page) + " 0 R ";
    Begin(2);
    m_out.Put("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(m_pages.size()) + " >>\n");
    End();
    Begin(1);
    m_out.Put("<< /Type /Catalog /Pages 2 0 R >>\n");
    End();
    const uint64_t xref = m_out.Offset();
    m_out.Put("xref\n0 " + std::to_string(m_offsets.size() + 1) + "\n0000000000 65535 f \n");
    for (uint64_t offset : m_offsets) {
        std::string entry = std::to_string(offset);
        m_out.Put(std::string(10 - std::min<size_t>(entry.size(), 10), '0') + entry + " 00000 n \n");
    }
    m_out.Put("trailer\n<< /Size " + std::to_string(m_offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
              std::to_string(xref) + "\n%%EOF\n");
    return m_out.Flush();
}

}  // namespace

int WritePrintDocument(const CPrintBitmapSource& pages, const CPrintPageFrame& frame, const CPrintSink& sink) {
    if (pages.count <= 0 || !pages.getPage) return PRINT_NO_PAGES;
    if (frame.paperWidthPt <= 0 || frame.paperHeightPt <= 0 || frame.resolutionDpi <= 0 ||
        frame.printableWidth <= 0 || frame.printableHeight <= 0)
        return PRINT_BAD_SETTINGS;
    PdfDocument document(sink);
    for (int i = 0; i < pages.count; ++i) {
        // One page in memory at a time: the copy goes as soon as it is written.
        const CPrintPage page = pages.getPage(i, frame);
        if (!page.bitmap) return PRINT_PAGE_UNREADABLE;
        if (!document.AddPage(page.bitmap.get(), page.size, frame)) return PRINT_WRITE_FAILED;
    }
    return document.Finish() ? PRINT_OK : PRINT_WRITE_FAILED;
}
