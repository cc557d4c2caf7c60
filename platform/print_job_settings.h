// Print job settings: what a print without a dialog takes from the printer
// selection (queue, copies, orientation, paper, resolution), as plain data
// shared by the application's printer selection and the CUPS printer.
#pragma once

#include <optional>
#include <string>

enum class CPrintOrientation { Portrait, Landscape };

// A paper size: its media name for CUPS and its portrait extent.
struct CPaperSize {
    std::string media;  // self-describing media name ("iso_a4_210x297mm")
    int widthHmm = 0;   // portrait width, hundredths of a millimetre
    int lengthHmm = 0;  // portrait length, hundredths of a millimetre
    bool operator==(const CPaperSize&) const = default;
};

struct CPrintJobSettings {
    std::string queue;                 // CUPS queue; empty: the default destination
    int copies = 1;                    // 1..32767
    bool collate = true;               // copies as whole documents rather than page by page
    CPrintOrientation orientation = CPrintOrientation::Portrait;
    std::optional<CPaperSize> paper;   // none: the queue's default media
    int yResolutionDpi = 0;            // 0: the queue's default resolution, else 600
};

// Result of a print without a dialog.
enum CPrintResult : int {
    PRINT_OK = 0,
    PRINT_NO_PAGES = -1,          // the page source has no page
    PRINT_PAGE_UNREADABLE = -2,   // a page could not be read; nothing is printed
    PRINT_WRITE_FAILED = -3,      // the print document could not be written or sent
    PRINT_NO_PRINTER = -4,        // no such queue, no default destination, or no server
    PRINT_SUBMIT_FAILED = -5,     // the server refused the job or its document
    PRINT_JOB_FAILED = -6,        // the job stopped, was cancelled or aborted
    PRINT_TIMEOUT = -7,           // the job had not finished when the wait ended
    PRINT_BAD_SETTINGS = -8,      // copies outside 1..32767, or a paper without extent
};

// What a print result means, in a few words (for a log line).
inline const char* PrintResultText(int result) {
    switch (result) {
        case PRINT_OK: return "printed";
        case PRINT_NO_PAGES: return "the document has no page";
        case PRINT_PAGE_UNREADABLE: return "a page could not be read";
        case PRINT_WRITE_FAILED: return "the print document could not be written or sent";
        case PRINT_NO_PRINTER: return "no such printer, no default printer, or no print server";
        case PRINT_SUBMIT_FAILED: return "the print server refused the job";
        case PRINT_JOB_FAILED: return "the job stopped or was cancelled";
        case PRINT_TIMEOUT: return "the job had not finished in time";
        case PRINT_BAD_SETTINGS: return "the printer settings cannot be printed with";
    }
    return "unknown result";
}
