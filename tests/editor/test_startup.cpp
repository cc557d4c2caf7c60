// Start-up and shut-down of the real editor: the failure exits, the command
// line rules, the title, the companion PDF lock, the working copy and its
// failure, and what is left on disk at the end.
#include "command_line.h"
#include "editor_session.h"
#include "image_view.h"
#include "kit_file.h"
#include "kit_formats.h"
#include "main_frame.h"
#include "message_box.h"
#include "message_ids.h"
#include "orvel_app.h"
#include "page_store.h"
#include "registry_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Appends the pages one by one, so a path that already holds a document grows rather than being
// replaced. The seed i + 1 gives each page its own pattern: three pages use seeds 1, 2 and 3.
std::string WriteTiff(const std::string& path, int pages, int bpp = 24, int dpi = 300, int format = KIT_FMT_TIFF) {
    for (int i = 0; i < pages; ++i) {
        auto page = MakePatternPage(300, 200, bpp, dpi, uint32_t(i + 1));
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. A failed save is recorded and the path is still returned.
        EXPECT_EQ(KitSavePage(path, *page, format, 0, 2, KIT_SAVE_APPEND), KIT_SUCCESS);
    }
    return path;
}

// Cuts the program path at its last slash, so "/build/bin/editor" would give "/build/bin". The
// tests look for the helper programs orvel-settings and orvel-suite there.
std::string ProgramFolderPath() {
    const std::string program = ORVEL_PROGRAM;
    return program.substr(0, program.rfind('/'));
}

// True for folders as well as files. Any failure of stat counts as absent, not only a missing
// entry.
bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

}  // namespace

TEST(CommandLine, TitleAndCompanionRules) {
    struct Case { const char* path; const char* title; const char* pdf; };
    // The title loses the part from '$' up to the extension, while the PDF path keeps it and
    // changes the extension alone. In "a.b$c" the only dot stands before the '$', so the title
    // stays whole and ".b$c" is what ".pdf" replaces.
    const Case cases[] = {
        {"/docs/scan$0042.tif", "scan.tif", "/docs/scan$0042.pdf"},
        {"/docs/report$3.tif", "report.tif", "/docs/report$3.pdf"},
        {"/docs/report.tif", "report.tif", "/docs/report.pdf"},
        {"/docs/a.b$c", "a.b$c", "/docs/a.pdf"},
        {"noextension", "noextension", "pdf"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TitleFromPath(c.path), c.title) << c.path;
        EXPECT_EQ(CompanionPdfPath(c.path), c.pdf) << c.path;
    }
    CArgCommandLineInfo info;
    // The program name is not counted, so five entries give four arguments. The leading dash of
    // "-7" is dropped, and the empty string keeps its place so that later arguments do not move
    // up.
    const char* argv[] = {"prog", "-7", "/abs/path.tif", "", "x"};
    info.Parse(5, argv);
    ASSERT_EQ(info.GetCount(), 4);
    EXPECT_EQ(*info.GetArg(0), "7");
    EXPECT_EQ(*info.GetArg(1), "/abs/path.tif");
    EXPECT_EQ(*info.GetArg(2), "");
    // The valid indexes are 0 to 3; the first one past the end gives a null pointer instead of an
    // argument.
    EXPECT_EQ(info.GetArg(4), nullptr);
    // Leading digits are taken and the rest is ignored; text without leading digits counts as 0.
    EXPECT_EQ(ParseNumber("123abc"), 123);
    EXPECT_EQ(ParseNumber("abc"), 0);
}

