// Tests of the real program as a process under the openbox window manager on
// a private X server: its own settings, runtime and temporary folders, a
// two-page document, the stand-in suite when a test asks for it, and keys and
// clicks as a person gives them (the X server's test extension, via xdotool).
#pragma once

#include "test_support.h"
#include "x_screen.h"

#include "kit_file.h"
#include "kit_formats.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

inline constexpr int kWaitMs = 30000;

class ManagedScreenFixture : public ::testing::Test {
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
    std::unique_ptr<ProgramRun> Start(const std::string& doc, const std::vector<std::string>& moreEnv = {}) {
        std::vector<std::string> env = Env();
        env.insert(env.end(), moreEnv.begin(), moreEnv.end());
        return std::make_unique<ProgramRun>(std::vector<std::string>{ORVEL_PROGRAM, doc, "0", "42", "0"}, env, Log());
    }
    std::unique_ptr<ProgramRun> StartSuite() {
        // A log of an earlier suite must not count as this one listening.
        std::remove(m_docs.File("suite.log").c_str());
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
