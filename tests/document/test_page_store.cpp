// Page store on real files: loading (with the load-time conversion of
// compressed TIFFs), page selection and write-back, deletion, page order,
// saving to the original (renaming rules, atomic replacement), Save As copies.
#include "kit_file.h"
#include "kit_formats.h"
#include "fullable_folder.h"
#include "page_store.h"
#include "temp_name.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <functional>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The application's side of the store: a private temporary folder.
class TestHost : public IPageStoreHost {
public:
    explicit TestHost(const std::string& temp) : m_temp(temp) {}
    std::string GetTempPath() const override { return m_temp; }
    // A fixed number makes the names of temporary files predictable, since they begin with it.
    int GetProcessId() const override { return 4321; }
    // Counts the calls, so a test can show that opening a document announced no working copy.
    void SetWorkCopyReady() override { ++workCopyReady; }
    int workCopyReady = 0;

private:
    std::string m_temp;
};

// stat follows symbolic links, so a link that points to nothing counts as missing.
bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Pages count from 1 here, while the store's indexes start at 0: store index i is page i + 1. A
// page that cannot be loaded gives null.
KitBitmapPtr LoadPage(const std::string& path, int page) {
    auto bmp = std::make_unique<KitBitmap>();
    KitLoadOptions o;
    o.pageNumber = page;
    if (KitLoadPage(path, *bmp, o) != KIT_SUCCESS) return nullptr;
    return bmp;
}

// An unreadable file gives -1, which no expected page count equals.
int Pages(const std::string& path) {
    KitFileInfo info;
    return KitGetFileInfo(path, info, KIT_INFO_TOTAL_PAGES) >= 0 ? info.totalPages : -1;
}

// A document of pages with distinct seeds 1..n (depths cycling 1, 8, 24).
std::vector<KitBitmapPtr> WriteDocument(const std::string& path, int n, int format = KIT_FMT_TIFF) {
    std::vector<KitBitmapPtr> pages;
    const int depths[] = {1, 8, 24};
    for (int i = 0; i < n; ++i) {
        // CCITT G4 holds 1-bit pages only, so the cycle of depths is for the other formats.
        const int bpp = format == KIT_FMT_TIFF_CCITT_G4 ? 1 : depths[i % 3];
        // Sizes grow with the index, 60 x 40, 61 x 41, 62 x 42, so pages that changed places
        // differ in shape as well as in pixels.
        pages.push_back(MakePatternPage(60 + i, 40 + i, bpp, 200, uint32_t(i + 1)));
        EXPECT_EQ(KitSavePage(path, *pages.back(), format, 0, 2, KIT_SAVE_APPEND), KIT_SUCCESS);
    }
    return pages;
}

// The order of the members matters: host takes the path of temp and store takes host. Destruction
// runs the other way, so the store goes while its host and folders still exist.
struct StoreFixture : ::testing::Test {
    TestDir docs;
    TestDir temp;
    TestHost host{temp.path()};
    CPageStore store{host};

    // Opens path as the document opens it, then plays the finished background copy.
    void Open(const std::string& path, bool copyReady = true) {
        store.SetOriginalPath(path);
        ASSERT_EQ(store.LoadDocument(), PAGE_STORE_OK);
        // After loading, the working path may still be the original itself; making a copy and
        // naming it with SetWorkPath is the application's part, played here. With copyReady false
        // the store stays on the original, as it does before such a copy is finished. A store that
        // already works on another file is left alone.
        if (copyReady && store.GetWorkPath() == path) {
            const std::string copy = MakeTempName(temp.path(), host.GetProcessId());
            WriteFileBytes(copy, ReadFileBytes(path));
            store.SetWorkPath(copy);
        }
    }
    // Marks the current page changed by writing a known pattern into it.
    KitBitmapPtr EditCurrent(uint32_t seed) {
        // The pattern takes over size, depth and resolution, so the edit changes pixels but not
        // the page's shape. The bitmap is written to directly, so the modified flag has to be set
        // by hand; without it a page change would drop the edit. The returned bitmap is separate
        // from the page and serves as the reference later.
        KitBitmap* b = store.GetPage()->GetBitmap();
        auto edited = MakePatternPage(b->width, b->height, b->bitsPerPixel, b->xResolution, seed);
        KitCopyBitmap(*b, *edited);
        store.GetPage()->SetModified(true);
        return edited;
    }
};

}  // namespace

TEST_F(StoreFixture, LoadsEveryPageOfAMixedDocument) {
    const std::string doc = docs.File("mixed.tif");
    auto pages = WriteDocument(doc, 3);
    Open(doc);
    EXPECT_EQ(store.GetPageCount(), 3);
    EXPECT_EQ(store.GetFileFormat(), KIT_FMT_TIFF);
    EXPECT_EQ(store.GetCurPage(), 0);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(store.SelectPage(i, false), PAGE_STORE_OK);
        EXPECT_TRUE(SamePixels(*store.GetPage()->GetBitmap(), *pages[size_t(i)])) << i;
        EXPECT_EQ(store.GetPageFormat(i), KIT_FMT_TIFF);
    }
    // Index 3 is one past the last of three pages.
    EXPECT_EQ(store.GetPageFormat(3), PAGE_FORMAT_NO_DOCUMENT);
    EXPECT_FALSE(store.IsModified());
}

// The stored strips of page index of a TIFF file, as bytes, and the page's
// compression tag; empty and 0 when the page cannot be read.
struct StoredPage {
    // The encoded bytes show that a page was carried over without being decoded and encoded again,
    // which equal pixels alone could not prove.
    std::vector<std::vector<uint8_t>> strips;
    uint16_t compression = 0;
    uint16_t predictor = 0;
};

StoredPage ReadStoredPage(const std::string& path, int index) {
    StoredPage page;
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif) return page;
    if (TIFFSetDirectory(tif, tdir_t(index))) {
        TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &page.compression);
        TIFFGetFieldDefaulted(tif, TIFFTAG_PREDICTOR, &page.predictor);
        for (uint32_t strip = 0; strip < TIFFNumberOfStrips(tif); ++strip) {
            // The raw size is the stored, still compressed length, so the buffer fits the strip
            // exactly.
            std::vector<uint8_t> bytes(size_t(TIFFRawStripSize(tif, strip)));
            TIFFReadRawStrip(tif, strip, bytes.data(), tmsize_t(bytes.size()));
            page.strips.push_back(std::move(bytes));
        }
    }
    TIFFClose(tif);
    return page;
}

