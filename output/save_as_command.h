// Save As: keeps the document file as it is and hands the edited working copy
// to the suite as a 520-byte copy-data block (dwData 2): the pages rewritten in
// display order, paste windows and strokes burnt in, the history cleared. It
// waits for the working copy first, as until then the working path names the
// document file itself.
#pragma once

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
    ISaveHost& m_host;
};
