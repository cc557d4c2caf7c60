// Real jobs through a private cupsd: copies and collation, paper, placement
// and physical size on the printed output, orientation, the queue's default
// resolution and margins, and the failures.
#include "cups_printer.h"

#include "cups_test_server.h"
#include "print_test_env.h"
#include "printer_settings.h"
#include "test_support.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace {

// Prints small bitmaps through PrintPagesToCups and measures the PDF that the queue leaves at the
// server's OutputPath. The fixture is built anew for a test, so jobs and output files do not carry
// over from one test to the next. Settings come either from FromSettingsFile, which goes through a
// real settings file and CPrinterSelection, or from a CPrintJobSettings filled in directly. The
// output is opened as soon as PrintPagesToCups returns, so the tests rely on that call waiting for
// the job to finish.
class CupsPrint : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_server.Running()) << m_server.Error(); }

    // Settings as print mode makes them: a settings file naming the queue, then the copy count.
    CPrintJobSettings FromSettingsFile(const CDevModeFields& fields, const std::string& device, int copies) {
        const std::string path = m_dir.File("settings.bin");
        const std::vector<uint8_t> file =
            BuildPrinterSettingsFile(BuildDevModeBlock(fields), BuildDevNamesBlock("winspool", device, "LPT1:"));
        WriteFileBytes(path, std::string(file.begin(), file.end()));
        CPrinterSelection selection;
        // Failures here are EXPECTs because ASSERT needs a function returning void; after one the
        // job settings are still returned and the test goes on, already marked as failed.
        EXPECT_EQ(selection.LoadSettingsFile(path), PRINTER_SETTINGS_APPLIED);
        EXPECT_TRUE(selection.SetCopies(copies));
        return selection.GetJobSettings();
    }

    // The state of the server's most recent job of queue.
    int LastJobState(const std::string& queue) {
        cups_job_t* jobs = nullptr;
        // Asks for finished jobs as well as active ones, since a canceled job is no longer active.
        // An error or an empty queue gives a count below one, the loop is skipped and the result
        // is 0, which is no IPP job state.
        const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
        int state = 0, newest = -1;
        for (int i = 0; i < n; ++i)
            if (jobs[i].id > newest) { newest = jobs[i].id; state = jobs[i].state; }
        cupsFreeJobs(n, jobs);
        return state;
    }

    TestDir m_dir;
    // The tests rely on these values: testpdf is the default destination at 300 dpi, office prints
    // at 600 dpi, and broken takes a job but fails it.
    CupsTestServer m_server{{{"testpdf", true, 300, false}, {"office", false, 600, false},
                             {"broken", false, 300, true}}};
};

TEST_F(CupsPrint, ThreePagesTwoCopiesGiveSixPagesOnThePaper) {
    // Uncollated copies repeat a page before the next one starts (200, 200, 300, ...); collated
    // copies repeat the whole document (200, 300, 400, 200, ...). An empty collate must behave
    // like true.
    struct Case { std::optional<bool> collate; std::vector<int> widthsInOrder; };
    // Pages told apart by their pixel widths; a device mode without a collate
    // field gives whole copies.
    for (const Case& c : {Case{false, {200, 200, 300, 300, 400, 400}}, Case{true, {200, 300, 400, 200, 300, 400}},
                          Case{std::nullopt, {200, 300, 400, 200, 300, 400}}}) {
        CDevModeFields fields;
        fields.paperSize = DMPAPER_A4;
        fields.collate = c.collate;
        const CPrintJobSettings job = FromSettingsFile(fields, "office", 2);
        ASSERT_EQ(PrintPagesToCups(MakeBitmapSource({{200, 100}, {300, 100}, {400, 100}}), job, "three pages"),
                  PRINT_OK);
        const std::string out = m_server.OutputPath("office");
        ASSERT_EQ(PdfPageCount(out), 6);
        for (int page = 1; page <= 6; ++page) {
            double w = 0, h = 0;
            ASSERT_TRUE(PdfPageSize(out, page, w, h));
            // A4 is 210 x 297 mm: 210 / 25.4 * 72 = 595.28 points and 297 / 25.4 * 72 = 841.89.
            EXPECT_NEAR(w, 595.28, 0.5);
            EXPECT_NEAR(h, 841.89, 0.5);
        }
        std::vector<int> widths;
        for (const PdfImageInfo& image : PdfImages(out)) widths.push_back(image.width);
        EXPECT_EQ(widths, c.widthsInOrder) << (!c.collate ? "no field" : *c.collate ? "collated" : "uncollated");
        // The next case prints to the same path; without the removal a job that wrote nothing
        // would be judged by this case's output.
        std::filesystem::remove(out);
    }
}