// Takes each scheme through the whole life of an edit: open, background copy, replacement of page
// 1, write-back by a page change, save. The working file is examined before the save and the
// document after it, by the same checks.
TEST(CompressedDocuments, OpenFromTheOriginalAndKeepTheirSchemeThroughWriteBackAndSave) {
    struct Case {
        // The format the document is written in, the depth of its pages, and the depth of the page
        // that replaces page 1.
        int code, bpp, editedBpp;
        uint16_t writtenCompression;  // of the edited page
        // False for pages that stay JPEG: encoding changes their pixels, so only depth and
        // compression are compared.
        bool lossless;
    };
    // One- and two-dimensional Group 3 share one compression tag, so both rows expect
    // COMPRESSION_CCITTFAX3.
    const Case cases[] = {
        {KIT_FMT_TIFF_CCITT_G4, 1, 1, COMPRESSION_CCITTFAX4, true},
        {KIT_FMT_TIFF_CCITT_G3_2D, 1, 1, COMPRESSION_CCITTFAX3, true},
        {KIT_FMT_TIFF_CCITT_G3_1D, 1, 1, COMPRESSION_CCITTFAX3, true},
        {KIT_FMT_TIFF_CCITT_MH, 1, 1, COMPRESSION_CCITTRLE, true},
        {KIT_FMT_TIFF_LZW, 24, 24, COMPRESSION_LZW, true},
        {KIT_FMT_TIFF_DEFLATE, 8, 8, COMPRESSION_ADOBE_DEFLATE, true},
        {KIT_FMT_TIFF_PACKBITS, 8, 8, COMPRESSION_PACKBITS, true},
        {KIT_FMT_TIFF_JPEG_420, 24, 24, COMPRESSION_JPEG, false},
        {KIT_FMT_TIFF, 8, 8, COMPRESSION_NONE, true},
        // A depth the scheme cannot hold is kept without loss.
        {KIT_FMT_TIFF_CCITT_G4, 1, 24, COMPRESSION_LZW, true},
        {KIT_FMT_TIFF_JPEG_420, 24, 1, COMPRESSION_LZW, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " edited to " << c.editedBpp << " bits");
        TestDir d, t;
        TestHost h(t.path());
        CPageStore s(h);
        const std::string doc = d.File("doc.tif");
        std::vector<KitBitmapPtr> pages;
        for (uint32_t i = 1; i <= 3; ++i) {
            pages.push_back(MakePatternPage(64, 48, c.bpp, 300, i));
            ASSERT_EQ(KitSavePage(doc, *pages.back(), c.code, 0, 2, KIT_SAVE_APPEND), KIT_SUCCESS);
        }
        // Kept twice: in memory to compare whole files, and as before.tif because ReadStoredPage
        // needs a file and the save overwrites doc.
        const std::string original = ReadFileBytes(doc);
        const std::string before = d.File("before.tif");
        WriteFileBytes(before, original);
        s.SetOriginalPath(doc);
        ASSERT_EQ(s.LoadDocument(), PAGE_STORE_OK);
        EXPECT_EQ(s.GetFileFormat(), c.code);
        // Nothing decoded at open: page 0 comes from the document itself.
        EXPECT_EQ(s.GetWorkPath(), doc);
        // No working copy exists yet, so the host must not have been told of one.
        EXPECT_EQ(h.workCopyReady, 0);
        // The background copy, as the application makes it.
        const std::string work = MakeTempName(t.path(), h.GetProcessId());
        WriteFileBytes(work, original);
        s.SetWorkPath(work);

        const KitBitmapPtr edited = MakePatternPage(64, 48, c.editedBpp, 300, 77);
        ASSERT_EQ(s.SelectPage(1, false), PAGE_STORE_OK);
        // Attach takes ownership, so the page gets a copy and edited remains the reference.
        s.GetPage()->Attach(std::make_unique<KitBitmap>(CopyOf(*edited)));
        s.GetPage()->SetModified(true);
        // Leaving page 1 writes it back to the working file. The original must keep its bytes
        // until the save.
        ASSERT_EQ(s.SelectPage(0, false), PAGE_STORE_OK);
        EXPECT_EQ(ReadFileBytes(doc), original);

        // The second entry has no name: its round saves first and then checks the document, so the
        // first round sees the working file just as the write-back left it.
        for (const std::string& file : {work, std::string()}) {
            if (file.empty()) {
                ASSERT_EQ(s.SaveToOriginal(true, false, {}), PAGE_STORE_OK);
            }
            const std::string& checked = file.empty() ? doc : work;
            SCOPED_TRACE(file.empty() ? "saved document" : "working file");
            // Untouched pages keep the original's stored bytes.
            for (const int untouched : {0, 2}) {
                const StoredPage stored = ReadStoredPage(checked, untouched);
                EXPECT_FALSE(stored.strips.empty());
                EXPECT_EQ(stored.strips, ReadStoredPage(before, untouched).strips);
            }
            const StoredPage page = ReadStoredPage(checked, 1);
            EXPECT_EQ(page.compression, c.writtenCompression);
            // Horizontal differencing is expected of the 24-bit LZW pages; the 1-bit page that
            // falls back to LZW is not checked for it.
            if (c.writtenCompression == COMPRESSION_LZW && c.editedBpp == 24) {
                EXPECT_EQ(page.predictor, PREDICTOR_HORIZONTAL);
            }
            // A fresh store reads the result from disk, so nothing that s holds in memory can hide
            // a bad file.
            CPageStore reader(h);
            reader.SetOriginalPath(checked);
            ASSERT_EQ(reader.LoadDocument(), PAGE_STORE_OK);
            EXPECT_EQ(reader.GetPageCount(), 3);
            const auto written = reader.GetPageCopy(1);
            ASSERT_TRUE(written);
            EXPECT_EQ(written->GetBitsPerPixel(), c.editedBpp);
            if (c.lossless) {
                EXPECT_TRUE(SamePixels(*written->GetBitmap(), *edited));
            }
        }
    }
}

TEST_F(StoreFixture, ChangedPageIsWrittenBackOnPageChangeAndTheOriginalStaysUntouched) {
    const std::string doc = docs.File("wb.tif");
    auto pages = WriteDocument(doc, 3);
    const std::string original = ReadFileBytes(doc);
    Open(doc);
    ASSERT_EQ(store.SelectPage(1, false), PAGE_STORE_OK);
    auto edited = EditCurrent(77);
    EXPECT_TRUE(store.IsModified());
    // Leaving page 1 triggers its write-back. The page loaded next is unmodified, while the
    // document as a whole still has something to save.
    ASSERT_EQ(store.SelectPage(2, false), PAGE_STORE_OK);
    EXPECT_FALSE(store.GetPage()->IsModified());
    EXPECT_TRUE(store.IsModified());  // the store remembers the written-back change
    // Store index 1 is page 2 for the kit.
    EXPECT_TRUE(SamePixels(*LoadPage(store.GetWorkPath(), 2), *edited));
    // Coming back reads the page from the working file, so this shows that the edit survived the
    // round trip.
    ASSERT_EQ(store.SelectPage(1, false), PAGE_STORE_OK);
    EXPECT_TRUE(SamePixels(*store.GetPage()->GetBitmap(), *edited));
    EXPECT_EQ(ReadFileBytes(doc), original);
}

