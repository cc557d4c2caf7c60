// JPEG streams: the markers are walked, never the coded data decoded, so a
// JPEG page reaches the PDF with the very coefficients it was stored with.
#include "jpeg_stream.h"

#include "mflib_pdfplugin.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t kSoi = 0xD8, kEoi = 0xD9, kSos = 0xDA, kDri = 0xDD, kRst0 = 0xD0;
constexpr uint8_t kApp0 = 0xE0, kApp14 = 0xEE;
// Restart marker numbers run from 0 to 7 and round again.
constexpr int kRestartMarkers = 8;
constexpr int kMaxRestartInterval = 65535;

// One marker segment: the marker byte, and [begin, end) from its 0xFF on.
struct Segment {
    uint8_t marker = 0;
    size_t begin = 0, end = 0;
};

int Be16(const uint8_t* p) { return (p[0] << 8) | p[1]; }

bool StartsWithSoi(const uint8_t* p, size_t n) { return n >= 4 && p[0] == 0xFF && p[1] == kSoi; }

// The segments after SOI up to and including SOS (scanBegin then just after
// it) or up to EOI (scanBegin 0). False for bytes that are not markers.
bool ReadSegments(const uint8_t* p, size_t n, std::vector<Segment>& segments, size_t& scanBegin) {
    scanBegin = 0;
    size_t i = 2;
    for (;;) {
        if (i >= n || p[i] != 0xFF) return false;
        const size_t start = i;
        while (i < n && p[i] == 0xFF) ++i;  // fill bytes before a marker
        if (i >= n) return false;
        const uint8_t marker = p[i++];
        if (marker == kEoi) return true;
        if (marker == 0x01 || (marker >= kRst0 && marker < kRst0 + kRestartMarkers)) continue;
        if (i + 2 > n) return false;
        const size_t length = size_t(Be16(p + i));
        if (length < 2 || i + length > n) return false;
        segments.push_back({marker, start, i + length});
        i += length;
        if (marker == kSos) {
            scanBegin = i;
            return true;
        }
    }
}

// Frame markers of Huffman-coded JPEG the DCT filter reads: baseline,
// extended sequential and progressive.
bool IsReadableFrame(uint8_t marker) { return marker == 0xC0 || marker == 0xC1 || marker == 0xC2; }
bool IsFrame(uint8_t marker) { return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC; }

// Reads the frame header (and JFIF and Adobe markers before the first scan).
bool ParseFrame(const uint8_t* p, const std::vector<Segment>& segments, JpegFrame& frame) {
    bool found = false;
    for (const Segment& s : segments) {
        const uint8_t* d = p + s.begin + 4;
        const size_t size = s.end - s.begin - 4;
        if (s.marker == kApp0 && size >= 12 && std::memcmp(d, "JFIF\0", 5) == 0) {
            frame.densityUnit = d[7];
            frame.xDensity = Be16(d + 8);
            frame.yDensity = Be16(d + 10);
        } else if (s.marker == kApp14 && size >= 12 && std::memcmp(d, "Adobe", 5) == 0) {
            frame.adobeTransform = d[11];
        } else if (IsFrame(s.marker)) {
            if (found || !IsReadableFrame(s.marker) || size < 6) return false;
            frame.precision = d[0];
            frame.height = Be16(d + 1);
            frame.width = Be16(d + 3);
            frame.components = d[5];
            if (size < 6 + size_t(frame.components) * 3) return false;
            int hMax = 1, vMax = 1;
            for (int c = 0; c < frame.components; ++c) {
                const uint8_t sampling = d[6 + c * 3 + 1];
                hMax = std::max(hMax, sampling >> 4);
                vMax = std::max(vMax, sampling & 15);
            }
            // A single component's unit is one block, whatever its factors say.
            frame.mcuWidth = frame.components == 1 ? 8 : 8 * hMax;
            frame.mcuHeight = frame.components == 1 ? 8 : 8 * vMax;
            frame.baseline = s.marker != 0xC2;
            found = true;
        }
    }
    return found && frame.precision == 8 && frame.width > 0 && frame.height > 0 &&
           (frame.components == 1 || frame.components == 3 || frame.components == 4);
}

void Append(std::vector<uint8_t>& out, const uint8_t* begin, const uint8_t* end) { out.insert(out.end(), begin, end); }

// One strip taken apart: its tables, frame and scan headers, and its coded data.
struct StripParts {
    std::vector<uint8_t> tables, frame, scan;
    size_t dataBegin = 0, dataEnd = 0;
    JpegFrame header;
};

bool SplitStrip(const std::vector<uint8_t>& strip, StripParts& parts) {
    const uint8_t* p = strip.data();
    const size_t n = strip.size();
    std::vector<Segment> segments;
    size_t scanBegin = 0;
    if (!StartsWithSoi(p, n) || !ReadSegments(p, n, segments, scanBegin) || scanBegin == 0) return false;
    if (!ParseFrame(p, segments, parts.header) || !parts.header.baseline) return false;
    for (const Segment& s : segments) {
        std::vector<uint8_t>& to = IsFrame(s.marker) ? parts.frame : s.marker == kSos ? parts.scan : parts.tables;
        if (s.marker == kDri) return false;  // restarts of its own would clash with the joins
        Append(to, p + s.begin, p + s.end);
    }
    // One scan with every component, ending the strip.
    if (parts.scan.size() < 5 || parts.scan[4] != parts.header.components) return false;
    if (n < scanBegin + 2 || p[n - 2] != 0xFF || p[n - 1] != kEoi) return false;
    parts.dataBegin = scanBegin;
    parts.dataEnd = n - 2;
    for (size_t i = parts.dataBegin; i + 1 < parts.dataEnd; ++i)
        if (p[i] == 0xFF && p[i + 1] != 0x00) return false;
    return true;
}

