// The real program as a process: SIGTERM, SIGINT and SIGHUP close it like the
// window's close box without saving or asking, also with a message box open,
// and leave no working copy or undo copy behind; at start it removes the
// temporary files of editors that are gone and the siblings of their killed
// saves beside the document, and only those; started on its
// own without the suite's setting, it keeps its files in the user's cache.
#include "temp_folder_lock.h"
#include "test_support.h"
#include "toolkit_test.h"
#include "x_screen.h"

#include "kit_file.h"
#include "kit_formats.h"

#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <csignal>
#include <filesystem>
#include <sys/stat.h>

namespace {

// One start of the program on a three-page document, with its own settings,
// runtime and temporary folders.
class ProgramFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(RunCommand("XDG_CONFIG_HOME='" + m_config.path() + "' '" ORVEL_SETTINGS_PROGRAM "' set "
                             "'SOFTWARE\\TALVERIN\\Harrowdene\\HRD\\User Settings' 'ORLIX Temp Path' string '" +
                             m_temp.path() + "'"), 0);
        m_doc = m_docs.File("scan.tif");
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(KitSavePage(m_doc, *MakePatternPage(400, 300, 24, 100, uint32_t(i + 1)), KIT_FMT_TIFF, 0, 2,
                                  i ? KIT_SAVE_APPEND : 0), KIT_SUCCESS);
        m_original = ReadFileBytes(m_doc);
    }

    std::unique_ptr<ProgramRun> Start() {
        auto run = std::make_unique<ProgramRun>(
            std::vector<std::string>{ORVEL_PROGRAM, m_doc, "0", "42", "0"},
            std::vector<std::string>{"XDG_CONFIG_HOME=" + m_config.path(), "XDG_RUNTIME_DIR=" + m_runtime.path(),
                                     "GTK_OVERLAY_SCROLLING=0"},
            Log());
        EXPECT_TRUE(WaitUntil([&] { return Logged("opened " + m_doc); }, 20000)) << ReadFileBytes(Log());
        return run;
    }
    std::string Log() const { return m_docs.File("editor.log"); }
    bool Logged(const std::string& text) const { return ReadFileBytes(Log()).find(text) != std::string::npos; }
    // Names in the temporary folder that start with the process id.
    std::vector<std::string> FilesOf(int pid) const {
        std::vector<std::string> names;
        for (const std::string& n : m_temp.List())
            if (n.rfind(std::to_string(pid) + "ORVELIE", 0) == 0) names.push_back(n);
        return names;
    }

    TestDir m_config, m_runtime, m_temp, m_docs;
    std::string m_doc, m_original;
};

using SignalClose = ProgramFixture;
using StaleFiles = ProgramFixture;
using AloneStart = ProgramFixture;

}  // namespace

TEST_F(SignalClose, EndsWithCodeZeroWithoutSavingOrAskingAndLeavesNoTemporaryFile) {
    if (!ToolkitAvailable()) GTEST_SKIP() << "no display";
    struct Case { int signal; bool deleteFirst; };
    // With the delete question open, or after a page was deleted (its undo
    // step in the history, the document changed).
    for (const Case c : {Case{SIGTERM, false}, Case{SIGINT, true}, Case{SIGHUP, true}}) {
        SCOPED_TRACE(strsignal(c.signal));
        auto editor = Start();
        const int pid = editor->Pid();
        // The lock and the finished working copy.
        ASSERT_TRUE(WaitUntil([&] {
            struct stat st;
            return stat((m_temp.path() + "/" + std::to_string(pid) + "ORVELIE0").c_str(), &st) == 0 &&
                   size_t(st.st_size) == m_original.size();
        }, 20000));
        XScreen screen;
        XWindowInfo frame, question;
        ASSERT_TRUE(WaitUntil([&] { return screen.FindWindow(pid, "scan.tif - ", frame); }, 20000));
        wxUIActionSimulator sim;
        sim.MouseMove(frame.width / 2, frame.height / 2);
        sim.MouseClick();
        sim.Char(WXK_DELETE);
        ASSERT_TRUE(WaitUntil([&] {
            for (const XWindowInfo& w : screen.WindowsOf(pid))
                if (w.name == "ORVEL Image Editor") return true;
            return false;
        }, 20000));
        if (c.deleteFirst) {
            // Yes is the question's default button.
            sim.Char(WXK_RETURN);
            // The page is gone once the question is: the step keeps the page
            // chain, so the folder holds the lock and the copy alone.
            ASSERT_TRUE(WaitUntil([&] {
                for (const XWindowInfo& w : screen.WindowsOf(pid))
                    if (w.name == "ORVEL Image Editor") return false;
                return true;
            }, 20000));
            EXPECT_EQ(FilesOf(pid).size(), 2u);
        }
        ASSERT_TRUE(editor->Signal(c.signal));
        EXPECT_EQ(editor->Wait(30000), 0) << ReadFileBytes(Log());
        EXPECT_TRUE(Logged("closing without saving"));
        EXPECT_EQ(FilesOf(pid), std::vector<std::string>{});
        EXPECT_EQ(ReadFileBytes(m_doc), m_original);
    }
}

