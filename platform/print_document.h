// Print document: the pages of a page source, each on a PDF page the size of
// the printer's paper, placed at the top-left corner of the printable area at
// the size the source gives. Streams to a sink, so a job can be sent to the
// print server as it is written, without a temporary file.
#pragma once

#include "print_job_settings.h"
#include "print_pages.h"

#include <cstddef>
#include <cstdint>
#include <functional>

// Receives the document's bytes in order; false stops the writing.
using CPrintSink = std::function<bool(const uint8_t* data, size_t size)>;

// Writes every page of pages as one PDF. PRINT_OK; PRINT_NO_PAGES,
// PRINT_PAGE_UNREADABLE (the sink may have received part of the document),
// PRINT_WRITE_FAILED when the sink refused, PRINT_BAD_SETTINGS for a frame
// without extent.
int WritePrintDocument(const CPrintBitmapSource& pages, const CPrintPageFrame& frame, const CPrintSink& sink);
