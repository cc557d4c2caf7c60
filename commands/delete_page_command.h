// Delete: with the selection rectangle shown it erases the selection;
// otherwise, after the question (message 135), it removes the current page
// from the document as one page-set undo step, and its follower in the display
// order becomes current.
#pragma once

class IPageCommandHost;

class CDeletePageCommand {
public:
    explicit CDeletePageCommand(IPageCommandHost& host) : m_host(host) {}
    CDeletePageCommand(const CDeletePageCommand&) = delete;
    CDeletePageCommand& operator=(const CDeletePageCommand&) = delete;

    void Run();
    bool CanRun() const;
    // Removes the current page without a question, as one page-set undo step
    // (Cut Page too); the paste windows are dropped first. false when the
    // page stayed.
    bool DeleteCurrentPage();

private:
    IPageCommandHost& m_host;
};
