// Printed pages as printing without a dialog takes them: the paper frame a
// job is laid out on, and a source handing out each page as a kit bitmap with
// the printed extent the caller's sizing rule gives it on that frame. The
// caller owns the sizing rule; printing only places and writes.
#pragma once

#include "kit_bitmap.h"

#include <functional>

// A printed page's extent in printer pixels; empty when nothing is printed.
struct CPrintSize {
    int width = 0;
    int height = 0;
    bool IsEmpty() const { return width <= 0 || height <= 0; }
    bool operator==(const CPrintSize&) const = default;
};

// The paper and its printable area as the printer has them.
struct CPrintPageFrame {
    double paperWidthPt = 0;      // PDF page, points (1/72 inch), orientation applied
    double paperHeightPt = 0;
    double printableLeftPt = 0;   // printable area's offset from the paper's top-left corner, points
    double printableTopPt = 0;
    int printableWidth = 0;       // printer pixels
    int printableHeight = 0;
    int resolutionDpi = 0;        // printer pixels per inch on both axes
};

// One page on its way to the printer: a private copy of its pixels, null when
// the page cannot be read, and its printed extent (empty: a blank page).
struct CPrintPage {
    KitBitmapPtr bitmap;
    CPrintSize size;
};

// The pages a job prints: how many, and page index (0-based) laid out on
// frame. Asked for one page at a time, so only one copy is in memory.
struct CPrintBitmapSource {
    int count = 0;
    std::function<CPrintPage(int index, const CPrintPageFrame& frame)> getPage;
};
