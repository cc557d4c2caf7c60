// Save: merges the pending paste windows and eraser strokes, writes the pages
// over the document file (atomically, compacted) in display order, clears the
// history and shows the pages in their plain order again. When the document
// file has gone, the user is told and the pages go to the suite by Save As.
#pragma once

class CSaveAsCommand;
class ISaveHost;

class CSaveCommand {
public:
    CSaveCommand(ISaveHost& host, CSaveAsCommand& saveAs) : m_host(host), m_saveAs(saveAs) {}
    CSaveCommand(const CSaveCommand&) = delete;
    CSaveCommand& operator=(const CSaveCommand&) = delete;

    void Run();
    // A document the suite lets save, with changes.
    bool CanRun() const;

private:
    ISaveHost& m_host;
    CSaveAsCommand& m_saveAs;
};