TEST_F(StoreFixture, SelectPageClampsAndForceRereads) {
    const std::string doc = docs.File("sel.tif");
    auto pages = WriteDocument(doc, 3);
    Open(doc);
    // Indexes outside the document are clamped: of three pages, 99 gives the last, index 2, and -4
    // gives index 0.
    ASSERT_EQ(store.SelectPage(99, false), PAGE_STORE_OK);
    EXPECT_EQ(store.GetCurPage(), 2);
    ASSERT_EQ(store.SelectPage(-4, false), PAGE_STORE_OK);
    EXPECT_EQ(store.GetCurPage(), 0);

    // Without force the current page is not even read again.
    const KitBitmap* held = store.GetPage()->GetBitmap();
    // A byte flipped without setting the modified flag is a mark that a reread would wipe out. It
    // must survive the plain selection and vanish with the forced one.
    store.GetPage()->GetBitmap()->Row(0)[0] ^= 0xFF;
    ASSERT_EQ(store.SelectPage(0, false), PAGE_STORE_OK);
    EXPECT_EQ(store.GetPage()->GetBitmap(), held);
    EXPECT_FALSE(SamePixels(*store.GetPage()->GetBitmap(), *pages[0]));

    // With force an unmodified page comes back from the file ...
    ASSERT_EQ(store.SelectPage(0, true), PAGE_STORE_OK);
    EXPECT_TRUE(SamePixels(*store.GetPage()->GetBitmap(), *pages[0]));
    // ... and a modified one is written back first and read again.
    auto edited = EditCurrent(55);
    // The write-back has to come before the reread, or force would throw the edit away.
    ASSERT_EQ(store.SelectPage(0, true), PAGE_STORE_OK);
    EXPECT_FALSE(store.GetPage()->IsModified());
    EXPECT_TRUE(SamePixels(*store.GetPage()->GetBitmap(), *edited));
    EXPECT_TRUE(SamePixels(*LoadPage(store.GetWorkPath(), 1), *edited));
}

TEST_F(StoreFixture, DeletingTheCurrentLastPageMakesTheNewLastPageCurrent) {
    const std::string doc = docs.File("del.tif");
    auto pages = WriteDocument(doc, 3);
    Open(doc);
    ASSERT_EQ(store.SelectPage(2, false), PAGE_STORE_OK);
    // The edit belongs to the page about to be deleted, so it must vanish with it and not reach
    // the page that becomes current.
    EditCurrent(9);
    ASSERT_EQ(store.DeletePage(2), PAGE_STORE_OK);
    EXPECT_EQ(store.GetPageCount(), 2);
    // With two pages left, index 2 is gone and index 1 is loaded in its place, unmodified. The
    // document still counts as modified, because the deletion has not been saved.
    EXPECT_EQ(store.GetCurPage(), 1);
    EXPECT_TRUE(store.AreThumbsStale());
    EXPECT_TRUE(store.IsModified());
    EXPECT_FALSE(store.GetPage()->IsModified());
    EXPECT_TRUE(SamePixels(*store.GetPage()->GetBitmap(), *pages[1]));
    // The deletion is in the working file at once, before any save.
    EXPECT_EQ(Pages(store.GetWorkPath()), 2);
}

TEST_F(StoreFixture, DeletingAnotherPageKeepsTheCurrentPagesChanges) {
    const std::string doc = docs.File("del2.tif");
    WriteDocument(doc, 3);
    Open(doc);
    // Page 0 is edited and page 2 deleted, so the current page stays the same and its bitmap must
    // still show the edit.
    auto edited = EditCurrent(31);
    ASSERT_EQ(store.DeletePage(2), PAGE_STORE_OK);
    EXPECT_TRUE(SamePixels(*store.GetPage()->GetBitmap(), *edited));
}

TEST_F(StoreFixture, ApplyPageOrderRelinksTheWorkingFileOrRewritesItInListOrder) {
    const std::string doc = docs.File("order.tif");
    auto pages = WriteDocument(doc, 3);
    Open(doc);
    const std::string oldWork = store.GetWorkPath();
    const std::string before = ReadFileBytes(oldWork);
    // A new order of the same pages: the chain is relinked, no page moves.
    ASSERT_EQ(store.ApplyPageOrder({2, 0, 1}), PAGE_STORE_OK);
    EXPECT_EQ(store.GetWorkPath(), oldWork);
    // Only the links between the directories change, so the file keeps its length.
    EXPECT_EQ(ReadFileBytes(oldWork).size(), before.size());
    EXPECT_EQ(ReadFileBytes(doc), before);
    // The list names the old index for each new position: position 0 now shows what was index 2.
    const int expect[] = {2, 0, 1};
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(SamePixels(*LoadPage(store.GetWorkPath(), i + 1), *pages[size_t(expect[i])])) << i;
    // A dropped page disappears, a repeated one appears twice: a file anew.
    ASSERT_EQ(store.ApplyPageOrder({1, 1}), PAGE_STORE_OK);
    EXPECT_NE(store.GetWorkPath(), oldWork);
    // A rewritten working file takes the place of the old one, which is deleted. That holds for a
    // temporary copy, not for the original, as the next test shows.
    EXPECT_FALSE(Exists(oldWork));
    EXPECT_EQ(Pages(store.GetWorkPath()), 2);
    // Indexes refer to the order the file has by now: after {2, 0, 1}, index 1 is the page first
    // written as pages[0], so both copies equal that one.
    EXPECT_TRUE(SamePixels(*LoadPage(store.GetWorkPath(), 2), *pages[0]));
}

TEST_F(StoreFixture, ApplyPageOrderNeverDeletesTheOriginal) {
    const std::string doc = docs.File("orig.tif");
    WriteDocument(doc, 2);
    // Without the background copy the working file is the document itself.
    Open(doc, false);
    ASSERT_EQ(store.GetWorkPath(), doc);
    ASSERT_EQ(store.ApplyPageOrder({1, 0}), PAGE_STORE_OK);
    EXPECT_TRUE(Exists(doc));
    // A private working file would be relinked in place for {1, 0}; here the store has to move to
    // a new file, and the original must still exist.
    EXPECT_NE(store.GetWorkPath(), doc);
}

TEST_F(StoreFixture, SaveWritesTheEditedDocumentOverTheOriginal) {
    const std::string doc = docs.File("save.tif");
    auto pages = WriteDocument(doc, 3);
    Open(doc);
    ASSERT_EQ(store.SelectPage(1, false), PAGE_STORE_OK);
    auto edited = EditCurrent(123);
    // The order puts the edited page first. Its pending change has to be written back under the
    // old index 1 before the order is applied, or it would land on another page. The second flag
    // goes with the order: calls without one pass false and an empty list.
    ASSERT_EQ(store.SaveToOriginal(true, true, {1, 0, 2}), PAGE_STORE_OK);
    EXPECT_FALSE(store.IsModified());
    EXPECT_EQ(store.GetOriginalPath(), doc);
    EXPECT_EQ(Pages(doc), 3);
    EXPECT_TRUE(SamePixels(*LoadPage(doc, 1), *edited));
    EXPECT_TRUE(SamePixels(*LoadPage(doc, 2), *pages[0]));
    EXPECT_TRUE(SamePixels(*LoadPage(doc, 3), *pages[2]));
    // Nothing but the document is left in its folder.
    EXPECT_EQ(docs.List(), std::vector<std::string>{"save.tif"});
}

