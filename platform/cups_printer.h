// Printing without a dialog: the pages of a page source, laid out on the
// queue's paper at the extent the source gives, rendered into one PDF print
// document and submitted to CUPS through libcups, then waited for until the
// job ends.
// The server is libcups' own choice: CUPS_SERVER, cupsSetServer or client.conf.
#pragma once

#include "print_document.h"
#include "print_job_settings.h"

#include <string>
#include <vector>

// Printer resolution taken when neither the settings nor the queue give one.
inline constexpr int CUPS_DEFAULT_RESOLUTION_DPI = 600;
// How long a job may take to finish before PRINT_TIMEOUT, milliseconds.
inline constexpr int CUPS_DEFAULT_JOB_WAIT_MS = 120000;

// The paper and printable area a job on settings' queue prints on: the
// settings' paper (else the queue's default media, else A4) with the queue's
// margins for it (none when the queue does not tell), turned for landscape,
// at the settings' resolution (else the queue's default, else 600 dpi).
// media receives the media name the job asks for. PRINT_OK, PRINT_NO_PRINTER
// or PRINT_BAD_SETTINGS.
int ResolveCupsPageFrame(const CPrintJobSettings& settings, CPrintPageFrame& frame, std::string& media);

// Prints every page as one job titled title (UTF-8) with settings' copies,
// and waits at most waitMs for the job to end. PRINT_OK once the server
// reports the job completed; otherwise a CPrintResult (a job the server had
// accepted is cancelled when its document could not be completed). When the
// print system gave a reason for a failure (no server, no such queue, a
// refused or stopped job), reason (when given) receives it as it said it.
int PrintPagesToCups(const CPrintBitmapSource& pages, const CPrintJobSettings& settings, const std::string& title,
                     int waitMs = CUPS_DEFAULT_JOB_WAIT_MS, std::string* reason = nullptr);

// The print queues the server offers (no instances), in its order; empty when
// no server answers. defaultQueue (when given) receives the default one's
// name, or stays as it is when there is none.
std::vector<std::string> ListCupsQueues(std::string* defaultQueue = nullptr);
