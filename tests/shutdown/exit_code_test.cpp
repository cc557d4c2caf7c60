// The real program's exit codes, every way it ends, under a window manager on
// a private X server: the close box, File > Exit, closing after Save and after
// Save As end with 0; a start-up that shows message 196, 183 or the unusable
// temporary folder's message ends with 1 after that one box, and nothing of
// the working copy is begun meanwhile. And the window's placement, saved in
// the measure it was applied in, comes back the same session after session.
#include "managed_screen_fixture.h"

#include <tiffio.h>

#include <cstdio>
#include <functional>
#include <iterator>

namespace {

using ExitCode = ManagedScreenFixture;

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
        std::function<void(ManagedScreenFixture&, XScreen&, const XWindowInfo&)> close;
    };
    const Case cases[] = {
        {"the close box", false, [](ManagedScreenFixture& f, XScreen& screen, const XWindowInfo& w) { f.ClickCloseBox(screen, w); }},
        {"File > Exit", false, [](ManagedScreenFixture& f, XScreen&, const XWindowInfo& w) { f.Keys(w, "alt+f x"); }},
        {"the close box after Save", false,
         [](ManagedScreenFixture& f, XScreen& screen, const XWindowInfo& w) {
             const std::string before = ReadFileBytes(f.m_doc);
             f.Keys(w, "ctrl+r ctrl+s");
             ASSERT_TRUE(WaitUntil([&] { return f.Logged("saved " + f.m_doc); }, kWaitMs)) << ReadFileBytes(f.Log());
             EXPECT_NE(ReadFileBytes(f.m_doc), before);
             f.ClickCloseBox(screen, w);
         }},
        {"File > Exit after Save As", true,
         [](ManagedScreenFixture& f, XScreen&, const XWindowInfo& w) {
             // Unedited: after an edit the close asks whether to save, as the
             // document file itself still lacks the edit.
             f.Keys(w, "ctrl+shift+s");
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

namespace {

// "Window Placement" as the settings tool shows it: 44 bytes in hex, comma-separated.
std::string PlacementHex(int left, int top, int right, int bottom) {
    std::string hex;
    char byte[4];
    for (const int field : {44, 0, 1, -1, -1, -1, -1, left, top, right, bottom})
        for (int i = 0; i < 4; ++i) {
            std::snprintf(byte, sizeof byte, "%02x", (uint32_t(field) >> (8 * i)) & 0xFF);
            if (!hex.empty()) hex += ',';
            hex += byte;
        }
    return hex;
}

}  // namespace

TEST_F(ExitCode, ThePlacementComesBackAsItWasSessionAfterSession) {
    const std::string tool = "XDG_CONFIG_HOME='" + m_config.path() + "' '" ORVEL_SETTINGS_PROGRAM "' ";
    const std::string key = "'SOFTWARE\\TALVERIN\\Harrowdene\\HRD\\ORLIX\\Profile\\Preferences' 'Window Placement'";
    ASSERT_EQ(RunCommand(tool + "set " + key + " binary " + PlacementHex(100, 100, 1000, 750)), 0);
    const auto stored = [&] {
        std::string out;
        RunCommand(tool + "get " + key, &out);
        return out;
    };
    // Three sessions as they were, then one in which the user makes the window larger.
    struct Session { int resizeToWidth, resizeToHeight; std::string after; int shownWidth, shownHeight; };
    const Session sessions[] = {
        {0, 0, PlacementHex(100, 100, 1000, 750), 900, 650},
        {0, 0, PlacementHex(100, 100, 1000, 750), 900, 650},
        {0, 0, PlacementHex(100, 100, 1000, 750), 900, 650},
        {1000, 700, PlacementHex(100, 100, 1100, 800), 900, 650},
        {0, 0, PlacementHex(100, 100, 1100, 800), 1000, 700},
    };
    for (size_t i = 0; i < std::size(sessions); ++i) {
        const Session& s = sessions[i];
        SCOPED_TRACE("session " + std::to_string(i + 1));
        auto editor = Start(m_doc);
        XScreen screen(m_x.Display());
        XWindowInfo frame = WaitForWindow(screen, editor->Pid(), "scan.tif - ");
        // The window as the window manager shows it, its frame drawn around it.
        XFrameExtents extents;
        ASSERT_TRUE(WaitUntil([&] { return screen.FrameExtents(frame, extents); }, kWaitMs));
        ASSERT_TRUE(WaitUntil([&] {
            screen.FindWindow(editor->Pid(), "scan.tif - ", frame);
            return frame.width == s.shownWidth && frame.height == s.shownHeight;
        }, kWaitMs)) << frame.width << " x " << frame.height;
        if (s.resizeToWidth) {
            ASSERT_EQ(RunCommand("DISPLAY=" + m_x.Display() + " xdotool windowsize --sync " + std::to_string(frame.id) +
                                 " " + std::to_string(s.resizeToWidth) + " " + std::to_string(s.resizeToHeight)), 0);
        }
        ASSERT_TRUE(WaitUntil([&] { return TempFilesBesidesTheLock().size() == 1; }, kWaitMs));
        Keys(frame, "ctrl+q");
        ASSERT_EQ(editor->Wait(kWaitMs), 0) << ReadFileBytes(Log());
        EXPECT_EQ(stored(), s.after + "\n");
    }
}
