// Save and Save As in the running editor: the display order written and reset
// (pane shown and hidden), the title rule, the missing document file, the
// hand-over to the stand-in suite (a real process) with the settings key, the
// closing notification byte for byte, and document number 10000000.
#include "command_ids.h"
#include "editor_session.h"
#include "image_view.h"
#include "main_frame.h"
#include "message_box.h"
#include "message_ids.h"
#include "orvel_app.h"
#include "edit_history.h"
#include "orvel_doc.h"
#include "page_order.h"
#include "page_store.h"
#include "registry_store.h"
#include "save_test_support.h"
#include "thumbnail_view.h"

#include <gtest/gtest.h>
#include <wx/imaglist.h>
#include <wx/log.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <functional>

namespace {

// Runs the real editor on small generated documents, sends it the menu commands a user would give,
// and compares the files, titles, messages and suite traffic that result. SaveFixture holds the
// session and the expected page contents; a test opens a document, changes the order or the
// pixels, saves, and identifies the pages in the written file by their pixels. Tests about the
// suite start its process and wait until it listens before they open the document. Message and
// file name scripts must exist before the command that asks, since they supply the answers and
// record what was shown.
constexpr const char* kGeneralTab = "Software\\Talverin\\Harrowdene\\HRD\\General Tab";
constexpr const char* kImportPdf = "Import PDF and Original";

// Small pages: each test saves whole documents several times.
constexpr int kWidth = 160, kHeight = 220;  // pixels

// Tells a file that was replaced from one rewritten in place, since a new file at the same path
// has another inode. A failed stat gives 0, which callers rule out before comparing.
ino_t InodeOf(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// pages holds the expected content by stored index, in the order first written. A test that edits
// a page changes the matching entry too, and then states the expected order as indexes into pages.
struct SaveFixture : ::testing::Test {
    EditorSession s;
    TestDir suiteDir;
    std::vector<KitBitmapPtr> pages;
    std::string doc;

    // Closing must not ask: whatever a test changed counts as saved.
    void TearDown() override {
        // The store and its page carry separate flags, and both are cleared. A test that has
        // closed the editor itself may leave no store.
        if (CPageStore* store = s.Store()) {
            store->SetModified(false);
            if (CPageImage* page = store->GetPage()) page->SetModified(false);
        }
    }

    // The suite's command line; alone, the one argument of a start on its own.
    void Open(int pageCount, const std::string& name = "doc.tif", const std::string& docNumber = "42",
              bool alone = false) {
        // Each page gets its own seed (11, 12, 13 and so on), so no two look alike and a page can
        // be identified by its pixels alone.
        std::vector<uint32_t> seeds;
        for (int i = 0; i < pageCount; ++i) seeds.push_back(uint32_t(11 + i));
        pages = PatternPages(seeds, kWidth, kHeight);
        doc = s.Doc(name);
        ASSERT_TRUE(WriteDocument(doc, pages));
        ASSERT_TRUE(alone ? s.Start({doc}) : s.Open(doc, docNumber));
        // Waits until the working copy exists and, with several pages, until the pane is visible
        // with its thumbnails finished. Tests can then rely on the working path and compare
        // pictures without racing the start-up work.
        ASSERT_TRUE(s.RunUntil([&] {
            if (!s.App().IsWorkCopyReady() || !s.View()) return false;
            if (pageCount == 1) return true;
            CThumbnailView* pane = Pane();
            return pane && pane->IsShownOnScreen() && !pane->HasPendingThumbnails();
        }));
    }

    CThumbnailView* Pane() { return dynamic_cast<CThumbnailView*>(s.Frame()->GetThumbnailView()); }
    // The display order the pane shows, shown or hidden.
    std::vector<int> PaneOrder() { return s.View()->GetPageOrder().GetOrder(); }
    // Moves the page at position 2 to the front: 0 1 2 -> 2 0 1.
    void MoveThirdPageToFront() {
        // The first swap gives 0 2 1, the second 2 0 1. Only the display order changes; the
        // working file keeps its pages where they are until a save.
        s.View()->GetPageOrder().Swap(2, 1);
        s.View()->GetPageOrder().Swap(1, 0);
        ASSERT_EQ(PaneOrder(), (std::vector<int>{2, 0, 1}));
    }
    // The event is handled before ProcessEvent returns, so tests check the outcome directly after
    // the call.
    void Command(int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        s.View()->ProcessEvent(event);
    }
    void ToggleThumbnails() {
        wxCommandEvent event(wxEVT_MENU, ID_VIEW_THUMBNAILS);
        // wxWindow hides ProcessEvent from outside callers, so the call goes through the event
        // handler base class.
        static_cast<wxEvtHandler*>(s.Frame())->ProcessEvent(event);
    }
    bool SaveEnabled() {
        // Asks the way the toolkit does when it refreshes a menu. The event starts out disabled,
        // so the answer is true only when a handler enables it.
        wxUpdateUIEvent event(ID_FILE_SAVE);
        s.View()->ProcessEvent(event);
        return event.GetEnabled();
    }
    // Replaces the current page's pixels by content, as an edit does.
    void EditCurrentPage(const KitBitmap& content) {
        // The page takes ownership of a copy, which leaves content usable as the expected value
        // later.
        CPageImage* page = s.View()->GetCurrentImage();
        page->Attach(std::make_unique<KitBitmap>(CopyOf(content)));
        page->SetModified(true);
    }
    // The page in memory is the one stored at the store's current index.
    void ExpectCurrentPageMatchesItsIndex() {
        // After a reordering save the current index must follow the page in view. If it kept
        // pointing at the old position, the stored page read here would differ from the one in
        // memory.
        CPageStore* store = s.Store();
        KitBitmap stored;
        ASSERT_EQ(store->ReadPage(store->GetCurPage(), stored), 0);
        EXPECT_TRUE(SamePixels(stored, *store->GetPage()->GetBitmap())) << "current page " << store->GetCurPage();
    }
    std::string WorkPath() { return s.Store()->GetWorkPath(); }
};

// The saved TIFF holds no dead space: rewriting its pages compactly gives a
// file of the same size.
uint64_t CompactedSize(const std::string& path, const std::string& scratch, int pageCount) {
    // O_EXCL makes a scratch file left from earlier an error. A failed copy gives size 0, which
    // cannot equal the size of a saved document.
    const int fd = open(scratch.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    std::vector<int> all;
    for (int i = 0; i < pageCount; ++i) all.push_back(i);
    const int rc = KitCopyTiffPages(path, all, fd);
    close(fd);
    return rc == KIT_SUCCESS ? std::filesystem::file_size(scratch) : 0;
}

}  // namespace

TEST_F(SaveFixture, SaveAfterMovingPageThreeToTheFrontWritesThatOrderAndResetsTheThumbnails) {
    Open(3);
    MoveThirdPageToFront();
    // An edited page written back into the working file leaves dead space there.
    s.View()->GoToPage(1);
    // GoToPage takes the stored index, not the display position, so this edits pages[1], which is
    // shown last. Moving on to index 2 puts the edit into the working file before the save.
    const KitBitmapPtr edited = MakePatternPage(kWidth, kHeight, 24, 300, 99);
    EditCurrentPage(*edited);
    s.View()->GoToPage(2);
    ASSERT_TRUE(s.Store()->IsModified());
    EXPECT_TRUE(SaveEnabled());

    MessageScript script;
    Command(ID_FILE_SAVE);
    EXPECT_TRUE(script.Shown().empty());

    // The same seed gives the same pixels, so the expected page is made anew instead of being
    // shared with the editor.
    pages[1] = MakePatternPage(kWidth, kHeight, 24, 300, 99);
    EXPECT_EQ(PageIdentities(doc, pages), (std::vector<int>{2, 0, 1}));
    // Equal sizes show that the space left behind by the edited page did not reach the document.
    EXPECT_EQ(CompactedSize(doc, suiteDir.File("compacted.tif"), 3), std::filesystem::file_size(doc));
    EXPECT_FALSE(s.Store()->IsModified());
    EXPECT_FALSE(SaveEnabled());
    // Undo steps refer to the state before the save, and the save discards them along with the old
    // page order.
    EXPECT_FALSE(s.View()->GetHistory().CanUndo());
    EXPECT_FALSE(s.View()->GetHistory().CanRedo());
    // The pane shows the new file in plain order, pictures and captions alike.
    EXPECT_EQ(PaneOrder(), (std::vector<int>{0, 1, 2}));
    ASSERT_TRUE(s.RunUntil([&] { return !Pane()->HasPendingThumbnails(); }));
    EXPECT_EQ(Pane()->GetCaption(0).utf8_string(), "1/3");
    // Page 2 (formerly at index 2) is still in view, now at index 0.
    EXPECT_EQ(s.Store()->GetCurPage(), 0);
    EXPECT_TRUE(SamePixels(*s.Store()->GetPage()->GetBitmap(), *pages[2]));
    ExpectCurrentPageMatchesItsIndex();
}

TEST_F(SaveFixture, SaveWithThePaneHiddenAppliesTheOrderAndThePaneShowsTheSavedFile) {
    Open(3);
    MoveThirdPageToFront();
    // Taken while the pane still shows the moved order, as the picture the first item must have
    // after the save as well.
    const wxImage front = Pane()->GetPicture(0).ConvertToImage();
    ToggleThumbnails();
    ASSERT_FALSE(s.Frame()->AreThumbnailsShown());

    Command(ID_FILE_SAVE);
    EXPECT_EQ(PageIdentities(doc, pages), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(PaneOrder(), (std::vector<int>{0, 1, 2}));
    ExpectCurrentPageMatchesItsIndex();

    // The first item still shows the page now stored first.
    ToggleThumbnails();
    ASSERT_TRUE(s.Frame()->AreThumbnailsShown());
    EXPECT_EQ(PaneOrder(), (std::vector<int>{0, 1, 2}));
    const wxImage shown = Pane()->GetPicture(0).ConvertToImage();
    // Compares the raw RGB bytes, three per pixel. Pictures of different area give vectors of
    // different length and fail too.
    EXPECT_EQ(std::vector<unsigned char>(shown.GetData(), shown.GetData() + shown.GetWidth() * shown.GetHeight() * 3),
              std::vector<unsigned char>(front.GetData(), front.GetData() + front.GetWidth() * front.GetHeight() * 3));
}

TEST_F(SaveFixture, ASecondSaveWithThePaneHiddenKeepsTheSavedOrder) {
    Open(3);
    MoveThirdPageToFront();
    ToggleThumbnails();
    Command(ID_FILE_SAVE);
    ASSERT_EQ(PageIdentities(doc, pages), (std::vector<int>{2, 0, 1}));
    // The file is in display order now: saving again must not move the pages once more.
    EditCurrentPage(*s.Store()->GetPage()->GetBitmap());
    Command(ID_FILE_SAVE);
    EXPECT_EQ(PageIdentities(doc, pages), (std::vector<int>{2, 0, 1}));
    ExpectCurrentPageMatchesItsIndex();
}

TEST_F(SaveFixture, SaveWithTheDocumentFileGoneShowsMessage197AndHandsTheWorkToTheSuite) {
    // The session is a fixture member and so already exists here; the suite is started in the
    // runtime folder it has set.
    SuiteProcess suite(suiteDir);
    ASSERT_TRUE(suite.WaitUntilListening());
    Open(3);
    ToggleThumbnails();
    ASSERT_FALSE(s.Frame()->AreThumbnailsShown());
    const KitBitmapPtr edited = MakePatternPage(kWidth, kHeight, 24, 300, 77);
    EditCurrentPage(*edited);
    // Removes the file behind the editor's back. The open document lives on in the working copy,
    // which is what gets handed over.
    ASSERT_EQ(unlink(doc.c_str()), 0);

    MessageScript script;
    Command(ID_FILE_SAVE);
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].textId, 197);
    EXPECT_EQ(script.Shown()[0].captionId, 184);
    EXPECT_EQ(script.Shown()[0].flags, MB_OK | MB_ICONHAND);
    // The block has a fixed 520 bytes, room for 260 UTF-16 units with the terminator. The text is
    // the working path, a question mark and the document's name without its extension.
    EXPECT_EQ(suite.Log(), "dwData=2\tcbData=520\ttext=" + WorkPath() + "?doc\tpadding=zero\n");
    EXPECT_FALSE(std::filesystem::exists(doc));
    // The working file handed over holds the edit.
    pages[0] = MakePatternPage(kWidth, kHeight, 24, 300, 77);
    EXPECT_EQ(PageIdentities(WorkPath(), pages), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(s.App().GetFirstDocument()->GetTitle().utf8_string(), "doc.tif");
}

TEST_F(SaveFixture, SavingScanDollar001GivesTheTitleScanTif) {
    Open(1, "scan$001.tif");
    // Both titles are overwritten first, so that the expected ones can only come from the save.
    s.App().GetFirstDocument()->SetTitle("before");
    s.Frame()->SetTitle("before");
    const KitBitmapPtr edited = MakePatternPage(kWidth, kHeight, 24, 300, 5);
    EditCurrentPage(*edited);
    Command(ID_FILE_SAVE);
    // The dollar sign and the digits after it are dropped from the title, while the file keeps its
    // full name.
    EXPECT_EQ(s.App().GetFirstDocument()->GetTitle().utf8_string(), "scan.tif");
    // Searching backwards from position 0 matches only at the start, so this tests a prefix and
    // leaves the rest of the caption open.
    EXPECT_EQ(s.Frame()->GetTitle().utf8_string().rfind("scan.tif - ", 0), 0u) << s.Frame()->GetTitle();
    pages[0] = MakePatternPage(kWidth, kHeight, 24, 300, 5);
    EXPECT_EQ(PageIdentities(doc, pages), std::vector<int>{0});
}

TEST_F(SaveFixture, SaveAsOfAnUnchangedOnePageDocumentRewritesTheWorkingFileAndHandsItOver) {
    SuiteProcess suite(suiteDir);
    ASSERT_TRUE(suite.WaitUntilListening());
    Open(1, "scan$001.tif");
    const std::string original = ReadFileBytes(doc);
    const std::string work = WorkPath();
    const ino_t before = InodeOf(work);
    ASSERT_NE(before, 0u);
    RegistryStore registry("HKEY_CURRENT_USER");
    // The key must be missing at first, or finding it after the command would prove nothing.
    ASSERT_EQ(registry.KeyExists(kGeneralTab), RegStoreResult::NotFound);

    MessageScript script;
    Command(ID_FILE_SAVE_AS);
    EXPECT_TRUE(script.Shown().empty());
    EXPECT_EQ(WorkPath(), work);
    // Same path but another inode: the working file was replaced even though nothing had changed.
    // The document file itself keeps its bytes.
    EXPECT_NE(InodeOf(work), before);
    EXPECT_EQ(PageIdentities(work, pages), std::vector<int>{0});
    EXPECT_EQ(ReadFileBytes(doc), original);
    EXPECT_EQ(registry.KeyExists(kGeneralTab), RegStoreResult::Ok);
    EXPECT_EQ(suite.Log(), "dwData=2\tcbData=520\ttext=" + work + "?scan\tpadding=zero\n");
    // The log shows the decoded text; the dump also covers the terminator and every padding byte
    // of the 520.
    EXPECT_EQ(suite.Dump(1, 2), Utf16LeBytes(work + "?scan", 520));
}

TEST_F(SaveFixture, SaveAsAfterAMoveWritesTheEditedCurrentPageInItsNewPlace) {
    Open(3);
    MoveThirdPageToFront();
    // Moving pages leaves the current index alone, so the edit below belongs to pages[2], which is
    // shown first.
    ASSERT_EQ(s.Store()->GetCurPage(), 2);
    const KitBitmapPtr edited = MakePatternPage(kWidth, kHeight, 24, 300, 55);
    EditCurrentPage(*edited);
    Command(ID_FILE_SAVE_AS);
    pages[2] = MakePatternPage(kWidth, kHeight, 24, 300, 55);
    EXPECT_EQ(PageIdentities(WorkPath(), pages), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(PaneOrder(), (std::vector<int>{0, 1, 2}));
    // The edited page is now stored first, and the index follows it there.
    EXPECT_EQ(s.Store()->GetCurPage(), 0);
    ExpectCurrentPageMatchesItsIndex();
}

TEST_F(SaveFixture, SaveAsRightAfterStartWaitsForTheWorkingCopyAndLeavesTheDocumentFile) {
    SuiteProcess suite(suiteDir);
    ASSERT_TRUE(suite.WaitUntilListening());
    pages = PatternPages({21, 22}, kWidth, kHeight);
    doc = s.Doc("early.tif");
    ASSERT_TRUE(WriteDocument(doc, pages));
    const std::string original = ReadFileBytes(doc);
    ASSERT_TRUE(s.Open(doc));
    // No idle moment yet: the copy has not even started, the working path is the document's.
    ASSERT_FALSE(s.App().IsCopyStarted());
    ASSERT_EQ(WorkPath(), doc);

    MessageScript script;
    // The command has to finish the working copy itself. If it wrote to the working path as it
    // stands now, it would overwrite the user's document.
    Command(ID_FILE_SAVE_AS);
    EXPECT_TRUE(script.Shown().empty());
    EXPECT_TRUE(s.App().IsWorkCopyReady());
    EXPECT_NE(WorkPath(), doc);
    EXPECT_EQ(ReadFileBytes(doc), original);
    EXPECT_EQ(PageIdentities(WorkPath(), pages), (std::vector<int>{0, 1}));
    EXPECT_EQ(suite.Log(), "dwData=2\tcbData=520\ttext=" + WorkPath() + "?early\tpadding=zero\n");
}

TEST_F(SaveFixture, SaveAsCreatesTheSettingsKeyOrReadsItsValue) {
    Open(1);
    RegistryStore registry("HKEY_CURRENT_USER");
    const std::string folder = RegistryStore::RegistryFolder();
    // The cases run in order on one document and one settings store. The first deletes the key and
    // has it created again, and the later ones build on that key. Each expects the message numbers
    // in shown; no suite is started here, and Save As says nothing about that.
    const struct {
        const char* name;
        std::function<void()> arrange, restore;
        std::vector<int> shown;
    } cases[] = {
        {"key missing: created quietly", [&] { registry.DeleteKey(kGeneralTab); }, [] {}, {}},
        {"value present", [&] { registry.WriteValue(kGeneralTab, kImportPdf, RegValue::String("1")); }, [] {}, {}},
        {"value missing", [&] { registry.DeleteValue(kGeneralTab, kImportPdf); }, [] {}, {172}},
        {"value not a string", [&] { registry.WriteValue(kGeneralTab, kImportPdf, RegValue::Dword(1)); }, [] {}, {172}},
        {"value longer than 259 characters",
         [&] { registry.WriteValue(kGeneralTab, kImportPdf, RegValue::String(std::string(260, 'v'))); }, [] {}, {172}},
        {"settings store unusable",
         [&] {
             // With a plain file in place of the folder, the store can neither open nor create
             // anything inside it. The real folder is only moved aside, so the settings survive.
             std::filesystem::rename(folder, folder + ".away");
             WriteFileBytes(folder, "not a folder");
         },
         [&] {
             std::filesystem::remove(folder);
             std::filesystem::rename(folder + ".away", folder);
         },
         {149}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        MessageScript script;
        Command(ID_FILE_SAVE_AS);
        // Restored before the checks, because the key is looked up again below and the next user
        // of the store needs the folder back.
        c.restore();
        std::vector<int> shown;
        for (const ShownMessage& m : script.Shown()) {
            shown.push_back(m.textId);
            EXPECT_EQ(m.captionId, 184);
            EXPECT_EQ(m.flags, MB_OK | MB_ICONHAND);
        }
        EXPECT_EQ(shown, c.shown);
        // The key exists after each case, whether it was created, was there already or came back
        // with the folder.
        EXPECT_EQ(registry.KeyExists(kGeneralTab), RegStoreResult::Ok);
    }
}

TEST_F(SaveFixture, SaveAsTellsTheUserWhenTheTextDoesNotFitTheBlockAndSendsNothing) {
    SuiteProcess suite(suiteDir);
    ASSERT_TRUE(suite.WaitUntilListening());
    Open(1, std::string(240, 'n') + ".tif");
    // The block holds 259 characters and a terminator. This confirms that the working path, the
    // question mark and the 240-character name really exceed that, wherever the working folder
    // lies.
    ASSERT_GT(WorkPath().size() + 1 + 240, 259u);
    MessageScript script;
    Command(ID_FILE_SAVE_AS);
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].textId, 240);
    EXPECT_EQ(script.Shown()[0].flags, MB_OK | MB_ICONHAND);
    EXPECT_FALSE(script.Shown()[0].text.empty());
    // The text is refused as a whole; no shortened path reaches the suite.
    EXPECT_EQ(suite.Log(), "");
}

// The closing notification's examples, with '/' paths, as the suite receives them.
TEST_F(SaveFixture, ClosingNotificationWithADocumentNumberArrivesByteForByte) {
    SuiteProcess suite(suiteDir);
    ASSERT_TRUE(suite.WaitUntilListening());
    Open(1, "doc.tif", "1234");
    MessageScript script;
    s.View()->NotifySuiteFiles({"/Docs/scan.tif"});
    EXPECT_TRUE(script.Shown().empty());
    const std::string text = "1234?/Docs/scan.tif?";
    EXPECT_EQ(suite.Dump(1, 1), Utf16LeBytes(text, 0));
    // This message has no fixed block: 20 characters and a terminator make 42 bytes.
    EXPECT_EQ(suite.Log(), "dwData=1\tcbData=" + std::to_string((text.size() + 1) * 2) + "\ttext=" + text +
                               "\tpadding=zero\n");
}

TEST_F(SaveFixture, ClosingNotificationWithoutADocumentNumberNamesTheCommandLineFolder) {
    SuiteProcess suite(suiteDir);
    ASSERT_TRUE(suite.WaitUntilListening());
    // Has to exist before Open, which writes the document into it.
    std::filesystem::create_directory(s.Doc("In"));
    Open(1, "In/a.tif", "9999999");  // the suite gives no number
    MessageScript script;
    s.View()->NotifySuiteFiles({"/Docs/scan.tif"});
    EXPECT_TRUE(script.Shown().empty());
    // Without a number the text starts with -1 and the document's folder, and the file list
    // follows as usual.
    EXPECT_EQ(suite.Dump(1, 1), Utf16LeBytes("-1?" + s.Doc("In") + "?/Docs/scan.tif?", 0));
}

TEST_F(SaveFixture, ClosingAfterSavingAFormatChangeNotifiesTheSuiteOfTheDocumentFile) {
    SuiteProcess suite(suiteDir);
    ASSERT_TRUE(suite.WaitUntilListening());
    Open(2);
    // Setting the mark alone does not count as saved; only the save below turns it into something
    // to report at closing.
    s.View()->SetFormatChanged();
    EXPECT_FALSE(s.View()->IsFormatChangeSaved());
    // Gives the first page the second page's pixels, a real change, so that the save has something
    // to write.
    EditCurrentPage(*pages[1]);
    Command(ID_FILE_SAVE);
    EXPECT_TRUE(s.View()->IsFormatChangeSaved());
    MessageScript script;
    ASSERT_TRUE(s.Close());
    EXPECT_TRUE(script.Shown().empty());
    EXPECT_EQ(suite.Dump(1, 1), Utf16LeBytes("42?" + doc + "?", 0));
    // Position 0 means that the notification is the first thing the suite received, so the save
    // itself sent nothing.
    EXPECT_EQ(suite.Log().find("dwData=1"), 0u);
    EXPECT_EQ(suite.Dump(2, 1), "");  // one notification, though the toolkit asks twice
}

TEST_F(SaveFixture, ClosingWithAnUnsavedFormatChangeNotifiesNobody) {
    SuiteProcess suite(suiteDir);
    ASSERT_TRUE(suite.WaitUntilListening());
    Open(2);
    s.View()->SetFormatChanged();
    EditCurrentPage(*pages[1]);
    MessageScript script;
    // Queued before closing, because the question about unsaved changes appears inside Close.
    // Answering no drops the format change together with the edit, so there is nothing to report.
    script.QueueAnswer(IDNO);
    ASSERT_TRUE(s.Close());
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].textId, 146);
    EXPECT_EQ(suite.Log(), "");
}

