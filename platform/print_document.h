// Print document: the pages of a page source, each on a PDF page the size of
// the printer's paper, placed at the top-left corner of the printable area at
// the size the sizing rule gives. Streams to a sink, so a job can be sent to
// the print server as it is written, without a temporary file.
#pragma once

#include "print_job_settings.h"
#include "print_layout.h"

#include <cstddef>
#include <cstdint>
#include <functional>

// The paper and its printable area as the printer has them.
struct CPrintPageFrame {
    double paperWidthPt = 0;      // PDF page, points (1/72 inch), orientation applied
    double paperHeightPt = 0;
    double printableLeftPt = 0;   // printable area's offset from the paper's top-left corner, points
    double printableTopPt = 0;
    int printableWidth = 0;       // printer pixels
    int printableHeight = 0;
    int resolutionDpi = 0;        // printer pixels per inch on both axes
};

// Receives the document's bytes in order; false stops the writing.
using CPrintSink = std::function<bool(const uint8_t* data, size_t size)>;

// Writes every page of pages as one PDF. PRINT_OK; PRINT_NO_PAGES,
// PRINT_PAGE_UNREADABLE (the sink may have received part of the document),
// PRINT_WRITE_FAILED when the sink refused, PRINT_BAD_SETTINGS for a frame
// without extent.
int WritePrintDocument(const CPrintPageSource& pages, const CPrintPageFrame& frame, const CPrintSink& sink);
