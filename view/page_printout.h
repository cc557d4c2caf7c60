// Page printout: the interactive print (GTK's print dialog, and print
// preview) of every page of a page source, one document page per print page,
// each laid out by the sizing rule at the top-left of the printable area.
#pragma once

#include "print_layout.h"

#include <wx/print.h>

class CPagePrintout : public wxPrintout {
public:
    CPagePrintout(CPrintPageSource pages, const wxString& title);

    // Pages 1..count, all of them selected.
    void GetPageInfo(int* minPage, int* maxPage, int* selPageFrom, int* selPageTo) override;
    bool HasPage(int page) override;
    // Prints document page page - 1; false (the print stops) when it cannot be read.
    bool OnPrintPage(int page) override;

private:
    CPrintPageSource m_pages;
};
