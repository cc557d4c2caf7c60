// The interactive printout on a memory DC standing in for the printer: page
// range, the sizing rule in printer pixels, the scaling of a preview DC, and
// an unreadable page.
#include "page_printout.h"

#include "print_test_env.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <algorithm>

namespace {

// The dark part of a white canvas the printout drew on, in canvas pixels.
wxRect DarkArea(const wxBitmap& canvas) {
    const wxImage image = canvas.ConvertToImage();
    int left = image.GetWidth(), top = image.GetHeight(), right = 0, bottom = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetRed(x, y) < 128) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x + 1);
                bottom = std::max(bottom, y + 1);
            }
    return right > left ? wxRect(left, top, right - left, bottom - top) : wxRect();
}

// Prints page on a canvas of canvasW x canvasH standing for a printable area
// of pageW x pageH printer pixels at printerDpi.
wxRect PrintOn(CPagePrintout& printout, int page, int printerDpi, int pageW, int pageH, int canvasW, int canvasH,
               bool* printed = nullptr) {
    wxBitmap canvas(canvasW, canvasH, 24);
    wxMemoryDC dc(canvas);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    printout.SetDC(&dc);
    printout.SetPPIPrinter(printerDpi, printerDpi);
    printout.SetPageSizePixels(pageW, pageH);
    const bool ok = printout.OnPrintPage(page);
    if (printed) *printed = ok;
    printout.SetDC(nullptr);
    dc.SelectObject(wxNullBitmap);
    return DarkArea(canvas);
}

class PagePrintout : public ::testing::Test {
protected:
    void SetUp() override {
        if (!ToolkitAvailable()) GTEST_SKIP() << "needs a display";
    }
};

TEST_F(PagePrintout, OffersEveryPage) {
    CPagePrintout printout(MakePageSource({{10, 10}, {10, 10}, {10, 10}}), "doc");
    int minPage = 0, maxPage = 0, from = 0, to = 0;
    printout.GetPageInfo(&minPage, &maxPage, &from, &to);
    EXPECT_EQ(minPage, 1);
    EXPECT_EQ(maxPage, 3);
    EXPECT_EQ(from, 1);
    EXPECT_EQ(to, 3);
    EXPECT_FALSE(printout.HasPage(0));
    EXPECT_TRUE(printout.HasPage(3));
    EXPECT_FALSE(printout.HasPage(4));
}

TEST_F(PagePrintout, DrawsEachPageBySizingRuleAtTheCorner) {
    // Page 2 is 60 x 30 pixels at 30 dpi; a 90 dpi printer prints it 3x.
    CPagePrintout printout(MakePageSource({{10, 10, 24, 30}, {60, 30, 24, 30}}), "doc");
    EXPECT_EQ(PrintOn(printout, 2, 90, 400, 300, 400, 300), wxRect(0, 0, 180, 90));
    // A printable area half as wide halves both sides.
    EXPECT_EQ(PrintOn(printout, 2, 90, 90, 300, 90, 300), wxRect(0, 0, 90, 45));
    // A preview canvas at half the printer's pixels shows the same layout at half size.
    EXPECT_EQ(PrintOn(printout, 2, 90, 400, 300, 200, 150), wxRect(0, 0, 90, 45));
}

TEST_F(PagePrintout, UnreadablePageStopsThePrint) {
    CPrintPageSource source = MakePageSource({{10, 10}});
    source.getPage = [](int) { return std::unique_ptr<CPageImage>(); };
    CPagePrintout printout(std::move(source), "doc");
    bool printed = true;
    EXPECT_EQ(PrintOn(printout, 1, 90, 100, 100, 100, 100, &printed), wxRect());
    EXPECT_FALSE(printed);
}

}  // namespace
