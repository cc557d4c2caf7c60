// Shared pieces of the printing tests: synthetic page sources and the
// poppler-based readers of printed documents.
#include "print_test_env.h"

#include "page_image.h"
#include "test_support.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

// Builds page sources from plain descriptions and reads printed PDFs back by running poppler's
// command-line tools and parsing what they print or render. The PDF readers share one pattern: run
// the tool, give up on a non-zero exit status, then pick out the lines or bytes of interest.
// Nothing is kept between calls.
CPrintPageSource MakePageSource(const std::vector<SyntheticPage>& pages) {
    CPrintPageSource source;
    source.count = int(pages.size());
    // The descriptions are captured by value, so the source stays usable after the caller's vector
    // is gone. An index out of range throws from at().
    source.getPage = [pages](int index) {
        const SyntheticPage& p = pages.at(size_t(index));
        auto image = std::make_unique<CPageImage>();
        image->Attach(MakeFlatPage(p.width, p.height, p.bitsPerPixel, KitRgbQuad{0, 0, 0, 0}, p.dpi));
        return image;
    };
    return source;
}

CPrintBitmapSource MakeBitmapSource(const std::vector<SyntheticPage>& pages) {
    return PrintBitmapsOf(MakePageSource(pages));
}

int PdfPageCount(const std::string& pdf) {
    std::string out;
    if (RunCommand("pdfinfo '" + pdf + "' 2>/dev/null", &out) != 0) return -1;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        int pages = 0;
        // A space in the format matches a run of blanks of any length, so the column alignment
        // does not matter.
        if (std::sscanf(line.c_str(), "Pages: %d", &pages) == 1) return pages;
    }
    return -1;
}

bool PdfPageSize(const std::string& pdf, int page, double& widthPt, double& heightPt) {
    std::string out;
    const std::string n = std::to_string(page);
    if (RunCommand("pdfinfo -f " + n + " -l " + n + " '" + pdf + "' 2>/dev/null", &out) != 0) return false;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        int p = 0;
        // The page number is compared as well, so a line about another page does not end the
        // search. The sizes are meaningful only when the result is true.
        if (std::sscanf(line.c_str(), "Page %d size: %lf x %lf", &p, &widthPt, &heightPt) == 3 && p == page)
            return true;
    }
    return false;
}

std::vector<PdfImageInfo> PdfImages(const std::string& pdf) {
    std::vector<PdfImageInfo> images;
    std::string out;
    if (RunCommand("pdfimages -list '" + pdf + "' 2>/dev/null", &out) != 0) return images;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        PdfImageInfo info;
        int num = 0;
        char type[32], colour[32], enc[32], interp[32];
        int comp = 0, bpc = 0, object = 0, generation = 0;
        // The heading and the dashed line under it fail at the first number, so only rows with all
        // 14 leading columns are kept.
        if (std::sscanf(line.c_str(), "%d %d %31s %d %d %31s %d %d %31s %31s %d %d %lf %lf", &info.page, &num, type,
                        &info.width, &info.height, colour, &comp, &bpc, enc, interp, &object, &generation,
                        &info.xPpi, &info.yPpi) == 14)
            images.push_back(info);
    }
    return images;
}

bool PdfInkBox(const std::string& pdf, int page, int dpi, InkBox& box) {
    TestDir dir;
    const std::string prefix = dir.File("page"), n = std::to_string(page);
    if (RunCommand("pdftoppm -gray -singlefile -r " + std::to_string(dpi) + " -f " + n + " -l " + n + " '" + pdf +
                   "' '" + prefix + "' 2>/dev/null") != 0)
        return false;
    const std::string pgm = ReadFileBytes(prefix + ".pgm");
    int width = 0, height = 0, maxval = 0, consumed = 0;
    // %n is not counted in the result, hence 3. A maximum of 255 means one byte per pixel. The
    // format ends without a space, which would also skip leading pixels whose value happens to be
    // a whitespace character.
    if (std::sscanf(pgm.c_str(), "P5 %d %d %d%n", &width, &height, &maxval, &consumed) != 3 || maxval != 255)
        return false;
    const size_t start = size_t(consumed) + 1;  // one whitespace byte ends the header
    if (pgm.size() < start + size_t(width) * size_t(height)) return false;
    // The box starts inside out, so the first pixel darker than 128 sets all four sides: one at
    // (10, 20) gives 10, 20, 11, 21. With no such pixel, right stays 0 and the result is false.
    box = InkBox{width, height, 0, 0};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (static_cast<unsigned char>(pgm[start + size_t(y) * size_t(width) + size_t(x)]) < 128) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box.right > box.left;
}