TEST(Startup, RefusedCommandLinesEndWithoutAWindow) {
    TestDir config, temp, docs;
    const std::string doc = WriteTiff(docs.File("doc.tif"), 1);
    const std::string text = docs.File("notes.tif");
    WriteFileBytes(text, "plain text, not an image");
    // The settings store with the temporary folder, written as the suite's installation does.
    const std::vector<std::string> env = {"XDG_CONFIG_HOME=" + config.path(), "XDG_RUNTIME_DIR=" + temp.path()};
    // The single quotes keep the shell from touching the backslashes and spaces of the key and
    // value names. A failure here must stop the test, since the cases using env could then be
    // refused for want of a temporary folder.
    ASSERT_EQ(RunCommand("XDG_CONFIG_HOME='" + config.path() + "' " + ProgramFolderPath() +
                         "/orvel-settings set 'SOFTWARE\\TALVERIN\\Harrowdene\\HRD\\User Settings' "
                         "'ORLIX Temp Path' string '" + temp.path() + "'"), 0);
    // The last case passes the same arguments as a proper start, so the empty store is the one
    // thing left to refuse it.
    TestDir emptyConfig;
    const std::vector<std::string> noSetting = {"XDG_CONFIG_HOME=" + emptyConfig.path(), "XDG_RUNTIME_DIR=" + temp.path()};
    // Each refusal ends with code 1 and says why on exactly one line of standard error.
    struct Case { std::vector<std::string> args; std::vector<std::string> env; std::string says; };
    // A lone document gets past the argument count, as the missing.tif case shows, while two or
    // three arguments end in the usage line. The numbers in the messages count the document as
    // argument 1, so an empty second entry is "argument 2".
    const Case cases[] = {
        {{}, env, "usage: ORVELImageEditor DOCUMENT"},
        {{""}, env, "usage: ORVELImageEditor DOCUMENT"},
        {{doc, "0"}, env, "usage: ORVELImageEditor DOCUMENT"},
        {{doc, "0", "42"}, env, "usage: ORVELImageEditor DOCUMENT"},
        {{docs.File("missing.tif")}, env, "cannot open " + docs.File("missing.tif") + ": No such file or directory"},
        {{doc, "", "42", "0"}, env, "argument 2 is empty"},
        {{doc, "0", "", "0"}, env, "argument 3 is empty"},
        {{doc, "0", "42", ""}, env, "argument 4 is empty"},
        {{text, "0", "42", "0"}, env, "cannot open " + text + ": not an image file the editor reads"},
        {{docs.File("missing.tif"), "0", "42", "0"}, env,
         "cannot open " + docs.File("missing.tif") + ": No such file or directory"},
        {{doc, "0", "42", "0"}, noSetting, "no temporary folder: the settings store has no string \"ORLIX Temp Path\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        std::vector<std::string> argv = {ORVEL_PROGRAM};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        ProgramRun run(argv, c.env, docs.File("output"));
        EXPECT_EQ(run.Wait(60000), EXIT_CODE_START_FAILED);
        const std::string output = ReadFileBytes(docs.File("output"));
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test. Nothing, not even a toolkit warning, may come before the message.
        EXPECT_EQ(output.rfind("ORVELImageEditor: error: " + c.says, 0), 0u) << output;
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    }
}

TEST(Startup, HelpAndVersionPrintAndEndWithCodeZeroWithoutAScreen) {
    TestDir dir;
    struct Case { const char* option; const char* starts; };
    for (const Case& c : {Case{"--help", "Usage: ORVELImageEditor DOCUMENT\n"}, Case{"--version", "ORVELImageEditor 1."}}) {
        SCOPED_TRACE(c.option);
        // Both display variables are emptied, so a run that needed a screen before answering the
        // option could not end with code 0.
        ProgramRun run({ORVEL_PROGRAM, c.option}, {"DISPLAY=", "WAYLAND_DISPLAY="}, dir.File("output"));
        EXPECT_EQ(run.Wait(60000), EXIT_CODE_DONE);
        const std::string output = ReadFileBytes(dir.File("output"));
        EXPECT_EQ(output.rfind(c.starts, 0), 0u) << output;
        EXPECT_EQ(output.find("(missing)"), std::string::npos) << output;
    }
}

TEST(Startup, OpensShowsTheTitleLocksTheCompanionAndCopiesInTheBackground) {
    EditorSession s;
    const std::string doc = WriteTiff(s.Doc("scan$0042.tif"), 2);
    const std::string pdf = s.Doc("scan$0042.pdf");
    // The PDF has to be there before the editor opens the document, and the test opens the same
    // file below to compete for its lock.
    WriteFileBytes(pdf, "%PDF-1.4\n");
    const std::string original = ReadFileBytes(doc);
    // The document number 9999999 is not kept as it stands: the application reports -1 for it.
    ASSERT_TRUE(s.Open(doc, "9999999"));
    EXPECT_EQ(s.App().GetDocNumber(), -1);
    EXPECT_FALSE(s.App().IsPrintMode());
    EXPECT_EQ(s.App().GetTitleText(), "scan.tif");
    ASSERT_NE(s.Frame(), nullptr);
    EXPECT_TRUE(s.Frame()->GetTitle().utf8_string().rfind("scan.tif", 0) == 0);
    // Nobody else can take the companion PDF's lock while the editor runs.
    EXPECT_TRUE(s.App().HoldsPdfLock());
    // A flock lock belongs to the open file description, so a second open conflicts even inside
    // this one process, just as another program's would. LOCK_NB makes the attempt fail at once
    // instead of waiting.
    const int other = open(pdf.c_str(), O_RDWR);
    ASSERT_GE(other, 0);
    EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);

    ASSERT_TRUE(s.RunUntil([&] { return s.App().IsWorkCopyReady(); }));
    EXPECT_TRUE(s.App().IsCopyStarted());
    EXPECT_FALSE(s.App().IsCopyFailed());
    // The path is kept in a string now because it is needed after the window has closed, to see
    // that the file is gone.
    const std::string work = s.Store()->GetWorkPath();
    EXPECT_EQ(work, s.App().GetWorkCopyPath());
    EXPECT_EQ(work.rfind(s.Temp() + "/", 0), 0u);
    EXPECT_EQ(ReadFileBytes(work), original);

    ASSERT_TRUE(s.Close());
    // The working copy goes, the original stays as it was, the lock is free.
    EXPECT_FALSE(Exists(work));
    EXPECT_EQ(ReadFileBytes(doc), original);
    // The session's Close ends the window, not the application, so the exit step is called by hand
    // before the lock is tried again through the descriptor that was refused earlier.
    wxTheApp->OnExit();
    EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    close(other);
}

