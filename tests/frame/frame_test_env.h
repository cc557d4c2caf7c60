// Frame test environment: the running application with its main frame on a
// one-page document, event pumping with a bounded wait, frames made for one
// test, and a private settings folder per test.
#pragma once

#include "test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

class CMainFrame;

// Dispatches events until done() holds or timeoutMs passed; the result of done().
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000);
// Dispatches the events already queued (and idle processing).
void PumpPending();

// The application's main frame (it shows the generated document).
CMainFrame* MainFrame();

// A frame of the test's own, without a document; destroyed with the guard.
class OwnFrame {
public:
    OwnFrame();
    ~OwnFrame();
    OwnFrame(const OwnFrame&) = delete;
    OwnFrame& operator=(const OwnFrame&) = delete;
    CMainFrame* operator->() const { return m_pFrame; }
    CMainFrame* get() const { return m_pFrame; }
    // Destroys the frame now (a new one can then read what it saved).
    void Reset();
    // Forgets a frame that closed itself.
    void Release() { m_pFrame = nullptr; }

private:
    CMainFrame* m_pFrame;
};

class ScopedEnvVar {
public:
    ScopedEnvVar(const char* name, const std::string& value);
    ~ScopedEnvVar();
    ScopedEnvVar(const ScopedEnvVar&) = delete;
    ScopedEnvVar& operator=(const ScopedEnvVar&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

// Each test starts from an empty settings store of its own.
class FrameTest : public ::testing::Test {
protected:
    FrameTest();
    TestDir m_dir;
    ScopedEnvVar m_config;
};

// Sends a menu command to the frame as a menu or accelerator would.
void SendCommand(CMainFrame* frame, int commandId);
// The update-UI answer for a command: enabled and checked.
struct CommandState {
    bool enabled = false;
    bool checked = false;
};
CommandState QueryCommand(CMainFrame* frame, int commandId);
