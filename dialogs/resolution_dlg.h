// Size and resolution (template 149): the page's width and height in a chosen
// unit (millimetres, inches or pixels), in pixels, and its resolution, all
// linked, so that typing in one field rewrites the others at once. A value
// out of range is reported while typing (at once when it is too large or not
// a number, on OK when it is too small, as more typing may complete it) and
// again on OK; the dialog closes with OK only when every value is in range.
#pragma once

#include "adjustment_dialog.h"
#include "resolution_fields.h"

#include <array>

class CPageImage;
class wxChoice;
class wxTextCtrl;

class CResolutionDlg : public CAdjustmentDialog {
public:
    // page: the current page, read when the dialog opens, not kept.
    CResolutionDlg(const CPageImage& page, wxWindow* parent);

    // After OK: the new size in pixels and resolution (dots per inch).
    void GetResult(int& widthPx, int& heightPx, int& dpi) const { m_fields.GetResult(widthPx, heightPx, dpi); }

private:
    wxTextCtrl* Field(ResolutionField field) const { return m_pTexts[size_t(field)]; }
    ResolutionField FieldOf(int controlId) const;
    void ReadControls();
    // Writes the texts that differ from what the fields show (without
    // reporting them as typed) and the unit lists.
    void LoadControls();
    // The message (caption 184, stop icon), then the field focused with its text selected.
    void Report(int message, ResolutionField field);
    // The resolution must be in range before another field or a unit changes.
    bool CheckDpiFirst();
    // The typing checks of the typed field and then of the fields rewritten
    // from it; the first one to report is reported.
    void CheckAfterEdit(ResolutionField typed, bool parsed, const std::array<bool, RESOLUTION_FIELD_COUNT>& rewritten);

    void OnText(wxCommandEvent& event);
    void OnMaxLength(wxCommandEvent& event);
    void OnUnit(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);

    CResolutionFields m_fields;
    std::array<wxTextCtrl*, RESOLUTION_FIELD_COUNT> m_pTexts{};
    wxChoice* m_pWidthUnit = nullptr;
    wxChoice* m_pHeightUnit = nullptr;
    bool m_bDpiReportPending = false;
};
