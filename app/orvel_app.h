// Application object: the command line, the companion PDF lock, the start-up
// sequence with its failure exits, the background working copy, the idle
// checks, print mode and shut-down. It holds the process-wide flags the other
// subsystems test and gives the page store its temporary folder.
#pragma once

#include "command_line.h"
#include "page_store_host.h"
#include "temp_folder_lock.h"

#include <wx/app.h>
#include <wx/cmndata.h>
#include <wx/docview.h>
#include <wx/weakref.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

class CMainFrame;
class CORVELImageEditorDoc;
class CPrinterSelection;

// Exit codes the suite reads.
inline constexpr int EXIT_CODE_DONE = 0;            // normal end, print mode done
inline constexpr int EXIT_CODE_START_FAILED = 1;    // start-up refused (see OnInit)
inline constexpr int EXIT_CODE_NO_WORK_COPY = 18;   // working copy failed, or no main window
inline constexpr int EXIT_CODE_PRINT_FAILED = 2;    // print mode: the job was not printed

inline constexpr const char* USER_SETTINGS_KEY = "SOFTWARE\\TALVERIN\\Harrowdene\\HRD\\User Settings";
inline constexpr const char* TEMP_PATH_VALUE = "ORLIX Temp Path";
// Read before Save As hands the document over; the value is read into a
// buffer of 520 bytes: 260 UTF-16 characters.
inline constexpr const char* GENERAL_TAB_KEY = "Software\\Talverin\\Harrowdene\\HRD\\General Tab";
inline constexpr const char* IMPORT_PDF_VALUE = "Import PDF and Original";
inline constexpr size_t IMPORT_PDF_VALUE_CHARS = 260;

class CORVELImageEditorApp : public wxApp, public IPageStoreHost {
public:
    CORVELImageEditorApp();
    ~CORVELImageEditorApp() override;

    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;

    // IPageStoreHost.
    std::string GetTempPath() const override { return m_strTempPath; }
    int GetProcessId() const override { return m_nProcessId; }
    void SetWorkCopyReady() override { m_bWorkCopyReady = 1; }

    bool IsPrintMode() const { return m_bPrintMode != 0; }
    // Started with one argument, on its own, not by the suite.
    bool IsStandalone() const { return m_bStandalone; }
    int GetDocNumber() const { return m_nDocNumber; }
    bool IsWorkCopyReady() const { return m_bWorkCopyReady.load() != 0; }
    bool IsCopyFailed() const { return m_bCopyFailed.load() != 0; }
    bool IsCopyStarted() const { return m_bCopyStarted != 0; }
    bool IsMultiSelect() const { return m_bMultiSelect != 0; }
    void SetMultiSelect(bool multi) { m_bMultiSelect = multi ? 1 : 0; }
    bool AreThumbnailsHidden() const { return m_bThumbnailsHidden; }
    void SetThumbnailsHidden(bool hidden) { m_bThumbnailsHidden = hidden; }
    int GetThumbTargetPage() const { return m_nThumbTargetPage; }
    void SetThumbTargetPage(int page) { m_nThumbTargetPage = page; }
    const std::string& GetFilePath() const { return m_strFilePath; }
    const std::string& GetWorkCopyPath() const { return m_strWorkCopyPath; }
    const std::string& GetTitleText() const { return m_strTitle; }
    bool HoldsPdfLock() const { return m_hPdfLock >= 0; }
    // The folder holding the resource bundle and the help book.
    const std::string& GetDataFolder() const { return m_strDataFolder; }
    CPrinterSelection& GetPrinterSelection() { return *m_pPrinter; }
    // The printer selection as the toolkit's print dialogs take it.
    wxPrintData GetPrintData() const;
    int GetExitCode() const { return m_nExitCode; }

    CORVELImageEditorDoc* GetFirstDocument() const;
    CMainFrame* GetMainFrame() const;

    // Ends the main loop with this exit code.
    void QuitWithCode(int exitCode);

    // SIGTERM, SIGINT and SIGHUP, handed over by the toolkit's event loop (never
    // inside the signal handler): closes like the window's close box without
    // saving or asking; open dialogs end as cancelled first.
    void CloseOnSignal(int signal);

private:
    static void OnTerminationSignal(int signal);
    // Closes the main frame once no dialog's loop runs any more.
    void CloseAfterDialogs();
    void OnIdle(wxIdleEvent& event);
    void OnFilePrintSetup(wxCommandEvent& event);
    void OnUpdateFilePrintSetup(wxUpdateUIEvent& event);
    bool InitInstance();
    void LockCompanionPdf();
    void StartCopyThread();
    // Runs on the worker thread: copies the opened file to the working-copy name.
    void CopyWorkingFile(std::string source, std::string target);

    int m_bPrintMode = 0;
    bool m_bThumbnailsHidden = false;
    int m_nDocNumber = 0;
    int m_hPdfLock = -1;             // descriptor holding the companion PDF's lock; -1 none
    int m_bCopyStarted = 0;
    int m_nProcessId = 0;
    std::string m_strFilePath;
    std::string m_strTempPath;
    std::string m_strWorkCopyPath;
    std::atomic<int> m_bWorkCopyReady{0};
    std::atomic<int> m_bCopyFailed{0};
    std::atomic<int> m_nCopyErrno{0};  // the copy thread's reason when it failed
    int m_bMultiSelect = 0;
    int m_nThumbTargetPage = -1;

    CArgCommandLineInfo m_cmdInfo;
    std::string m_strTitle;
    std::string m_strDataFolder;
    std::unique_ptr<CPrinterSelection> m_pPrinter;
    wxDocManager* m_pDocManager = nullptr;  // owned; deleted in OnExit
    std::thread m_copyThread;
    bool m_bCopyFailureReported = false;
    bool m_bClosingOnSignal = false;
    bool m_bStandalone = false;
    wxWeakRef<CMainFrame> m_pMainFrame;  // the frame made at start-up, while it exists
    bool m_bStarted = false;                // start-up finished in normal mode: idle work may run
    CTempFolderLock m_tempLock;
    int m_nExitCode = -1;                   // set by QuitWithCode

    wxDECLARE_EVENT_TABLE();
};

wxDECLARE_APP(CORVELImageEditorApp);
