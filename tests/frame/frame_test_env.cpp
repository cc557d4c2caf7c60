// Frame test environment helpers.
#include "frame_test_env.h"

#include "main_frame.h"
#include "orvel_app.h"

#include <wx/evtloop.h>
#include <wx/stopwatch.h>
#include <wx/window.h>

#include <cstdlib>

// Lets a test drive the running wx application from plain code: commands reach a frame
// synchronously, and events they queue are worked off by pumping. Guards hold frames and
// environment variables and undo them on destruction, with frame teardown relying on the pump to
// finish.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
    wxStopWatch watch;
    while (!done()) {
        if (watch.Time() > timeoutMs) return done();
        wxEventLoopBase* loop = wxEventLoopBase::GetActive();
        if (loop) {
            loop->DispatchTimeout(10);
            loop->ProcessIdle();
        } else {
            wxTheApp->Yield(true);
        }
    }
    return true;
}

void PumpPending() {
    for (int i = 0; i < 5; ++i) {
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
    }
}

CMainFrame* MainFrame() { return wxGetApp().GetMainFrame(); }

OwnFrame::OwnFrame() : m_pFrame(new CMainFrame(nullptr, "test frame")) {}

OwnFrame::~OwnFrame() { Reset(); }

void OwnFrame::Reset() {
    if (!m_pFrame) return;
    m_pFrame->Destroy();
    m_pFrame = nullptr;
    // wx deletes a destroyed top-level window during idle processing, so pumping here lets the
    // deletion finish before a new frame is made.
    PumpPending();
}

ScopedEnvVar::ScopedEnvVar(const char* name, const std::string& value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    setenv(name, value.c_str(), 1);
}

ScopedEnvVar::~ScopedEnvVar() {
    if (m_old)
        setenv(m_name.c_str(), m_old->c_str(), 1);
    else
        unsetenv(m_name.c_str());
}

// m_dir is constructed before the variable is set from it, and destroyed after the variable has
// been restored.
FrameTest::FrameTest() : m_config("XDG_CONFIG_HOME", m_dir.File("config")) {}

void SendCommand(CMainFrame* frame, int commandId) {
    wxCommandEvent event(wxEVT_MENU, commandId);
    event.SetEventObject(frame);
    frame->ProcessWindowEvent(event);
}

CommandState QueryCommand(CMainFrame* frame, int commandId) {
    wxUpdateUIEvent event(commandId);
    event.SetEventObject(frame);
    frame->ProcessWindowEvent(event);
    CommandState state;
    // Without a handler calling Enable the command counts as enabled, while checked needs an
    // explicit Check(true).
    state.enabled = !event.GetSetEnabled() || event.GetEnabled();
    state.checked = event.GetSetChecked() && event.GetChecked();
    return state;
}