TEST_F(SaveFixture, ClosingNotificationWithoutASuiteShowsMessage195) {
    Open(1);
    MessageScript script;
    // No suite process is started here, so the notification finds no receiver and the user is
    // told.
    s.View()->NotifySuiteFiles({doc});
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].textId, 195);
    EXPECT_EQ(script.Shown()[0].flags, MB_OK | MB_ICONHAND);
}

TEST_F(SaveFixture, SaveIsEnabledBelowDocumentNumber10000000WithUnsavedChanges) {
    // Just under the limit tested next. Save is off at first because nothing has changed, not
    // because of the number.
    Open(1, "doc.tif", "9999998");
    EXPECT_FALSE(SaveEnabled());
    EditCurrentPage(*pages[0]);
    EXPECT_TRUE(SaveEnabled());
}

TEST_F(SaveFixture, DocumentNumber10000000DisablesSaveNotifiesNothingAndClosesWithoutAQuestion) {
    SuiteProcess suite(suiteDir);
    ASSERT_TRUE(suite.WaitUntilListening());
    Open(1, "doc.tif", "10000000");
    const std::string original = ReadFileBytes(doc);
    const KitBitmapPtr edited = MakePatternPage(kWidth, kHeight, 24, 300, 3);
    EditCurrentPage(*edited);
    EXPECT_FALSE(SaveEnabled());
    MessageScript script;
    // Called directly as well as through closing, since neither way may send or show anything for
    // this number.
    s.View()->NotifySuiteFiles({doc});
    ASSERT_TRUE(s.Close());
    EXPECT_TRUE(script.Shown().empty());
    EXPECT_EQ(suite.Log(), "");
    // The edit is dropped without a question, so the document must still have its first bytes.
    EXPECT_EQ(ReadFileBytes(doc), original);
}

