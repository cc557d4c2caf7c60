// Page printout: the interactive print (GTK's print dialog, and print
// preview) of every page of a page source, one document page per print page,
// each laid out by the sizing rule at the top-left of the printable area. The
// preview shows each page as the view paints it, at the preview's own scale.
#pragma once

#include "print_layout.h"

#include <wx/print.h>

class CPagePrintout : public wxPrintout {
public:
    // smoothBilevel: reduced 1-bit pages are grey-scaled in the preview, as
    // the view's Smooth Display shows them.
    CPagePrintout(CPrintPageSource pages, const wxString& title, bool smoothBilevel = true);

    // Pages 1..count, all of them selected.
    void GetPageInfo(int* minPage, int* maxPage, int* selPageFrom, int* selPageTo) override;
    bool HasPage(int page) override;
    // Prints document page page - 1; false (the print stops) when it cannot be read.
    bool OnPrintPage(int page) override;

private:
    CPrintPageSource m_pages;
    bool m_bSmoothBilevel;
};
