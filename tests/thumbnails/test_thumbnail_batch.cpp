// Thumbnail pictures rendered in a batch on worker threads: the same pictures
// as one page at a time through the page store, for bilevel, grey and colour
// pages in any order; the edited current page from memory; pages the store
// does not hold fail alone.
#include "editor_session.h"
#include "kit_file.h"
#include "kit_formats.h"
#include "orvel_app.h"
#include "page_store.h"
#include "test_support.h"
#include "thumbnail_picture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

bool SamePicture(const wxImage& a, const wxImage& b) {
    return a.IsOk() && b.IsOk() && a.GetSize() == b.GetSize() &&
           std::equal(a.GetData(), a.GetData() + size_t(a.GetWidth()) * a.GetHeight() * 3, b.GetData());
}

struct PageCase {
    int bits, format, width, height, dpi;
};

// Bilevel pages in two compressions and two resolutions (a page of 100 by
// 300 dpi is drawn wider than its pixels), a grey and a colour page.
const PageCase kPages[] = {
    {1, KIT_FMT_TIFF_CCITT_G4, 1700, 2200, 200}, {24, KIT_FMT_TIFF_LZW, 600, 400, 150},
    {1, KIT_FMT_TIFF, 900, 1300, 300},           {8, KIT_FMT_TIFF, 500, 700, 300},
    {1, KIT_FMT_TIFF_CCITT_G4, 2400, 1000, 100},
};

struct BatchFixture : ::testing::Test {
    EditorSession s;

    void SetUp() override {
        const std::string doc = s.Doc("batch.tif");
        uint32_t seed = 1;
        for (const PageCase& c : kPages) {
            KitBitmapPtr page = MakePatternPage(c.width, c.height, c.bits, c.dpi, seed++);
            if (c.bits == 1) page->palette = {KitRgbQuad{255, 255, 255, 0}, KitRgbQuad{0, 0, 0, 0}};
            ASSERT_EQ(KitSavePage(doc, *page, c.format, 0, 2, KIT_SAVE_APPEND), KIT_SUCCESS);
        }
        ASSERT_TRUE(s.Open(doc));
        ASSERT_TRUE(s.RunUntil([&] { return s.App().IsWorkCopyReady(); }));
    }
    // An edited page would make closing ask to save.
    void TearDown() override {
        if (CPageStore* store = s.Store(); store && store->GetPage()) store->GetPage()->SetModified(false);
    }
};

}  // namespace

TEST_F(BatchFixture, ABatchGivesThePicturesOfSinglePages) {
    CPageStore& store = *s.Store();
    const std::vector<int> pages = {4, 2, 0, 3, 1, 2, 9, -1};
    std::vector<wxImage> pictures;
    const std::vector<int> results = RenderPageThumbnails(store, pages, pictures);
    ASSERT_EQ(results.size(), pages.size());
    ASSERT_EQ(pictures.size(), pages.size());
    for (size_t j = 0; j < pages.size(); ++j) {
        SCOPED_TRACE(pages[j]);
        wxImage single;
        const int expected = RenderPageThumbnail(store, pages[j], single);
        EXPECT_EQ(results[j], expected);
        if (expected == THUMB_RENDERED) {
            EXPECT_TRUE(SamePicture(pictures[j], single));
        }
    }
    // Outside the document: those two only are not rendered.
    EXPECT_EQ(results[6], THUMB_NOT_RENDERED);
    EXPECT_EQ(results[7], THUMB_NOT_RENDERED);
}

TEST_F(BatchFixture, TheEditedCurrentPageComesFromMemory) {
    CPageStore& store = *s.Store();
    ASSERT_EQ(store.GetCurPage(), 0);
    std::vector<wxImage> before;
    ASSERT_EQ(RenderPageThumbnails(store, {0, 1}, before), (std::vector<int>{THUMB_RENDERED, THUMB_RENDERED}));
    // Page 0 (bilevel, white first) all ink in memory only.
    KitBitmap* page = store.GetPage()->GetBitmap();
    std::memset(page->pixels.data(), 0xFF, page->pixels.size());
    store.GetPage()->SetModified(true);
    std::vector<wxImage> after;
    ASSERT_EQ(RenderPageThumbnails(store, {1, 0}, after), (std::vector<int>{THUMB_RENDERED, THUMB_RENDERED}));
    EXPECT_TRUE(SamePicture(after[0], before[1]));
    EXPECT_FALSE(SamePicture(after[1], before[0]));
    EXPECT_EQ(after[1].GetRed(60, 60), 0);
    EXPECT_EQ(after[1].GetBlue(60, 60), 0);
}
