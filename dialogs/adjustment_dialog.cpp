// Base of the adjustment dialogs: template, context help, modal run.
#include "adjustment_dialog.h"

#include "help.h"
#include "message_box.h"
#include "resource_bundle.h"

CAdjustmentDialog::CAdjustmentDialog(wxWindow* parent, int templateId, int helpTopic) : m_nHelpTopic(helpTopic) {
    m_bComplete = LoadResourceDialog(*this, parent, templateId);
    // The Help button (the toolkit's help id: command ids do not fit a window id).
    Bind(wxEVT_BUTTON, &CAdjustmentDialog::OnHelp, this, wxID_HELP);
    Bind(wxEVT_CHAR_HOOK, &CAdjustmentDialog::OnCharHook, this);
}

int CAdjustmentDialog::RunModal() {
    if (!m_bComplete) {
        // The bundle's texts may be missing too, so this one is written here.
        ShowMessageText("This dialog cannot be shown: the program's resource bundle is missing or damaged.\n"
                        "Install the program again.",
                        "", MB_OK | MB_ICONHAND);
        return IDCANCEL;
    }
    return RunModalDialog(*this);
}

void CAdjustmentDialog::OnHelp(wxCommandEvent&) { ShowHelpTopic(m_nHelpTopic); }

void CAdjustmentDialog::OnCharHook(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_F1 && event.GetModifiers() == wxMOD_NONE) {
        ShowHelpTopic(m_nHelpTopic);
        return;
    }
    event.Skip();
}
