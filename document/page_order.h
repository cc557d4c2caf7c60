// Page-order model: the display order of the document's pages, a page-store
// index for every position (0-based). The thumbnail pane and the frame show it;
// the commands and the undo history change it, and every change is announced
// to the listeners. "Changed" means the order differs from the plain 0, 1, 2, ...
#pragma once

#include <vector>

class CPageOrder;

// What changed. Positions are places in the display order; page is a page-store index.
struct CPageOrderChange {
    enum Kind {
        Reset,    // a new order of count pages (plain, or set as a whole): everything is shown afresh
        Swapped,  // the pages at first and second exchanged places; second is the one moved
        Removed,  // the page at first (which was page) left; later positions and higher pages moved down one
        Inserted, // page came in at first; later positions and the pages from page up moved up one
        Moved,    // the page at first went to second; those between moved one place towards first
        Plain,    // the pages now stand in their display order: position i holds page i, nothing else moved
    };
    Kind kind = Reset;
    int first = -1;
    int second = -1;
    int page = -1;
};

// Registered listeners are told of every change. Registration goes both ways,
// so whichever of model and listener goes first, the other forgets it.
class IPageOrderListener {
public:
    virtual void OnPageOrderChanged(const CPageOrderChange& change) = 0;

protected:
    IPageOrderListener() = default;
    virtual ~IPageOrderListener();
    IPageOrderListener(const IPageOrderListener&) = delete;
    IPageOrderListener& operator=(const IPageOrderListener&) = delete;

private:
    friend class CPageOrder;
    std::vector<CPageOrder*> m_models;
};

class CPageOrder {
public:
    CPageOrder() = default;
    ~CPageOrder();
    CPageOrder(const CPageOrder&) = delete;
    CPageOrder& operator=(const CPageOrder&) = delete;

    // The plain order of count pages.
    void Reset(int count);
    // The order as a whole (undo and redo of page-set changes). Entries that
    // are not a permutation of 0 .. size - 1 leave the order as it was; false then.
    bool SetOrder(const std::vector<int>& order);
    // Page comes into the document at position: every page index from page
    // up moves up one, as the page store's do. false outside the order.
    bool InsertPage(int position, int page);
    // Exchanges the pages at positions first and second; false outside the order.
    bool Swap(int first, int second);
    // The page at position from goes to position to, the pages between move
    // one place towards from: one change, whatever the distance. false outside the order.
    bool Move(int from, int to);
    // The page left the document: its position goes, and every higher page
    // index moves down one, as the page store's do. The position it had, or -1.
    int RemovePage(int page);
    // The working file was rewritten in display order: position i holds page i.
    void MakePlain();

    const std::vector<int>& GetOrder() const { return m_order; }
    int GetCount() const { return int(m_order.size()); }
    int PageAt(int position) const;   // -1 outside the order
    int PositionOf(int page) const;   // -1 when no position shows it
    bool IsChanged() const;

    void AddListener(IPageOrderListener& listener);
    void RemoveListener(IPageOrderListener& listener);

private:
    void Announce(const CPageOrderChange& change);

    std::vector<int> m_order;
    std::vector<IPageOrderListener*> m_listeners;  // not owned
};
