// Application object: start-up sequence, working-copy thread, idle checks,
// print mode and shut-down.
#include "orvel_app.h"

#include "atomic_file.h"
#include "command_ids.h"
#include "cups_printer.h"
#include "desktop_log.h"
#include "display_string.h"
#include "fault_report.h"
#include "file_replace.h"
#include "image_view.h"
#include "main_frame.h"
#include "message_box.h"
#include "message_ids.h"
#include "orvel_doc.h"
#include "print_setup_dialog.h"
#include "printer_settings.h"
#include "program_paths.h"
#include "registry_key.h"
#include "screen_metrics.h"
#include "string_table.h"
#include "suite_window.h"
#include "temp_name.h"
#include "thumbnail_view.h"

#include <wx/dcscreen.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/printdlg.h>
#include <wx/image.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

wxIMPLEMENT_APP_NO_MAIN(CORVELImageEditorApp);

wxBEGIN_EVENT_TABLE(CORVELImageEditorApp, wxApp)
    EVT_IDLE(CORVELImageEditorApp::OnIdle)
    EVT_MENU(ID_FILE_PRINT_SETUP, CORVELImageEditorApp::OnFilePrintSetup)
    EVT_UPDATE_UI(ID_FILE_PRINT_SETUP, CORVELImageEditorApp::OnUpdateFilePrintSetup)
wxEND_EVENT_TABLE()

namespace {

// Copies source to an exclusively created target.
bool CopyToNewFile(const std::string& source, const std::string& target) {
    const int out = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    return out >= 0 && CopyFileToNew(source, out, target);
}

// The document manager without a file history: the toolkit's history feeds the
// desktop's recent-files list, which must not learn the suite's document
// paths (nor offer a command line that cannot start the editor). The base
// class builds its history in its own constructor, before an override counts,
// hence the explicit Initialize.
class CDocManager : public wxDocManager {
public:
    CDocManager() : wxDocManager(0, false) { Initialize(); }

protected:
    wxFileHistory* OnCreateFileHistory() override { return nullptr; }
};

// $XDG_CACHE_HOME/orvel-image-editor (~/.cache without it), made private
// (0700) when missing; empty with the reason when it cannot be had.
std::string PrivateCacheFolder(std::string& reason) {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    std::string base = cache && *cache == '/' ? cache : home && *home ? std::string(home) + "/.cache" : std::string();
    if (base.empty()) {
        reason = "neither XDG_CACHE_HOME nor HOME is set";
        return {};
    }
    const std::string folder = base + "/" + ProgramPackage();
    std::error_code error;
    std::filesystem::create_directories(base, error);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        reason = folder + ": " + std::strerror(errno);
        return {};
    }
    struct stat st;
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) {
        reason = folder + " is not a folder of this user";
        return {};
    }
    return folder;
}

// Paths are not cut to a buffer: the temporary folder is read whatever its length.
constexpr size_t kUnlimitedPathChars = SIZE_MAX;

// A refused start-up says why on one line; the caller then ends with its exit code.
bool Refuse(const std::string& why) {
    wxLogError("%s", DisplayString(why));
    return false;
}

// Why the imaging kit cannot read path: the system's reason when the file
// cannot even be opened, else that its contents are not an image it reads.
std::string UnreadableReason(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    close(fd);
    return "not an image file the editor reads";
}

// Why folder cannot hold the editor's temporary files: the system's reason
// when it is missing, not a folder or not writable; empty when it can.
std::string UnusableFolderReason(const std::string& folder) {
    struct stat st;
    if (stat(folder.c_str(), &st) != 0) return std::strerror(errno);
    if (!S_ISDIR(st.st_mode)) return std::strerror(ENOTDIR);
    if (access(folder.c_str(), W_OK | X_OK) != 0) return std::strerror(errno);
    return {};
}

}  // namespace

CORVELImageEditorApp::CORVELImageEditorApp() : m_pPrinter(std::make_unique<CPrinterSelection>()) {}

CORVELImageEditorApp::~CORVELImageEditorApp() {
    if (m_copyThread.joinable()) m_copyThread.join();
}

