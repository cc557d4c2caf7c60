// Modal seam: a message box and ShowModal for a person, scripts for tests.
// The box is the toolkit's own layout rather than GTK's, whose message
// dialogs show no icon: the icon says at a glance whether it is an error, a
// warning, a question or a notice.
#include "message_box.h"

#include "string_table.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/log.h>
#include <wx/msgdlg.h>  // before the generic box, which builds on it
#include <wx/generic/msgdlgg.h>

#include <cstdio>

namespace {

MessageScript* g_messageScript = nullptr;
DialogScript* g_dialogScript = nullptr;

std::string& TitleStorage() {
    static std::string title = "ORVELImageEditor";
    return title;
}

// The answers and the toolkit's button ids, one for one.
const std::pair<int, int> kAnswerButtons[] = {{IDOK, wxID_OK}, {IDCANCEL, wxID_CANCEL}, {IDYES, wxID_YES}, {IDNO, wxID_NO}};

int FromWxId(int id) {
    for (const auto& [answer, button] : kAnswerButtons)
        if (button == id) return answer;
    return id;
}

int ToWxId(int answer) {
    for (const auto& [known, button] : kAnswerButtons)
        if (known == answer) return button;
    return answer;
}

long WxStyle(unsigned flags) {
    long style = 0;
    switch (flags & 0xF) {
        case MB_OKCANCEL: style = wxOK | wxCANCEL; break;
        case MB_YESNOCANCEL: style = wxYES_NO | wxCANCEL; break;
        case MB_YESNO: style = wxYES_NO; break;
        default: style = wxOK; break;
    }
    switch (flags & 0xF0) {
        case MB_ICONHAND: style |= wxICON_ERROR; break;
        case MB_ICONQUESTION: style |= wxICON_QUESTION; break;
        case MB_ICONEXCLAMATION: style |= wxICON_WARNING; break;
        case MB_ICONINFORMATION: style |= wxICON_INFORMATION; break;
        default: break;  // no icon flag: the box shows none
    }
    return style;
}

bool g_bUnattended = false;
FileNameScript* g_fileNameScript = nullptr;
wxGenericMessageDialog* g_pOpenBox = nullptr;  // the box on screen now

int ShowRecorded(ShownMessage message) {
    if (g_messageScript) return g_messageScript->Answer(std::move(message));
    if (g_bUnattended) {
        wxLogWarning("%s: %s", wxString::FromUTF8(message.caption), wxString::FromUTF8(message.text));
        return DefaultAnswer(message.flags);
    }
    if (!wxTheApp) {
        // A program without a user interface cannot ask; it reports the
        // message and takes the answer Enter would give.
        std::fprintf(stderr, "%s: %s\n", message.caption.c_str(), message.text.c_str());
        return DefaultAnswer(message.flags);
    }
    wxGenericMessageDialog box(wxTheApp->GetTopWindow(), wxString::FromUTF8(message.text),
                               wxString::FromUTF8(message.caption), WxStyle(message.flags));
    // The buttons exist once the box is shown: the default answer's button
    // then takes the focus, so that Return gives that answer.
    box.Bind(wxEVT_INIT_DIALOG, [&box, flags = message.flags](wxInitDialogEvent& event) {
        event.Skip();
        if (auto* button = wxDynamicCast(box.FindWindow(ToWxId(DefaultAnswer(flags))), wxButton)) {
            button->SetDefault();
            button->SetFocus();
        }
    });
    wxGenericMessageDialog* const outer = g_pOpenBox;
    g_pOpenBox = &box;
    const int answer = FromWxId(box.ShowModal());
    g_pOpenBox = outer;
    return answer;
}

}  // namespace

void SetApplicationTitle(const std::string& title) { TitleStorage() = title; }

void SetMessagesUnattended(bool unattended) { g_bUnattended = unattended; }

void DismissOpenMessage() {
    if (g_pOpenBox && g_pOpenBox->IsModal()) g_pOpenBox->EndModal(wxID_CANCEL);
}

bool IsMessageOpen() { return g_pOpenBox != nullptr; }

const std::string& ApplicationTitle() { return TitleStorage(); }