// The frame header without its height (bytes 5 and 6 of the segment).
bool SameFrameBesidesHeight(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    return a.size() == b.size() && a.size() > 7 && std::equal(a.begin(), a.begin() + 5, b.begin()) &&
           std::equal(a.begin() + 7, a.end(), b.begin() + 7);
}

}  // namespace

bool ReadJpegFrame(const uint8_t* data, size_t size, JpegFrame& frame) {
    std::vector<Segment> segments;
    size_t scanBegin = 0;
    frame = JpegFrame{};
    return StartsWithSoi(data, size) && ReadSegments(data, size, segments, scanBegin) && scanBegin != 0 &&
           ParseFrame(data, segments, frame);
}

bool JoinJpegStrips(const std::vector<uint8_t>& tables, const std::vector<std::vector<uint8_t>>& strips,
                    int width, int height, int rowsPerStrip, std::vector<uint8_t>& out) {
    if (strips.empty()) return false;
    // The tables tag is a stream of its own: SOI, tables, EOI.
    const uint8_t* tablesBegin = nullptr;
    const uint8_t* tablesEnd = nullptr;
    if (!tables.empty()) {
        if (!StartsWithSoi(tables.data(), tables.size()) || tables[tables.size() - 2] != 0xFF ||
            tables.back() != kEoi)
            return false;
        tablesBegin = tables.data() + 2;
        tablesEnd = tables.data() + tables.size() - 2;
    }
    out.clear();
    out.push_back(0xFF);
    out.push_back(kSoi);
    if (tablesBegin) Append(out, tablesBegin, tablesEnd);

    if (strips.size() == 1) {
        const std::vector<uint8_t>& strip = strips[0];
        if (!StartsWithSoi(strip.data(), strip.size())) return false;
        Append(out, strip.data() + 2, strip.data() + strip.size());
        JpegFrame frame;
        return ReadJpegFrame(out.data(), out.size(), frame) && frame.width == width && frame.height == height;
    }

    std::vector<StripParts> parts(strips.size());
    for (size_t i = 0; i < strips.size(); ++i) {
        if (!SplitStrip(strips[i], parts[i])) return false;
        const int rows = std::min(rowsPerStrip, height - int(i) * rowsPerStrip);
        if (parts[i].header.width != width || parts[i].header.height != rows) return false;
        if (i > 0 && (!SameFrameBesidesHeight(parts[i].frame, parts[0].frame) || parts[i].tables != parts[0].tables ||
                      parts[i].scan != parts[0].scan))
            return false;
    }
    const JpegFrame& frame = parts[0].header;
    if (rowsPerStrip % frame.mcuHeight != 0) return false;
    const int interval = rowsPerStrip / frame.mcuHeight * ((width + frame.mcuWidth - 1) / frame.mcuWidth);
    if (interval < 1 || interval > kMaxRestartInterval) return false;

    Append(out, parts[0].tables.data(), parts[0].tables.data() + parts[0].tables.size());
    std::vector<uint8_t> sof = parts[0].frame;
    sof[5] = uint8_t(height >> 8);
    sof[6] = uint8_t(height & 0xFF);
    Append(out, sof.data(), sof.data() + sof.size());
    const uint8_t dri[] = {0xFF, kDri, 0x00, 0x04, uint8_t(interval >> 8), uint8_t(interval & 0xFF)};
    Append(out, dri, dri + sizeof dri);
    Append(out, parts[0].scan.data(), parts[0].scan.data() + parts[0].scan.size());
    for (size_t i = 0; i < strips.size(); ++i) {
        if (i > 0) {
            out.push_back(0xFF);
            out.push_back(uint8_t(kRst0 + (i - 1) % kRestartMarkers));
        }
        Append(out, strips[i].data() + parts[i].dataBegin, strips[i].data() + parts[i].dataEnd);
    }
    out.push_back(0xFF);
    out.push_back(kEoi);
    return true;
}

int JpegFilePage(std::vector<uint8_t>&& file, PdfImage& out) {
    JpegFrame frame;
    if (!ReadJpegFrame(file.data(), file.size(), frame)) return MF_PDF_UNSUPPORTED_PAGE;
    out = PdfImage{};
    out.width = frame.width;
    out.height = frame.height;
    const double scale = frame.densityUnit == 2 ? 2.54 : 1.0;
    if ((frame.densityUnit == 1 || frame.densityUnit == 2) && frame.xDensity > 0 && frame.yDensity > 0) {
        out.xDpi = frame.xDensity * scale;
        out.yDpi = frame.yDensity * scale;
    }
    out.colourSpace = frame.components == 1 ? PdfColourSpace::Grey
                      : frame.components == 3 ? PdfColourSpace::Rgb
                                              : PdfColourSpace::Cmyk;
    // Adobe's CMYK JPEGs store their inks inverted.
    out.invert = frame.components == 4 && frame.adobeTransform >= 0;
    out.bitsPerComponent = 8;
    out.filter = PdfFilter::Dct;
    out.data = std::move(file);
    return MF_PDF_OK;
}
