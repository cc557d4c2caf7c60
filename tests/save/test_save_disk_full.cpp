// A full disk in the running editor: a Save that cannot write the document,
// a Save As whose working file cannot be rewritten, a command whose undo copy
// cannot be made, and a working copy that cannot be made at start. Nothing is
// lost and nothing half-written is handed to the suite: the session stays
// open with its changes and history, and the same command works once space is
// free. Each case runs on a full tmpfs where the test may mount one (root) and
// with the write-failure shim.
#include "command_ids.h"
#include "edit_history.h"
#include "editor_session.h"
#include "image_view.h"
#include "main_frame.h"
#include "message_box.h"
#include "message_ids.h"
#include "orvel_app.h"
#include "page_store.h"
#include "fullable_folder.h"
#include "save_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

constexpr int kWidth = 160, kHeight = 220;  // pixels

// The parameter: the full folder is a tmpfs (else the shim's). One editor per
// process, so each kind is a test of its own.
struct DiskFullFixture : ::testing::TestWithParam<bool> {
    EditorSession s;
    std::unique_ptr<FullableFolder> full;
    std::vector<KitBitmapPtr> pages;

    void TearDown() override { WriteFaultDisarm(); }

    // The temporary folder the editor is told to use, on a disk that fills on demand.
    FullableFolder& FullTemporaryFolder() {
        full = std::make_unique<FullableFolder>(s.Temp(), GetParam());
        EXPECT_TRUE(full->Usable());
        s.SetTempPathSetting(full->path());
        return *full;
    }
    // The document folder, on a disk that fills on demand.
    FullableFolder& FullDocumentFolder() {
        full = std::make_unique<FullableFolder>(s.Docs(), GetParam());
        EXPECT_TRUE(full->Usable());
        return *full;
    }

    // Opens three pattern pages from doc and waits for the working copy.
    void Open(const std::string& doc) {
        pages = PatternPages({11, 12, 13}, kWidth, kHeight);
        ASSERT_TRUE(WriteDocument(doc, pages));
        ASSERT_TRUE(s.Open(doc));
        ASSERT_TRUE(s.RunUntil([&] { return s.App().IsWorkCopyReady() && s.View(); }));
    }
    void Command(int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        s.View()->ProcessEvent(event);
    }
    // Turns the current page a quarter, as the menu command does: an undo step
    // and a page whose new shape is written back by appending it.
    void TurnCurrentPage() {
        Command(ID_ROTATE_RIGHT);
        ASSERT_TRUE(s.View()->GetHistory().CanUndo());
        ASSERT_TRUE(s.Store()->IsModified());
    }
    // Nothing of the session is lost and the program is not ending.
    void ExpectSessionKept() {
        EXPECT_LT(s.App().GetExitCode(), 0);
        ASSERT_TRUE(s.Store());
        EXPECT_TRUE(s.Store()->IsModified());
        EXPECT_TRUE(s.View()->GetHistory().CanUndo());
    }
    void Discard() {
        if (CPageStore* store = s.Store()) {
            store->SetModified(false);
            if (CPageImage* page = store->GetPage()) page->SetModified(false);
        }
    }
};

TEST_P(DiskFullFixture, ASaveThatCannotWriteTheDocumentKeepsTheSessionAndWorksOnceThereIsSpace) {
    FullableFolder& docs = FullDocumentFolder();
    const std::string doc = docs.path() + "/doc.tif";
    Open(doc);
    TurnCurrentPage();
    const KitBitmap turned = CopyOf(*s.Store()->GetPage()->GetBitmap());
    const std::string original = ReadFileBytes(doc);

    docs.Fill();
    {
        MessageScript script;
        Command(ID_FILE_SAVE);
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Shown()[0].textId, MSG_SAVE_FAILED);
        EXPECT_EQ(script.Shown()[0].flags, MB_OK | MB_ICONHAND);
        EXPECT_NE(script.Shown()[0].text.find(std::strerror(ENOSPC)), std::string::npos) << script.Shown()[0].text;
    }
    ExpectSessionKept();
    EXPECT_TRUE(ReadFileBytes(doc) == original);

    docs.Free();
    {
        MessageScript script;
        Command(ID_FILE_SAVE);
        EXPECT_TRUE(script.Shown().empty());
    }
    EXPECT_FALSE(s.Store()->IsModified());
    const std::vector<KitBitmap> saved = ReadAllPages(doc);
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_TRUE(SamePixels(saved[0], turned));
    EXPECT_TRUE(SamePixels(saved[1], *pages[1]));
    EXPECT_TRUE(SamePixels(saved[2], *pages[2]));
    s.Close();
}

