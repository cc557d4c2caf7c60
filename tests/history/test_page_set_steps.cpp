// Page-set steps that keep the page chain of a TIFF working file: a mixed
// sequence of deletes, moves, turns, pasted pages and erasing on every page
// of a 50-page document, undone and redone in order and at random, comes back page for
// page (as the kit reads them) to each state it returns to; the working file
// only grows by the pages written; and a process killed at any moment of such
// a session leaves the document's own file as it was.
#include "edit_history.h"
#include "history_test_hosts.h"
#include "kit_draw.h"
#include "kit_file.h"
#include "kit_formats.h"
#include "message_box.h"
#include "temp_name.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kPages = 50;

// Pages of every kind the write-back meets: uncompressed pages of the same
// shape are the ones that would be written over in place.
struct PageKind { int bitsPerPixel; int format; };
constexpr PageKind kKinds[] = {
    {24, KIT_FMT_TIFF}, {1, KIT_FMT_TIFF_CCITT_G4}, {8, KIT_FMT_TIFF}, {1, KIT_FMT_TIFF}, {24, KIT_FMT_TIFF_LZW},
};

void WriteDocument(const std::string& path) {
    for (int i = 0; i < kPages; ++i) {
        const PageKind& k = kKinds[i % std::size(kKinds)];
        const KitBitmapPtr page = MakePatternPage(48 + i % 7, 36 + i % 5, k.bitsPerPixel, 200, uint32_t(100 + i));
        ASSERT_EQ(KitSavePage(path, *page, k.format, 0, 2, KIT_SAVE_APPEND), KIT_SUCCESS);
    }
}

// One editing session on a document with its working copy, driven as the
// commands drive the store, the order model and the history.
struct Session {
    FilesHost files;
    CPageStore store{files};
    ViewHost view{store};
    CEditHistory history{files, view};

    Session(const std::string& doc, const std::string& temp) : files(temp) {
        store.SetOriginalPath(doc);
        EXPECT_EQ(store.LoadDocument(), 0);
        const std::string work = MakeTempName(temp, files.GetProcessId());
        WriteFileBytes(work, ReadFileBytes(doc));
        store.SetWorkPath(work);
        view.pageOrder.Reset(store.GetPageCount());
    }

    void Delete(int page) {
        store.SelectPage(page, false);
        store.CommitCurrentPage(false, false, {});
        history.DiscardRedo();
        ASSERT_TRUE(history.RecordStep(nullptr, page, STEP_PAGES, &store, view.pageOrder.GetOrder()));
        history.SetLastStepRemovedPage(page);
        ASSERT_EQ(store.DeletePage(page), 0);
        const int position = view.pageOrder.RemovePage(page);
        view.GoToPage(view.pageOrder.PageAt(std::min(position, view.pageOrder.GetCount() - 1)));
    }
    // The thumbnail at from goes to to, as a drag does.
    void Move(int from, int to) {
        history.DiscardRedo();
        ASSERT_TRUE(history.RecordStep(nullptr, store.GetCurPage(), STEP_PAGE_MOVE, nullptr, {from, to}));
        for (int i = from; i < to; ++i) view.pageOrder.Swap(i, i + 1);
        for (int i = from; i > to; --i) view.pageOrder.Swap(i - 1, i);
        view.GoToPage(view.pageOrder.PageAt(to));
    }
    // Turns page, then leaves it so that it is written back.
    void Turn(int page, int angle, int next) {
        store.SelectPage(page, false);
        history.DiscardRedo();
        ASSERT_TRUE(history.RecordStep(store.GetPage(), page, STEP_IMAGE, nullptr));
        ASSERT_EQ(store.GetPage()->Rotate(angle), 1);
        ASSERT_EQ(store.SelectPage(next, false), 0);
    }
    // The page clipboard's pages appended, as Paste Page does: the order
    // applied to the working file first, the document read again from it,
    // the pasted page last and current.
    void PastePage(const std::string& clipboardFile) {
        ASSERT_TRUE(store.CommitCurrentPage(false, false, {}));
        history.DiscardRedo();
        ASSERT_TRUE(history.RecordStep(nullptr, store.GetCurPage(), STEP_PAGES, &store, view.pageOrder.GetOrder()));
        if (view.pageOrder.IsChanged()) ASSERT_EQ(store.ApplyPageOrder(view.pageOrder.GetOrder()), 0);
        CPageStore clip(files);
        clip.SetSourcePath(clipboardFile);
        clip.SetWorkPath(clipboardFile);
        ASSERT_EQ(clip.LoadDocument(), 0);
        ASSERT_EQ(clip.AppendAllPagesTo(store.GetWorkPath()), 0);
        ASSERT_EQ(store.ReloadFromWorkFile(), 0);
        ASSERT_EQ(store.SelectPage(store.GetPageCount() - 1, false), 0);
        view.pageOrder.MakePlain();
        for (int page = view.pageOrder.GetCount(); page < store.GetPageCount(); ++page)
            view.pageOrder.InsertPage(page, page);
        store.SetModified(true);
    }
    // A rectangle filled on every page: the current one in memory, the others
    // read and written back one by one, as the erase command does.
    void EraseOnAllPages(const KitRect& area, uint8_t grey) {
        store.CommitCurrentPage(false, false, {});
        history.DiscardRedo();
        ASSERT_TRUE(history.RecordStep(nullptr, store.GetCurPage(), STEP_PAGES, &store));
        for (int i = 0; i < store.GetPageCount(); ++i) {
            KitBitmap page;
            if (i == store.GetCurPage()) {
                Fill(*store.GetPage()->GetBitmap(), area, grey);
                store.GetPage()->SetModified(true);
                continue;
            }
            ASSERT_EQ(store.ReadPage(i, page), 0);
            Fill(page, area, grey);
            ASSERT_EQ(store.WritePage(i, page), 0);
        }
        store.SetModified(true);
    }
    static void Fill(KitBitmap& page, const KitRect& area, uint8_t grey) {
        KitDrawContext dc(page);
        dc.SetColour(KitRgbQuad{grey, grey, grey, 0});
        dc.FillRect(area);
    }

