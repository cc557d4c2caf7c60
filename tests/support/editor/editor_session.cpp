// The editor inside the test process, and the editor as a separate process.
#include "editor_session.h"

#include "command_line.h"
#include "image_view.h"
#include "main_frame.h"
#include "orvel_app.h"
#include "orvel_doc.h"
#include "registry_store.h"

#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/utils.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

// Runs the editor inside the test process, and runs it or helper programs as child processes. The
// EditorSession constructor redirects the settings, runtime and temporary folders, which has to
// happen before Start brings up wxWidgets and the application. RunUntil then drives the event loop
// for the test and for Close. m_bEntered and m_bStarted record how far Start got, so the
// destructor undoes no more than that. In Loop the activator is declared after the loop it
// activates and is therefore destroyed first.
struct EditorSession::Loop {
    wxGUIEventLoop loop;
    wxEventLoopActivator activator{&loop};
};

EditorSession::EditorSession() {
    setenv("XDG_CONFIG_HOME", m_config.path().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", m_runtime.path().c_str(), 1);
    SetTempPathSetting(m_temp.path());
}

EditorSession::~EditorSession() {
    if (m_bStarted) {
        Close();
        wxTheApp->OnExit();
    }
    // The loop belongs to the toolkit, so it must go before wxEntryCleanup.
    delete m_pLoop;
    if (m_bEntered) wxEntryCleanup();
}

void EditorSession::SetTempPathSetting(const std::string& value) {
    // What the suite's installation leaves in the settings store.
    RegistryStore store("HKEY_CURRENT_USER");
    store.WriteValue(USER_SETTINGS_KEY, TEMP_PATH_VALUE, RegValue::String(value));
}

bool EditorSession::Start(const std::vector<std::string>& args) {
    m_args.clear();
    m_args.push_back(ORVEL_PROGRAM);
    m_args.insert(m_args.end(), args.begin(), args.end());
    m_argv.clear();
    // The pointers refer into the strings of m_args, so they are taken once that vector has its
    // final size; growing it later would leave them dangling. Both are members because the
    // arguments must outlive this call.
    for (auto& a : m_args) m_argv.push_back(a.data());
    m_argv.push_back(nullptr);
    // As the program's entry does: the arguments as bytes, the toolkit the name only.
    KeepProgramArguments(int(m_args.size()), m_argv.data());
    int argc = 1;
    if (!wxEntryStart(argc, m_argv.data())) return false;
    m_bEntered = true;
    // Created after the toolkit is up and before OnInit, so that start-up code already finds an
    // active event loop.
    m_pLoop = new Loop;
    m_bStarted = wxTheApp->CallOnInit();
    return m_bStarted;
}

bool EditorSession::Open(const std::string& path, const std::string& docNumber) {
    return Start({path, "0", docNumber, "0"});
}

bool EditorSession::RunUntil(const std::function<bool()>& cond, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // timeout of 0.
    while (!cond()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (!m_pLoop) {
            // Before the editor starts there are no events to dispatch.
            usleep(10000);
            continue;
        }
        // Waits at most 10 ms for an event, so the condition is tested again even when nothing
        // happens. Pending events and idle work are run by hand because the loop's own Run is not
        // used.
        m_pLoop->loop.DispatchTimeout(10);
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
    return true;
}

bool EditorSession::Close() {
    if (!m_bStarted) return true;
    // False lets the frame veto the close, as it can for a user; RunUntil then times out and Close
    // returns false.
    if (wxWindow* top = wxTheApp->GetTopWindow()) top->Close(false);
    return RunUntil([] { return wxTheApp->GetTopWindow() == nullptr || !wxTheApp->GetTopWindow()->IsShown(); });
}

CORVELImageEditorApp& EditorSession::App() { return wxGetApp(); }
CMainFrame* EditorSession::Frame() { return wxGetApp().GetMainFrame(); }

CORVELImageEditorView* EditorSession::View() {
    CMainFrame* frame = Frame();
    return frame ? frame->GetImageView() : nullptr;
}

CPageStore* EditorSession::Store() {
    CORVELImageEditorDoc* doc = wxGetApp().GetFirstDocument();
    return doc ? doc->GetPageStore() : nullptr;
}

int RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& env, int timeoutSeconds) {
    const pid_t pid = fork();
    if (pid == 0) {
        // putenv keeps the pointer it is given, and env stays alive in the child until execv
        // replaces it.
        for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> argv;
        std::string program = ORVEL_PROGRAM;
        argv.push_back(program.data());
        std::vector<std::string> copy = args;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        usleep(20000);
    }
    // An end by signal also gives -1, the same as a timeout; 127 can mean that execv failed.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ChildProcess::ChildProcess(const std::vector<std::string>& args) {
    m_pid = fork();
    if (m_pid == 0) {
        std::vector<std::string> copy = args;
        std::vector<char*> argv;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        // execv does not search PATH, so the first argument must be the program's path. Its
        // standard error stays visible; just standard output is discarded.
        execv(argv[0], argv.data());
        _exit(127);
    }
}

ChildProcess::~ChildProcess() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    int status = 0;
    waitpid(m_pid, &status, 0);
}