bool CORVELImageEditorApp::OnInit() {
    // A toolkit assertion must never stop a user with a box of its own. The
    // command identifiers are the suite's documented values, some above the
    // 16-bit range the toolkit asks portable code to keep to; that one is expected.
    wxSetAssertHandler([](const wxString& file, int line, const wxString&, const wxString& cond, const wxString& msg) {
        if (msg == "invalid itemid value") return;
        std::fprintf(stderr, "assertion %s:%d %s %s\n", file.utf8_str().data(), line, cond.utf8_str().data(),
                     msg.utf8_str().data());
    });
    InstallDesktopLog(ProgramName());
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) SetSignalHandler(signal, &OnTerminationSignal);
    m_strDataFolder = ProgramDataFolder();
    // Without the bundle start-up goes on; texts then show as their numbers.
    if (LoadResourceBundle(m_strDataFolder) != StringTableResult::Loaded)
        wxLogWarning("no resource bundle in %s: texts show as numbers, menus and toolbars are missing",
                     DisplayString(m_strDataFolder + "/" + RESOURCE_BUNDLE_FOLDER));
    wxInitAllImageHandlers();
    SetApplicationTitle("ORVEL Image Editor");
    SetAppDisplayName("ORVEL Image Editor");
    SetFaultReporter([] { ShowMessage(MSG_PROCESSING_FAULT, 0, MB_OK | MB_ICONHAND); });
    const wxSize ppi = wxScreenDC().GetPPI();
    if (ppi.x > 0 && ppi.y > 0) SetScreenDpi({float(ppi.x), float(ppi.y)});
    if (!InitInstance()) {
        if (m_nExitCode < 0) m_nExitCode = EXIT_CODE_START_FAILED;
        return false;
    }
    return true;
}

void CORVELImageEditorApp::LockCompanionPdf() {
    // Held for the whole run: an exclusive advisory lock (flock) on the
    // companion PDF, so that the suite and other editors see it in use.
    const std::string pdf = CompanionPdfPath(m_strFilePath);
    const int fd = open(pdf.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return;
    }
    m_hPdfLock = fd;
}

