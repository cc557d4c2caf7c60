// Print setup: the page-and-printer setup dialog of File > Print Setup. It
// chooses the printer (a print queue, or the system's default), the paper and
// the orientation that later prints use; it prints nothing itself.
#pragma once

#include "print_job_settings.h"

#include <wx/dialog.h>

#include <optional>
#include <string>
#include <vector>

class wxChoice;
class wxRadioBox;

// What the dialog shows and gives back.
struct CPrintSetupChoice {
    std::string queue;                 // empty: the system's default printer
    std::optional<int> paperSize;      // dmPaperSize code; none: as the printer is set up
    CPrintOrientation orientation = CPrintOrientation::Portrait;
};

class CPrintSetupDlg : public wxDialog {
public:
    // queues: the printers offered (a current queue among none of them is
    // offered as well, so that OK keeps it).
    CPrintSetupDlg(wxWindow* parent, const CPrintSetupChoice& current, const std::vector<std::string>& queues);

    CPrintSetupChoice GetChoice() const;

private:
    std::vector<std::string> m_queues;     // entry i + 1 of the printer list
    wxChoice* m_pPrinter = nullptr;
    wxChoice* m_pPaper = nullptr;
    wxRadioBox* m_pOrientation = nullptr;
};