TEST_F(CupsPrint, DefaultSelectionPrintsOnTheDefaultDestination) {
    ASSERT_EQ(PrintPagesToCups(MakeBitmapSource({{100, 100}, {100, 100}}), CPrinterSelection().GetJobSettings(), "t"),
              PRINT_OK);
    EXPECT_EQ(PdfPageCount(m_server.OutputPath("testpdf")), 2);
    EXPECT_FALSE(std::filesystem::exists(m_server.OutputPath("office")));
}

TEST_F(CupsPrint, PaperOfTheSettingsIsThePrintedPaper) {
    CDevModeFields fields;
    // The queue's own default paper is A4, so 612 x 792 points (8.5 x 11 inches) can only come
    // from the settings file.
    fields.paperSize = DMPAPER_LETTER;
    ASSERT_EQ(PrintPagesToCups(MakeBitmapSource({{100, 100}}), FromSettingsFile(fields, "testpdf", 1), "letter"),
              PRINT_OK);
    double w = 0, h = 0;
    ASSERT_TRUE(PdfPageSize(m_server.OutputPath("testpdf"), 1, w, h));
    EXPECT_NEAR(w, 612, 0.5);
    EXPECT_NEAR(h, 792, 0.5);
}

TEST_F(CupsPrint, PagePrintsAtPhysicalSizeAtThePrintableCorner) {
    // 400 x 200 pixels at 200 dpi: 2 x 1 inches, 144 x 72 points.
    ASSERT_EQ(PrintPagesToCups(MakeBitmapSource({{400, 200, 1, 200}}), CPrinterSelection().GetJobSettings(), "t"),
              PRINT_OK);
    InkBox box;
    // Rendered at 72 dpi, one pixel of the box is one point, so its edges compare directly with
    // margins in points.
    ASSERT_TRUE(PdfInkBox(m_server.OutputPath("testpdf"), 1, 72, box));
    EXPECT_NEAR(box.left, CupsTestServer::kA4LeftMarginPt, 1);
    EXPECT_NEAR(box.top, CupsTestServer::kA4TopMarginPt, 1);
    EXPECT_NEAR(box.right - box.left, 144, 1);
    EXPECT_NEAR(box.bottom - box.top, 72, 1);
}

TEST_F(CupsPrint, LargePageShrinksIntoThePrintableAreaKeepingItsShape) {
    // 10 x 15 inches at 200 dpi on A4: the printable height (770 pt) decides.
    ASSERT_EQ(PrintPagesToCups(MakeBitmapSource({{2000, 3000, 8, 200}}), CPrinterSelection().GetJobSettings(), "t"),
              PRINT_OK);
    InkBox box;
    ASSERT_TRUE(PdfInkBox(m_server.OutputPath("testpdf"), 1, 72, box));
    const double printableHeight = 842 - CupsTestServer::kA4TopMarginPt - CupsTestServer::kA4BottomMarginPt;
    EXPECT_NEAR(box.top, CupsTestServer::kA4TopMarginPt, 1);
    // Top and bottom edges are each rounded to a whole pixel, hence a tolerance of 2 for their
    // distance.
    EXPECT_NEAR(box.bottom - box.top, printableHeight, 2);
    EXPECT_NEAR(double(box.right - box.left) / (box.bottom - box.top), 2.0 / 3.0, 0.01);
}