TEST_F(SaveFixture, SaveAsOnItsOwnWritesTheChosenFileInDisplayOrderAndSendsTheSuiteNothing) {
    SuiteProcess suite(suiteDir);
    ASSERT_TRUE(suite.WaitUntilListening());
    // Started with the document as its only argument, so there is no document number and Save As
    // asks for a file name instead of turning to the suite.
    Open(3, "scan.tif", "", true);
    EXPECT_TRUE(s.App().IsStandalone());
    EXPECT_EQ(s.App().GetDocNumber(), 0);
    const std::string original = ReadFileBytes(doc);
    MoveThirdPageToFront();
    const KitBitmapPtr edited = MakePatternPage(kWidth, kHeight, 24, 300, 55);
    EditCurrentPage(*edited);
    FileNameScript names;
    names.QueueAnswer(s.Doc("copy"));  // no extension: ".tif" is added
    MessageScript script;
    Command(ID_FILE_SAVE_AS);
    ASSERT_EQ(names.Asked().size(), 1u);
    EXPECT_EQ(names.Asked()[0].titleId, CAPTION_SAVE_AS_FILE);
    EXPECT_EQ(names.Asked()[0].folder, s.Docs());
    EXPECT_EQ(names.Asked()[0].name, "scan.tif");
    EXPECT_TRUE(script.Shown().empty());
    pages[2] = MakePatternPage(kWidth, kHeight, 24, 300, 55);
    EXPECT_EQ(PageIdentities(s.Doc("copy.tif"), pages), (std::vector<int>{2, 0, 1}));
    struct stat st;
    ASSERT_EQ(stat(s.Doc("copy.tif").c_str(), &st), 0);
    // The mask can only be read by setting it, so it is put back at once.
    const mode_t mask = umask(0);
    umask(mask);
    // The new file gets the permissions of any newly created file, 0644 under a mask of 022, and
    // not the narrower ones of a private temporary file.
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    EXPECT_EQ(ReadFileBytes(doc), original);
    EXPECT_EQ(suite.Log(), "");
}

