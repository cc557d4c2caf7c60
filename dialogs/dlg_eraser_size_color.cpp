// Eraser size and colour dialog: its layout from the bundle, the size's data
// exchange with its range check, the colour picker and the swatch.
#include "dlg_eraser_size_color.h"

#include "command_ids.h"
#include "help.h"
#include "message_box.h"
#include "message_ids.h"
#include "resource_bundle.h"
#include "string_table.h"

#include <wx/button.h>
#include <wx/colordlg.h>
#include <wx/dcclient.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <charconv>
#include <string>

namespace {

// The text as a whole number (spaces around it allowed); false when it is not one.
bool ParseWholeNumber(const std::string& text, int& value) {
    // Spaces and tabs are trimmed by hand because from_chars does not skip leading whitespace.
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return false;
    const size_t last = text.find_last_not_of(" \t");
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    // Parsing must succeed and also use up the whole trimmed text: "12" passes, "12a" stops at the
    // "a" and fails, and a number too large for int comes back as an error in ec.
    return ec == std::errc() && ptr == end;
}

}  // namespace

// Every early return leaves m_pSizeEdit null, which is what IsLaidOut() reports, and skips the
// event bindings.
DlgEraserSizeColor::DlgEraserSizeColor(wxWindow* parent) {
    // The layout names its controls; they take the dialog's ids.
    wxXmlResource::GetXRCID("IDC_ERASER_SIZE", IDC_ERASER_SIZE);
    wxXmlResource::GetXRCID("IDC_ERASER_COLOR_SWATCH", IDC_ERASER_COLOR_SWATCH);
    wxXmlResource::GetXRCID("IDC_ERASER_COLOR_PICK", IDC_ERASER_COLOR_PICK);
    if (!AreResourceLayoutsLoaded() ||
        !wxXmlResource::Get()->LoadDialog(this, parent, std::to_string(IDD_ERASER_SIZE_COLOR)))
        return;
    m_pSizeEdit = dynamic_cast<wxTextCtrl*>(FindWindow(IDC_ERASER_SIZE));
    m_pSwatch = FindWindow(IDC_ERASER_COLOR_SWATCH);
    // Both controls are needed. When just the swatch is missing, the edit pointer is cleared again
    // so that IsLaidOut() turns false.
    if (!m_pSizeEdit || !m_pSwatch) {
        m_pSizeEdit = nullptr;
        return;
    }
    // OnPaintSwatch fills the whole client area itself, so the system need not erase the
    // background first.
    m_pSwatch->SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_pSwatch->Bind(wxEVT_PAINT, &DlgEraserSizeColor::OnPaintSwatch, this);
    Bind(wxEVT_BUTTON, &DlgEraserSizeColor::OnPickColour, this, IDC_ERASER_COLOR_PICK);
    Bind(wxEVT_BUTTON, &DlgEraserSizeColor::OnHelp, this, ID_HELP);
    Bind(wxEVT_HELP, &DlgEraserSizeColor::OnHelpKey, this);
    // The size restarts from the initial value at each opening, before the default handler,
    // reached through Skip(), calls TransferDataToWindow() to show it.
    Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent& event) {
        m_nSize = m_nInitialSize;
        event.Skip();  // the dialog's own initialisation shows the values
    });
}

// Call this before showing the dialog: the size reaches m_nSize when the dialog initialises, while
// the colour takes effect at once.
void DlgEraserSizeColor::SetInitial(int size, const wxColour& colour) {
    m_nInitialSize = size;
    m_crColor = colour;
}

bool DlgEraserSizeColor::TransferDataToWindow() {
    if (m_pSizeEdit) m_pSizeEdit->ChangeValue(std::to_string(m_nSize));
    return wxDialog::TransferDataToWindow();
}

bool DlgEraserSizeColor::TransferDataFromWindow() {
    if (!m_pSizeEdit) return false;
    int size = 0;
    // Both limits are accepted: 1 and 30 pass, 0 and 31 are refused. The parse comes first, so
    // size is compared only when it holds a typed number.
    if (!ParseWholeNumber(m_pSizeEdit->GetValue().utf8_string(), size) || size < ERASER_SIZE_MIN ||
        size > ERASER_SIZE_MAX) {
        ShowMessageText(FormatStringText(MSG_ENTER_NUMBER_IN_RANGE,
                                         {std::to_string(ERASER_SIZE_MIN), std::to_string(ERASER_SIZE_MAX)}),
                        "", MB_OK | MB_ICONEXCLAMATION);
        m_pSizeEdit->SetFocus();
        m_pSizeEdit->SelectAll();
        // Returning false keeps the dialog open, with m_nSize still at its former value.
        return false;
    }
    m_nSize = size;
    return wxDialog::TransferDataFromWindow();
}

void DlgEraserSizeColor::OnPickColour(wxCommandEvent&) {
    // The picker opens with nothing preselected.
    wxColourData data;
    wxColourDialog picker(this, &data);
    // Cancelling the picker keeps the current colour. An accepted colour goes straight into
    // m_crColor, without waiting for this dialog's OK.
    if (RunModalDialog(picker) != IDOK) return;
    m_crColor = picker.GetColourData().GetColour();
    // Refresh() only marks the swatch for repainting; Update() has it painted right away.
    m_pSwatch->Refresh();
    m_pSwatch->Update();
}

void DlgEraserSizeColor::OnPaintSwatch(wxPaintEvent&) {
    wxPaintDC dc(m_pSwatch);
    // Without a pen the rectangle has no outline, so the brush colour reaches the swatch's edges.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(m_crColor));
    dc.DrawRectangle(wxPoint(0, 0), m_pSwatch->GetClientSize());
}

void DlgEraserSizeColor::OnHelp(wxCommandEvent&) { ShowHelpTopic(HELP_TOPIC_ERASER_SETTINGS); }

void DlgEraserSizeColor::OnHelpKey(wxHelpEvent&) { ShowHelpTopic(HELP_TOPIC_ERASER_SETTINGS); }
