// The File menu's printing commands, chosen from the menu by their keys as a
// user chooses them: Print Without Asking tells why it printed nothing, Print
// Setup chooses printer, paper and orientation and prints nothing, and the
// print preview shows a bilevel page as smoothly as the view.
#include "command_ids.h"
#include "cups_test_server.h"
#include "editor_session.h"
#include "image_view.h"
#include "kit_file.h"
#include "kit_formats.h"
#include "main_frame.h"
#include "message_box.h"
#include "message_ids.h"
#include "orvel_app.h"
#include "page_store.h"
#include "printer_settings.h"
#include "string_table.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/eventfilter.h>
#include <wx/print.h>
#include <wx/radiobox.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

// A document of bilevel pages with fine print: stripes two pixels wide.
void WriteBilevelDocument(const std::string& path, int pages) {
    for (int i = 0; i < pages; ++i) {
        KitBitmap page;
        ASSERT_EQ(KitAllocBitmap(page, 1200, 1600, 1, true), KIT_SUCCESS);
        page.xResolution = page.yResolution = 300;
        for (int y = 0; y < page.height; ++y)
            for (int x = 0; x < page.width; ++x)
                if ((x / 2 + y / 3) % 2) page.Row(y)[x >> 3] |= uint8_t(0x80 >> (x & 7));
        ASSERT_EQ(KitSavePage(path, page, KIT_FMT_TIFF_CCITT_G4, 0, 2, i == 0 ? 0 : KIT_SAVE_APPEND), KIT_SUCCESS);
    }
}

struct PrintMenuFixture : ::testing::Test {
    EditorSession s;

    void Open() {
        WriteBilevelDocument(s.Doc("doc.tif"), 2);
        ASSERT_TRUE(s.Open(s.Doc("doc.tif")));
        ASSERT_TRUE(s.RunUntil([&] { return s.App().IsWorkCopyReady() && s.Frame()->IsShownOnScreen(); }));
        s.View()->GetCanvas()->SetFocus();
    }

    // Opens the File menu with Alt+F and picks the item whose underlined
    // letter is mnemonic; true once the menu's command has been processed.
    bool ChooseFromFileMenu(char mnemonic, int command) {
        struct Watch : wxEventFilter {
            int id;
            bool seen = false;
            explicit Watch(int command) : id(command) { wxEvtHandler::AddFilter(this); }
            ~Watch() override { wxEvtHandler::RemoveFilter(this); }
            int FilterEvent(wxEvent& event) override {
                if (event.GetEventType() == wxEVT_MENU && event.GetId() == id) seen = true;
                return Event_Skip;
            }
        } watch(command);
        wxUIActionSimulator sim;
        sim.Char('f', wxMOD_ALT);
        // The menu opens in the toolkit's own time.
        s.RunUntil([n = 0]() mutable { return ++n > 30; });
        sim.Char(mnemonic);
        return s.RunUntil([&] { return watch.seen; });
    }
};

}  // namespace

TEST_F(PrintMenuFixture, PrintWithoutAskingSaysWhyNothingWasPrinted) {
    // No print server at all.
    TestDir nowhere;
    setenv("CUPS_SERVER", (nowhere.path() + "/no-server.sock").c_str(), 1);
    Open();
    MessageScript script;
    ASSERT_TRUE(ChooseFromFileMenu('w', ID_FILE_PRINT_DIRECT));
    ASSERT_TRUE(s.RunUntil([&] { return !script.Shown().empty(); }));
    const ShownMessage unreachable = script.Shown().back();
    EXPECT_EQ(unreachable.textId, MSG_PRINT_FAILED_REASON);
    EXPECT_EQ(unreachable.flags & MB_ICONHAND, unsigned(MB_ICONHAND));
    EXPECT_NE(unreachable.text.find("no-server.sock"), std::string::npos) << unreachable.text;

    // A server without the chosen printer: its own words.
    CupsTestServer cups({{"office", true}});
    ASSERT_TRUE(cups.Running()) << cups.Error();
    CDevModeFields fields;
    fields.deviceName = "gone";
    ASSERT_TRUE(s.App().GetPrinterSelection().SetBlocks(BuildDevModeBlock(fields), BuildDevNamesBlock("", "gone", "")));
    ASSERT_TRUE(ChooseFromFileMenu('w', ID_FILE_PRINT_DIRECT));
    ASSERT_TRUE(s.RunUntil([&] { return script.Shown().size() == 2; }));
    const ShownMessage missing = script.Shown().back();
    EXPECT_EQ(missing.textId, MSG_PRINT_FAILED_REASON);
    const std::string before = "The print system says: ";
    const size_t at = missing.text.find(before);
    ASSERT_NE(at, std::string::npos) << missing.text;
    EXPECT_NE(missing.text[at + before.size()], '\n') << "no reason given";
    EXPECT_NE(missing.text, unreachable.text);

    // The default printer prints, and nothing is said.
    fields.deviceName.clear();
    ASSERT_TRUE(s.App().GetPrinterSelection().SetBlocks(BuildDevModeBlock(fields), BuildDevNamesBlock("", "", "")));
    ASSERT_TRUE(ChooseFromFileMenu('w', ID_FILE_PRINT_DIRECT));
    EXPECT_TRUE(std::filesystem::exists(cups.OutputPath("office")));
    EXPECT_EQ(script.Shown().size(), 2u);
}

