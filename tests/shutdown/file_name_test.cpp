// File names are bytes: the real program given documents and a temporary
// folder named with umlauts, CJK characters, an emoji or bytes that are not
// UTF-8, under the C.UTF-8 and the C locale, opens the named file, shows its
// name in the title, makes the working copy under the named folder, hands
// both to the suite unchanged, keeps the folder's name in the settings store
// through its own writes, and prints the document under its name.
#include "managed_screen_fixture.h"

#include "cups_test_server.h"
#include "utf16_text.h"

#include <cups/cups.h>

#include <filesystem>

namespace {

using FileNames = ManagedScreenFixture;

// The value of "ORLIX Temp Path" as the settings tool reads it (its bytes).
std::string StoredTempPath(const std::string& config) {
    std::string out;
    RunCommand("XDG_CONFIG_HOME='" + config + "' '" ORVEL_SETTINGS_PROGRAM "' get "
               "'SOFTWARE\\TALVERIN\\Harrowdene\\HRD\\User Settings' 'ORLIX Temp Path'", &out);
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// The title of the newest job of queue on the server at socket.
std::string LastJobTitle(const std::string& socket, const std::string& queue) {
    cupsSetServer(socket.c_str());
    cups_job_t* jobs = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
    std::string title;
    int newest = -1;
    for (int i = 0; i < n; ++i)
        if (jobs[i].id > newest) {
            newest = jobs[i].id;
            title = jobs[i].title ? jobs[i].title : "";
        }
    cupsFreeJobs(n, jobs);
    cupsSetServer(nullptr);
    return title;
}

}  // namespace

TEST_F(FileNames, PassThroughUntouchedEverywhere) {
    CupsTestServer cups({{"office", true}});
    ASSERT_TRUE(cups.Running()) << cups.Error();
    // The suite's installation also leaves the value Save As reads.
    ASSERT_EQ(RunCommand("XDG_CONFIG_HOME='" + m_config.path() + "' '" ORVEL_SETTINGS_PROGRAM "' set "
                         "'Software\\Talverin\\Harrowdene\\HRD\\General Tab' 'Import PDF and Original' string 1"), 0);
    struct Case { const char* what; std::string stem; };
    const Case cases[] = {
        {"umlauts", "März Übersicht"},
        {"CJK", "東京の書類"},
        {"emoji", "\xF0\x9F\x93\x84 scan"},
        {"not UTF-8 (Latin-1 bytes)", "Re\xE7u \xFF"},
    };
    for (const char* locale : {"C.UTF-8", "C"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", locale " + locale);
            const std::string folder = m_temp.File("Temp " + c.stem);
            ASSERT_TRUE(std::filesystem::create_directory(folder) || std::filesystem::is_directory(folder));
            SetSetting(folder);
            ASSERT_EQ(StoredTempPath(m_config.path()), folder);
            const std::string doc = m_docs.File(c.stem + ".tif");
            std::filesystem::copy_file(m_doc, doc, std::filesystem::copy_options::overwrite_existing);
            const std::string original = ReadFileBytes(doc);
            const std::vector<std::string> env = {std::string("LC_ALL=") + locale, std::string("LANG=") + locale};

            auto suite = StartSuite();
            auto editor = Start(doc, env);
            XScreen screen(m_x.Display());
            const XWindowInfo frame = WaitForWindow(screen, editor->Pid(), " - ORVEL Image Editor");
            EXPECT_EQ(frame.name, DisplayText(c.stem + ".tif") + " - ORVEL Image Editor");
            EXPECT_TRUE(Logged("opened " + DisplayText(doc) + ": 2 pages")) << ReadFileBytes(Log());
            const std::string work = folder + "/" + std::to_string(editor->Pid()) + "ORVELIE0";
            ASSERT_TRUE(WaitUntil([&] { return ReadFileBytes(work) == original; }, kWaitMs));

            // Save As hands the working file and the document's base name to the suite.
            // Keys typed while the window manager still hands the focus over may
            // go nowhere: typed again while the frame is the editor's only window.
            Keys(frame, "ctrl+shift+s");
            if (!WaitUntil([&] { return Logged("Save As: handed "); }, 5000) && screen.WindowsOf(editor->Pid()).size() == 1)
                Keys(frame, "ctrl+shift+s");
            ASSERT_TRUE(WaitUntil([&] { return Logged("Save As: handed "); }, kWaitMs)) << ReadFileBytes(Log()) << [&] {
                std::string titles = "windows:";
                for (const XWindowInfo& w : screen.WindowsOf(editor->Pid())) titles += " \"" + w.name + "\"";
                return titles;
            }();
            // The rewritten working file, a new temporary name in the folder.
            const std::string handed = ReadFileBytes(m_docs.File("suite.log"));
            const std::string mark = "dwData=2\tcbData=520\ttext=";
            const size_t text = handed.find(mark);
            ASSERT_NE(text, std::string::npos) << handed;
            const size_t start = text + mark.size(), end = handed.find("\tpadding=zero", start);
            ASSERT_NE(end, std::string::npos) << handed;
            const std::string sent = handed.substr(start, end - start);
            const std::string prefix = folder + "/" + std::to_string(editor->Pid()) + "ORVELIE";
            EXPECT_EQ(sent.substr(0, prefix.size()), prefix) << sent;
            EXPECT_EQ(sent.substr(sent.find('?', prefix.size())), "?" + c.stem) << sent;
            Keys(frame, "ctrl+q");
            EXPECT_EQ(editor->Wait(kWaitMs), 0) << ReadFileBytes(Log());
            suite.reset();
            EXPECT_EQ(ReadFileBytes(doc), original);
            // The editor wrote its window state into the store: the folder's name is kept whole.
            EXPECT_EQ(StoredTempPath(m_config.path()), folder);
            EXPECT_FALSE(std::filesystem::exists(m_config.File("registry/HKEY_CURRENT_USER.reg.bad")));

            // Print mode prints the document, the job named after it.
            ProgramRun print({ORVEL_PROGRAM, doc, "0", "42", "0", "p"}, [&] {
                std::vector<std::string> e = Env();
                e.insert(e.end(), env.begin(), env.end());
                e.push_back("CUPS_SERVER=" + cups.SocketPath());
                return e;
            }(), m_docs.File("print.log"));
            EXPECT_EQ(print.Wait(kWaitMs), 0) << ReadFileBytes(m_docs.File("print.log"));
            EXPECT_EQ(LastJobTitle(cups.SocketPath(), "office"), DisplayText(c.stem + ".tif"));
            EXPECT_TRUE(std::filesystem::is_empty(folder));
        }
    }
}