    // The document as the user sees it: every page in display order, as the
    // kit reads it (the current page with its changes in memory).
    std::vector<KitBitmap> Shown() {
        std::vector<KitBitmap> shown;
        for (int position = 0; position < view.pageOrder.GetCount(); ++position) {
            auto page = store.GetPageCopy(view.pageOrder.PageAt(position));
            EXPECT_TRUE(page) << position;
            if (page) shown.push_back(CopyOf(*page->GetBitmap()));
        }
        return shown;
    }
};

bool SameDocument(const std::vector<KitBitmap>& a, const std::vector<KitBitmap>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!SamePixels(a[i], b[i])) return false;
    return true;
}

uint64_t FileSize(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? uint64_t(st.st_size) : 0;
}

// The page clipboard's file: one page of a shape and depth the document has not.
std::string WriteClipboardPage(const std::string& folder, uint32_t seed) {
    const std::string path = folder + "/Temporary.tiff";
    const KitBitmapPtr page = MakePatternPage(61, 43, 8, 200, seed);
    EXPECT_EQ(KitSavePage(path, *page, KIT_FMT_TIFF, 0, 2, 0), KIT_SUCCESS);
    return path;
}

// The mixed sequence: each entry records exactly one step, ten in all (the
// history's limit).
void RunSequence(Session& s, int round, const std::string& clipboardFile, const std::function<void()>& afterEach) {
    const uint8_t grey = uint8_t(40 + 30 * (round % 5));
    s.Delete(10);
    afterEach();
    s.Move(0, 5);
    afterEach();
    s.Turn(4, 18000, 7);  // same shape: once written over in place
    afterEach();
    s.EraseOnAllPages(KitRect{2, 3, 20, 9}, grey);
    afterEach();
    s.Turn(3, 9000, 0);
    afterEach();
    s.Move(40, 2);
    afterEach();
    s.PastePage(clipboardFile);  // with the order changed: applied first
    afterEach();
    s.Delete(0);
    afterEach();
    s.EraseOnAllPages(KitRect{10, 1, 7, 30}, uint8_t(grey + 100));
    afterEach();
    s.Turn(4, 18000, 1);  // after the erase: its old pages must survive this write-back
    afterEach();
}

}  // namespace