TEST_F(StoreFixture, SaveRenamesTiffsUnderOtherExtensions) {
    // A document name, the files that already occupy the folder, and the name the document has
    // after the save.
    struct Case { const char* name; std::vector<const char*> existing; const char* savedAs; };
    // scan.fax would become scan.tif; where that is taken, _2 is tried and then _3. doc$17.dat
    // loses the part from the dollar sign on together with its extension. Both spellings of a TIFF
    // extension keep their name unchanged.
    const Case cases[] = {
        {"scan.fax", {"scan.tif"}, "scan_2.tif"},
        {"scan.fax", {"scan.tif", "scan_2.tif"}, "scan_3.tif"},
        {"doc$17.dat", {}, "doc.tif"},
        {"plain.TIFF", {}, "plain.TIFF"},
        {"page.Tif", {}, "page.Tif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDir d, t;
        TestHost h(t.path());
        CPageStore s(h);
        const std::string doc = d.File(c.name);
        WriteDocument(doc, 1);
        for (const char* e : c.existing) WriteFileBytes(d.File(e), "occupied");
        s.SetOriginalPath(doc);
        ASSERT_EQ(s.LoadDocument(), PAGE_STORE_OK);
        ASSERT_EQ(s.SaveToOriginal(true, false, {}), PAGE_STORE_OK);
        EXPECT_EQ(s.GetOriginalPath(), d.File(c.savedAs));
        EXPECT_EQ(Pages(d.File(c.savedAs)), 1);
        // The file under the old name stays, and the occupied names keep their content: saving
        // under a new name must not overwrite a file.
        EXPECT_TRUE(Exists(doc));
        for (const char* e : c.existing) EXPECT_EQ(ReadFileBytes(d.File(e)), "occupied");
    }
}

TEST_F(StoreFixture, SaveWithTheOriginalGoneFailsAndKeepsTheWork) {
    const std::string doc = docs.File("gone.tif");
    WriteDocument(doc, 2);
    Open(doc);
    auto edited = EditCurrent(5);
    ASSERT_EQ(unlink(doc.c_str()), 0);
    EXPECT_EQ(store.SaveToOriginal(true, false, {}), PAGE_STORE_FAILED);
    EXPECT_FALSE(store.IsModified());
    // The save must not bring the vanished document back.
    EXPECT_FALSE(Exists(doc));
    // The edit was written back to the working file before the save failed, so it can still be
    // read there.
    EXPECT_TRUE(SamePixels(*LoadPage(store.GetWorkPath(), 1), *edited));
}

TEST_F(StoreFixture, JpegWorkingFileKeepsItsCode) {
    const std::string doc = docs.File("photo.jpg");
    auto page = MakePatternPage(64, 48, 24, 150);
    ASSERT_EQ(KitSavePage(doc, *page, KIT_FMT_JPEG, 0, 2, 0), KIT_SUCCESS);
    Open(doc);
    EXPECT_EQ(store.GetFileFormat(), KIT_FMT_JPEG);
    EditCurrent(3);
    // Force on the current page writes the edit back, which encodes it as JPEG again. The file
    // must remain a JPEG of one page and not grow or turn into a TIFF.
    ASSERT_EQ(store.SelectPage(0, true), PAGE_STORE_OK);
    KitFileInfo info;
    ASSERT_GE(KitGetFileInfo(store.GetWorkPath(), info, KIT_INFO_TOTAL_PAGES), 0);
    EXPECT_EQ(info.format, KIT_FMT_JPEG);
    EXPECT_EQ(info.totalPages, 1);
}

TEST_F(StoreFixture, SaveCopyAsKeepsEveryPageAndItsDepth) {
    const std::string doc = docs.File("three.tif");
    auto pages = WriteDocument(doc, 3);
    Open(doc);
    // The target is the working file itself, so the copy has to cope with source and target being
    // one path.
    const std::string target = store.GetWorkPath();
    ASSERT_EQ(store.SaveCopyAs(target, 0), PAGE_STORE_OK);
    ASSERT_EQ(Pages(target), 3);
    for (int i = 0; i < 3; ++i) {
        auto got = LoadPage(target, i + 1);
        ASSERT_TRUE(got);
        // The pages are 1, 8 and 24 bits deep, so a copy that settled on one depth for the whole
        // document would fail here.
        EXPECT_EQ(got->bitsPerPixel, pages[size_t(i)]->bitsPerPixel);
        EXPECT_TRUE(SamePixels(*got, *pages[size_t(i)]));
    }
}

TEST_F(StoreFixture, PagesThatCannotBeReadWrittenOrDeletedReportWhy) {
    const std::string doc = docs.File("lost.tif");
    WriteDocument(doc, 2);
    Open(doc);
    // With the working file gone, reading and writing both fail, while the current page is still
    // in memory.
    ASSERT_EQ(unlink(store.GetWorkPath().c_str()), 0);
    EXPECT_EQ(store.SelectPage(1, false), PAGE_STORE_PAGE_UNREADABLE);
    // A failed selection leaves the previous page current.
    EXPECT_EQ(store.GetCurPage(), 0);
    auto edited = EditCurrent(8);
    // The write-back comes first and fails, so no reread takes place: the edit stays in memory and
    // stays marked as modified, ready for another try.
    EXPECT_EQ(store.SelectPage(0, true), PAGE_STORE_PAGE_NOT_WRITTEN);
    EXPECT_TRUE(store.GetPage()->IsModified());
    EXPECT_TRUE(SamePixels(*store.GetPage()->GetBitmap(), *edited));

    const std::string single = docs.File("single.tif");
    WriteDocument(single, 1);
    TestHost h(temp.path());
    CPageStore s(h);
    s.SetOriginalPath(single);
    ASSERT_EQ(s.LoadDocument(), PAGE_STORE_OK);
    // The only page of a document cannot be deleted, and the count stays at 1.
    EXPECT_EQ(s.DeletePage(0), PAGE_STORE_PAGE_NOT_DELETED);
    EXPECT_EQ(s.GetPageCount(), 1);
}

TEST_F(StoreFixture, PageReadersReadTheWorkingFileOnSeveralThreadsAtOnce) {
    const std::string doc = docs.File("readers.tif");
    auto pages = WriteDocument(doc, 6);
    Open(doc);
    EditCurrent(99);  // in memory only: readers see the working file
    constexpr int kThreads = 4;
    // One reader for each thread, opened before the threads start; no reader is shared between
    // them.
    std::vector<CPageReader> readers;
    for (int t = 0; t < kThreads; ++t) readers.push_back(store.OpenPageReader());
    // Each thread counts in an element of its own, so no lock is needed. The counts are read only
    // after the join.
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            KitBitmap bitmap;  // reused from page to page, whatever their depths
            for (int n = 0; n < 18; ++n) {
                // Thread t starts at page t, so in the same step the threads ask for different
                // pages. 18 steps pass over the six pages three times.
                const int page = (n + t) % 6;
                if (readers[size_t(t)].ReadPage(page, bitmap) != PAGE_STORE_OK ||
                    !SamePixels(bitmap, *pages[size_t(page)]))
                    ++mismatches[size_t(t)];
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(mismatches, std::vector<int>(kThreads, 0));
    KitBitmap outside;
    // One past the end and a negative index are reported as unreadable, not clamped as SelectPage
    // does.
    EXPECT_EQ(readers[0].ReadPage(6, outside), PAGE_STORE_PAGE_UNREADABLE);
    EXPECT_EQ(readers[0].ReadPage(-1, outside), PAGE_STORE_PAGE_UNREADABLE);

    // A working file of another container reads through the kit.
    const std::string photo = docs.File("photo.jpg");
    ASSERT_EQ(KitSavePage(photo, *MakePatternPage(64, 48, 24, 150), KIT_FMT_JPEG, 0, 2, 0), KIT_SUCCESS);
    TestHost h(temp.path());
    CPageStore s(h);
    s.SetOriginalPath(photo);
    ASSERT_EQ(s.LoadDocument(), PAGE_STORE_OK);
    KitBitmap read;
    ASSERT_EQ(s.OpenPageReader().ReadPage(0, read), PAGE_STORE_OK);
    EXPECT_TRUE(SamePixels(read, *LoadPage(photo, 1)));
}

TEST_F(StoreFixture, PageWritersWriteThePagesAsTheDocumentHasThemAndReportTheFirstFailure) {
    const std::string doc = docs.File("writers.tif");
    auto pages = WriteDocument(doc, 3);
    store.SetSourcePath(doc);
    Open(doc);
    ASSERT_EQ(store.SelectPage(1, false), PAGE_STORE_OK);
    auto edited = EditCurrent(61);  // the current page's changes are in memory only
    // A negative number is no page index, so it can mark the place of the edited page in the lists
    // below.
    constexpr int kEdited = -1;
    struct Case {
        const char* name;
        std::function<int(const std::string&)> write;
        int result;
        std::vector<int> written;  // pages in the file written, kEdited for the edited one
        // The result when the output folder does not exist: PAGE_STORE_FAILED from the writer of
        // one page, PAGE_STORE_PAGE_NOT_WRITTEN from those that write the whole document.
        int intoMissingFolder;
    };
    const Case cases[] = {
        {"every page", [&](const std::string& p) { return store.AppendAllPagesTo(p); }, PAGE_STORE_OK,
         {0, kEdited, 2}, PAGE_STORE_PAGE_NOT_WRITTEN},
        {"every page as TIFF", [&](const std::string& p) { return store.WriteAllPagesAsTiff(p, 3); }, PAGE_STORE_OK,
         {0, kEdited, 2}, PAGE_STORE_PAGE_NOT_WRITTEN},
        {"more pages than the document has", [&](const std::string& p) { return store.WriteAllPagesAsTiff(p, 5); },
         PAGE_STORE_PAGE_UNREADABLE, {0, kEdited, 2}, PAGE_STORE_PAGE_NOT_WRITTEN},
        {"one page", [&](const std::string& p) { return store.AppendPageTo(p, 1); }, PAGE_STORE_OK, {kEdited},
         PAGE_STORE_FAILED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDir out;
        const std::string path = out.File("out.tif");
        // Asked for five pages of a document of three, the writer still writes the three and then
        // reports the missing one, so the file is checked even where the result is a failure.
        EXPECT_EQ(c.write(path), c.result);
        ASSERT_EQ(Pages(path), int(c.written.size()));
        for (size_t i = 0; i < c.written.size(); ++i) {
            const KitBitmap& expected = c.written[i] == kEdited ? *edited : *pages[size_t(c.written[i])];
            auto got = LoadPage(path, int(i) + 1);
            ASSERT_TRUE(got);
            EXPECT_EQ(got->bitsPerPixel, expected.bitsPerPixel);
            EXPECT_TRUE(SamePixels(*got, expected)) << i;
        }
        // The failed write must not create anything either: out.tif remains alone in the folder.
        EXPECT_EQ(c.write(out.File("no/such/folder/out.tif")), c.intoMissingFolder);
        EXPECT_EQ(out.List(), std::vector<std::string>{"out.tif"});
    }
}

TEST_F(StoreFixture, AReorderThatCannotWriteEveryPageKeepsTheWorkingFile) {
    struct Case { const char* name; int format; std::vector<int> order; };
    const Case cases[] = {
        {"TIFF, a page outside", KIT_FMT_TIFF, {1, 5}},
        {"JPEG, a page outside", KIT_FMT_JPEG, {3}},
        {"JPEG, a second page", KIT_FMT_JPEG, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDir d, t;
        TestHost h(t.path());
        CPageStore s(h);
        // The name has no extension, so the format has to come from the content.
        const std::string doc = d.File("doc");
        // The TIFF gets two pages and the JPEG its single one, so index 1 of {1, 5} exists and
        // index 5 does not.
        const int count = KitIsTiffFamily(c.format) ? 2 : 1;
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(KitSavePage(doc, *MakePatternPage(64, 48, 24, 150, uint32_t(i + 1)), c.format, 0, 2,
                                  KIT_SAVE_APPEND), KIT_SUCCESS);
        s.SetOriginalPath(doc);
        ASSERT_EQ(s.LoadDocument(), PAGE_STORE_OK);
        const std::string work = MakeTempName(t.path(), h.GetProcessId());
        WriteFileBytes(work, ReadFileBytes(doc));
        s.SetWorkPath(work);
        // In {1, 5} and {0, 0} the first page could be written before the second fails. A file
        // begun that way has to be removed, and the store must stay on the old working file.
        EXPECT_EQ(s.ApplyPageOrder(c.order), PAGE_STORE_FAILED);
        EXPECT_EQ(s.GetWorkPath(), work);
        EXPECT_EQ(ReadFileBytes(work), ReadFileBytes(doc));
        EXPECT_EQ(t.List().size(), 1u);  // no rewritten file left beside the working file
    }
}

TEST_F(StoreFixture, UnreadableFilesDoNotOpen) {
    const std::string text = docs.File("notes.tif");
    // Plain text under a TIFF name: the content decides, not the extension.
    WriteFileBytes(text, "not an image");
    store.SetOriginalPath(text);
    EXPECT_EQ(store.LoadDocument(), PAGE_STORE_UNREADABLE);
    EXPECT_EQ(store.ReadFileFormat(), PAGE_FORMAT_UNREADABLE);
    store.SetOriginalPath("");
    // An empty path means that there is no document, which is a different answer from a file that
    // cannot be read.
    EXPECT_EQ(store.ReadFileFormat(), PAGE_FORMAT_NO_DOCUMENT);
}

TEST(SaveParams, EveryCodeIsWrittenBackInItsOwnSchemeWhereTheKitCanWriteIt) {
    // The code passed in, the code expected back in the same variable, and the quality expected
    // with it.
    struct Case { int code, written, quality; };
    // Codes that are replaced get a related one: JXL and ThunderScan inside TIFF become LZW,
    // run-length BMP becomes plain BMP, JP2 becomes J2K. The unknown 4242 comes back unchanged
    // with quality 0.
    const Case cases[] = {
        {KIT_FMT_TIFF, KIT_FMT_TIFF, 2},                    {KIT_FMT_TIFF_CCITT_G4, KIT_FMT_TIFF_CCITT_G4, 0},
        {KIT_FMT_TIFF_JPEG_422, KIT_FMT_TIFF_JPEG_422, 0},  {KIT_FMT_TIFF_JXL, KIT_FMT_TIFF_LZW, 0},
        {KIT_FMT_TIFF_THUNDERSCAN, KIT_FMT_TIFF_LZW, 0},
        {KIT_FMT_JPEG, KIT_FMT_JPEG, 3},         {KIT_FMT_JPEG_420, KIT_FMT_JPEG_420, 3},
        {KIT_FMT_BMP, KIT_FMT_BMP, 2},           {KIT_FMT_BMP_RLE, KIT_FMT_BMP, 2},
        {KIT_FMT_JP2, KIT_FMT_J2K, 50},          {KIT_FMT_J2K, KIT_FMT_J2K, 50},
        {KIT_FMT_PNG, KIT_FMT_PNG, 0},           {KIT_FMT_PNM, KIT_FMT_PNM, 0},
        {4242, 4242, 0},
    };
    // These options are global to the kit. They are put back at the end, or later tests would run
    // with whatever the last case left.
    const int j2kOptions = KitGetJ2kOptions();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Cleared for each case, so that the flag set by a JPEG 2000 code does not carry over to
        // the next one.
        KitSetJ2kOptions(0);
        // No row expects -1, so a quality that was never set shows up.
        int format = c.code, quality = -1;
        CPageStore::GetSaveParams(format, quality);
        EXPECT_EQ(format, c.written);
        EXPECT_EQ(quality, c.quality);
        // JPEG 2000 pages take their compression ratio from the quality factor.
        EXPECT_EQ(KitGetJ2kOptions(), c.written == KIT_FMT_J2K ? KIT_J2K_RATIO_FROM_FACTOR : 0);
    }
    KitSetJ2kOptions(j2kOptions);
}

TEST(TempName, SkipsExistingNamesAndCreatesExclusively) {
    TestDir dir;
    // A name is the process number, a fixed text and a counter, taking the first counter that is
    // free: with 0 and 1 present the answer is 2.
    EXPECT_EQ(MakeTempName(dir.path(), 1234), dir.File("1234ORVELIE0"));
    WriteFileBytes(dir.File("1234ORVELIE0"), "x");
    WriteFileBytes(dir.File("1234ORVELIE1"), "x");
    EXPECT_EQ(MakeTempName(dir.path(), 1234), dir.File("1234ORVELIE2"));
    // MakeTempName chooses a name without creating the file, so two calls in a row agree. Until a
    // caller creates the file, the name is not reserved.
    EXPECT_EQ(MakeTempName(dir.path(), 1234), MakeTempName(dir.path(), 1234));
    // A dangling link is a taken name: nothing is ever written through it.
    ASSERT_EQ(symlink(dir.File("elsewhere").c_str(), dir.File("1234ORVELIE2").c_str()), 0);
    std::string path;
    const int fd = CreateTempFile(dir.path(), 1234, path);
    ASSERT_GE(fd, 0);
    close(fd);
    // Counter 2 is taken by the link although its target does not exist, so 3 is used. Had the
    // link been followed, the file named elsewhere would now exist.
    EXPECT_EQ(path, dir.File("1234ORVELIE3"));
    EXPECT_FALSE(Exists(dir.File("elsewhere")));
}

TEST(CompressedDocuments, SaveCopiesACompactWorkingFileAsItIsAndCompactsOneWithDeadSpace) {
    struct Case {
        int code;
        bool sameShape;  // the edit keeps the page's size: in place when uncompressed
        // Whether the saved document must equal the working file byte for byte.
        bool byteCopy;
    };
    const Case cases[] = {
        {KIT_FMT_TIFF, true, true},            // overwritten in place: nothing left over
        {KIT_FMT_TIFF, false, false},          // appended: the old page's space is dropped
        {KIT_FMT_TIFF_CCITT_G4, true, false},  // compressed pages are always appended
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << (c.sameShape ? " same shape" : " new shape"));
        TestDir d, t;
        TestHost h(t.path());
        CPageStore s(h);
        const std::string doc = d.File("doc.tif");
        for (uint32_t i = 1; i <= 3; ++i)
            ASSERT_EQ(KitSavePage(doc, *MakePatternPage(96, 64, 1, 300, i), c.code, 0, 2, KIT_SAVE_APPEND), KIT_SUCCESS);
        s.SetOriginalPath(doc);
        ASSERT_EQ(s.LoadDocument(), PAGE_STORE_OK);
        const std::string work = MakeTempName(t.path(), h.GetProcessId());
        WriteFileBytes(work, ReadFileBytes(doc));
        s.SetWorkPath(work);
        // The page is 64 rows high; 80 rows do not fit into its old space, so that version has to
        // be appended.
        s.GetPage()->Attach(MakePatternPage(96, c.sameShape ? 64 : 80, 1, 300, 9));
        s.GetPage()->SetModified(true);
        ASSERT_EQ(s.SelectPage(1, false), PAGE_STORE_OK);
        // Read after the page change has written the edit back and before the save, so this is the
        // very state the save starts from.
        const std::string working = ReadFileBytes(work);
        ASSERT_EQ(s.SaveToOriginal(true, false, {}), PAGE_STORE_OK);
        const std::string saved = ReadFileBytes(doc);
        EXPECT_EQ(saved == working, c.byteCopy);
        if (!c.byteCopy) {
            // The space of the replaced page is left out, so the document must come out smaller
            // than the working file.
            EXPECT_LT(saved.size(), working.size());
        }
        CPageStore reader(h);
        reader.SetOriginalPath(doc);
        ASSERT_EQ(reader.LoadDocument(), PAGE_STORE_OK);
        EXPECT_EQ(reader.GetPageCount(), 3);
        // Page 0 is current right after loading, so its height tells whether the new page arrived.
        EXPECT_EQ(reader.GetPage()->GetBitmap()->height, c.sameShape ? 64 : 80);
    }
}

// ---- disk faults --------------------------------------------------------

namespace {


// A store holding three 8-bit pages, large enough that writing one back
// always needs fresh blocks of the disk (a small one may fit the slack of the
// file's last block), with its working file in the temporary folder as the
// background copy makes it. Either the document folder or the temporary
// folder is on a disk that fills on demand.
struct FaultStore {
    // fullDocuments chooses which folder sits on the filling disk; the other one stays on the
    // ordinary disk, so a test can tell a failed write-back from a failed save. The setup uses
    // EXPECT, because the ASSERT macros return from the function and cannot be used in a
    // constructor.
    FaultStore(bool tmpfs, bool fullDocuments)
        : full(fullDocuments ? docs.path() : temp.path(), tmpfs),
          host(fullDocuments ? temp.path() : full.path()),
          doc((fullDocuments ? full.path() : docs.path()) + "/three.tif") {
        EXPECT_TRUE(full.Usable());
        for (int i = 0; i < 3; ++i) {
            // At 8 bits a pixel, 400 x 300 makes at least 120,000 bytes a page. The widths 400,
            // 408 and 416 keep the pages apart.
            pages.push_back(MakePatternPage(400 + 8 * i, 300, 8, 200, uint32_t(i + 11)));
            EXPECT_EQ(KitSavePage(doc, *pages.back(), KIT_FMT_TIFF, 0, 2, KIT_SAVE_APPEND), KIT_SUCCESS);
        }
        store.SetOriginalPath(doc);
        EXPECT_EQ(store.LoadDocument(), PAGE_STORE_OK);
        // The copy is made before a test calls Fill, while the disk still has room for it.
        const std::string copy = MakeTempName(host.GetTempPath(), host.GetProcessId());
        WriteFileBytes(copy, ReadFileBytes(doc));
        store.SetWorkPath(copy);
    }

    // Declaration order is initialisation order: full needs the two folders, host and doc need
    // full, and store needs host.
    TestDir docs, temp;
    FullableFolder full;
    TestHost host;
    CPageStore store{host};
    std::string doc;
    std::vector<KitBitmapPtr> pages;
};

// The current page replaced by one of another shape (as a quarter turn gives),
// which is written back by appending it and relinking the chain.
KitBitmapPtr TurnCurrent(CPageStore& s, uint32_t seed) {
    const KitBitmap* b = s.GetPage()->GetBitmap();
    // The sides trade places, so 400 x 300 becomes 300 x 400. The pixels are a new pattern and not
    // a rotation of the old ones.
    auto turned = MakePatternPage(b->height, b->width, b->bitsPerPixel, b->xResolution, seed);
    // Attach replaces the bitmap that b points to, so b must not be used from here on.
    s.GetPage()->Attach(std::make_unique<KitBitmap>(CopyOf(*turned)));
    s.GetPage()->SetModified(true);
    return turned;
}

// Compares a file with the wanted pages in order. A wrong count ends the check before pages that
// do not exist are loaded. ASSERT leaves only this function: the calling test goes on, though it
// counts as failed.
void ExpectDocument(const std::string& path, const std::vector<const KitBitmap*>& pages) {
    ASSERT_EQ(Pages(path), int(pages.size()));
    for (size_t i = 0; i < pages.size(); ++i) {
        auto page = LoadPage(path, int(i + 1));
        ASSERT_TRUE(page) << i;
        EXPECT_TRUE(SamePixels(*page, *pages[i])) << "page " << i + 1;
    }
}

}  // namespace

// The field report: the temporary folder filled up during a write-back, the
// page change was refused (232), and once space was freed the page change and
// Save reported success but wrote two pages: page 1 and its turn were gone.
TEST(DiskFaults, AWriteBackThatFailedOnAFullDiskIsRetriedAndSaveKeepsEveryPage) {
    for (const bool tmpfs : FullFolderKinds()) {
        SCOPED_TRACE(tmpfs ? "full tmpfs" : "write-failure shim");
        // The working file is on the filling disk and the document is not, so the trouble starts
        // with the write-back.
        FaultStore f(tmpfs, false);
        CPageStore& s = f.store;
        FullableFolder& folder = f.full;
        const std::string& doc = f.doc;
        const auto& pages = f.pages;
        const std::string original = ReadFileBytes(doc), work = ReadFileBytes(s.GetWorkPath());
        auto turned = TurnCurrent(s, 77);

        folder.Fill();
        // The turned page needs space that the disk no longer has. The page change is refused and
        // page 0 stays current and modified, because the turn exists nowhere but in memory.
        EXPECT_EQ(s.SelectPage(1, false), PAGE_STORE_PAGE_NOT_WRITTEN);
        EXPECT_EQ(s.GetCurPage(), 0);
        EXPECT_TRUE(s.GetPage()->IsModified());
        EXPECT_EQ(s.SaveToOriginal(true, false, {}), PAGE_STORE_PAGE_NOT_WRITTEN) << "never reported as saved";
        // The store keeps the cause of the failed write, so that a caller can name the full disk.
        EXPECT_EQ(s.GetLastWriteError(), ENOSPC);
        EXPECT_TRUE(s.IsModified());
        // Comparing inside EXPECT_TRUE keeps hundreds of kilobytes of file content out of a
        // failure message.
        EXPECT_TRUE(ReadFileBytes(s.GetWorkPath()) == work);
        EXPECT_TRUE(ReadFileBytes(doc) == original);

        folder.Free();
        // The same call as before must now append the turned page to an intact chain. Anything the
        // first try had left half linked would cost pages in the saved document.
        ASSERT_EQ(s.SelectPage(1, false), PAGE_STORE_OK);
        ASSERT_EQ(s.SaveToOriginal(true, false, {}), PAGE_STORE_OK);
        EXPECT_FALSE(s.IsModified());
        ExpectDocument(doc, {turned.get(), pages[1].get(), pages[2].get()});
    }
}

// A Save that cannot write the document file changes nothing: the document
// file, the working file (still in the old order) and the unsaved state stay,
// and no temporary file is left; the next Save writes everything in order.
TEST(DiskFaults, ASaveThatCannotWriteTheDocumentChangesNothingAndCanBeRepeated) {
    for (const bool tmpfs : FullFolderKinds()) {
        SCOPED_TRACE(tmpfs ? "full tmpfs" : "write-failure shim");
        // Now the document folder fills up while the temporary folder has room: the write-back
        // succeeds and the last step of the save fails.
        FaultStore f(tmpfs, true);
        CPageStore& s = f.store;
        FullableFolder& docs = f.full;
        const std::string& doc = f.doc;
        const auto& pages = f.pages;
        const TestDir& temp = f.temp;
        auto turned = TurnCurrent(s, 78);
        const std::string original = ReadFileBytes(doc);

        docs.Fill();
        // The code differs from PAGE_STORE_PAGE_NOT_WRITTEN: the page did reach the working file,
        // and only the document could not be written.
        EXPECT_EQ(s.SaveToOriginal(true, true, {2, 0, 1}), PAGE_STORE_NOT_SAVED);
        EXPECT_EQ(s.GetLastWriteError(), ENOSPC);
        EXPECT_TRUE(s.IsModified());
        EXPECT_TRUE(ReadFileBytes(doc) == original);
        EXPECT_EQ(temp.List().size(), 1u) << "only the working file";
        // The turned page is in the working file, but at its old place. Had the failed save
        // already applied {2, 0, 1}, repeating it would apply the order twice and give pages 1, 2,
        // 0 in place of 2, 0, 1.
        ExpectDocument(s.GetWorkPath(), {turned.get(), pages[1].get(), pages[2].get()});

        docs.Free();
        ASSERT_EQ(s.SaveToOriginal(true, true, {2, 0, 1}), PAGE_STORE_OK);
        EXPECT_FALSE(s.IsModified());
        ExpectDocument(doc, {pages[2].get(), turned.get(), pages[1].get()});
        // After the save the working file has the new order too, so an index means the same page
        // in both files.
        ExpectDocument(s.GetWorkPath(), {pages[2].get(), turned.get(), pages[1].get()});
    }
}

// Page-set changes and the copy for Save As wait for a current page that
// cannot be written back: nothing is deleted, reordered or copied without it.
TEST(DiskFaults, DeleteReorderAndSaveAsWaitForACurrentPageThatCannotBeWrittenBack) {
    for (const bool tmpfs : FullFolderKinds()) {
        SCOPED_TRACE(tmpfs ? "full tmpfs" : "write-failure shim");
        FaultStore f(tmpfs, false);
        CPageStore& s = f.store;
        FullableFolder& folder = f.full;
        const auto& pages = f.pages;
        auto turned = TurnCurrent(s, 79);
        const std::string workPath = s.GetWorkPath(), work = ReadFileBytes(workPath);

        folder.Fill();
        // Page 2 is not the one with pending changes, yet its deletion is refused as well, because
        // the current page cannot be written back first.
        EXPECT_EQ(s.DeletePage(2), PAGE_STORE_PAGE_NOT_DELETED);
        // What this call did shows in the checks below: the working file keeps its path and its
        // bytes, so {2, 1, 0} was not applied.
        s.CommitCurrentPage(true, true, {2, 1, 0});
        EXPECT_EQ(s.SaveCopyAs(workPath, 0), PAGE_STORE_FAILED);
        EXPECT_EQ(s.GetPageCount(), 3);
        EXPECT_EQ(s.GetWorkPath(), workPath);
        EXPECT_TRUE(ReadFileBytes(workPath) == work);
        EXPECT_TRUE(s.GetPage()->IsModified());
        EXPECT_TRUE(SamePixels(*s.GetPage()->GetBitmap(), *turned));

        folder.Free();
        // The turned page is written back first and the copy then contains it. All three pages are
        // there in the old order, so neither the refused deletion nor the refused order was
        // carried out late.
        ASSERT_EQ(s.SaveCopyAs(workPath, 0), PAGE_STORE_OK);
        ExpectDocument(workPath, {turned.get(), pages[1].get(), pages[2].get()});
    }
}

// The field report: a document whose last page points back at its first
// opened and showed its pages, then hung the editor at the first write-back
// (libtiff's walk to the last page never ends). It opens with its pages up to
// the loop, every write-back completes and Save writes the pages without it.
TEST(HostileChains, ALoopingDocumentOpensWritesBackAndSavesWithoutTheLoop) {
    TestDir docs, temp;
    TestHost host(temp.path());
    const std::string doc = docs.File("loop.tif");
    std::vector<KitBitmapPtr> pages;
    for (int i = 0; i < 3; ++i) {
        pages.push_back(MakePatternPage(90, 60, 8, 200, uint32_t(i + 1)));
        ASSERT_EQ(KitSavePage(doc, *pages.back(), KIT_FMT_TIFF, 0, 2, KIT_SAVE_APPEND), KIT_SUCCESS);
    }
    // The last directory's next pointer (classic, little-endian) is made to name the first.
    std::string bytes = ReadFileBytes(doc);
    // Reads four bytes, lowest first. The cast to uint8_t keeps a byte of 0x80 or more from being
    // sign-extended over the higher ones.
    auto le32 = [&bytes](size_t at) {
        return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
               uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
    };
    // Bytes 4 to 7 of a classic TIFF header hold the offset of the first directory.
    const uint32_t first = le32(4);
    uint32_t dir = first, next = 0;
    // A directory is a 2-byte entry count, 12 bytes for each entry and the 4-byte offset of the
    // next directory. With 10 entries at offset 1000 that last field is at 1000 + 2 + 120 = 1122.
    // After three rounds next is the position of the last directory's field.
    for (int i = 0; i < 3; ++i, dir = le32(next)) next = dir + 2 + 12 * (uint8_t(bytes[dir]) | uint8_t(bytes[dir + 1]) << 8);
    // Stored lowest byte first, as le32 reads it. Page 3 now leads back to page 1.
    for (int k = 0; k < 4; ++k) bytes[next + size_t(k)] = char(first >> (8 * k));
    WriteFileBytes(doc, bytes);

    // The store runs in a child process, so that an endless walk can be ended from outside while
    // this test goes on to report it.
    const pid_t child = fork();
    if (child == 0) {
        alarm(20);  // a hang fails the test instead of stopping the run
        CPageStore s(host);
        s.SetOriginalPath(doc);
        // The page count must be 3: counting has to stop where the chain comes back to a directory
        // already visited.
        bool ok = s.LoadDocument() == PAGE_STORE_OK && s.GetPageCount() == 3;
        const std::string copy = MakeTempName(temp.path(), host.GetProcessId());
        // A copy byte for byte, so the loop is in the working file as well.
        WriteFileBytes(copy, ReadFileBytes(doc));
        s.SetWorkPath(copy);
        // Turned pages are written back by appending them, which walks the chain.
        for (int page = 0; page < 3 && ok; ++page) {
            // Selecting a page writes the previous one back, so pages 0 and 1 are written inside
            // this loop and page 2 by the selection of page 0 after it.
            ok = s.SelectPage(page, false) == PAGE_STORE_OK;
            const KitBitmap* b = s.GetPage()->GetBitmap();
            s.GetPage()->Attach(MakePatternPage(b->height, b->width, 8, 200, uint32_t(page + 10)));
            s.GetPage()->SetModified(true);
        }
        ok = ok && s.SelectPage(0, false) == PAGE_STORE_OK && s.SaveToOriginal(true, false, {}) == PAGE_STORE_OK;
        // _exit ends the child here, without the rest of the test and without the exit handlers
        // inherited from the parent.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The alarm ends the child by a signal, so WIFEXITED is false after a hang, while a failed
    // step gives exit status 1.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "hung or failed (status " << status << ")";
    ASSERT_EQ(Pages(doc), 3);
    for (int page = 0; page < 3; ++page) {
        auto saved = LoadPage(doc, page + 1);
        ASSERT_TRUE(saved);
        // The 90 x 60 pages were replaced by 60 x 90 ones with seeds 10 to 12, so none of the
        // original pages can match.
        EXPECT_TRUE(SamePixels(*saved, *MakePatternPage(60, 90, 8, 200, uint32_t(page + 10)))) << page;
    }
    // The saved chain ends: its last next pointer is zero.
    bytes = ReadFileBytes(doc);
    dir = le32(4);
    // The same walk as above over the saved file. The step after the third round loads that
    // directory's next pointer into dir.
    for (int i = 0; i < 3; ++i, dir = le32(next)) next = dir + 2 + 12 * (uint8_t(bytes[dir]) | uint8_t(bytes[dir + 1]) << 8);
    EXPECT_EQ(dir, 0u);
}

