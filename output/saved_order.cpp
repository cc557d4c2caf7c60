// The current page found again after the working file was rewritten in order.
#include "saved_order.h"

#include "page_store.h"

#include <algorithm>

void ReselectAfterReorder(CPageStore& store, const std::vector<int>& order, int current) {
    const auto at = std::find(order.begin(), order.end(), current);
    if (at != order.end()) store.SelectPage(int(at - order.begin()), true);
}
