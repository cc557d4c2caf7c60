// Page-order model: removal renumbers the later pages as the page store does,
// whole orders are taken only as permutations, "changed" means "not plain",
// and listeners hear every change, whichever of model and listener goes first.
#include "page_order.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Drives a CPageOrder through its operations and compares the resulting list of page numbers and
// the changes that reach a listener. Ordered first resets the model to as many pages as the wanted
// list has, then sets that list; the Recorder is added only afterwards in those tests, so it holds
// nothing but the change under test. Position and page are different things: in {2, 0, 1, 3}
// position 0 shows page 2. A refused operation must leave both the list and the recorder as they
// were.
struct Recorder : IPageOrderListener {
    void OnPageOrderChanged(const CPageOrderChange& change) override { changes.push_back(change); }
    std::vector<CPageOrderChange> changes;
};

CPageOrder& Ordered(CPageOrder& order, const std::vector<int>& pages) {
    // SetOrder accepts a permutation of the pages the model already has, so the count has to be
    // set first.
    order.Reset(int(pages.size()));
    EXPECT_TRUE(order.SetOrder(pages));
    return order;
}

}  // namespace

TEST(PageOrder, RemovingAPageRenumbersTheLaterPages) {
    const struct {
        int page;
        int position;
        std::vector<int> after;
    } cases[] = {
        {3, 3, {2, 0, 1}},     // the last position
        {2, 0, {0, 1, 2}},     // page 3 becomes 2
        {0, 1, {1, 0, 2}},     // every page moves down
        {4, -1, {2, 0, 1, 3}}, // no such page: nothing changes
        {-1, -1, {2, 0, 1, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        CPageOrder order;
        Ordered(order, {2, 0, 1, 3});
        Recorder recorder;
        order.AddListener(recorder);
        // The result is the position the page had, or -1. Page 0 sits at position 1 of {2, 0, 1,
        // 3}; without it {2, 1, 3} remains, and each number drops by one to {1, 0, 2}.
        EXPECT_EQ(order.RemovePage(c.page), c.position);
        EXPECT_EQ(order.GetOrder(), c.after);
        if (c.position >= 0) {
            ASSERT_EQ(recorder.changes.size(), 1u);
            EXPECT_EQ(recorder.changes[0].kind, CPageOrderChange::Removed);
            EXPECT_EQ(recorder.changes[0].first, c.position);
            EXPECT_EQ(recorder.changes[0].page, c.page);
        } else {
            EXPECT_TRUE(recorder.changes.empty());
        }
    }
}

TEST(PageOrder, APageComingInOrMovingIsOneChangeWhateverTheDistance) {
    // From {2, 0, 1, 3}: a page comes in, the pages from it up one higher; or a page moves.
    using Op = std::function<bool(CPageOrder&)>;
    // InsertPage takes the position first, then the page. InsertPage(3, 2) raises {2, 0, 1, 3} to
    // {3, 0, 1, 4} and puts page 2 at position 3, giving {3, 0, 1, 2, 4}. The target of Move is
    // the position in the finished list: Move(0, 3) takes 2 from the front and ends in {0, 1, 3,
    // 2}.
    const struct {
        Op change;
        std::vector<int> after;
        // The fields stand in the order kind, first, second, page; one that the operation has no
        // use for is -1.
        CPageOrderChange told;
    } cases[] = {
        {[](CPageOrder& o) { return o.InsertPage(2, 4); }, {2, 0, 4, 1, 3}, {CPageOrderChange::Inserted, 2, -1, 4}},
        {[](CPageOrder& o) { return o.InsertPage(3, 2); }, {3, 0, 1, 2, 4}, {CPageOrderChange::Inserted, 3, -1, 2}},
        {[](CPageOrder& o) { return o.InsertPage(0, 0); }, {0, 3, 1, 2, 4}, {CPageOrderChange::Inserted, 0, -1, 0}},
        {[](CPageOrder& o) { return o.Move(0, 3); }, {0, 1, 3, 2}, {CPageOrderChange::Moved, 0, 3, -1}},
        {[](CPageOrder& o) { return o.Move(3, 0); }, {3, 2, 0, 1}, {CPageOrderChange::Moved, 3, 0, -1}},
        {[](CPageOrder& o) { return o.Move(1, 2); }, {2, 1, 0, 3}, {CPageOrderChange::Moved, 1, 2, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.after));
        CPageOrder order;
        Ordered(order, {2, 0, 1, 3});
        Recorder recorder;
        order.AddListener(recorder);
        ASSERT_TRUE(c.change(order));
        EXPECT_EQ(order.GetOrder(), c.after);
        ASSERT_EQ(recorder.changes.size(), 1u);
        EXPECT_EQ(recorder.changes[0].kind, c.told.kind);
        EXPECT_EQ(recorder.changes[0].first, c.told.first);
        EXPECT_EQ(recorder.changes[0].second, c.told.second);
        EXPECT_EQ(recorder.changes[0].page, c.told.page);
    }
    // Outside the order: nothing changes, nothing is told.
    for (const Op& refused : std::vector<Op>{[](CPageOrder& o) { return o.InsertPage(5, 0); },
                                             [](CPageOrder& o) { return o.InsertPage(0, 5); },
                                             [](CPageOrder& o) { return o.Move(0, 4); },
                                             [](CPageOrder& o) { return o.Move(-1, 0); }}) {
        CPageOrder order;
        Ordered(order, {2, 0, 1, 3});
        Recorder recorder;
        order.AddListener(recorder);
        // Four pages are numbered 0 to 3, so a new one may be page 4 but not 5, and 4 is already
        // past the last target of a move.
        EXPECT_FALSE(refused(order));
        EXPECT_EQ(order.GetOrder(), (std::vector<int>{2, 0, 1, 3}));
        EXPECT_TRUE(recorder.changes.empty());
    }
}

TEST(PageOrder, OnlyPermutationsAreTakenAsAWhole) {
    CPageOrder order;
    order.Reset(3);
    EXPECT_FALSE(order.IsChanged());
    // A duplicate, a number past the end and a negative one: all three lists have the right
    // length, so a check of the length alone would let them through.
    for (const std::vector<int>& bad : {std::vector<int>{0, 0, 1}, {0, 1, 3}, {-1, 0, 1}}) {
        EXPECT_FALSE(order.SetOrder(bad));
        EXPECT_EQ(order.GetOrder(), (std::vector<int>{0, 1, 2}));
    }
    EXPECT_TRUE(order.SetOrder({2, 0, 1}));
    EXPECT_TRUE(order.IsChanged());
    EXPECT_EQ(order.PageAt(0), 2);
    EXPECT_EQ(order.PageAt(3), -1);
    EXPECT_EQ(order.PositionOf(1), 2);
    EXPECT_EQ(order.PositionOf(7), -1);
    order.MakePlain();
    EXPECT_FALSE(order.IsChanged());
    EXPECT_EQ(order.GetOrder(), (std::vector<int>{0, 1, 2}));
}

TEST(PageOrder, SwapsInsideTheOrderAreAnnouncedWithTheMovedPosition) {
    CPageOrder order;
    order.Reset(4);
    Recorder recorder;
    order.AddListener(recorder);
    EXPECT_TRUE(order.Swap(1, 2));
    // Both positions must lie inside the order. Neither refused swap is announced, which is why
    // one change is recorded below.
    EXPECT_FALSE(order.Swap(3, 4));
    EXPECT_FALSE(order.Swap(-1, 0));
    EXPECT_EQ(order.GetOrder(), (std::vector<int>{0, 2, 1, 3}));
    ASSERT_EQ(recorder.changes.size(), 1u);
    EXPECT_EQ(recorder.changes[0].kind, CPageOrderChange::Swapped);
    EXPECT_EQ(recorder.changes[0].first, 1);
    EXPECT_EQ(recorder.changes[0].second, 2);
}

TEST(PageOrder, ModelAndListenerMayGoInEitherOrder) {
    // Held by pointer so that the test can destroy the recorder after the model, whose life ends
    // with the inner scope.
    auto recorder = std::make_unique<Recorder>();
    {
        CPageOrder order;
        order.AddListener(*recorder);
        order.AddListener(*recorder);  // once only
        order.Reset(2);
        EXPECT_EQ(recorder->changes.size(), 1u);
    }
    // The model went first: the listener goes without touching it.
    recorder.reset();

    CPageOrder order;
    {
        Recorder shortLived;
        // The listener dies while still registered, so its end has to sign it off; otherwise Reset
        // below would call into a dead object.
        order.AddListener(shortLived);
    }
    // The listener went first: the model tells nobody.
    order.Reset(3);
    EXPECT_EQ(order.GetCount(), 3);
}