TEST(Startup, CompressedDocumentsOpenAtOnceAndAreCopiedInTheBackgroundAsTheyAre) {
    EditorSession s;
    const std::string doc = WriteTiff(s.Doc("fax.tif"), 3, 1, 200, KIT_FMT_TIFF_CCITT_G4);
    ASSERT_TRUE(s.Open(doc));
    // Page 0 comes from the document itself; nothing was decoded into a copy.
    EXPECT_FALSE(s.App().IsWorkCopyReady());
    // Until the background copy is finished, the store reads from the document, so its work path
    // is the document's own path.
    EXPECT_EQ(s.Store()->GetWorkPath(), doc);
    ASSERT_TRUE(s.RunUntil([&] { return s.App().IsWorkCopyReady(); }));
    EXPECT_TRUE(s.App().IsCopyStarted());
    // This must stop the test on failure: with equal paths the next comparison would hold the
    // document against itself and pass without proving anything.
    ASSERT_NE(s.Store()->GetWorkPath(), doc);
    EXPECT_EQ(ReadFileBytes(s.Store()->GetWorkPath()), ReadFileBytes(doc));
    EXPECT_EQ(s.Store()->GetPageCount(), 3);
}

TEST(Startup, AFailedWorkingCopyShowsMessage192AndEndsWithCode18) {
    EditorSession s;
    const std::string doc = WriteTiff(s.Doc("doc.tif"), 1);
    // The script has to exist before the event loop runs, so that the message is recorded by it.
    MessageScript script;
    ASSERT_TRUE(s.Open(doc));
    // The folder goes after start-up, before the first idle moment starts the copy.
    ASSERT_FALSE(s.App().IsCopyStarted());
    std::filesystem::remove_all(s.Temp());
    // The exit code is negative until the application sets one, so a value of zero or more marks
    // the moment the failure has been dealt with.
    ASSERT_TRUE(s.RunUntil([&] { return s.App().GetExitCode() >= 0; }));
    EXPECT_TRUE(s.App().IsCopyFailed());
    EXPECT_EQ(s.App().GetExitCode(), EXIT_CODE_NO_WORK_COPY);
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].textId, 192);
    EXPECT_TRUE(Exists(doc));
}

TEST(Startup, AMissingTemporaryFolderIsNamedWithItsCauseInOneMessage) {
    // A compressed document opens without a working copy of its own at load;
    // the missing folder is told before anything else, and only that.
    EditorSession s;
    const std::string doc = WriteTiff(s.Doc("fax.tif"), 2, 1, 200, KIT_FMT_TIFF_CCITT_G4);
    // Only the name is made here, the folder never is. The cause expected in the message is the
    // system's text for a missing entry.
    const std::string folder = s.Doc("gone");
    s.SetTempPathSetting(folder);
    MessageScript script;
    EXPECT_FALSE(s.Open(doc));
    EXPECT_EQ(s.App().GetExitCode(), EXIT_CODE_START_FAILED);
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].textId, MSG_TEMP_FOLDER_UNUSABLE);
    EXPECT_NE(script.Shown()[0].text.find(folder + ", cannot be used (No such file or directory)"), std::string::npos)
        << script.Shown()[0].text;
    EXPECT_EQ(s.App().GetTopWindow(), nullptr);
}

