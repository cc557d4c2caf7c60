// Print setup dialog: its controls, laid out by sizers, filled from the
// current choice and read back on OK.
#include "print_setup_dialog.h"

#include "message_ids.h"
#include "printer_settings.h"
#include "string_table.h"

#include <wx/choice.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <iterator>

namespace {

// Ties a dmPaperSize code to the string-table id of its label. Row i of kPapers is entry i + 1 of
// the paper list, both when the list is filled and when GetChoice reads it, so a row can be added
// or moved without touching either place.
struct PaperEntry {
    int dmPaper;
    int textId;
};
// The papers offered after "as the printer is set up", in this order.
constexpr PaperEntry kPapers[] = {
    {DMPAPER_A4, TEXT_PAPER_A4}, {DMPAPER_LETTER, TEXT_PAPER_LETTER}, {DMPAPER_LEGAL, TEXT_PAPER_LEGAL},
    {DMPAPER_A3, TEXT_PAPER_A3}, {DMPAPER_A5, TEXT_PAPER_A5},
};

wxString Text(int id) { return wxString::FromUTF8(LoadStringText(id)); }

}  // namespace

// Each list starts with a fixed entry for "no particular choice", so real entries begin at 1;
// GetChoice relies on the same shift.
CPrintSetupDlg::CPrintSetupDlg(wxWindow* parent, const CPrintSetupChoice& current,
                               const std::vector<std::string>& queues)
    : wxDialog(parent, wxID_ANY, Text(TEXT_PRINT_SETUP_TITLE)), m_queues(queues) {
    // A current queue that is not offered gets an entry of its own. Only the member copy grows;
    // the queues parameter still holds just the printers passed in.
    if (!current.queue.empty() && std::find(m_queues.begin(), m_queues.end(), current.queue) == m_queues.end())
        m_queues.push_back(current.queue);

    wxArrayString printers;
    printers.Add(Text(TEXT_PRINT_SETUP_DEFAULT_PRINTER));
    for (const std::string& queue : m_queues) printers.Add(wxString::FromUTF8(queue));
    m_pPrinter = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, printers, 0, wxDefaultValidator, "printer");
    const auto at = std::find(m_queues.begin(), m_queues.end(), current.queue);
    // Entry 0 is the default printer. With queues "a" and "b" and "b" current, the distance is 1
    // and entry 2 is selected.
    m_pPrinter->SetSelection(current.queue.empty() || at == m_queues.end() ? 0 : int(at - m_queues.begin()) + 1);

    wxArrayString papers;
    papers.Add(Text(TEXT_PRINT_SETUP_PRINTER_PAPER));
    // Stays 0 when the current choice has no paper size, since an empty optional equals no code,
    // or when its code is not in kPapers.
    int paperAt = 0;
    for (size_t i = 0; i < std::size(kPapers); ++i) {
        papers.Add(Text(kPapers[i].textId));
        if (current.paperSize == kPapers[i].dmPaper) paperAt = int(i) + 1;
    }
    m_pPaper = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, papers, 0, wxDefaultValidator, "paper");
    m_pPaper->SetSelection(paperAt);

    // The order counts: index 1 must stay landscape, as both the selection below and GetChoice
    // test for it.
    const wxString orientations[] = {Text(TEXT_PRINT_SETUP_PORTRAIT), Text(TEXT_PRINT_SETUP_LANDSCAPE)};
    m_pOrientation = new wxRadioBox(this, wxID_ANY, Text(TEXT_PRINT_SETUP_ORIENTATION), wxDefaultPosition,
                                    wxDefaultSize, 2, orientations, 1, wxRA_SPECIFY_ROWS, wxDefaultValidator,
                                    "orientation");
    m_pOrientation->SetSelection(current.orientation == CPrintOrientation::Landscape ? 1 : 0);

    auto* grid = new wxFlexGridSizer(2, wxSize(8, 8));
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, wxID_ANY, Text(TEXT_PRINT_SETUP_PRINTER)), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_pPrinter, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_ANY, Text(TEXT_PRINT_SETUP_PAPER)), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_pPaper, 1, wxEXPAND);
    auto* top = new wxBoxSizer(wxVERTICAL);
    // Tests the parameter, not m_queues, which may hold the current queue added above; the notice
    // thus appears even then.
    if (queues.empty())
        top->Add(new wxStaticText(this, wxID_ANY, Text(TEXT_PRINT_SETUP_NO_PRINTER)), 0, wxALL, 10);
    top->Add(grid, 0, wxEXPAND | wxALL, 10);
    top->Add(m_pOrientation, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    // OK keeps the choice, Cancel drops it; there is nothing to print here.
    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 10);
    // Fitting comes after everything is added, and centring after fitting, because it needs the
    // final size.
    SetSizerAndFit(top);
    CentreOnParent();
}

// Turns the selected entries back into a choice. Entry 0 or no selection (-1) leaves queue empty
// and paperSize unset; the upper bounds keep the shifted index inside its table.
CPrintSetupChoice CPrintSetupDlg::GetChoice() const {
    CPrintSetupChoice choice;
    const int printer = m_pPrinter->GetSelection();
    if (printer > 0 && size_t(printer) <= m_queues.size()) choice.queue = m_queues[size_t(printer) - 1];
    const int paper = m_pPaper->GetSelection();
    if (paper > 0 && size_t(paper) <= std::size(kPapers)) choice.paperSize = kPapers[size_t(paper) - 1].dmPaper;
    choice.orientation = m_pOrientation->GetSelection() == 1 ? CPrintOrientation::Landscape : CPrintOrientation::Portrait;
    return choice;
}
