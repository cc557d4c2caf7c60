// One run of the real editor inside the test process: a private settings
// folder, runtime folder and temporary folder, the command line given by the
// test, and an event loop the test drives until a condition holds (bounded).
#pragma once

#include "test_support.h"

#include <functional>
#include <string>
#include <vector>

class CORVELImageEditorApp;
class CMainFrame;
class CORVELImageEditorView;
class CPageStore;

class EditorSession {
public:
    EditorSession();
    ~EditorSession();
    EditorSession(const EditorSession&) = delete;
    EditorSession& operator=(const EditorSession&) = delete;

    // Folders of this session.
    const std::string& Docs() const { return m_docs.path(); }
    const std::string& Temp() const { return m_temp.path(); }
    std::string Doc(const std::string& name) const { return m_docs.File(name); }
    // Sets the temporary folder the suite's installation records.
    void SetTempPathSetting(const std::string& value);

    // Starts the editor with these arguments (after the program name); the
    // result of its start-up.
    bool Start(const std::vector<std::string>& args);
    // The usual command line for a document: path, 0, number, 0.
    bool Open(const std::string& path, const std::string& docNumber = "42");
    // Dispatches events and idle time until cond holds or timeoutMs passes.
    bool RunUntil(const std::function<bool()>& cond, int timeoutMs = 20000);
    // Closes the main frame the way the user does and waits until it is gone.
    bool Close();

    CORVELImageEditorApp& App();
    CMainFrame* Frame();
    CORVELImageEditorView* View();
    CPageStore* Store();

private:
    TestDir m_config, m_runtime, m_temp, m_docs;
    std::vector<std::string> m_args;
    std::vector<char*> m_argv;
    bool m_bEntered = false;
    bool m_bStarted = false;
    struct Loop;
    Loop* m_pLoop = nullptr;
};

// Runs the real program as a process; its exit status, or -1 when it had to
// be killed after timeoutSeconds.
int RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& env, int timeoutSeconds);

// A helper program started for a test and killed at the end of scope.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

private:
    int m_pid = -1;
};
