// Page navigation and page moving: First, Previous, Next and Last Page go to a
// position of the display order and make its page current; Move Page Up and
// Down exchange the focused page with its neighbour, as one undo step. Both
// ask first when open paste windows would be left (message 198).
#pragma once

class IPageCommandHost;

class CPageNavigation {
public:
    explicit CPageNavigation(IPageCommandHost& host) : m_host(host) {}
    CPageNavigation(const CPageNavigation&) = delete;
    CPageNavigation& operator=(const CPageNavigation&) = delete;

    // commandId: ID_PAGE_FIRST, ID_PAGE_PREVIOUS, ID_PAGE_NEXT or ID_PAGE_LAST.
    void Navigate(int commandId);
    bool CanGoBack() const;      // First and Previous
    bool CanGoForward() const;   // Next and Last

    // direction: 1 one place forward, 0 one place back.
    void MoveFocusedPage(int direction);
    bool CanMove(int direction) const;

    // Asks message 198 while paste windows are open; false when the user declined.
    bool AgreeToLeavePastes();

private:
    IPageCommandHost& m_host;
};