TEST_F(SaveFixture, SaveAsOnItsOwnCancelledOrUnwritableLeavesEverythingAsItWas) {
    Open(2, "scan.tif", "", true);
    const std::string original = ReadFileBytes(doc);
    struct Case { std::string answer; std::vector<int> shown; };
    const Case cases[] = {
        {"", {}},                                                    // cancelled: nothing at all
        {s.Doc("no-such-folder/copy.tif"), {MSG_SAVE_AS_FILE_FAILED}},  // told, nothing written
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Both scripts live for one round, so the questions and messages counted belong to this
        // case alone.
        FileNameScript names;
        names.QueueAnswer(c.answer);
        MessageScript script;
        Command(ID_FILE_SAVE_AS);
        EXPECT_EQ(names.Asked().size(), 1u);
        std::vector<int> shown;
        for (const ShownMessage& m : script.Shown()) shown.push_back(m.textId);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(ReadFileBytes(doc), original);
        std::vector<std::string> namesLeft;
        // Lists the whole folder, so a partly written or temporary file left by the failed save
        // would be noticed.
        for (const auto& entry : std::filesystem::directory_iterator(s.Docs()))
            namesLeft.push_back(entry.path().filename().string());
        EXPECT_EQ(namesLeft, std::vector<std::string>{"scan.tif"});
    }
}

