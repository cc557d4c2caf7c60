// Context help over wxHtmlHelpController: one controller per process, made
// on first use, for the book last asked for, destroyed when the toolkit ends.
#include "help.h"

#include "program_paths.h"
#include "string_table.h"

#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/log.h>
#include <wx/module.h>

#include <memory>

namespace {

inline constexpr int HELP_BOOK_STRING = 190;

// The toolkit deletes top-level windows directly at shut-down, without a
// close event; the controller must then forget its frame rather than
// destroy it a second time.
class CHelpController : public wxHtmlHelpController {
public:
    CHelpController() : wxHtmlHelpController(wxHF_DEFAULT_STYLE) {}
    // The viewer's window is made before any book is added: made with a
    // book, its index list is filled while still at its first tiny size, and
    // GTK reports the list's scroll bar as having less than no room.
    void CreateViewerWindow() { CreateHelpWindow(); }

protected:
    wxHtmlHelpFrame* CreateHelpFrame(wxHtmlHelpData* data) override {
        wxHtmlHelpFrame* frame = wxHtmlHelpController::CreateHelpFrame(data);
        frame->Bind(wxEVT_DESTROY, [this, frame](wxWindowDestroyEvent& event) {
            if (event.GetEventObject() == frame && m_helpFrame == frame) {
                m_helpFrame = nullptr;
                m_helpWindow = nullptr;
            }
            event.Skip();
        });
        return frame;
    }
};

struct HelpState {
    std::unique_ptr<CHelpController> controller;
    std::string bookPath;  // the book the controller holds
};

HelpState& Help() {
    static HelpState state;
    return state;
}

class HelpModule : public wxModule {
public:
    bool OnInit() override { return true; }
    void OnExit() override {
        Help().controller.reset();
        Help().bookPath.clear();
    }

private:
    wxDECLARE_DYNAMIC_CLASS(HelpModule);
};

wxIMPLEMENT_DYNAMIC_CLASS(HelpModule, wxModule);

// The controller for bookPath, made afresh when another book is asked for.
CHelpController* ControllerFor(const std::string& bookPath) {
    HelpState& help = Help();
    if (help.controller && help.bookPath == bookPath) return help.controller.get();
    help.controller.reset();
    help.bookPath.clear();
    const wxString file = wxString::FromUTF8(bookPath);
    if (bookPath.empty() || !wxFileName::FileExists(file)) return nullptr;
    static bool archivesHandled = false;
    if (!archivesHandled) {
        wxFileSystem::AddHandler(new wxArchiveFSHandler);
        archivesHandled = true;
    }
    auto controller = std::make_unique<CHelpController>();
    controller->CreateViewerWindow();
    // An unreadable book is reported by the result, not by the toolkit's log window.
    wxLogNull quiet;
    if (!controller->AddBook(wxFileName(file))) return nullptr;
    help.controller = std::move(controller);
    help.bookPath = bookPath;
    return help.controller.get();
}

}  // namespace

std::string HelpBookPath(const std::string& dataFolder) {
    return dataFolder + "/" + LoadStringText(HELP_BOOK_STRING);
}

int ShowHelpTopicInBook(const std::string& bookPath, int topic) {
    CHelpController* controller = ControllerFor(bookPath);
    if (!controller) return 0;
    // An unknown topic would open an empty viewer.
    if (topic != HELP_TOPIC_CONTENTS && controller->GetHelpData()->FindPageById(topic).empty()) return 0;
    const bool shown = topic == HELP_TOPIC_CONTENTS ? controller->DisplayContents() : controller->Display(topic);
    return shown ? 1 : 0;
}

int ShowHelpTopic(int topic) {
    const std::string folder = ProgramDataFolder();
    return folder.empty() ? 0 : ShowHelpTopicInBook(HelpBookPath(folder), topic);
}

wxHtmlHelpController* CurrentHelpController() { return Help().controller.get(); }