TEST_F(StaleFiles, StartRemovesTheFilesOfGoneEditorsOnly) {
    // A gone editor: files and a lock file nobody holds. A live one: its lock
    // held here. Files without a lock file, and other names, belong to nobody known.
    const auto make = [&](const std::string& name) { WriteFileBytes(m_temp.File(name), "x"); };
    for (const char* name : {"4000001ORVELIE0", "4000001ORVELIE3", "4000001ORVELIE.lock", "4000002ORVELIE0",
                             "4000003ORVELIE0", "4000001ORVELIE0.tif", "ORVELIE0", "notes.txt"})
        make(name);
    CTempFolderLock live;
    ASSERT_TRUE(live.Acquire(m_temp.path(), 4000002));
    // Beside the document: the sibling of a save that was killed, and a name that only looks alike.
    WriteFileBytes(m_docs.File(".4000001ORVELIE0.save"), "a whole document");
    WriteFileBytes(m_docs.File(".4000001ORVELIE0.saved"), "someone else's");
    auto editor = Start();
    EXPECT_TRUE(Logged("removed " + m_temp.File("4000001ORVELIE0") + ", left by an editor that is gone"));
    EXPECT_TRUE(Logged("removed " + m_docs.File(".4000001ORVELIE0.save") + ", left by a save that did not finish"));
    EXPECT_EQ(m_docs.List(), (std::vector<std::string>{".4000001ORVELIE0.saved", "editor.log", "scan.tif"}));
    std::vector<std::string> left;
    for (const std::string& n : m_temp.List())
        if (n.rfind(std::to_string(editor->Pid()), 0) != 0) left.push_back(n);
    EXPECT_EQ(left, (std::vector<std::string>{"4000001ORVELIE0.tif", "4000002ORVELIE.lock", "4000002ORVELIE0",
                                              "4000003ORVELIE0", "ORVELIE0", "notes.txt"}));
    ASSERT_TRUE(editor->Signal(SIGTERM));
    EXPECT_EQ(editor->Wait(30000), 0);
}

TEST_F(AloneStart, WithoutTheSuitesSettingItKeepsItsFilesInAPrivateCacheFolder) {
    TestDir noSettings, cache;
    ProgramRun editor({ORVEL_PROGRAM, m_doc},
                      {"XDG_CONFIG_HOME=" + noSettings.path(), "XDG_RUNTIME_DIR=" + m_runtime.path(),
                       "XDG_CACHE_HOME=" + cache.path()},
                      Log());
    ASSERT_TRUE(WaitUntil([&] { return Logged("opened " + m_doc + ": 3 pages, document number 0"); }, 20000))
        << ReadFileBytes(Log());
    const std::string folder = cache.File("orvel-image-editor");
    const std::string work = folder + "/" + std::to_string(editor.Pid()) + "ORVELIE0";
    EXPECT_TRUE(WaitUntil([&] { return ReadFileBytes(work) == m_original; }, 20000));
    struct stat st;
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_TRUE(editor.Signal(SIGTERM));
    EXPECT_EQ(editor.Wait(30000), 0);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}