namespace {

// The log records the program writes while it lives, kept for the test.
class RecordedLog : public wxLog {
public:
    // wxLog gives back the target it replaces. It has to be reinstated on destruction, or the
    // toolkit would go on logging to an object that no longer exists.
    RecordedLog() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~RecordedLog() override { wxLog::SetActiveTarget(m_previous); }
    std::string Text() const { return m_text; }

protected:
    // Takes the record before wxWidgets adds a time stamp, so the text can be compared exactly.
    // Lower levels are more severe, so the test covers fatal errors as well as errors.
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override {
        m_text += (level <= wxLOG_Error ? "error: " : "") + msg.utf8_string() + "\n";
    }

private:
    wxLog* m_previous;
    std::string m_text;
};

}  // namespace

TEST_F(SaveFixture, SavesAndHandOversAreLoggedWithTheirFiles) {
    SuiteProcess suite(suiteDir);
    ASSERT_TRUE(suite.WaitUntilListening());
    Open(2, "scan$001.tif");
    // Created only after the document is open, so records from the start do not get into the exact
    // comparison below.
    RecordedLog log;
    const KitBitmapPtr edited = MakePatternPage(kWidth, kHeight, 24, 300, 77);
    EditCurrentPage(*edited);
    Command(ID_FILE_SAVE);
    Command(ID_FILE_SAVE_AS);
    EXPECT_EQ(log.Text(), "saved " + doc + "\nSave As: handed " + WorkPath() + " over to the suite as scan\n");
    // A save that cannot be made is logged with its result code.
    std::filesystem::remove(doc);
    EditCurrentPage(*edited);
    // Catches the message about the missing file, which would otherwise wait for an answer.
    MessageScript script;
    Command(ID_FILE_SAVE);
    // Searches instead of comparing, since the earlier records are still in the text and the
    // failed save may log more than this line.
    EXPECT_NE(log.Text().find("error: saving " + doc + " failed (result -1)\n"), std::string::npos) << log.Text();
}
