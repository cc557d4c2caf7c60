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

class CSaveAsCommand {
public:
    explicit CSaveAsCommand(ISaveHost& host) : m_host(host) {}
    CSaveAsCommand(const CSaveAsCommand&) = delete;
    CSaveAsCommand& operator=(const CSaveAsCommand&) = delete;

    void Run();

private:
    // Shows the message of a setting that could not be read; the hand-over goes on.
    void CheckSettings();
    // On its own: the file to write, asked with the desktop's save dialog
    // (".tif" added to a name without an extension); false when cancelled.
    bool AskTarget(const std::string& documentPath, std::string& target);
    // Writes the rewritten working file over target atomically, as Save does.
    void WriteTarget(const std::string& workPath, const std::string& target);
    // The working file could not be made ready (what: a STR_FAILED_ text):
    // message 351 with the system's reason; the session keeps everything.
    void ReportFailure(const CPageStore& store, int what);
    ISaveHost& m_host;
};