TEST_F(PrintMenuFixture, PrintSetupChoosesPrinterPaperAndOrientationAndPrintsNothing) {
    CupsTestServer cups({{"office", true}, {"annex", false}});
    ASSERT_TRUE(cups.Running()) << cups.Error();
    Open();
    DialogScript dialogs;
    std::vector<int> buttons;
    std::vector<std::string> printers;
    dialogs.QueueStep([&](wxDialog& dialog) {
        for (wxWindow* child : dialog.GetChildren())
            if (auto* button = dynamic_cast<wxButton*>(child)) buttons.push_back(button->GetId());
        auto* printer = dynamic_cast<wxChoice*>(dialog.FindWindow("printer"));
        auto* paper = dynamic_cast<wxChoice*>(dialog.FindWindow("paper"));
        auto* orientation = dynamic_cast<wxRadioBox*>(dialog.FindWindow("orientation"));
        ASSERT_TRUE(printer && paper && orientation);
        for (unsigned i = 0; i < printer->GetCount(); ++i) printers.push_back(printer->GetString(i).utf8_string());
        ASSERT_TRUE(printer->SetStringSelection("annex"));
        ASSERT_TRUE(paper->SetStringSelection(wxString::FromUTF8(LoadStringText(TEXT_PAPER_LETTER))));
        orientation->SetSelection(1);
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        ok.SetEventObject(dialog.FindWindow(wxID_OK));
        dialog.FindWindow(wxID_OK)->ProcessWindowEvent(ok);
    });
    ASSERT_TRUE(ChooseFromFileMenu('u', ID_FILE_PRINT_SETUP));
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].title, LoadStringText(TEXT_PRINT_SETUP_TITLE));
    EXPECT_EQ(dialogs.Shown()[0].result, IDOK);
    // A setup dialog: OK and Cancel, no Print or Preview, and the server's printers.
    std::sort(buttons.begin(), buttons.end());
    EXPECT_EQ(buttons, (std::vector<int>{wxID_OK, wxID_CANCEL}));
    EXPECT_EQ(printers, (std::vector<std::string>{LoadStringText(TEXT_PRINT_SETUP_DEFAULT_PRINTER), "annex", "office"}));

    const CPrintJobSettings job = s.App().GetPrinterSelection().GetJobSettings();
    EXPECT_EQ(job.queue, "annex");
    EXPECT_EQ(job.orientation, CPrintOrientation::Landscape);
    ASSERT_TRUE(job.paper);
    EXPECT_EQ(*job.paper, *PaperForDmPaperSize(DMPAPER_LETTER));
    EXPECT_FALSE(std::filesystem::exists(cups.OutputPath("office")));
    EXPECT_FALSE(std::filesystem::exists(cups.OutputPath("annex")));

    // Cancel keeps what was chosen.
    ASSERT_TRUE(ChooseFromFileMenu('u', ID_FILE_PRINT_SETUP));
    EXPECT_EQ(dialogs.Shown().back().result, IDCANCEL);
    EXPECT_EQ(s.App().GetPrinterSelection().GetJobSettings().queue, "annex");
}

TEST_F(PrintMenuFixture, ThePreviewShowsABilevelPageSmoothedAtSeventyPercent) {
    Open();
    ASSERT_TRUE(ChooseFromFileMenu('v', ID_FILE_PRINT_PREVIEW));
    wxPreviewFrame* frame = nullptr;
    ASSERT_TRUE(s.RunUntil([&] {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* preview = dynamic_cast<wxPreviewFrame*>(window); preview && preview->IsShownOnScreen())
                frame = preview;
        return frame != nullptr;
    }));
    wxPrintPreviewBase* preview = nullptr;
    for (wxWindow* child : frame->GetChildren())
        if (auto* bar = dynamic_cast<wxPreviewControlBar*>(child)) preview = bar->GetPrintPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->GetZoom(), 70);
    wxWindow* canvas = preview->GetCanvas();
    ASSERT_NE(canvas, nullptr);
    // Painted: the page's paper shows white in the canvas's grey.
    s.RunUntil([n = 0]() mutable { return ++n > 50; });
    const wxRect area = canvas->GetScreenRect();
    wxBitmap shot(area.width, area.height);
    {
        wxMemoryDC memory(shot);
        wxScreenDC screen;
        memory.Blit(0, 0, area.width, area.height, &screen, area.x, area.y);
    }
    const wxImage image = shot.ConvertToImage();
    const auto white = [&](int x, int y) {
        return image.GetRed(x, y) == 255 && image.GetGreen(x, y) == 255 && image.GetBlue(x, y) == 255;
    };
    // The sheet of paper: the white part of the canvas, which holds the page.
    wxRect sheet;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (white(x, y)) sheet = sheet.IsEmpty() ? wxRect(x, y, 1, 1) : sheet.Union(wxRect(x, y, 1, 1));
    ASSERT_GT(sheet.width, 100) << "no sheet in the preview";
    // The stripes reduced: with smoothing, greys between ink and paper; an
    // aliased reduction has ink and paper only.
    int greys = 0, inked = 0;
    for (int y = sheet.y; y < sheet.GetBottom(); ++y)
        for (int x = sheet.x; x < sheet.GetRight(); ++x) {
            const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
            if (r != g || g != b) continue;
            if (r < 40) ++inked;
            else if (r > 60 && r < 200) ++greys;
        }
    EXPECT_GT(greys, 20 * std::max(inked, 1)) << "greys " << greys << ", ink " << inked;
    frame->Close(true);
    EXPECT_TRUE(s.RunUntil([] {
        return std::none_of(wxTopLevelWindows.begin(), wxTopLevelWindows.end(),
                            [](wxWindow* window) { return dynamic_cast<wxPreviewFrame*>(window) != nullptr; });
    }));
}
