// The real program's exit codes, every way it ends, under a window manager on
// a private X server: the close box, File > Exit, closing after Save and after
// Save As end with 0; a start-up that shows message 196, 183 or the unusable
// temporary folder's message ends with 1 after that one box, and nothing of
// the working copy is begun meanwhile.
#include "test_support.h"
#include "x_screen.h"

#include "kit_file.h"
#include "kit_formats.h"

#include <gtest/gtest.h>

#include <tiffio.h>

#include <functional>

namespace {

constexpr int kWaitMs = 30000;

// One start of the program under openbox, with its own settings, runtime and
// temporary folders, and the stand-in suite when a case asks for it.
class ExitCodeFixture : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(m_x.Running()) << m_x.Error();
        SetSetting(m_temp.path());
        m_doc = m_docs.File("scan.tif");
        for (int i = 0; i < 2; ++i)
            ASSERT_EQ(KitSavePage(m_doc, *MakePatternPage(400, 300, 24, 100, uint32_t(i + 1)), KIT_FMT_TIFF, 0, 2,
                                  i ? KIT_SAVE_APPEND : 0), KIT_SUCCESS);
    }

    void SetSetting(const std::string& tempFolder) {
        ASSERT_EQ(RunCommand("XDG_CONFIG_HOME='" + m_config.path() + "' '" ORVEL_SETTINGS_PROGRAM "' set "
                             "'SOFTWARE\\TALVERIN\\Harrowdene\\HRD\\User Settings' 'ORLIX Temp Path' string '" +
                             tempFolder + "'"), 0);
    }
    std::vector<std::string> Env() const {
        return {"DISPLAY=" + m_x.Display(), "GDK_BACKEND=x11", "XDG_CONFIG_HOME=" + m_config.path(),
                "XDG_RUNTIME_DIR=" + m_runtime.path(), "GTK_OVERLAY_SCROLLING=0"};
    }
    std::unique_ptr<ProgramRun> Start(const std::string& doc) {
        return std::make_unique<ProgramRun>(std::vector<std::string>{ORVEL_PROGRAM, doc, "0", "42", "0"}, Env(), Log());
    }
    std::unique_ptr<ProgramRun> StartSuite() {
        auto suite = std::make_unique<ProgramRun>(
            std::vector<std::string>{ORVEL_SUITE_PROGRAM, "--seconds", "120"},
            std::vector<std::string>{"XDG_RUNTIME_DIR=" + m_runtime.path()}, m_docs.File("suite.log"));
        EXPECT_TRUE(WaitUntil([&] { return ReadFileBytes(m_docs.File("suite.log")).find("listening") != std::string::npos; },
                              kWaitMs));
        return suite;
    }
    std::string Log() const { return m_docs.File("editor.log"); }
    bool Logged(const std::string& text) const { return ReadFileBytes(Log()).find(text) != std::string::npos; }

    // Keys typed by the X server's test extension into window, as a person types them.
    void Keys(const XWindowInfo& window, const std::string& keys) {
        ASSERT_EQ(RunCommand("DISPLAY=" + m_x.Display() + " xdotool windowactivate --sync " + std::to_string(window.id) +
                             " key --clearmodifiers " + keys), 0);
    }
    // A click on the close box of the window manager's frame around window.
    void ClickCloseBox(XScreen& screen, const XWindowInfo& window) {
        XFrameExtents frame;
        ASSERT_TRUE(screen.FrameExtents(window, frame));
        // openbox's close button is the title bar's last, at its right end.
        const int x = window.x + window.width + frame.right - 9, y = window.y - frame.top / 2;
        ASSERT_EQ(RunCommand("DISPLAY=" + m_x.Display() + " xdotool mousemove " + std::to_string(x) + " " +
                             std::to_string(y) + " click 1"), 0);
    }
    // The window of pid whose title contains part, once it shows.
    XWindowInfo WaitForWindow(XScreen& screen, int pid, const std::string& part) {
        XWindowInfo found;
        EXPECT_TRUE(WaitUntil([&] { return screen.FindWindow(pid, part, found); }, kWaitMs))
            << part << "\n" << ReadFileBytes(Log());
        return found;
    }
    // Names in the temporary folder other than the editor's lock file.
    std::vector<std::string> TempFilesBesidesTheLock() const {
        std::vector<std::string> names;
        for (const std::string& n : m_temp.List())
            if (n.find(".lock") == std::string::npos) names.push_back(n);
        return names;
    }

    PrivateXServer m_x{true};
    TestDir m_config, m_runtime, m_temp, m_docs;
    std::string m_doc;
};

using ExitCode = ExitCodeFixture;

