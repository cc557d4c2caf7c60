// One page's picture as the PDF plug-in embeds it: shape, resolution for the
// page size, colour space, and the already encoded stream with its filter.
#pragma once

#include <cstdint>
#include <vector>

enum class PdfFilter { CcittG4, Dct, Flate };
enum class PdfColourSpace { Grey, Rgb, Indexed };

struct PdfImage {
    int32_t width = 0;             // pixels
    int32_t height = 0;            // rows
    double xDpi = 72.0;            // dots per inch, for the page size
    double yDpi = 72.0;
    PdfColourSpace colourSpace = PdfColourSpace::Grey;
    int bitsPerComponent = 8;
    std::vector<uint8_t> palette;  // Indexed: red, green, blue per entry
    bool invert = false;           // samples run from white to black (/Decode [1 0])
    PdfFilter filter = PdfFilter::Flate;
    std::vector<uint8_t> data;     // the encoded stream
};
