// Print layout: the sizing rule every printout follows (a page at its physical
// size on the printer, shrunk proportionally when the printable area is
// smaller, never enlarged), the page source that feeds the printouts, and its
// hand-over to printing without a dialog as sized kit bitmaps.
#pragma once

#include "page_image.h"
#include "print_pages.h"

#include <functional>
#include <memory>

// The pages a printout prints: how many, and a private copy of page index
// (0-based) for each, null when that page cannot be read. The printout owns
// the copy and releases it once the page is printed.
struct CPrintPageSource {
    int count = 0;
    std::function<std::unique_ptr<CPageImage>(int index)> getPage;
};

// The sizing rule. imageWidth x imageHeight in image pixels, imageXDpi the
// image's horizontal resolution (it scales both axes), printerYDpi the
// printer's vertical resolution, printable area in printer pixels. The target
// is the image times printerYDpi / imageXDpi (truncated); when it does not fit
// the printable area both sides are scaled by the smaller of the two ratios
// (truncated). Non-positive inputs give an empty size.
CPrintSize ComputePrintSize(int imageWidth, int imageHeight, int imageXDpi, int printerYDpi,
                            int printableWidth, int printableHeight);

// The rule applied to a page. A page without a stored resolution prints as it
// shows at actual size: at the screen's resolution.
CPrintSize ComputePagePrintSize(const CPageImage& page, int printerYDpi, int printableWidth,
                                int printableHeight);

// pages as printing without a dialog takes them: each page's bitmap, taken
// over from its private copy, with the size the rule gives it on the frame.
CPrintBitmapSource PrintBitmapsOf(CPrintPageSource pages);