std::vector<int> MessageButtons(unsigned flags) {
    switch (flags & 0xF) {
        case MB_OKCANCEL: return {IDOK, IDCANCEL};
        case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
        case MB_YESNO: return {IDYES, IDNO};
        default: return {IDOK};
    }
}

int DefaultAnswer(unsigned flags) {
    const std::vector<int> buttons = MessageButtons(flags);
    const size_t index = (flags >> 8) & 0xF;
    return buttons[index < buttons.size() ? index : 0];
}

int ShowMessage(int textId, int captionId, unsigned flags) { return ShowMessageWith(textId, captionId, flags, {}); }

int ShowMessageWith(int textId, int captionId, unsigned flags, const std::vector<std::string>& args) {
    ShownMessage m;
    m.textId = textId;
    m.captionId = captionId;
    m.text = LoadStringText(textId);
    for (size_t i = args.size(); i-- > 0;) {
        // From the last one down, so that %1 is not taken for the start of %10.
        std::string mark(1, '%');
        mark += std::to_string(i + 1);
        for (size_t at = m.text.find(mark); at != std::string::npos; at = m.text.find(mark, at + args[i].size()))
            m.text.replace(at, mark.size(), args[i]);
    }
    m.caption = captionId ? LoadStringText(captionId) : ApplicationTitle();
    m.flags = flags;
    return ShowRecorded(std::move(m));
}

int ShowMessageText(const std::string& text, const std::string& caption, unsigned flags) {
    ShownMessage m;
    m.text = text;
    m.caption = caption.empty() ? ApplicationTitle() : caption;
    m.flags = flags;
    return ShowRecorded(std::move(m));
}

MessageScript::MessageScript() : m_previous(g_messageScript) { g_messageScript = this; }

MessageScript::~MessageScript() { g_messageScript = m_previous; }

int MessageScript::Answer(ShownMessage message) {
    message.answer = m_next < m_answers.size() ? m_answers[m_next++] : DefaultAnswer(message.flags);
    m_shown.push_back(message);
    return message.answer;
}

int RunModalDialog(wxDialog& dialog) {
    if (g_dialogScript) return g_dialogScript->Run(dialog);
    return FromWxId(dialog.ShowModal());
}

DialogScript::DialogScript() : m_previous(g_dialogScript) { g_dialogScript = this; }

DialogScript::~DialogScript() { g_dialogScript = m_previous; }

void DialogScript::RunNextStep(wxDialog& dialog) {
    if (!dialog.IsModal()) return;
    if (m_next >= m_steps.size()) {
        dialog.EndModal(wxID_CANCEL);
        return;
    }
    m_steps[m_next++](dialog);
    // Let the step's events settle before the next step looks at the dialog.
    if (dialog.IsModal()) dialog.CallAfter([this, &dialog] { RunNextStep(dialog); });
}

int DialogScript::Run(wxDialog& dialog) {
    dialog.CallAfter([this, &dialog] { RunNextStep(dialog); });
    const int result = FromWxId(dialog.ShowModal());
    dialog.DeletePendingEvents();  // a step queued after the dialog ended must not outlive it
    m_shown.push_back({dialog.GetTitle().utf8_string(), result});
    return result;
}

bool AskSaveFileName(int titleId, const std::string& folder, const std::string& name, const std::string& wildcard,
                     std::string& chosen) {
    if (g_fileNameScript) return g_fileNameScript->Answer({titleId, folder, name}, chosen);
    if (g_bUnattended || !wxTheApp) return false;
    wxFileDialog dialog(wxTheApp->GetTopWindow(), wxString::FromUTF8(LoadStringText(titleId)), wxString::FromUTF8(folder),
                        wxString::FromUTF8(name), wxString::FromUTF8(wildcard), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK) return false;
    chosen = dialog.GetPath().utf8_string();
    return !chosen.empty();
}

FileNameScript::FileNameScript() : m_previous(g_fileNameScript) { g_fileNameScript = this; }

FileNameScript::~FileNameScript() { g_fileNameScript = m_previous; }

bool FileNameScript::Answer(AskedFileName asked, std::string& chosen) {
    m_asked.push_back(std::move(asked));
    if (m_next >= m_answers.size() || m_answers[m_next].empty()) {
        ++m_next;
        return false;
    }
    chosen = m_answers[m_next++];
    return true;
}
