// PDF export in the running editor: with the stand-in suite (a real process)
// the export copy and the base name arrive byte for byte and no dialog opens;
// without it the compact-PDF dialog, driven with the real mouse and keyboard
// through the modal seam, writes the PDF the plug-in makes (checked with
// pdfinfo, pdfimages and qpdf), and its checks refuse what they must.
#include "../save/save_test_support.h"
#include "atomic_file.h"
#include "command_ids.h"
#include "editor_session.h"
#include "image_view.h"
#include "message_box.h"
#include "message_ids.h"
#include "orvel_app.h"
#include "orvel_doc.h"
#include "page_store.h"
#include "save_as_compact_pdf.h"
#include "selected_folder.h"

#include <gtest/gtest.h>
#include <tiffio.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/statusbr.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <set>
#include <sstream>

namespace {

struct ExportFixture : ::testing::Test {
    EditorSession s;
    TestDir suiteDir;
    TestDir out;
    MessageScript messages;
    DialogScript dialogs;
    wxUIActionSimulator sim;
    std::vector<KitBitmapPtr> pages;
    std::vector<int> formats;
    std::string doc;

    void TearDown() override {
        if (CPageStore* store = s.Store()) {
            store->SetModified(false);
            if (CPageImage* page = store->GetPage()) page->SetModified(false);
        }
    }

    // A page of the document to open, written in format.
    void Add(KitBitmapPtr page, int format) {
        formats.push_back(format);
        pages.push_back(std::move(page));
    }
    // Writes the pages added and opens them as the suite would.
    void Open(const std::string& name = "report.tif") {
        doc = s.Doc(name);
        for (size_t i = 0; i < pages.size(); ++i)
            ASSERT_EQ(KitSavePage(doc, *pages[i], formats[i], 0, 2, i == 0 ? 0 : KIT_SAVE_APPEND), KIT_SUCCESS);
        ASSERT_TRUE(s.Open(doc));
        ASSERT_TRUE(s.RunUntil([&] { return s.App().IsWorkCopyReady() && s.View() && s.View()->GetCanvas(); }));
    }
    void OpenColourPage() {
        Add(MakePatternPage(300, 400, 24, 150, 7), KIT_FMT_TIFF);
        Open();
    }
    void Export() {
        wxCommandEvent event(wxEVT_MENU, ID_FILE_EXPORT_PDF);
        s.View()->ProcessEvent(event);
    }
    std::string WorkPath() { return s.Store()->GetWorkPath(); }

    void Click(wxWindow* window) {
        ASSERT_NE(window, nullptr);
        const wxPoint target = window->ClientToScreen(wxPoint(window->GetClientSize().x / 2, window->GetClientSize().y / 2));
        sim.MouseMove(target);
        ASSERT_TRUE(s.RunUntil([&] { return wxGetMousePosition() == target; }, 5000));
        sim.MouseClick();
    }
    // Types name into the dialog's name box, key by key.
    void TypeName(CSaveAsCompactPDF& d, const std::string& name) {
        auto* box = dynamic_cast<wxComboBox*>(d.FindWindow(IDC_PDF_NAME));
        ASSERT_NE(box, nullptr);
        Click(box);
        ASSERT_TRUE(s.RunUntil([&] { return box->HasFocus() || wxWindow::FindFocus() == box; }, 5000));
        sim.Char('a', wxMOD_CONTROL);
        ASSERT_TRUE(s.RunUntil([&] {
            long from = 0, to = 0;
            box->GetSelection(&from, &to);
            return from == 0 && to == box->GetLastPosition();
        }, 5000));
        if (name.empty()) {
            sim.Char(WXK_DELETE);
        } else {
            sim.Text(name.c_str());
        }
        ASSERT_TRUE(s.RunUntil([&] { return box->GetValue().utf8_string() == name; }, 5000)) << name;
    }
    // Presses OK and waits until the dialog closed or one more message was shown.
    void PressOk(wxDialog& d) {
        const size_t shown = messages.Shown().size();
        Click(d.FindWindow(wxID_OK));
        ASSERT_TRUE(s.RunUntil([&] { return !d.IsModal() || messages.Shown().size() > shown; }, 10000));
    }
    // One pass of the dialog: folder, name, OK.
    void Answer(const std::string& folder, const std::string& name, bool thenCancel = false) {
        dialogs.QueueStep([=, this](wxDialog& dialog) {
            auto* d = dynamic_cast<CSaveAsCompactPDF*>(&dialog);
            ASSERT_NE(d, nullptr);
            ASSERT_TRUE(s.RunUntil([&] { return d->IsShownOnScreen(); }, 5000));
            d->GetFolderBrowser()->SetSelectedFolder(folder);
            TypeName(*d, name);
            PressOk(*d);
            if (thenCancel && d->IsModal()) d->EndModal(wxID_CANCEL);
        });
    }
    std::vector<int> ShownIds() const {
        std::vector<int> ids;
        for (const ShownMessage& m : messages.Shown()) ids.push_back(m.textId);
        return ids;
    }
};

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::string Output(const std::string& command) {
    std::string text;
    RunCommand(command + " 2>&1", &text);
    return text;
}

// pdfimages -list: the encoding of each image, in page order.
std::vector<std::string> Encodings(const std::string& pdf) {
    std::istringstream in(Output("pdfimages -list '" + pdf + "'"));
    std::string line;
    std::vector<std::string> encodings;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string page, num, type, width, height, colour, comp, bpc, enc;
        if (f >> page >> num >> type >> width >> height >> colour >> comp >> bpc >> enc && page != "page" &&
            page.find('-') == std::string::npos)
            encodings.push_back(enc);
    }
    return encodings;
}

