// JPEG streams as the PDF's DCT filter takes them, never decoded: the frame
// of a stream read from its markers, a JPEG-in-TIFF page's strips joined
// into one stream (the page's own coded data, restart markers between the
// strips), and a JFIF file as a page of its own.
#pragma once

#include "pdf_image.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct JpegFrame {
    int width = 0, height = 0;    // pixels, rows
    int components = 0;           // 1, 3 or 4
    int precision = 0;            // bits per sample
    bool baseline = false;        // SOF0 or SOF1: one sequential Huffman scan can be joined
    int mcuWidth = 8, mcuHeight = 8;  // pixels of one minimum coded unit
    int adobeTransform = -1;      // the Adobe marker's colour transform, -1 without one
    int densityUnit = 0;          // JFIF: 0 none, 1 dots per inch, 2 dots per centimetre
    int xDensity = 0, yDensity = 0;
};

// The frame of the complete stream [data, data + size); false when the bytes
// are not a JPEG stream with a frame the DCT filter reads (Huffman coded, 8 bits).
bool ReadJpegFrame(const uint8_t* data, size_t size, JpegFrame& frame);

// One stream of a JPEG-in-TIFF page: tables (the JPEGTables tag, may be empty)
// and the page's strips as stored, each rowsPerStrip rows but the last. With
// one strip the tables go in front of it; with more, the strips' coded data
// follow one another with restart markers between them. False when the strips
// cannot be joined without decoding (their frames differ, a strip is not a
// single baseline scan, or a strip's height is not whole coded units).
bool JoinJpegStrips(const std::vector<uint8_t>& tables, const std::vector<std::vector<uint8_t>>& strips,
                    int width, int height, int rowsPerStrip, std::vector<uint8_t>& out);

// A JFIF (or other JPEG) file as one page: its bytes are the page's stream.
// Returns MF_PDF_OK, or MF_PDF_UNSUPPORTED_PAGE for a coding the filter does not read.
int JpegFilePage(std::vector<uint8_t>&& file, PdfImage& out);
