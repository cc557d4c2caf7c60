// The status bar's fields: the stretching field for menu help and the
// progress of long commands, then the current page (its position in the
// display order of n), the zoom, the page's size in pixels, its resolution
// and its colour depth. The frame feeds it from the view's announcements.
#pragma once

#include <wx/statusbr.h>

#include <string>
#include <vector>

class CPageImage;

// The frame's status bar. A text set in a field is drawn with the next paint,
// not at once: drawing at once makes the toolkit paint everything else the
// window has pending along with it, a page change sets several fields, and
// the page itself would be drawn twice. Progress is drawn at once by asking.
class CStatusBar : public wxStatusBar {
public:
    explicit CStatusBar(wxWindow* parent) : wxStatusBar(parent, wxID_ANY, wxSTB_DEFAULT_STYLE) {}

protected:
    void DoUpdateStatusText(int field) override;
};

// What the page fields show; position and count are 1-based / page counts.
struct StatusPage {
    const CPageImage* image = nullptr;  // null: no page, the page fields are empty
    int position = 0;                   // 1-based place in the display order
    int count = 0;
    std::string zoomText;               // as the zoom box shows it
};

enum StatusField { STATUS_HELP, STATUS_PAGE, STATUS_ZOOM, STATUS_SIZE, STATUS_RESOLUTION, STATUS_DEPTH, STATUS_FIELD_COUNT };

class CStatusFields {
public:
    // bar is the frame's, owned by the toolkit; it gets the fields here.
    explicit CStatusFields(wxStatusBar& bar);
    CStatusFields(const CStatusFields&) = delete;
    CStatusFields& operator=(const CStatusFields&) = delete;

    void ShowPage(const StatusPage& page);
    // Shown and drawn at once, as the command holding the event loop goes on;
    // empty clears the field.
    void ShowProgress(const std::string& text);

private:
    wxStatusBar& m_bar;
    std::vector<std::string> m_shown;  // the page fields' texts now shown
};
