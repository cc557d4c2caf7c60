// One page's picture as the PDF plug-in embeds it: shape, resolution for the
// page size, colour space, and the already encoded stream with its filter.
#pragma once

#include <cstdint>
#include <vector>

enum class PdfFilter { Ccitt, Dct, Flate };
enum class PdfColourSpace { Grey, Rgb, Cmyk, Indexed };

// How a CCITT stream is coded (the CCITTFaxDecode parameters).
struct PdfCcittCoding {
    int k = -1;                    // -1 G4 (T.6), 0 one-dimensional G3, 1 two-dimensional G3
    bool endOfLine = false;        // every row starts with an EOL code (G3 as TIFF stores it)
    bool byteAligned = false;      // fill bits put each row on a byte boundary
};

struct PdfImage {
    int32_t width = 0;             // pixels
    int32_t height = 0;            // rows
    double xDpi = 72.0;            // dots per inch, for the page size
    double yDpi = 72.0;
    PdfColourSpace colourSpace = PdfColourSpace::Grey;
    int bitsPerComponent = 8;      // 16-bit samples big-endian, as PDF reads them
    std::vector<uint8_t> palette;  // Indexed: red, green, blue per entry
    bool invert = false;           // samples run from white to black (/Decode [1 0 ...])
    PdfFilter filter = PdfFilter::Flate;
    PdfCcittCoding ccitt;
    bool rgbJpeg = false;          // Dct: three components that are RGB, not YCbCr (/ColorTransform 0)
    std::vector<uint8_t> data;     // the encoded stream
};
