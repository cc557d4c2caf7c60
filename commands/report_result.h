// Result reporting of the page commands: the message that each failure code of
// a library-based page operation shows (dropping the undo step the failed
// command recorded), the readiness check before any page-changing command, and
// the resolution limits of the straightening and enhancement commands.
#pragma once

class CEditHistory;

// A listed failure code shows its message (caption 184, stop icon), drops the
// newest undo step of history and gives true. Every other result (0, negative,
// unlisted) shows nothing, keeps the step and gives false: the operation counts
// as done, and the caller then burns the page's pending eraser strokes.
bool ReportResult(int result, CEditHistory& history);

// Message 191 (caption 184, exclamation icon) while the working copy is not
// ready; gives ready.
bool CheckWorkCopyReady(bool ready);

// Lowest horizontal page resolutions the processing libraries accept.
enum class ResolutionLimit {
    Dpi100,  // automatic deskew, deskew by angle, document enhancements A, C, combined: string 164
    Dpi200,  // document enhancement B: string 179
};

// Its message (caption 184, stop icon) when xResolutionDpi is below the limit;
// gives whether the page is accepted.
bool CheckResolution(int xResolutionDpi, ResolutionLimit limit);