// The JPEG stream of page `index` of a TIFF whose page is one JPEG strip.
std::string OwnJpegStream(const std::string& tiffPath, int index) {
    TIFF* tif = TIFFOpen(tiffPath.c_str(), "r");
    if (!tif || !TIFFSetDirectory(tif, uint16_t(index)) || TIFFNumberOfStrips(tif) != 1) {
        if (tif) TIFFClose(tif);
        return {};
    }
    uint32_t count = 0;
    void* tables = nullptr;
    std::string stream;
    if (TIFFGetField(tif, TIFFTAG_JPEGTABLES, &count, &tables) && count > 2)
        stream.assign(static_cast<const char*>(tables), count - 2);
    std::string strip(size_t(TIFFGetStrileByteCount(tif, 0)), '\0');
    TIFFReadRawStrip(tif, 0, strip.data(), tmsize_t(strip.size()));
    TIFFClose(tif);
    return strip.size() > 2 ? stream + strip.substr(2) : std::string();
}

TEST_F(ExportFixture, WithTheSuiteTheCopyAndTheBaseNameArriveByteForByteAndNoDialogOpens) {
    SuiteProcess suite(suiteDir);
    ASSERT_TRUE(suite.WaitUntilListening());
    Add(MakePatternPage(160, 220, 24, 300, 3), KIT_FMT_TIFF);
    Add(MakePatternPage(160, 220, 24, 300, 4), KIT_FMT_TIFF);
    Open("scan$001.tif");
    Export();
    EXPECT_TRUE(dialogs.Shown().empty());
    EXPECT_TRUE(messages.Shown().empty());
    const std::string copy = WorkPath() + "2.tmp";
    // The '$' cut is Save As's alone.
    EXPECT_EQ(suite.Log(), "dwData=0\tcbData=520\ttext=" + copy + "?scan$001\tpadding=zero\n");
    EXPECT_TRUE(suite.Dump(1, 0) == Utf16LeBytes(copy + "?scan$001", 520));
    EXPECT_EQ(PageIdentities(copy, pages), (std::vector<int>{0, 1}));
    EXPECT_TRUE(s.View()->GetHistory().GetUndoSteps().empty());
}

TEST_F(ExportFixture, WithTheSuiteATextThatDoesNotFitTheBlockIsNotSent) {
    SuiteProcess suite(suiteDir);
    ASSERT_TRUE(suite.WaitUntilListening());
    Add(MakePatternPage(160, 220, 24, 300, 3), KIT_FMT_TIFF);
    Open(std::string(240, 'n') + ".tif");
    Export();
    EXPECT_EQ(ShownIds(), std::vector<int>{MSG_HAND_OVER_TOO_LONG});
    EXPECT_TRUE(dialogs.Shown().empty());
    EXPECT_EQ(suite.Log(), "");
}

// A document the plug-in does not read itself goes in as a TIFF made from it,
// which is removed afterwards.
TEST_F(ExportFixture, APngDocumentBecomesADeflatedPdfPage) {
    Add(MakePatternPage(300, 200, 24, 100, 9), KIT_FMT_PNG);
    Open("scan.png");
    const std::string listTemp = "ls -A '" + FolderOf(WorkPath()) + "'";
    const std::string tempBefore = Output(listTemp);
    Answer(out.path(), "scan");
    Export();
    EXPECT_TRUE(messages.Shown().empty()) << ShownIds()[0];
    EXPECT_EQ(Encodings(out.File("scan.pdf")), std::vector<std::string>{"image"});
    EXPECT_EQ(Output(listTemp), tempBefore);
}

