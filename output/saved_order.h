// After Save or Save As rewrote the working file in display order, the page in
// memory (formerly at index current) stands at a new index; it is read from
// there so that the store's current index and the page shown agree again.
#pragma once

#include <vector>

class CPageStore;

void ReselectAfterReorder(CPageStore& store, const std::vector<int>& order, int current);