bool CORVELImageEditorApp::InitInstance() {
    m_bCopyFailed = 0;
    if (!ProgramArguments().empty())
        m_cmdInfo.Parse(ProgramArguments());
    else
        m_cmdInfo.Parse(argc, argv);
    // One argument: started on its own, as document number 0.
    m_bStandalone = m_cmdInfo.GetCount() == 1 && !m_cmdInfo.GetArg(0)->empty();
    if (m_cmdInfo.GetCount() < 4 && !m_bStandalone) return Refuse(UsageLine());
    SetStandaloneMode(m_bStandalone);
    m_strFilePath = *m_cmdInfo.GetArg(0);
    LockCompanionPdf();
    m_strTitle = TitleFromPath(m_strFilePath);
    if (!m_bStandalone) {
        for (int i = 0; i < 4; ++i)
            if (m_cmdInfo.GetArg(i)->empty())
                return Refuse("argument " + std::to_string(i + 1) + " is empty; " + UsageLine());
        m_nDocNumber = ParseNumber(*m_cmdInfo.GetArg(2));
        if (m_nDocNumber == 9999999) m_nDocNumber = -1;
    }
    if (m_cmdInfo.GetCount() >= 5) {
        const std::string& mode = *m_cmdInfo.GetArg(4);
        if (mode == "p" || mode == "P") {
            m_bPrintMode = 1;
            const std::string* settings = m_cmdInfo.GetArg(5);
            const std::string* copies = m_cmdInfo.GetArg(6);
            if (settings && copies && !settings->empty() && !copies->empty() &&
                m_pPrinter->LoadSettingsFile(*settings) == PRINTER_SETTINGS_APPLIED)
                m_pPrinter->SetCopies(ParseNumber(*copies));
        }
    }

    {
        CPageStore probe(*this);
        if (!probe.ProbeFile(m_strFilePath, nullptr)) {
            Refuse("cannot open " + m_strFilePath + ": " + UnreadableReason(m_strFilePath));
            if (FindSuiteWindow()) ShowMessage(MSG_CANNOT_OPEN_SUITE, CAPTION_CANNOT_OPEN, MB_OK | MB_ICONERROR);
            return false;
        }
    }
    m_nProcessId = int(getpid());
    // A damaged settings file costs only its damaged lines; the user is told.
    if (const int damaged = RegistryStore("HKEY_CURRENT_USER").DamagedLines(); damaged > 0) {
        std::fprintf(stderr, "ORVELImageEditor: %d damaged line(s) of the settings file were skipped\n", damaged);
        ShowMessage(MSG_SETTINGS_DAMAGED, CAPTION_APP, MB_OK | MB_ICONEXCLAMATION);
    }
    const bool fromSetting = theRegistry.Open(REG_ROOT_CURRENT_USER, USER_SETTINGS_KEY) &&
                             theRegistry.ReadString(m_strTempPath, TEMP_PATH_VALUE, true, kUnlimitedPathChars) &&
                             !m_strTempPath.empty();
    theRegistry.Close();
    if (!fromSetting) {
        m_strTempPath.clear();
        if (!m_bStandalone)
            return Refuse(std::string("no temporary folder: the settings store has no string \"") + TEMP_PATH_VALUE +
                          "\" under HKEY_CURRENT_USER\\" + USER_SETTINGS_KEY);
        // On its own the editor keeps its files in a private cache folder.
        std::string reason;
        m_strTempPath = PrivateCacheFolder(reason);
        if (m_strTempPath.empty()) return Refuse("no temporary folder: " + reason);
    }
    // A trailing separator would double in every temporary name.
    while (m_strTempPath.size() > 1 && m_strTempPath.back() == '/') m_strTempPath.pop_back();
    // Without a usable folder no working copy can be made: said once, with its
    // cause, before anything is opened.
    if (const std::string why = UnusableFolderReason(m_strTempPath); !why.empty()) {
        Refuse("the temporary folder " + m_strTempPath + " cannot be used: " + why);
        ShowMessageWith(MSG_TEMP_FOLDER_UNUSABLE, 0, MB_OK | MB_ICONHAND, {m_strTempPath, why});
        return false;
    }
    // The lock first, so that no other editor's sweep takes this one for gone.
    if (m_tempLock.Acquire(m_strTempPath, m_nProcessId)) {
        for (const std::string& stale : RemoveStaleTempFiles(m_strTempPath, m_nProcessId))
            wxLogMessage("removed %s, left by an editor that is gone", DisplayString(stale));
    } else {
        wxLogWarning("cannot lock %s (%s): this editor's temporary files may be taken for stale",
                     DisplayString(TempLockPath(m_strTempPath, m_nProcessId)),
                     DisplayString(std::strerror(errno)));
    }

    // A save cut short by a kill leaves its sibling beside the document (its real file, through a link).
    if (char* real = realpath(m_strFilePath.c_str(), nullptr)) {
        for (const std::string& stale : RemoveStaleSaveSiblings(FolderOf(real)))
            wxLogMessage("removed %s, left by a save that did not finish", DisplayString(stale));
        std::free(real);
    }
    CORVELImageEditorDoc::Configure(this, m_nDocNumber, m_strFilePath);
    m_pDocManager = new CDocManager;
    new wxDocTemplate(m_pDocManager, "Image", "*.*", "", "", "Image Document", "Image View",
                      CLASSINFO(CORVELImageEditorDoc), CLASSINFO(CORVELImageEditorView));
    m_strWorkCopyPath = MakeTempName(m_strTempPath, m_nProcessId);

    auto* frame = new CMainFrame(m_pDocManager, DisplayString(ApplicationTitle()));
    SetTopWindow(frame);
    m_pMainFrame = frame;

    wxDocument* doc = m_pDocManager->CreateDocument(DisplayString(m_strFilePath), wxDOC_SILENT);
    if (!doc) {
        Refuse("cannot open " + m_strFilePath + ": the document did not load");
        ShowMessage(MSG_CANNOT_OPEN, 0, MB_OK);
        frame->Destroy();
        return false;
    }
    if (m_bPrintMode) {
        frame->Hide();
        static_cast<CORVELImageEditorDoc*>(doc)->PrintDirect();
        // A print that did not happen is not reported as done.
        const CORVELImageEditorView* view = frame->GetImageView();
        const bool printed = view && view->GetLastPrintResult() == 0;
        // A print that failed told why itself.
        if (printed)
            wxLogMessage("printed %s", DisplayString(m_strFilePath));
        else if (!view)
            wxLogError("printing %s failed: the document has no view", DisplayString(m_strFilePath));
        if (m_nExitCode < 0) QuitWithCode(printed ? EXIT_CODE_DONE : EXIT_CODE_PRINT_FAILED);
        return true;
    }
    if (const CPageStore* store = static_cast<CORVELImageEditorDoc*>(doc)->GetPageStore())
        wxLogMessage("opened %s: %d pages, document number %d", DisplayString(m_strFilePath),
                     store->GetPageCount(), m_nDocNumber);
    doc->SetTitle(DisplayString(m_strTitle));
    frame->SetTitle(DisplayString(m_strTitle + " - " + ApplicationTitle()));
    // The pane renders the opened document before the one-page rule may hide it.
    if (auto* thumbnails = dynamic_cast<CThumbnailView*>(frame->GetThumbnailPane())) thumbnails->OnInitialUpdate();
    frame->LoadWindowState();
    frame->Show(true);
    frame->Update();
    m_bStarted = true;
    return true;
}

