// Zoom toolbar and zoom box.
#include "view_toolbar.h"

#include "command_ids.h"
#include "main_frame.h"
#include "message_beep.h"
#include "message_box.h"
#include "string_table.h"
#include "toolbar_loader.h"

#include <cstdio>

namespace {

inline constexpr int ZOOM_FONT_FACE_STRING = 142;
const char* const kZoomEntries[] = {"10%", "25%", "50%", "75%", "100%", "150%", "200%", "500%"};

// Tests one byte at a time and checks only which characters occur, not their order: "1.2.3%%"
// passes, while the bytes of a non-ASCII UTF-8 character fall outside these ranges and are
// refused.
bool IsZoomCharacter(char c) { return (c >= '0' && c <= '9') || c == '%' || c == '.'; }

}  // namespace

CZoomComboBox::CZoomComboBox(wxWindow* parent, int id, int widthPx)
    : wxComboBox(parent, id, wxEmptyString, wxDefaultPosition, wxSize(widthPx, -1), 0, nullptr,
                 wxCB_DROPDOWN | wxTE_PROCESS_ENTER),
      m_strFontFace(LoadStringText(ZOOM_FONT_FACE_STRING)) {
    const wxFontWeight weight = m_nFontWeight >= 700 ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL;
    // The height field holds -16, so negating it asks for 16 pixels; a width of 0 leaves the width
    // to the font.
    const wxFont font(wxFontInfo(wxSize(0, -m_nFontHeight)).FaceName(wxString::FromUTF8(m_strFontFace)).Weight(weight));
    if (font.IsOk()) SetFont(font);
}

CViewToolBar::CViewToolBar(CMainFrame* frame, wxWindow* parent)
    : wxAuiToolBar(parent, IDR_TOOLBAR_ZOOM, wxDefaultPosition, wxDefaultSize, FRAME_TOOLBAR_STYLE),
      m_pFrame(frame) {
    // The bar offers no context menu.
    Bind(wxEVT_CONTEXT_MENU, [](wxContextMenuEvent&) {});
}

// The box must exist before entries are added and handlers bound, since the handlers use m_wndZoom
// without a null check.
void CViewToolBar::LoadToolBar() {
    const auto placeZoomBox = [this](const ToolbarLayoutItem& item) {
        // Other control ids add nothing, and a second ID_ZOOM_COMBO entry does not make a second
        // box.
        if (item.id != ID_ZOOM_COMBO || m_wndZoom) return;
        // The toolkit takes no window id above 32766; the box is found through the bar.
        m_wndZoom = new CZoomComboBox(this, wxID_ANY, ZOOM_BOX_WIDTH);
        AddControl(m_wndZoom);
    };
    const ToolbarResource resource{IDR_TOOLBAR_ZOOM, 143, 157, 156, 134};
    LoadToolbarButtons(*this, resource, placeZoomBox);
    // Covers both a missing layout and one without the zoom entry. The loader's own Realize came
    // too early or not at all, so the bar is laid out again.
    if (!m_wndZoom) {
        placeZoomBox(ToolbarLayoutItem{ToolbarLayoutItem::Control, ID_ZOOM_COMBO, {}});
        Realize();
    }
    for (const char* entry : kZoomEntries) {
        // Removing an equal entry before appending leaves one copy of each, in the order of
        // kZoomEntries.
        const int existing = m_wndZoom->FindString(entry, true);
        if (existing != wxNOT_FOUND) m_wndZoom->Delete(existing);
        m_wndZoom->Append(entry);
    }
    m_wndZoom->Bind(wxEVT_TEXT, &CViewToolBar::OnZoomEditUpdate, this);
    m_wndZoom->Bind(wxEVT_COMBOBOX, &CViewToolBar::OnZoomSelChange, this);
    m_wndZoom->Bind(wxEVT_TEXT_ENTER, &CViewToolBar::OnZoomEnter, this);
    m_strZoom = "100%";
    m_wndZoom->SetSelection(m_wndZoom->FindString(m_strZoom, true));
    ShowText(m_strZoom);
}

// Reads "37.5%" as 3, then 37; the point sets scale to 0.1, the 5 adds 0.5 and "%" ends the loop.
// A second point ends it too, so "1.2.3" gives 1.2.
float CViewToolBar::ParseZoomPercent(const std::string& text) {
    double value = 0.0;
    double scale = 0.0;  // place value of the next decimal digit; 0 before the point
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            if (scale == 0.0) {
                value = value * 10.0 + (c - '0');
            } else {
                value += (c - '0') * scale;
                scale /= 10.0;
            }
        } else if (c == '.' && scale == 0.0) {
            scale = 0.1;
        } else {
            break;
        }
    }
    return float(value);
}

void CViewToolBar::SetZoomText(float percent, int mode) {
    if (mode == ZOOM_FIT_WIDTH || mode == ZOOM_FIT_PAGE)
        m_fZoomPercent = percent;
    else
        m_fZoomPercent = percent >= 500.0f ? 500.0f : percent <= 10.0f ? 10.0f : percent;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1f%%", double(m_fZoomPercent));
    std::string text = buffer;
    const size_t dot = text.find('.');
    // Rounding affects only the text: 99.96 prints as "100.0%" and is shown as "100%", while
    // m_fZoomPercent keeps 99.96.
    if (dot != std::string::npos && dot + 1 < text.size() && text[dot + 1] == '0') text = text.substr(0, dot) + "%";
    m_strZoom = text;
    ShowText(m_strZoom);
}

void CViewToolBar::ApplyZoomText() {
    const float value = ParseZoomPercent(m_strZoom);
    m_fZoomPercent = value;
    // Show first, then tell the view: a zoom reported back through SetZoomText then replaces this
    // text instead of being overwritten by it.
    SetZoomText(value, ZOOM_EXPLICIT);
    // The frame takes a factor, so 150 percent is passed as 1.5.
    m_pFrame->SetZoomOnView(value / 100.0f);
}

void CViewToolBar::ShowText(const std::string& text) {
    // ChangeValue sends no text event, so showing is never taken for typing.
    if (m_wndZoom && m_wndZoom->GetValue().utf8_string() != text) m_wndZoom->ChangeValue(wxString::FromUTF8(text));
}

// m_strZoom holds the last accepted text, which makes the undo possible. Typing "15x" puts back
// "15" and applies it, so the box shows "15%"; accepted text is only stored until Enter or a pick.
void CViewToolBar::OnZoomEditUpdate(wxCommandEvent&) {
    const std::string previous = m_strZoom;
    const std::string text = m_wndZoom->GetValue().utf8_string();
    for (const char c : text) {
        if (!IsZoomCharacter(c)) {
            MessageBeep(MB_ICONEXCLAMATION);
            m_strZoom = previous;
            ShowText(m_strZoom);
            m_wndZoom->SetInsertionPointEnd();
            ApplyZoomText();
            return;
        }
    }
    m_strZoom = text;
}

void CViewToolBar::OnZoomSelChange(wxCommandEvent& event) {
    const int index = event.GetSelection();
    if (index == wxNOT_FOUND) return;
    // Taken from the list by index, so it does not matter whether the edit field already shows the
    // pick.
    m_strZoom = m_wndZoom->GetString(index).utf8_string();
    ApplyZoomText();
}

void CViewToolBar::OnZoomEnter(wxCommandEvent&) {
    std::string text = m_wndZoom->GetValue().utf8_string();
    if (text.find('%') == std::string::npos) text += "%";
    m_strZoom = text;
    ApplyZoomText();
    m_pFrame->FocusImageView();
}
