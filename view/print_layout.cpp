// Print layout: the sizing rule on image pixels and on a page image, and the
// page source handed to printing without a dialog.
#include "print_layout.h"

#include "page_image.h"
#include "screen_metrics.h"

#include <algorithm>
#include <cmath>
#include <utility>

CPrintSize ComputePrintSize(int imageWidth, int imageHeight, int imageXDpi, int printerYDpi,
                            int printableWidth, int printableHeight) {
    if (imageWidth <= 0 || imageHeight <= 0 || imageXDpi <= 0 || printerYDpi <= 0 || printableWidth <= 0 ||
        printableHeight <= 0)
        return {};
    // Doubles throughout: the target of a large page at a low resolution may
    // not fit an int before it is shrunk to the printable area.
    const double d = double(printerYDpi) / double(imageXDpi);
    double tw = std::trunc(double(imageWidth) * d);
    double th = std::trunc(double(imageHeight) * d);
    if (tw <= 0 || th <= 0) return {};
    const double e = double(printableWidth) / tw;
    const double f = double(printableHeight) / th;
    if (e < 1.0 || f < 1.0) {
        const double scale = std::min(e, f);
        tw = std::trunc(tw * scale);
        th = std::trunc(th * scale);
    }
    return CPrintSize{int(tw), int(th)};
}

CPrintSize ComputePagePrintSize(const CPageImage& page, int printerYDpi, int printableWidth,
                                int printableHeight) {
    const int xDpi = page.GetXResolution() > 0 ? page.GetXResolution() : int(GetScreenDpi().x);
    return ComputePrintSize(page.GetWidth(), page.GetHeight(), xDpi, printerYDpi, printableWidth,
                            printableHeight);
}

CPrintBitmapSource PrintBitmapsOf(CPrintPageSource pages) {
    CPrintBitmapSource bitmaps;
    bitmaps.count = pages.count;
    if (!pages.getPage) return bitmaps;
    bitmaps.getPage = [getPage = std::move(pages.getPage)](int index, const CPrintPageFrame& frame) {
        CPrintPage printed;
        const std::unique_ptr<CPageImage> page = getPage(index);
        if (!page || !page->HasBitmap()) return printed;
        printed.size = ComputePagePrintSize(*page, frame.resolutionDpi, frame.printableWidth, frame.printableHeight);
        printed.bitmap = page->Detach();
        return printed;
    };
    return bitmaps;
}
