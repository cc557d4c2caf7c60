// Save As: keeps the document file as it is and hands the edited working copy
// to the suite as a 520-byte copy-data block (dwData 2): the pages rewritten in
// display order, paste windows and strokes burnt in, the history cleared. It
// waits for the working copy first, as until then the working path names the
// document file itself. A working file that cannot be made complete is not
// handed over: the session keeps every change. Started on its own, the editor instead writes the
// edited working copy to a file the user chooses in the desktop's save dialog.
#pragma once

#include <string>

class CPageStore;
class ISaveHost;

// Whether bringing the edits in rewrites the working file in display order
// even when that is the plain order (Save As always rewrites it).
enum class OrderRewrite { Always, WhenReordered };

class CSaveAsCommand {
public:
    explicit CSaveAsCommand(ISaveHost& host) : m_host(host) {}
    CSaveAsCommand(const CSaveAsCommand&) = delete;
    CSaveAsCommand& operator=(const CSaveAsCommand&) = delete;

    void Run();

    // Until the background copy is there the working path names the document
    // file itself, which must never be rewritten: waits for the copy, the
    // windows closed to input. False when there is no copy to work on.
    bool WaitForWorkCopy();
    // The edits held beside the pages brought in: strokes burnt in, the
    // working file rewritten in display order, paste windows merged. False,
    // told and nothing moved, while the current page cannot be written back.
    bool MergeEdits(OrderRewrite rewrite);
    // The edited document into the working path + suffix (empty: the working
    // file itself): the edits merged, every page written (SaveCopyAs), the
    // history cleared. Gives SaveCopyAs's result and the path written; a
    // failure is told, and the history kept.
    int WriteEditedCopy(const std::string& suffix, OrderRewrite rewrite, std::string& target);

private:
    // The working file could not be made ready (what: a STR_FAILED_ text):
    // message 351 with the system's reason; the session keeps everything.
    void ReportFailure(const CPageStore& store, int what);
    // Shows the message of a setting that could not be read; the hand-over goes on.
    void CheckSettings();
    // On its own: the file to write, asked with the desktop's save dialog
    // (".tif" added to a name without an extension); false when cancelled.
    bool AskTarget(const std::string& documentPath, std::string& target);
    // Writes the rewritten working file over target atomically, as Save does.
    void WriteTarget(const std::string& workPath, const std::string& target);
    ISaveHost& m_host;
};