TEST(Startup, ATemporaryFolderPathOfAnyLengthIsUsed) {
    EditorSession s;
    const std::string doc = WriteTiff(s.Doc("doc.tif"), 1);
    // 300 characters and more: longer than a 256-character buffer holds.
    std::string folder = s.Temp();
    while (folder.size() < 300) folder += "/" + std::string(60, 'd');
    // Each added component is 60 characters, well within the 255 a file name may have. With its
    // slash it adds 61, so the loop stops at a length between 300 and 360 when it starts from a
    // shorter folder.
    std::filesystem::create_directories(folder);
    s.SetTempPathSetting(folder);
    ASSERT_TRUE(s.Open(doc));
    ASSERT_TRUE(s.RunUntil([&] { return s.App().IsWorkCopyReady(); }));
    // The editor runs inside the test process, so the process number in the file name is the
    // test's own.
    EXPECT_EQ(s.Store()->GetWorkPath(), folder + "/" + std::to_string(getpid()) + "ORVELIE0");
    EXPECT_EQ(ReadFileBytes(s.Store()->GetWorkPath()), ReadFileBytes(doc));
}

TEST(Startup, AnUnreadableFileWithTheSuiteRunningShowsMessage196) {
    EditorSession s;
    const std::string text = s.Doc("notes.tif");
    WriteFileBytes(text, "not an image");
    // The suite's window is the stand-in suite listening in the runtime folder.
    ChildProcess suite({ProgramFolderPath() + "/orvel-suite", "--seconds", "60"});
    // Starting the process does not mean it is listening yet. Opening the document before its
    // entry appears in the runtime folder could take the path for an absent suite and show no
    // message 196.
    ASSERT_TRUE(s.RunUntil([] {
        struct stat st;
        return stat((std::string(getenv("XDG_RUNTIME_DIR")) + "/NUVFrameClass").c_str(), &st) == 0;
    }, 10000));
    MessageScript script;
    EXPECT_FALSE(s.Open(text));
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].textId, 196);
    EXPECT_EQ(script.Shown()[0].captionId, 201);
}

TEST(Startup, ClosingRightAwayWaitsForTheWorkingCopy) {
    EditorSession s;
    const std::string doc = WriteTiff(s.Doc("doc.tif"), 2);
    const std::string original = ReadFileBytes(doc);
    ASSERT_TRUE(s.Open(doc));
    // No idle moment yet: the copy has not even started.
    ASSERT_FALSE(s.App().IsCopyStarted());
    // The application knows the name of the copy before the file exists. It is read now because
    // the checks after closing need it.
    const std::string work = s.App().GetWorkCopyPath();
    ASSERT_TRUE(s.Close());
    // The frame went only once the copy was in place; the view then removed it.
    EXPECT_TRUE(s.App().IsCopyStarted());
    // Ready is a state the application remembers, not a look at the disk: it stays true although
    // the file is already removed.
    EXPECT_TRUE(s.App().IsWorkCopyReady());
    EXPECT_FALSE(s.App().IsCopyFailed());
    EXPECT_FALSE(Exists(work));
    EXPECT_EQ(ReadFileBytes(doc), original);
}

TEST(Startup, ClosingAModifiedDocumentAsksOnceAndCancelKeepsItOpen) {
    EditorSession s;
    const std::string doc = WriteTiff(s.Doc("doc.tif"), 1);
    const std::string original = ReadFileBytes(doc);
    ASSERT_TRUE(s.Open(doc));
    ASSERT_TRUE(s.RunUntil([&] { return s.App().IsWorkCopyReady(); }));
    s.Store()->GetPage()->SetModified(true);
    {
        // The inner block ends this script before the second one is made, so each counts only the
        // messages of its own attempt to close.
        MessageScript script;
        script.QueueAnswer(IDCANCEL);
        // Close(false) lets the window refuse, which Cancel relies on; a forced close could not be
        // refused. The wait below is not checked itself, as the count of messages after it shows
        // whether it succeeded.
        wxTheApp->GetTopWindow()->Close(false);
        s.RunUntil([&] { return !script.Shown().empty(); }, 5000);
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Shown()[0].textId, 146);
        // The low four bits of the flags hold the button set; icon and default-button bits lie
        // above them and are masked off.
        EXPECT_EQ(script.Shown()[0].flags & 0xF, MB_YESNOCANCEL);
        EXPECT_NE(wxTheApp->GetTopWindow(), nullptr);
    }
    MessageScript script;
    script.QueueAnswer(IDNO);
    ASSERT_TRUE(s.Close());
    // No closes at once, asked once, and nothing is written to the document.
    EXPECT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(ReadFileBytes(doc), original);
}