// A TIFF whose directory reads but whose one page cannot be decoded: its
// strip holds 16 bytes of a page of 480,000.
void WriteUndecodableTiff(const std::string& path) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 800);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 600);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 600);
    char strip[16] = {};
    TIFFWriteRawStrip(tiff, 0, strip, sizeof strip);
    TIFFClose(tiff);
}

}  // namespace

TEST_F(ExitCode, EveryNormalCloseEndsWithZero) {
    struct Case {
        const char* what;
        bool withSuite;
        std::function<void(ExitCodeFixture&, XScreen&, const XWindowInfo&)> close;
    };
    const Case cases[] = {
        {"the close box", false, [](ExitCodeFixture& f, XScreen& screen, const XWindowInfo& w) { f.ClickCloseBox(screen, w); }},
        {"File > Exit", false, [](ExitCodeFixture& f, XScreen&, const XWindowInfo& w) { f.Keys(w, "alt+f x"); }},
        {"the close box after Save", false,
         [](ExitCodeFixture& f, XScreen& screen, const XWindowInfo& w) {
             const std::string before = ReadFileBytes(f.m_doc);
             f.Keys(w, "ctrl+r ctrl+s");
             ASSERT_TRUE(WaitUntil([&] { return f.Logged("saved " + f.m_doc); }, kWaitMs)) << ReadFileBytes(f.Log());
             EXPECT_NE(ReadFileBytes(f.m_doc), before);
             f.ClickCloseBox(screen, w);
         }},
        {"File > Exit after Save As", true,
         [](ExitCodeFixture& f, XScreen&, const XWindowInfo& w) {
             f.Keys(w, "ctrl+r ctrl+shift+s");
             ASSERT_TRUE(WaitUntil([&] { return f.Logged("Save As: handed "); }, kWaitMs)) << ReadFileBytes(f.Log());
             f.Keys(w, "alt+f x");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<ProgramRun> suite = c.withSuite ? StartSuite() : nullptr;
        auto editor = Start(m_doc);
        XScreen screen(m_x.Display());
        const XWindowInfo frame = WaitForWindow(screen, editor->Pid(), "scan.tif - ");
        // Closing waits for the working copy: the copy is there first.
        ASSERT_TRUE(WaitUntil([&] { return TempFilesBesidesTheLock().size() == 1; }, kWaitMs));
        c.close(*this, screen, frame);
        EXPECT_EQ(editor->Wait(kWaitMs), 0) << ReadFileBytes(Log());
        EXPECT_EQ(m_temp.List(), std::vector<std::string>{});
    }
}

TEST_F(ExitCode, AStartRefusedAfterItsOneMessageEndsWithOne) {
    const std::string text = m_docs.File("notes.tif");
    WriteFileBytes(text, "not an image");
    const std::string undecodable = m_docs.File("damaged.tif");
    WriteUndecodableTiff(undecodable);
    struct Case {
        const char* what;
        std::string doc;
        bool withSuite;
        std::string tempFolder;  // empty: the usual one
        std::string says;        // on standard error
    };
    const Case cases[] = {
        {"message 196, the suite running", text, true, "", "cannot open " + text + ": not an image file"},
        {"message 183", undecodable, false, "", "cannot open " + undecodable + ": the document did not load"},
        {"missing temporary folder", m_doc, false, m_docs.File("gone"),
         "the temporary folder " + m_docs.File("gone") + " cannot be used: No such file or directory"},
        {"temporary folder a plain file", m_doc, false, text,
         "the temporary folder " + text + " cannot be used: Not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetSetting(c.tempFolder.empty() ? m_temp.path() : c.tempFolder);
        std::unique_ptr<ProgramRun> suite = c.withSuite ? StartSuite() : nullptr;
        auto editor = Start(c.doc);
        XScreen screen(m_x.Display());
        XWindowInfo box;
        ASSERT_TRUE(WaitUntil([&] {
            const auto windows = screen.WindowsOf(editor->Pid());
            if (windows.empty()) return false;
            box = windows.front();
            return true;
        }, kWaitMs)) << ReadFileBytes(Log());
        // The box stays alone while it waits: no second message, no working copy.
        EXPECT_TRUE(editor->Running());
        EXPECT_EQ(screen.WindowsOf(editor->Pid()).size(), 1u);
        EXPECT_EQ(TempFilesBesidesTheLock(), std::vector<std::string>{});
        Keys(box, "Return");
        EXPECT_EQ(editor->Wait(kWaitMs), 1) << ReadFileBytes(Log());
        const std::string output = ReadFileBytes(Log());
        EXPECT_EQ(output.find("ORVELImageEditor: error: " + c.says), 0u) << output;
        EXPECT_EQ(output.find("error:", output.find('\n')), std::string::npos) << output;
        EXPECT_EQ(m_temp.List(), std::vector<std::string>{});
    }
}
