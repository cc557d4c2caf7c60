// Shared pieces of the printing tests: whether the toolkit runs, page sources
// over synthetic pages, and reading printed PDFs back with poppler's tools.
#pragma once

#include "print_layout.h"
#include "toolkit_test.h"

#include <string>
#include <vector>


// Pages of the given pixel sizes, one flat dark colour each, at dpi, as a
// page source that hands out a fresh copy per call.
struct SyntheticPage {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 24;
    int dpi = 200;
};
CPrintPageSource MakePageSource(const std::vector<SyntheticPage>& pages);
// The same pages handed to printing without a dialog, as the view hands them.
CPrintBitmapSource MakeBitmapSource(const std::vector<SyntheticPage>& pages);

// pdfinfo's page count and the size of page (1-based) in points; -1 on failure.
int PdfPageCount(const std::string& pdf);
bool PdfPageSize(const std::string& pdf, int page, double& widthPt, double& heightPt);

// pdfimages -list: for each image in page order its page, pixel width and x-ppi.
struct PdfImageInfo {
    int page = 0;
    int width = 0;
    int height = 0;
    double xPpi = 0;
    double yPpi = 0;
};
std::vector<PdfImageInfo> PdfImages(const std::string& pdf);

// The bounding box of the non-white pixels of page (1-based) rendered grey by
// pdftoppm at dpi, in rendered pixels; false when the page is all white.
struct InkBox {
    int left = 0;
    int top = 0;
    int right = 0;   // exclusive
    int bottom = 0;  // exclusive
};
bool PdfInkBox(const std::string& pdf, int page, int dpi, InkBox& box);