// Closing with the answer Yes to "save the changes?" runs Save; when it
// fails the editor stays open rather than close and throw the changes away.
TEST_P(DiskFullFixture, ClosingWhenTheSaveFailsKeepsTheEditorOpen) {
    FullableFolder& docs = FullDocumentFolder();
    const std::string doc = docs.path() + "/doc.tif";
    Open(doc);
    TurnCurrentPage();
    const std::string original = ReadFileBytes(doc);

    docs.Fill();
    {
        MessageScript script;
        script.QueueAnswer(IDYES);
        // The frame's close as the user asks for it; a veto returns at once.
        s.Frame()->Close(false);
        ASSERT_EQ(script.Shown().size(), 2u);
        EXPECT_EQ(script.Shown()[0].textId, MSG_SAVE_CHANGES);
        EXPECT_EQ(script.Shown()[1].textId, MSG_SAVE_FAILED);
    }
    ASSERT_TRUE(s.Frame() && s.Frame()->IsShown());
    ExpectSessionKept();
    EXPECT_TRUE(ReadFileBytes(doc) == original);

    docs.Free();
    MessageScript script;
    script.QueueAnswer(IDYES);
    ASSERT_TRUE(s.Close());
    EXPECT_EQ(ReadAllPages(doc).size(), 3u);
    EXPECT_FALSE(ReadFileBytes(doc) == original);
}

TEST_P(DiskFullFixture, ASaveAsThatCannotRewriteTheWorkingFileHandsNothingOver) {
    TestDir suiteDir;
    FullableFolder& temp = FullTemporaryFolder();
    SuiteProcess suite(suiteDir);
    ASSERT_TRUE(suite.WaitUntilListening());
    Open(s.Doc("doc.tif"));
    TurnCurrentPage();
    const std::string work = s.Store()->GetWorkPath();

    temp.Fill();
    {
        MessageScript script;
        Command(ID_FILE_SAVE_AS);
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Shown()[0].textId, MSG_SAVE_AS_FAILED);
    }
    EXPECT_EQ(suite.Log(), "") << "nothing is handed over";
    ExpectSessionKept();
    EXPECT_EQ(s.Store()->GetWorkPath(), work);

    temp.Free();
    {
        MessageScript script;
        Command(ID_FILE_SAVE_AS);
        EXPECT_TRUE(script.Shown().empty());
    }
    ASSERT_TRUE(s.RunUntil([&] { return !suite.Log().empty(); }, 5000));
    EXPECT_EQ(suite.Log(), "dwData=2\tcbData=520\ttext=" + s.Store()->GetWorkPath() + "?doc\tpadding=zero\n");
    EXPECT_EQ(ReadAllPages(s.Store()->GetWorkPath()).size(), 3u);
    Discard();
    s.Close();
}

// Undo keeps a turned page in memory and a deleted page's place in the
// working file's chain: a full temporary folder stops neither command nor
// its undo. (A working file that is no TIFF still needs a copy for a page-set
// step; the history's tests show 352 when it cannot be made.)
TEST_P(DiskFullFixture, CommandsAndTheirUndoNeedNoRoomInAFullTemporaryFolder) {
    FullableFolder& temp = FullTemporaryFolder();
    Open(s.Doc("doc.tif"));
    const std::string work = ReadFileBytes(s.Store()->GetWorkPath());
    temp.Fill();
    {
        MessageScript script;
        script.QueueAnswer(IDYES);  // the question of Delete
        Command(ID_ROTATE_RIGHT);
        Command(ID_EDIT_DELETE_ITEM);
        EXPECT_EQ(s.Store()->GetPageCount(), 2);
        Command(ID_EDIT_UNDO);
        EXPECT_EQ(s.Store()->GetPageCount(), 3);
        Command(ID_EDIT_UNDO);
        EXPECT_FALSE(s.View()->GetHistory().CanUndo());
        ASSERT_EQ(script.Shown().size(), 1u);  // the question alone
    }
    EXPECT_LT(s.App().GetExitCode(), 0);
    temp.Free();
    EXPECT_EQ(s.Store()->GetPageCount(), 3);
    Discard();
    s.Close();
}

// Exit 18 stays for a working copy that cannot be made, but a full temporary
// folder is said as such: the document is not damaged.
TEST_P(DiskFullFixture, AFullTemporaryFolderAtStartIsSaidAsSuch) {
    FullableFolder& temp = FullTemporaryFolder();
    // A fax document: compressed pages are read as they are, never decoded into a copy.
    const std::string doc = s.Doc("fax.tif");
    std::vector<KitBitmapPtr> fax;
    fax.push_back(MakePatternPage(kWidth, kHeight, 1, 200, 5));
    ASSERT_TRUE(WriteDocument(doc, fax, KIT_FMT_TIFF_CCITT_G4));
    temp.Fill();
    MessageScript script;
    ASSERT_TRUE(s.Open(doc));
    ASSERT_TRUE(s.RunUntil([&] { return s.App().GetExitCode() >= 0; }));
    EXPECT_EQ(s.App().GetExitCode(), EXIT_CODE_NO_WORK_COPY);
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].textId, MSG_TEMP_FOLDER_FULL);
    EXPECT_NE(script.Shown()[0].text.find(temp.path()), std::string::npos) << script.Shown()[0].text;
    temp.Free();
}

INSTANTIATE_TEST_SUITE_P(Kinds, DiskFullFixture, ::testing::ValuesIn(FullFolderKinds()),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Tmpfs" : "Shim"; });

}  // namespace