// G4, JPEG and LZW pages: each goes in as its kind wants, untouched.
TEST_F(ExportFixture, TheDialogWritesThePdfInTheChosenFolderWithEveryPageAsStored) {
    Add(MakePatternPage(1700, 2200, 1, 200, 5), KIT_FMT_TIFF_CCITT_G4);
    Add(MakePatternPage(300, 400, 24, 150, 6), KIT_FMT_TIFF_JPEG);
    Add(MakePatternPage(400, 300, 8, 100, 7), KIT_FMT_TIFF_LZW);
    Open();
    Answer(out.path(), "report");
    Export();
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_TRUE(messages.Shown().empty()) << ShownIds()[0];
    const std::string pdf = out.File("report.pdf");
    EXPECT_EQ(out.List(), std::vector<std::string>{"report.pdf"});

    const std::string info = PdfInfo(pdf, 3);
    EXPECT_NE(info.find("Pages: 3\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Page 1 size: 612 x 792 pts"), std::string::npos) << info;
    EXPECT_NE(info.find("Page 2 size: 144 x 192 pts"), std::string::npos) << info;
    EXPECT_NE(info.find("Page 3 size: 288 x 216 pts"), std::string::npos) << info;
    EXPECT_EQ(Encodings(pdf), (std::vector<std::string>{"ccitt", "jpeg", "image"}));
    std::string check;
    EXPECT_EQ(RunCommand("qpdf --check '" + pdf + "' 2>&1", &check), 0) << check;
    // The JPEG page's stream is the page's own JPEG data.
    RunCommand("pdfimages -all -f 2 -l 2 '" + pdf + "' '" + out.File("img") + "'");
    const std::string own = OwnJpegStream(WorkPath(), 1);
    ASSERT_FALSE(own.empty());
    EXPECT_TRUE(ReadFileBytes(out.File("img-000.jpg")) == own);
}

// A long export tells its page in the status bar while the window's event
// loop keeps running (a timer ticks through it), and the PDF is written under
// a name of its own beside the target until it is complete.
TEST_F(ExportFixture, ALongExportShowsItsProgressAndWritesBesideTheTarget) {
    constexpr int kPages = 12;
    for (int i = 0; i < kPages; ++i) Add(MakePatternPage(1700, 2200, 8, 200, uint32_t(30 + i)), KIT_FMT_TIFF_LZW);
    Open();
    Answer(out.path(), "report");
    wxStatusBar* bar = dynamic_cast<wxFrame*>(s.View()->GetFrame())->GetStatusBar();
    ASSERT_NE(bar, nullptr);
    std::set<std::string> texts;
    int ticksWhileConverting = 0;
    bool pendingBeside = false;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        const std::string text = bar->GetStatusText().utf8_string();
        if (text.empty()) return;
        texts.insert(text);
        ++ticksWhileConverting;
        for (const std::string& name : out.List())
            pendingBeside = pendingBeside || (name.rfind("report.pdf.", 0) == 0 && !Exists(out.File("report.pdf")));
    });
    timer.Start(5);
    Export();
    timer.Stop();
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_GT(ticksWhileConverting, 1);
    EXPECT_GT(texts.size(), 1u);
    EXPECT_EQ(texts.count("Exporting page " + std::to_string(kPages) + " of " + std::to_string(kPages) + " to PDF..."),
              1u);
    EXPECT_TRUE(pendingBeside);
    EXPECT_EQ(bar->GetStatusText(), "");
    EXPECT_EQ(out.List(), std::vector<std::string>{"report.pdf"});
    EXPECT_EQ(Encodings(out.File("report.pdf")), std::vector<std::string>(kPages, "image"));
}

// A folder ending in '/' (the file system's root) gives no doubled separator.
TEST(CompactPdfPath, JoinsFolderAndNameWithOneSeparator) {
    EXPECT_EQ(CompactPdfPath("/out", "report"), "/out/report.pdf");
    EXPECT_EQ(CompactPdfPath("/", "report"), "/report.pdf");
    EXPECT_EQ(CompactPdfPath("/out/", "report"), "/out/report.pdf");
    for (const std::string& bad : std::vector<std::string>{"", "a/b", "a\\b", "a:b", "a\"b", "a<b", "a>b", "a|b", "a\tb", "a\nb", "a\rb",
                                  "a?b", std::string("a\0b", 3)})
        EXPECT_FALSE(IsAcceptedPdfName(bad)) << bad;
    EXPECT_TRUE(IsAcceptedPdfName("Bericht März 2026 (final)"));
}

TEST_F(ExportFixture, AFolderEndingInASlashWritesBesideNoDoubledSeparator) {
    OpenColourPage();
    Answer(out.path() + "/", "report");
    Export();
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_EQ(out.List(), std::vector<std::string>{"report.pdf"});
}

