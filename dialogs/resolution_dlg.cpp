// Size and resolution dialog: the fields and unit lists over the linked
// quantities, the editing rule on every change, the checks and OK.
#include "resolution_dlg.h"

#include "command_ids.h"
#include "help.h"
#include "message_beep.h"
#include "message_box.h"
#include "message_ids.h"
#include "page_image.h"
#include "string_table.h"

#include <wx/choice.h>
#include <wx/textctrl.h>

namespace {

constexpr std::array<int, RESOLUTION_FIELD_COUNT> kFieldIds = {IDC_RES_WIDTH, IDC_RES_HEIGHT, IDC_RES_DPI,
                                                               IDC_RES_WIDTH_PX, IDC_RES_HEIGHT_PX};
// The typing checks' order among the fields a change rewrote.
constexpr std::array<ResolutionField, 4> kCheckOrder = {ResolutionField::Width, ResolutionField::WidthPx,
                                                        ResolutionField::Height, ResolutionField::HeightPx};

}  // namespace

CResolutionDlg::CResolutionDlg(const CPageImage& page, wxWindow* parent)
    : CAdjustmentDialog(parent, IDD_RESOLUTION, HELP_TOPIC_RESOLUTION) {
    for (size_t i = 0; i < kFieldIds.size(); ++i) m_pTexts[i] = Find<wxTextCtrl>(kFieldIds[i]);
    m_pWidthUnit = Find<wxChoice>(IDC_RES_WIDTH_UNIT);
    m_pHeightUnit = Find<wxChoice>(IDC_RES_HEIGHT_UNIT);
    if (!IsComplete()) return;
    for (wxChoice* units : {m_pWidthUnit, m_pHeightUnit}) {
        units->Clear();
        for (int text : {STR_UNIT_MILLIMETRES, STR_UNIT_INCHES, STR_UNIT_PIXELS})
            units->Append(wxString::FromUTF8(LoadStringText(text)));
    }
    m_fields.Open(page.GetWidth(), page.GetHeight(), page.GetXResolution());
    for (size_t i = 0; i < kFieldIds.size(); ++i) {
        m_pTexts[i]->SetMaxLength(RES_FIELD_MAX_CHARS);
        Bind(wxEVT_TEXT, &CResolutionDlg::OnText, this, kFieldIds[i]);
        Bind(wxEVT_TEXT_MAXLEN, &CResolutionDlg::OnMaxLength, this, kFieldIds[i]);
    }
    LoadControls();
    Bind(wxEVT_CHOICE, &CResolutionDlg::OnUnit, this, IDC_RES_WIDTH_UNIT);
    Bind(wxEVT_CHOICE, &CResolutionDlg::OnUnit, this, IDC_RES_HEIGHT_UNIT);
    Bind(wxEVT_BUTTON, &CResolutionDlg::OnOk, this, wxID_OK);
}

ResolutionField CResolutionDlg::FieldOf(int controlId) const {
    for (size_t i = 0; i < kFieldIds.size(); ++i)
        if (kFieldIds[i] == controlId) return ResolutionField(i);
    return ResolutionField::Width;
}

void CResolutionDlg::ReadControls() {
    for (size_t i = 0; i < m_pTexts.size(); ++i) m_fields.Text(ResolutionField(i)) = m_pTexts[i]->GetValue().utf8_string();
    m_fields.SetUnits(m_pWidthUnit->GetSelection(), m_pHeightUnit->GetSelection());
}

void CResolutionDlg::LoadControls() {
    for (size_t i = 0; i < m_pTexts.size(); ++i) {
        const wxString text = wxString::FromUTF8(m_fields.Text(ResolutionField(i)));
        if (m_pTexts[i]->GetValue() != text) m_pTexts[i]->ChangeValue(text);
    }
    m_pWidthUnit->SetSelection(m_fields.GetWidthUnit());
    m_pHeightUnit->SetSelection(m_fields.GetHeightUnit());
}

void CResolutionDlg::Report(int message, ResolutionField field) {
    ShowMessage(message, CAPTION_APP, MB_OK | MB_ICONHAND);
    Field(field)->SetFocus();
    Field(field)->SelectAll();
}

bool CResolutionDlg::CheckDpiFirst() {
    if (m_fields.IsDpiInRange()) return true;
    // The change is not taken: the fields show what they showed before it.
    LoadControls();
    CallAfter([this] { Report(MSG_RES_DPI_RANGE, ResolutionField::Dpi); });
    return false;
}

void CResolutionDlg::OnText(wxCommandEvent& event) {
    const ResolutionField typed = FieldOf(event.GetId());
    if (typed != ResolutionField::Dpi && !CheckDpiFirst()) return;
    ReadControls();
    const CResolutionFields::EditResult edit = m_fields.Edit(typed);
    std::array<bool, RESOLUTION_FIELD_COUNT> rewritten{};
    for (size_t i = 0; i < m_pTexts.size(); ++i)
        rewritten[i] = m_pTexts[i]->GetValue() != wxString::FromUTF8(m_fields.Text(ResolutionField(i)));
    LoadControls();
    // After the toolkit has placed the caret for the keystroke: it stays
    // there, moved past a "0" put in front; then the checks speak.
    CallAfter([this, typed, edit, rewritten] {
        if (edit.bZeroPrefixed) {
            long from = 0, to = 0;
            Field(typed)->GetSelection(&from, &to);
            Field(typed)->SetSelection(from + 1, to + 1);
            Field(typed)->ShowPosition(to + 1);
        }
        CheckAfterEdit(typed, edit.bParsed, rewritten);
    });
}

void CResolutionDlg::CheckAfterEdit(ResolutionField typed, bool parsed,
                                    const std::array<bool, RESOLUTION_FIELD_COUNT>& rewritten) {
    auto reportable = [&](ResolutionField field, int& message) {
        bool below = false;
        message = m_fields.Check(field, &below);
        // Too small may still grow by typing; not a number may not.
        return message != 0 && (!below || (field == typed && !parsed));
    };
    int message = 0;
    if (typed != ResolutionField::Dpi && reportable(typed, message)) {
        Report(message, typed);
        return;
    }
    for (ResolutionField field : kCheckOrder)
        if (field != typed && rewritten[size_t(field)] && reportable(field, message)) {
            Report(message, field);
            return;
        }
}

void CResolutionDlg::OnMaxLength(wxCommandEvent&) { MessageBeep(MB_ICONEXCLAMATION); }

// A new unit rewrites its field from the other one, in the new unit.
void CResolutionDlg::OnUnit(wxCommandEvent& event) {
    if (!CheckDpiFirst()) return;
    const bool width = event.GetId() == IDC_RES_WIDTH_UNIT;
    const ResolutionField changed = width ? ResolutionField::Width : ResolutionField::Height;
    const ResolutionField source = width ? ResolutionField::Height : ResolutionField::Width;
    ReadControls();
    const CResolutionFields::EditResult edit = m_fields.Edit(source);
    std::array<bool, RESOLUTION_FIELD_COUNT> rewritten{};
    rewritten[size_t(changed)] = true;
    LoadControls();
    CallAfter([this, changed, edit, rewritten] { CheckAfterEdit(changed, edit.bParsed, rewritten); });
}

void CResolutionDlg::OnOk(wxCommandEvent& event) {
    ReadControls();
    ResolutionField field = ResolutionField::Width;
    if (const int message = m_fields.CheckAll(field)) {
        Report(message, field);
        return;
    }
    event.Skip();   // the standard OK closes the dialog
}
