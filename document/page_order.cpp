// Page-order model: the order itself, its changes and their announcement.
#include "page_order.h"

#include <algorithm>
#include <numeric>

// Keeps the display order as a list of page indices and tells registered listeners about each
// change. Changing methods check their arguments first, then edit m_order, then call Announce, so
// listeners see the finished order and a rejected call announces nothing. The list stays a
// permutation of 0 to count - 1, which is why inserting or removing a page renumbers the others.
// Model and listener hold pointers to each other, and either destructor removes them from the
// other side.
IPageOrderListener::~IPageOrderListener() {
    // Copied: RemoveListener edits m_models.
    const std::vector<CPageOrder*> models = m_models;
    for (CPageOrder* model : models) model->RemoveListener(*this);
}

CPageOrder::~CPageOrder() {
    // Edits the listener's list directly, because RemoveListener would change m_listeners during
    // this loop.
    for (IPageOrderListener* listener : m_listeners) std::erase(listener->m_models, this);
}

void CPageOrder::Reset(int count) {
    m_order.resize(size_t(std::max(count, 0)));
    std::iota(m_order.begin(), m_order.end(), 0);
    Announce({CPageOrderChange::Reset, -1, -1, -1});
}

bool CPageOrder::SetOrder(const std::vector<int>& order) {
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    // Sorted, a permutation reads 0, 1, 2, ...; {0, 0, 1} fails at index 1. The new order may have
    // another length than the old one.
    for (size_t i = 0; i < sorted.size(); ++i)
        if (sorted[i] != int(i)) return false;
    m_order = order;
    Announce({CPageOrderChange::Reset, -1, -1, -1});
    return true;
}

bool CPageOrder::InsertPage(int position, int page) {
    if (position < 0 || position > GetCount() || page < 0 || page > GetCount()) return false;
    // Renumbered before the insertion, or the new entry would be raised too. Inserting page 1 at
    // position 1 of {2, 0, 1} gives {3, 0, 2}, then {3, 1, 0, 2}.
    for (int& p : m_order)
        if (p >= page) ++p;
    m_order.insert(m_order.begin() + position, page);
    Announce({CPageOrderChange::Inserted, position, -1, page});
    return true;
}

bool CPageOrder::Swap(int first, int second) {
    const int count = GetCount();
    if (first < 0 || second < 0 || first >= count || second >= count) return false;
    std::swap(m_order[size_t(first)], m_order[size_t(second)]);
    Announce({CPageOrderChange::Swapped, first, second, -1});
    return true;
}

bool CPageOrder::Move(int from, int to) {
    const int count = GetCount();
    if (from < 0 || to < 0 || from >= count || to >= count) return false;
    // Moving 0 to 2 turns {0, 1, 2, 3} into {1, 2, 0, 3}; moving 3 to 1 gives {0, 3, 1, 2}.
    if (from < to)
        std::rotate(m_order.begin() + from, m_order.begin() + from + 1, m_order.begin() + to + 1);
    else
        std::rotate(m_order.begin() + to, m_order.begin() + from, m_order.begin() + from + 1);
    Announce({CPageOrderChange::Moved, from, to, -1});
    return true;
}

int CPageOrder::RemovePage(int page) {
    const int position = PositionOf(page);
    if (position < 0) return -1;
    m_order.erase(m_order.begin() + position);
    // Closes the gap in the numbering: {3, 1, 0, 2} without page 1 is {3, 0, 2}, then {2, 0, 1},
    // the reverse of InsertPage.
    for (int& p : m_order)
        if (p > page) --p;
    Announce({CPageOrderChange::Removed, position, -1, page});
    return position;
}

void CPageOrder::MakePlain() {
    std::iota(m_order.begin(), m_order.end(), 0);
    // The same list as after Reset with an equal count, but announced as Plain, so listeners can
    // tell the two apart.
    Announce({CPageOrderChange::Plain, -1, -1, -1});
}

int CPageOrder::PageAt(int position) const {
    return position >= 0 && position < GetCount() ? m_order[size_t(position)] : -1;
}

int CPageOrder::PositionOf(int page) const {
    const auto at = std::find(m_order.begin(), m_order.end(), page);
    return at == m_order.end() ? -1 : int(at - m_order.begin());
}

bool CPageOrder::IsChanged() const {
    for (size_t i = 0; i < m_order.size(); ++i)
        if (m_order[i] != int(i)) return true;
    return false;
}

void CPageOrder::AddListener(IPageOrderListener& listener) {
    // A second registration is ignored, so a listener hears each change once.
    if (std::find(m_listeners.begin(), m_listeners.end(), &listener) != m_listeners.end()) return;
    m_listeners.push_back(&listener);
    listener.m_models.push_back(this);
}

void CPageOrder::RemoveListener(IPageOrderListener& listener) {
    std::erase(m_listeners, &listener);
    std::erase(listener.m_models, this);
}

void CPageOrder::Announce(const CPageOrderChange& change) {
    // Copied: a listener may register or leave while it is told.
    const std::vector<IPageOrderListener*> listeners = m_listeners;
    // The copy may hold a listener that has left or been destroyed meanwhile, so its pointer is
    // looked up in the live list before use. One added during the loop first hears the next
    // change.
    for (IPageOrderListener* listener : listeners)
        if (std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end())
            listener->OnPageOrderChanged(change);
}