TEST_F(ExportFixture, AForbiddenCharacterShows204AndKeepsTheDialogOpen) {
    OpenColourPage();
    Answer(out.path(), "a:b", true);
    Export();
    EXPECT_EQ(ShownIds(), std::vector<int>{MSG_PDF_NAME_REFUSED});
    EXPECT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_TRUE(out.List().empty());
}

TEST_F(ExportFixture, AnExistingFileShows202AndIsReplacedOnlyOnYes) {
    OpenColourPage();
    WriteFileBytes(out.File("report.pdf"), "old");
    messages.QueueAnswer(IDNO);
    Answer(out.path(), "report", true);
    Export();
    EXPECT_EQ(ShownIds(), std::vector<int>{MSG_PDF_FILE_EXISTS});
    EXPECT_TRUE(ReadFileBytes(out.File("report.pdf")) == "old");

    messages.QueueAnswer(IDYES);
    Answer(out.path(), "report");
    Export();
    EXPECT_EQ(ShownIds(), (std::vector<int>{MSG_PDF_FILE_EXISTS, MSG_PDF_FILE_EXISTS}));
    EXPECT_EQ(ReadFileBytes(out.File("report.pdf")).substr(0, 5), "%PDF-");
    EXPECT_EQ(out.List(), std::vector<std::string>{"report.pdf"});
}

TEST_F(ExportFixture, NewFolderTwiceMakesNewFolderAndNewFolder2) {
    OpenColourPage();
    dialogs.QueueStep([this](wxDialog& dialog) {
        auto* d = dynamic_cast<CSaveAsCompactPDF*>(&dialog);
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(s.RunUntil([&] { return d->IsShownOnScreen(); }, 5000));
        wxWindow* newFolder = d->FindWindow(IDC_PDF_NEW_FOLDER);
        for (const char* made : {"New Folder", "New Folder (2) "}) {
            d->GetFolderBrowser()->SetSelectedFolder(out.path());
            Click(newFolder);
            ASSERT_TRUE(s.RunUntil([&] { return d->GetFolderBrowser()->GetSelectedFolder() == out.File(made); }, 5000))
                << made;
        }
    });
    Export();
    EXPECT_EQ(out.List(), (std::vector<std::string>{"New Folder", "New Folder (2) "}));
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(ExportFixture, A256CharacterPathShows189AndOpensTheDialogAgain) {
    OpenColourPage();
    // folder + "/" + name + ".pdf" is 256 characters, the name well under 200.
    const std::string name(40, 'n');
    std::string folder = out.path() + "/";
    folder += std::string(256 - folder.size() - 1 - name.size() - 4, 'd');
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(CompactPdfPath(folder, name).size(), 256u);
    Answer(folder, name);
    Export();
    EXPECT_EQ(ShownIds(), std::vector<int>{MSG_PDF_PATH_TOO_LONG});
    // The second pass has no answer queued: it is cancelled.
    EXPECT_EQ(dialogs.Shown().size(), 2u);
    EXPECT_EQ(Output("ls -A '" + folder + "'"), "");
}

// A file system too small for the document: root mounts one of 64 KiB and the
// free-space check refuses (193); otherwise a write limit makes the plug-in's
// write fail (its message 211). Either way nothing is left behind.
TEST_F(ExportFixture, AFullDiskShowsItsMessageAndLeavesNothingBehind) {
    OpenColourPage();
    const std::string small = out.File("small");
    ASSERT_EQ(mkdir(small.c_str(), 0755), 0);
    const bool mounted = geteuid() == 0 && RunCommand("mount -t tmpfs -o size=64k tmpfs '" + small + "' 2>/dev/null") == 0;
    struct rlimit before {};
    getrlimit(RLIMIT_FSIZE, &before);
    void (*oldHandler)(int) = SIG_DFL;
    dialogs.QueueStep([&, this](wxDialog& dialog) {
        auto* d = dynamic_cast<CSaveAsCompactPDF*>(&dialog);
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(s.RunUntil([&] { return d->IsShownOnScreen(); }, 5000));
        d->GetFolderBrowser()->SetSelectedFolder(small);
        TypeName(*d, "report");
        if (!mounted) {
            // The export copy is written already: only the PDF meets the limit.
            oldHandler = std::signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit = before;
            limit.rlim_cur = 64 * 1024;
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        PressOk(*d);
    });
    Export();
    if (!mounted) {
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, oldHandler);
    }
    EXPECT_EQ(ShownIds(), std::vector<int>{mounted ? MSG_PDF_NO_DISK_SPACE : 211});
    EXPECT_EQ(Output("ls -A '" + small + "'"), "");
    if (mounted) RunCommand("umount '" + small + "'");
}

}  // namespace