TEST_F(CupsPrint, LandscapeTurnsThePageOnThePaper) {
    CDevModeFields fields;
    fields.paperSize = DMPAPER_A4;
    fields.orientation = CPrintOrientation::Landscape;
    // 2 x 1 inches across a landscape page shows 1 x 2 inches on the portrait sheet.
    ASSERT_EQ(PrintPagesToCups(MakeBitmapSource({{400, 200, 1, 200}}), FromSettingsFile(fields, "testpdf", 1), "l"),
              PRINT_OK);
    InkBox box;
    ASSERT_TRUE(PdfInkBox(m_server.OutputPath("testpdf"), 1, 72, box));
    EXPECT_NEAR(box.right - box.left, 72, 1);
    EXPECT_NEAR(box.bottom - box.top, 144, 1);
}

TEST_F(CupsPrint, FrameTakesTheQueuesResolutionAndMargins) {
    struct Case { std::string queue; int settingsDpi, expectedDpi; };
    for (const Case& c : {Case{"testpdf", 0, 300}, Case{"office", 0, 600}, Case{"testpdf", 1200, 1200}}) {
        CPrintJobSettings settings;
        settings.queue = c.queue;
        // A resolution of 0 leaves the choice to the queue, giving 300 or 600; a value from the
        // settings wins, so 1200 replaces testpdf's 300.
        settings.yResolutionDpi = c.settingsDpi;
        CPrintPageFrame frame;
        std::string media;
        ASSERT_EQ(ResolveCupsPageFrame(settings, frame, media), PRINT_OK) << c.queue;
        EXPECT_EQ(frame.resolutionDpi, c.expectedDpi) << c.queue;
        EXPECT_EQ(media, "iso_a4_210x297mm") << "the queue's default paper";
        EXPECT_NEAR(frame.printableLeftPt, CupsTestServer::kA4LeftMarginPt, 0.5);
        EXPECT_NEAR(frame.printableTopPt, CupsTestServer::kA4TopMarginPt, 0.5);
        // The printable width in points: paper less both side margins, to a printer pixel.
        EXPECT_NEAR(frame.printableWidth * 72.0 / frame.resolutionDpi,
                    595.28 - CupsTestServer::kA4LeftMarginPt - CupsTestServer::kA4RightMarginPt,
                    72.0 / frame.resolutionDpi + 0.5);
    }
}

TEST_F(CupsPrint, Failures) {
    CPrintJobSettings unknown;
    unknown.queue = "no_such_queue";
    EXPECT_EQ(PrintPagesToCups(MakeBitmapSource({{10, 10}}), unknown, "t"), PRINT_NO_PRINTER);

    CPrintJobSettings broken;
    broken.queue = "broken";
    EXPECT_EQ(PrintPagesToCups(MakeBitmapSource({{10, 10}}), broken, "t"), PRINT_JOB_FAILED);

    CPrintJobSettings tooMany;
    // Zero copies is the bad setting tried here; the queue is left at its default, so only the
    // count can cause the refusal.
    tooMany.copies = 0;
    EXPECT_EQ(PrintPagesToCups(MakeBitmapSource({{10, 10}}), tooMany, "t"), PRINT_BAD_SETTINGS);

    // A page that cannot be read stops the job before anything prints.
    CPrintPageSource source = MakePageSource({{10, 10}, {10, 10}, {10, 10}});
    // The original function is copied first, because the replacement below calls it for the
    // readable pages and would otherwise call itself.
    const auto inner = source.getPage;
    source.getPage = [inner](int i) { return i == 2 ? nullptr : inner(i); };
    EXPECT_EQ(PrintPagesToCups(PrintBitmapsOf(source), CPrintJobSettings{}, "t"), PRINT_PAGE_UNREADABLE);
    // The job already exists on the server when the bad page turns up, so it has to end as
    // canceled rather than stay queued. Default settings send it to testpdf, which is why that
    // queue is asked.
    EXPECT_EQ(LastJobState("testpdf"), IPP_JSTATE_CANCELED);
    EXPECT_FALSE(std::filesystem::exists(m_server.OutputPath("testpdf")));
}

}  // namespace
