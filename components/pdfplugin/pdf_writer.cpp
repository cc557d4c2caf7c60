// PDF writer: objects 1 (catalogue) and 2 (page tree) are reserved at the
// start and written last, so each page's image, contents and page object go
// to the file as soon as the page is encoded.
#include "pdf_writer.h"

#include <cinttypes>

namespace {

constexpr int CATALOG_OBJECT = 1;
constexpr int PAGES_OBJECT = 2;

// Fixed notation, because PDF numbers have no exponent form. 595.2 prints as 595.2000 and is
// trimmed to 595.2; 100 prints as 100.0000, and trimming zeros stops at the point, so the zeros of
// the whole part survive.
std::string Number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    std::string s(buf);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

std::string Hex(const std::vector<uint8_t>& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    s.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

// The /Decode array of a picture whose samples run from white to black.
std::string InvertedDecode(const PdfImage& image) {
    // Each component needs its own pair, so CMYK gets four times "1 0" and grey a single one.
    const int components = image.colourSpace == PdfColourSpace::Cmyk ? 4 : image.colourSpace == PdfColourSpace::Rgb ? 3 : 1;
    std::string decode = " /Decode [";
    for (int i = 0; i < components; ++i) decode += i ? " 1 0" : "1 0";
    return decode + "]";
}

std::string ColourSpace(const PdfImage& image) {
    switch (image.colourSpace) {
        case PdfColourSpace::Grey: return "/DeviceGray";
        case PdfColourSpace::Rgb: return "/DeviceRGB";
        case PdfColourSpace::Cmyk: return "/DeviceCMYK";
        case PdfColourSpace::Indexed:
            // PDF wants the highest index here, not the count: 16 entries are 48 bytes and give 48
            // / 3 - 1 = 15. The palette must hold at least one entry.
            return "[/Indexed /DeviceRGB " + std::to_string(image.palette.size() / 3 - 1) + " <" +
                   Hex(image.palette) + ">]";
    }
    return "/DeviceGray";
}

std::string FilterEntries(const PdfImage& image) {
    switch (image.filter) {
        case PdfFilter::Ccitt:
            // The coded data does not carry its width, so /Columns has to. /BlackIs1 stays at its
            // default, which delivers black as 0, just as DeviceGray reads it.
            return "/Filter /CCITTFaxDecode /DecodeParms << /K " + std::to_string(image.ccitt.k) + " /Columns " +
                   std::to_string(image.width) + " /Rows " + std::to_string(image.height) +
                   (image.ccitt.endOfLine ? " /EndOfLine true" : "") +
                   (image.ccitt.byteAligned ? " /EncodedByteAlign true" : "") + " >>";
        case PdfFilter::Dct:
            // The filter takes three components as YCbCr by default, so RGB data has to switch the
            // conversion off.
            return image.rgbJpeg ? "/Filter /DCTDecode /DecodeParms << /ColorTransform 0 >>" : "/Filter /DCTDecode";
        case PdfFilter::Flate: return "/Filter /FlateDecode";
    }
    return "";
}

}  // namespace

PdfWriter::PdfWriter(std::FILE* file) : m_file(file) {
    // The second line is a comment of bytes above 127, which marks the file as binary to programs
    // that move it.
    Put("%PDF-1.5\n%\xE2\xE3\xCF\xD3\n");
    m_objectOffsets.resize(2, 0);  // catalogue and page tree come last
}

// Every byte of the document passes through here, which keeps m_offset equal to the file position
// as long as the file was empty at the start. After a failed write m_ok stays false and later
// calls write nothing.
void PdfWriter::PutBytes(const uint8_t* data, size_t size) {
    if (!m_ok || size == 0) return;
    if (std::fwrite(data, 1, size, m_file) != size) m_ok = false;
    m_offset += size;
}

void PdfWriter::Put(const std::string& text) {
    PutBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

int PdfWriter::NewObject() {
    // The offset is noted before the header is written, since the cross-reference table must point
    // at the object number. With two slots reserved, the first call returns 3.
    m_objectOffsets.push_back(m_offset);
    const int n = int(m_objectOffsets.size());
    Put(std::to_string(n) + " 0 obj\n");
    return n;
}

// Image and contents come first so that the page object can name their numbers. Both resolutions
// must be above zero, as they are divisors.
bool PdfWriter::AddPage(const PdfImage& image) {
    // Page size in points (1/72 inch) from pixels and dots per inch.
    const double widthPt = image.width * 72.0 / image.xDpi;
    // 3508 rows at 300 dots per inch give 841.92 points.
    const double heightPt = image.height * 72.0 / image.yDpi;

    const int imageObject = NewObject();
    Put("<< /Type /XObject /Subtype /Image /Width " + std::to_string(image.width) + " /Height " +
        std::to_string(image.height) + " /ColorSpace " + ColourSpace(image) + " /BitsPerComponent " +
        std::to_string(image.bitsPerComponent) + " " + FilterEntries(image) +
        (image.invert ? InvertedDecode(image) : "") + " /Length " + std::to_string(image.data.size()) +
        " >>\nstream\n");
    PutBytes(image.data.data(), image.data.size());
    // The line break before endstream is not counted in /Length.
    Put("\nendstream\nendobj\n");

    // PDF draws an image into a unit square, so the matrix scales it to the full page.
    const std::string contents = "q " + Number(widthPt) + " 0 0 " + Number(heightPt) + " 0 0 cm /Im0 Do Q\n";
    const int contentsObject = NewObject();
    Put("<< /Length " + std::to_string(contents.size()) + " >>\nstream\n" + contents + "endstream\nendobj\n");

    const int pageObject = NewObject();
    // /Parent can name the page tree before it is written because its number is fixed.
    Put("<< /Type /Page /Parent " + std::to_string(PAGES_OBJECT) + " 0 R /MediaBox [0 0 " + Number(widthPt) +
        " " + Number(heightPt) + "] /Resources << /XObject << /Im0 " + std::to_string(imageObject) +
        " 0 R >> >> /Contents " + std::to_string(contentsObject) + " 0 R >>\nendobj\n");
    m_pageObjects.push_back(pageObject);
    return m_ok;
}

// To be called once, after the last AddPage: it fills the two reserved slots and writes the table
// from all offsets.
bool PdfWriter::Finish() {
    m_objectOffsets[PAGES_OBJECT - 1] = m_offset;
    std::string kids;
    for (int page : m_pageObjects) kids += std::to_string(page) + " 0 R ";
    Put(std::to_string(PAGES_OBJECT) + " 0 obj\n<< /Type /Pages /Kids [" + kids + "] /Count " +
        std::to_string(m_pageObjects.size()) + " >>\nendobj\n");
    m_objectOffsets[CATALOG_OBJECT - 1] = m_offset;
    Put(std::to_string(CATALOG_OBJECT) + " 0 obj\n<< /Type /Catalog /Pages " + std::to_string(PAGES_OBJECT) +
        " 0 R >>\nendobj\n");

    // Taken before the table is written, because startxref must name its first byte.
    const uint64_t xref = m_offset;
    // The extra entry is object 0, the head of the free list. One page makes objects 1 to 5, so
    // the count is 6, as is /Size.
    Put("xref\n0 " + std::to_string(m_objectOffsets.size() + 1) + "\n0000000000 65535 f \n");
    for (uint64_t offset : m_objectOffsets) {
        char entry[32];
        // Readers find entries by position, so each must be exactly 20 bytes, including the space
        // before the line break. The first image object, right behind the 15-byte header, gets
        // 0000000015.
        std::snprintf(entry, sizeof entry, "%010" PRIu64 " 00000 n \n", offset);
        Put(entry);
    }
    Put("trailer\n<< /Size " + std::to_string(m_objectOffsets.size() + 1) + " /Root " +
        std::to_string(CATALOG_OBJECT) + " 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n");
    // stdio may still hold buffered bytes, so a late write error shows only when the caller closes
    // the file, as PendingFile::Commit checks.
    return m_ok;
}
