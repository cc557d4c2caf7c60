// The status bar's page fields and progress line.
#include "status_fields.h"

#include "message_ids.h"
#include "page_image.h"
#include "string_table.h"

#include <wx/statusbr.h>

namespace {

// The field shows one number when both directions agree: 300 by 300 gives the single-value text
// with 300, 300 by 600 the two-value text.
std::string ResolutionText(const CPageImage& image) {
    const int x = image.GetXResolution(), y = image.GetYResolution();
    // One missing direction is enough to leave the field empty, and ShowPage then gives it no
    // width.
    if (x <= 0 || y <= 0) return std::string();
    if (x == y) return FormatStringText(TEXT_STATUS_RESOLUTION, {std::to_string(x)});
    return FormatStringText(TEXT_STATUS_RESOLUTION_XY, {std::to_string(x), std::to_string(y)});
}

std::string DepthText(const CPageImage& image) {
    const int bits = image.GetBitsPerPixel();
    // The bit count is tested before IsGray(), so a 1-bit image gets the bilevel text whatever
    // IsGray() says.
    const int id = bits == 1 ? TEXT_STATUS_DEPTH_BILEVEL : image.IsGray() ? TEXT_STATUS_DEPTH_GREY : TEXT_STATUS_DEPTH_COLOUR;
    return FormatStringText(id, {std::to_string(bits)});
}

// The texts of the page fields, STATUS_PAGE .. STATUS_DEPTH, in that order.
std::vector<std::string> StatusPageTexts(const StatusPage& page) {
    // Returns 6 - 1 = 5 empty texts, as many as the list below, so ShowPage clears every page
    // field.
    if (!page.image || !page.image->HasBitmap() || page.count <= 0)
        return std::vector<std::string>(STATUS_FIELD_COUNT - STATUS_PAGE);
    const CPageImage& image = *page.image;
    return {FormatStringText(TEXT_STATUS_PAGE, {std::to_string(page.position), std::to_string(page.count)}),
            FormatStringText(TEXT_STATUS_ZOOM, {page.zoomText}),
            FormatStringText(TEXT_STATUS_SIZE, {std::to_string(image.GetWidth()), std::to_string(image.GetHeight())}),
            ResolutionText(image), DepthText(image)};
}

}  // namespace

void CStatusBar::DoUpdateStatusText(int field) {
    wxRect rect;
    if (GetFieldRect(field, rect)) RefreshRect(rect);
}

CStatusFields::CStatusFields(wxStatusBar& bar) : m_bar(bar) {
    std::vector<int> widths(STATUS_FIELD_COUNT, 0);
    // A negative width takes a share of the space left over; the page fields stay at 0 until
    // ShowPage measures their texts.
    widths[STATUS_HELP] = -1;
    m_bar.SetFieldsCount(STATUS_FIELD_COUNT, widths.data());
}

void CStatusFields::ShowPage(const StatusPage& page) {
    const std::vector<std::string> texts = StatusPageTexts(page);
    // m_shown starts with no elements, so the first call gets past this test even when there is no
    // page.
    if (texts == m_shown) return;
    m_shown = texts;
    // Each page field is as wide as its text, plus the field's own margins.
    std::vector<int> widths(STATUS_FIELD_COUNT, -1);
    // Fills widths 1 to 5; element 0, STATUS_HELP, keeps its -1 and goes on stretching.
    for (size_t i = 0; i < texts.size(); ++i) {
        const wxString text = wxString::FromUTF8(texts[i]);
        widths[STATUS_PAGE + i] = text.empty() ? 0 : m_bar.GetTextExtent(text).x + m_bar.FromDIP(16);
    }
    // The widths go first, so that the rectangles DoUpdateStatusText invalidates for the new texts
    // are those of the new layout.
    m_bar.SetStatusWidths(STATUS_FIELD_COUNT, widths.data());
    for (size_t i = 0; i < texts.size(); ++i) m_bar.SetStatusText(wxString::FromUTF8(texts[i]), int(STATUS_PAGE + i));
}

void CStatusFields::ShowProgress(const std::string& text) {
    m_bar.SetStatusText(wxString::FromUTF8(text), STATUS_HELP);
    // With a CStatusBar, SetStatusText has only invalidated the field; this paints it before
    // returning.
    m_bar.Update();
}