TEST(PageSetSteps, MixedSequencesComeBackPageForPageInEveryOrder) {
    TestDir docs, temp;
    const std::string doc = docs.File("fifty.tif");
    WriteDocument(doc);
    Session s(doc, temp.path());
    ASSERT_EQ(s.store.GetPageCount(), kPages);

    std::vector<std::vector<KitBitmap>> states;
    states.push_back(s.Shown());
    RunSequence(s, 0, WriteClipboardPage(docs.path(), 7), [&] { states.push_back(s.Shown()); });
    const size_t steps = states.size() - 1;
    ASSERT_EQ(s.history.GetUndoSteps().size(), steps);
    EXPECT_EQ(s.store.GetPageCount(), kPages - 2 + 1);

    // All the way back, then all the way forward.
    for (size_t i = steps; i-- > 0;) {
        ASSERT_EQ(s.history.Undo(), HISTORY_DONE) << i;
        EXPECT_TRUE(SameDocument(s.Shown(), states[i])) << "undo to state " << i;
    }
    EXPECT_EQ(s.store.GetPageCount(), kPages);
    for (size_t i = 1; i <= steps; ++i) {
        ASSERT_EQ(s.history.Redo(), HISTORY_DONE) << i;
        EXPECT_TRUE(SameDocument(s.Shown(), states[i])) << "redo to state " << i;
    }

    // At random: wherever the walk goes, each state is the one it was.
    std::mt19937 random(22);
    size_t at = steps;
    for (int move = 0; move < 60; ++move) {
        const bool undo = at > 0 && (at == steps || random() % 2 == 0);
        ASSERT_EQ(undo ? s.history.Undo() : s.history.Redo(), HISTORY_DONE) << move;
        at = undo ? at - 1 : at + 1;
        EXPECT_TRUE(SameDocument(s.Shown(), states[at])) << "move " << move << " to state " << at;
    }

    // Only what was written was added: no step copied the working file.
    EXPECT_EQ(temp.List().size(), 1u);
    EXPECT_LT(FileSize(s.store.GetWorkPath()), 4 * FileSize(doc));

    // A new step after undos ends the branch; the remaining steps still undo exactly.
    while (at > 4) {
        ASSERT_EQ(s.history.Undo(), HISTORY_DONE);
        --at;
    }
    s.Turn(8, 18000, 9);
    const std::vector<KitBitmap> turned = s.Shown();
    EXPECT_FALSE(s.history.CanRedo());
    for (size_t i = at; i-- > 0;) {
        ASSERT_EQ(s.history.Undo(), HISTORY_DONE);
        if (i + 1 == at) {
            EXPECT_TRUE(SameDocument(s.Shown(), states[at])) << "the new turn undone";
        }
    }
    ASSERT_EQ(s.history.Undo(), HISTORY_DONE);
    EXPECT_TRUE(SameDocument(s.Shown(), states[0]));
    for (size_t i = 0; i <= at; ++i) ASSERT_EQ(s.history.Redo(), HISTORY_DONE);
    EXPECT_TRUE(SameDocument(s.Shown(), turned));
}

TEST(PageSetSteps, AStepWhoseWorkingFileWasWrittenAnewIsLostAndSaysSo) {
    TestDir docs, temp;
    const std::string doc = docs.File("fifty.tif");
    WriteDocument(doc);
    Session s(doc, temp.path());
    s.Delete(3);
    // Another file under the working name, as a rewrite into BigTIFF leaves it.
    const std::string work = s.store.GetWorkPath();
    const std::string bytes = ReadFileBytes(work);
    WriteFileBytes(work + ".new", bytes);
    ASSERT_EQ(rename((work + ".new").c_str(), work.c_str()), 0);
    MessageScript script;
    EXPECT_EQ(s.history.Undo(), HISTORY_STEP_LOST);
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].textId, 360);
    EXPECT_FALSE(s.history.CanUndo());
    EXPECT_EQ(s.store.GetPageCount(), kPages - 1);
    EXPECT_EQ(ReadFileBytes(work), bytes);
}

TEST(PageSetSteps, AKillAtAnyMomentLeavesTheDocumentUntouched) {
    TestDir docs;
    const std::string doc = docs.File("fifty.tif");
    WriteDocument(doc);
    const std::string original = ReadFileBytes(doc);
    const std::string clipboardFile = WriteClipboardPage(docs.path(), 9);
    std::mt19937 random(2022);
    for (int round = 0; round < 8; ++round) {
        TestDir temp;
        const std::string started = temp.File("started");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Edits, undoes and redoes until it is killed.
            Session s(doc, temp.path());
            WriteFileBytes(started, "1");
            for (int r = 0;; ++r) {
                RunSequence(s, r, clipboardFile, [] {});
                while (s.history.CanUndo()) s.history.Undo();
                while (s.history.CanRedo()) s.history.Redo();
                s.history.ClearHistory();
            }
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (access(started.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 60000));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status)) << round;
        EXPECT_EQ(ReadFileBytes(doc), original) << round;
    }
    KitFileInfo info;
    ASSERT_GE(KitGetFileInfo(doc, info, KIT_INFO_TOTAL_PAGES), 0);
    EXPECT_EQ(info.totalPages, kPages);
}
