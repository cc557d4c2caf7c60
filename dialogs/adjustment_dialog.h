// Base of the adjustment dialogs: a toolkit dialog built from its template in
// the resource bundle (sizers, so it lays out at any font size), its context
// help on F1 and on its Help button, and the modal run through the program's
// modal seam. A derived dialog looks its controls up once, by id.
#pragma once

#include <wx/dialog.h>

class CAdjustmentDialog : public wxDialog {
public:
    // RunModalDialog when the template was found, else tells the user that
    // the dialog cannot be shown and gives IDCANCEL.
    int RunModal();
    // The template was found and every control a derived dialog asked for exists.
    bool IsComplete() const { return m_bComplete; }

protected:
    // Builds the dialog from template templateId; helpTopic is its context help.
    CAdjustmentDialog(wxWindow* parent, int templateId, int helpTopic);

    // The control id of kind T; null (and the dialog incomplete) when missing.
    template <class T>
    T* Find(int id) {
        T* control = dynamic_cast<T*>(FindWindow(id));
        if (!control) m_bComplete = false;
        return control;
    }

private:
    void OnHelp(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);

    int m_nHelpTopic;
    bool m_bComplete = false;
};
