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

#include <algorithm>

namespace {

constexpr std::array<int, RESOLUTION_FIELD_COUNT> kFieldIds = {IDC_RES_WIDTH, IDC_RES_HEIGHT, IDC_RES_DPI,
                                                               IDC_RES_WIDTH_PX, IDC_RES_HEIGHT_PX};
// The typing checks' order among the fields a change rewrote.
constexpr std::array<ResolutionField, 4> kCheckOrder = {ResolutionField::Width, ResolutionField::WidthPx,
                                                        ResolutionField::Height, ResolutionField::HeightPx};

// The caret after an edit that turned before into after: behind the part
// that changed (what was put in, or where something was taken out).
long CaretAfterEdit(const std::string& before, const std::string& after) {
    size_t head = 0;
    while (head < before.size() && head < after.size() && before[head] == after[head]) ++head;
    size_t tail = 0;
    while (tail < before.size() - head && tail < after.size() - head &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    return long(after.size() - tail);
}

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
    // One keystroke may report several changes; the message comes once.
    if (!m_bDpiReportPending) {
        m_bDpiReportPending = true;
        CallAfter([this] {
            m_bDpiReportPending = false;
            Report(MSG_RES_DPI_RANGE, ResolutionField::Dpi);
        });
    }
    return false;
}

void CResolutionDlg::OnText(wxCommandEvent& event) {
    const ResolutionField typed = FieldOf(event.GetId());
    if (typed != ResolutionField::Dpi && !CheckDpiFirst()) return;
    // Where the edit left the caret: after what it put in, as the text shows it.
    const std::string before = m_fields.Text(typed);
    ReadControls();
    long caret = CaretAfterEdit(before, m_fields.Text(typed));
    const CResolutionFields::EditResult edit = m_fields.Edit(typed);
    std::array<bool, RESOLUTION_FIELD_COUNT> rewritten{};
    for (size_t i = 0; i < m_pTexts.size(); ++i)
        rewritten[i] = m_pTexts[i]->GetValue() != wxString::FromUTF8(m_fields.Text(ResolutionField(i)));
    LoadControls();
    // The caret stays where the edit left it, past a "0" put in front; it is
    // placed once the toolkit is done with the keystroke. Then the checks speak.
    if (edit.bZeroPrefixed) ++caret;
    caret = std::min<long>(caret, long(m_fields.Text(typed).size()));
    CallAfter([this, typed, caret, edit, rewritten] {
        Field(typed)->SetSelection(caret, caret);
        Field(typed)->ShowPosition(caret);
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