TEST(Startup, DocumentNumberTenMillionClosesWithoutAQuestion) {
    EditorSession s;
    const std::string doc = WriteTiff(s.Doc("doc.tif"), 1);
    ASSERT_TRUE(s.Open(doc, "10000000"));
    ASSERT_TRUE(s.RunUntil([&] { return s.App().IsWorkCopyReady(); }));
    // The page is marked modified just as in the previous test, so the document number is what
    // keeps the question away. No answer is queued, and a question would show up in the script's
    // list.
    s.Store()->GetPage()->SetModified(true);
    MessageScript script;
    ASSERT_TRUE(s.Close());
    EXPECT_TRUE(script.Shown().empty());
}

TEST(Startup, ADamagedSettingsLineIsSkippedTheEditorOpensAndSaysSo) {
    EditorSession s;
    const std::string doc = WriteTiff(s.Doc("doc.tif"), 1);
    const std::string storeFile = RegistryStore("HKEY_CURRENT_USER").FilePath();
    // The bad line goes after the existing content, leaving the temporary folder's entry intact.
    // The byte 0xFF cannot occur in UTF-8, and the space after it also ends the hex escape in the
    // source.
    WriteFileBytes(storeFile, ReadFileBytes(storeFile) + "\xFF garbage line\n");
    MessageScript script;
    ASSERT_TRUE(s.Open(doc));
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].textId, MSG_SETTINGS_DAMAGED);
    // The temporary folder was read all the same: the working copy is made there.
    ASSERT_TRUE(s.RunUntil([&] { return s.App().IsWorkCopyReady(); }));
    EXPECT_EQ(s.Store()->GetWorkPath().rfind(s.Temp(), 0), 0u);
}

// GTK's recent-files list, reached through the toolkit's own GTK library.
class RecentFiles {
public:
    // Create this only after the session has started the toolkit, because the manager comes from
    // GTK itself. The default manager belongs to GTK and is not released here.
    RecentFiles()
        : m_manager(Call<void* (*)()>("gtk_recent_manager_get_default")()),
          m_has(Call<int (*)(void*, const char*)>("gtk_recent_manager_has_item")),
          m_add(Call<int (*)(void*, const char*)>("gtk_recent_manager_add_item")),
          m_remove(Call<int (*)(void*, const char*, void*)>("gtk_recent_manager_remove_item")) {}
    bool Has(const std::string& path) const { return m_has(m_manager, Uri(path).c_str()) != 0; }
    // True means that GTK accepted the request, not that the entry can be found already; the
    // caller has to run the event loop until Has sees it.
    bool Add(const std::string& path) const { return m_add(m_manager, Uri(path).c_str()) != 0; }
    void Remove(const std::string& path) const { m_remove(m_manager, Uri(path).c_str(), nullptr); }

private:
    // RTLD_DEFAULT searches the libraries already loaded, so the functions come from the same GTK
    // the toolkit uses. The cast is unchecked: F must match the C signature, with gboolean as int
    // and object pointers as void*.
    template <typename F> static F Call(const char* name) { return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name)); }
    static std::string Uri(const std::string& path) { return "file://" + path; }
    void* m_manager;
    int (*m_has)(void*, const char*);
    int (*m_add)(void*, const char*);
    int (*m_remove)(void*, const char*, void*);
};

TEST(Startup, AnOpenedDocumentStaysOutOfTheDesktopsRecentFiles) {
    // A private data folder: the real user's list is never touched.
    TestDir data;
    // GLib looks the data folder up once and keeps the answer, so the variable must be set before
    // the session starts GTK.
    setenv("XDG_DATA_HOME", data.path().c_str(), 1);
    EditorSession s;
    const std::string doc = WriteTiff(s.Doc("private.tif"), 1);
    ASSERT_TRUE(s.Open(doc));
    ASSERT_TRUE(s.RunUntil([&] { return s.App().IsWorkCopyReady(); }));
    const RecentFiles recent;
    EXPECT_FALSE(recent.Has(doc));
    // The list itself works: a file added here is found once GTK has looked at it.
    const std::string probe = WriteTiff(s.Doc("probe.tif"), 1);
    ASSERT_TRUE(recent.Add(probe));
    // This is the counter-check for the test above: if lookups never found anything, the missing
    // document would prove nothing.
    EXPECT_TRUE(s.RunUntil([&] { return recent.Has(probe); }, 10000));
    recent.Remove(probe);
}