int CORVELImageEditorApp::OnRun() {
    const int rc = wxApp::OnRun();
    return m_nExitCode >= 0 ? m_nExitCode : rc;
}

int CORVELImageEditorApp::OnExit() {
    if (m_copyThread.joinable()) m_copyThread.join();
    // The frame asks the document manager for its view while it goes: the
    // documents close first (nothing can be saved or asked any more), then the
    // frame (still there after print mode), and the manager last.
    if (m_pDocManager) {
        for (wxDocument* doc : m_pDocManager->GetDocumentsVector())
            if (auto* document = dynamic_cast<CORVELImageEditorDoc*>(doc)) document->DiscardChangesOnClose();
        m_pDocManager->CloseDocuments(true);
    }
    if (m_pMainFrame && !wxPendingDelete.Member(m_pMainFrame.get())) m_pMainFrame->Destroy();
    DeletePendingObjects();
    delete m_pDocManager;
    m_pDocManager = nullptr;
    if (m_hPdfLock >= 0) {
        close(m_hPdfLock);
        m_hPdfLock = -1;
    }
    return wxApp::OnExit();
}

void CORVELImageEditorApp::QuitWithCode(int exitCode) {
    m_nExitCode = exitCode;
    // The loop may not run yet (print mode ends inside start-up).
    CallAfter([this] { ExitMainLoop(); });
    ExitMainLoop();
}

void CORVELImageEditorApp::OnTerminationSignal(int signal) { wxGetApp().CloseOnSignal(signal); }

void CORVELImageEditorApp::CloseOnSignal(int signal) {
    if (m_bClosingOnSignal) return;
    m_bClosingOnSignal = true;
    wxLogWarning("%s: closing without saving", DisplayString(strsignal(signal)));
    // Nobody is there to answer: no question is asked, no box waits.
    SetMessagesUnattended(true);
    if (CORVELImageEditorDoc* doc = GetFirstDocument()) doc->DiscardChangesOnClose();
    DismissOpenMessage();
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal()) dialog->EndModal(wxID_CANCEL);
    CloseAfterDialogs();
}

void CORVELImageEditorApp::CloseAfterDialogs() {
    // A dialog's or a box's loop still on the stack would return into a destroyed frame.
    if (wxEventLoopBase::GetActive() != GetMainLoop() || IsMessageOpen()) {
        CallAfter([this] { CloseAfterDialogs(); });
        return;
    }
    if (wxWindow* top = GetTopWindow())
        top->Close(true);
    else
        ExitMainLoop();
    // The frame goes at the next idle moment; a signal is no event that brings one.
    WakeUpIdle();
}

CORVELImageEditorDoc* CORVELImageEditorApp::GetFirstDocument() const {
    if (!m_pDocManager) return nullptr;
    return wxDynamicCast(m_pDocManager->GetCurrentDocument(), CORVELImageEditorDoc);
}

CMainFrame* CORVELImageEditorApp::GetMainFrame() const { return wxDynamicCast(GetTopWindow(), CMainFrame); }

void CORVELImageEditorApp::OnIdle(wxIdleEvent& event) {
    event.Skip();
    // A box shown during start-up (196, 183) runs a loop of its own: neither
    // the checks below nor the working copy belong to a start that may still
    // be refused, whose exit code is start-up's.
    if (m_nExitCode >= 0 || !m_bStarted) return;
    // A main window that closed (destroyed through its close handling, which
    // leaves it for deletion at idle time) ends the program with 0, as the
    // framework's quit message did; a window that went otherwise is a failure.
    if (m_pMainFrame && wxPendingDelete.Member(m_pMainFrame.get())) {
        QuitWithCode(EXIT_CODE_DONE);
        return;
    }
    if ((!m_pMainFrame || !GetTopWindow()) && !m_bPrintMode) {
        wxLogError("the main window is gone; ending with code %d", EXIT_CODE_NO_WORK_COPY);
        QuitWithCode(EXIT_CODE_NO_WORK_COPY);
        return;
    }
    if (m_bCopyStarted && m_bCopyFailed && !m_bCopyFailureReported) {
        m_bCopyFailureReported = true;
        wxLogError("the working copy %s of %s could not be made (%s); ending with code %d",
                   DisplayString(m_strWorkCopyPath), DisplayString(m_strFilePath),
                   DisplayString(std::strerror(m_nCopyErrno.load())), EXIT_CODE_NO_WORK_COPY);
        // A full temporary folder is said as such: the document itself is fine.
        if (m_nCopyErrno == ENOSPC || m_nCopyErrno == EDQUOT)
            ShowMessageWith(MSG_TEMP_FOLDER_FULL, 0, MB_OK | MB_ICONHAND, {m_strTempPath});
        else
            ShowMessage(MSG_WORK_COPY_FAILED, 0, MB_OK | MB_ICONHAND);
        QuitWithCode(EXIT_CODE_NO_WORK_COPY);
        return;
    }
    if (m_bWorkCopyReady || m_bCopyStarted) return;
    StartCopyThread();
}

void CORVELImageEditorApp::StartCopyThread() {
    m_bCopyStarted = 1;
    m_copyThread = std::thread(&CORVELImageEditorApp::CopyWorkingFile, this, m_strFilePath, m_strWorkCopyPath);
}

void CORVELImageEditorApp::CopyWorkingFile(std::string source, std::string target) {
    // The reserved name may have been taken meanwhile: a new one is taken
    // rather than writing through whatever is there now.
    bool ok = CopyToNewFile(source, target);
    if (!ok && errno == EEXIST) {
        const int fd = CreateTempFile(m_strTempPath, m_nProcessId, target);
        if (fd >= 0) {
            close(fd);
            unlink(target.c_str());
            ok = CopyToNewFile(source, target);
        }
    }
    if (!ok) {
        m_nCopyErrno = errno;
        m_bCopyFailed = 1;
        m_bWorkCopyReady = 1;
        return;
    }
    m_bCopyFailed = 0;
    // The switch to the copy happens on the UI thread, between page accesses;
    // only then do editing commands see the copy as ready.
    CallAfter([this, target] {
        m_strWorkCopyPath = target;
        if (CORVELImageEditorDoc* doc = GetFirstDocument(); doc && doc->GetPageStore())
            doc->GetPageStore()->SetWorkPath(target);
        else
            unlink(target.c_str());
        m_bWorkCopyReady = 1;
    });
}

namespace {

// Paper codes of the device mode and the toolkit's paper ids.
struct PaperMap {
    int dmPaper;
    wxPaperSize wx;
};
constexpr PaperMap kPapers[] = {
    {DMPAPER_A4, wxPAPER_A4}, {DMPAPER_LETTER, wxPAPER_LETTER}, {DMPAPER_LEGAL, wxPAPER_LEGAL},
    {DMPAPER_A3, wxPAPER_A3}, {DMPAPER_A5, wxPAPER_A5},
};

}  // namespace

wxPrintData CORVELImageEditorApp::GetPrintData() const {
    wxPrintData data;
    data.SetPrinterName(DisplayString(m_pPrinter->GetQueueName()));
    data.SetNoCopies(m_pPrinter->GetCopies());
    data.SetCollate(m_pPrinter->GetCollate());
    data.SetOrientation(m_pPrinter->GetOrientation() == CPrintOrientation::Landscape ? wxLANDSCAPE : wxPORTRAIT);
    if (const auto paper = m_pPrinter->GetPaper())
        for (const PaperMap& p : kPapers)
            if (PaperForDmPaperSize(p.dmPaper) == paper) data.SetPaperId(p.wx);
    return data;
}

void CORVELImageEditorApp::OnUpdateFilePrintSetup(wxUpdateUIEvent& event) { event.Enable(true); }

void CORVELImageEditorApp::OnFilePrintSetup(wxCommandEvent&) {
    // The printer, the paper and the orientation of the prints to come;
    // nothing is printed from here.
    CPrintSetupChoice current;
    current.queue = m_pPrinter->GetQueueName();
    current.orientation = m_pPrinter->GetOrientation();
    if (const auto paper = m_pPrinter->GetPaper())
        for (const PaperMap& p : kPapers)
            if (PaperForDmPaperSize(p.dmPaper) == paper) current.paperSize = p.dmPaper;
    CPrintSetupDlg dialog(GetTopWindow(), current, ListCupsQueues());
    if (RunModalDialog(dialog) != IDOK) return;
    const CPrintSetupChoice chosen = dialog.GetChoice();
    CDevModeFields fields;
    fields.deviceName = chosen.queue;
    fields.orientation = chosen.orientation;
    fields.paperSize = chosen.paperSize;
    fields.copies = m_pPrinter->GetCopies();
    fields.collate = m_pPrinter->GetCollate();
    m_pPrinter->SetBlocks(BuildDevModeBlock(fields), BuildDevNamesBlock("", fields.deviceName, ""));
}
