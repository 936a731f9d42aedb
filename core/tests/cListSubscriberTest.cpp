// List subscribers: selection and the visible window, added and removed items, notification walks
// and the subscriber records in data files.

#include "core/text/cLanguage.h"
#include "core/text/cLanguageSubscriber.h"
#include "core/text/cListSubscriber.h"
#include "core/files/cReadBlock.h"
#include "core/tests/DataFileFixture.h"

#include <algorithm>
#include <vector>

namespace {

// A subscriber over a vector of items owned by the test.
class tListSubscriber : public cListSubscriber
{
public:
    explicit tListSubscriber(std::vector<void*>* items = nullptr) : cListSubscriber(nullptr), m_pItems(items) {}
    int GetIndex(void* item) const override
    {
        if (m_pItems == nullptr) {
            return -1;
        }
        const auto found = std::find(m_pItems->begin(), m_pItems->end(), item);
        return found == m_pItems->end() ? -1 : static_cast<int>(found - m_pItems->begin());
    }
    void* GetItem(int index) const override
    {
        return m_pItems != nullptr && index >= 0 && index < static_cast<int>(m_pItems->size()) ? (*m_pItems)[index]
                                                                                               : nullptr;
    }
    void AssignCopy(const cBase*) override {}
    void OnAdded(void* item) override
    {
        ++m_told;
        if (m_bLeaveWhenTold) {
            Unlink(*m_ppHead, this);
        }
        cListSubscriber::OnAdded(item);
    }
    void OnCleared() override
    {
        ++m_told;
        cListSubscriber::OnCleared();
    }

    // A list of count items (told one by one), a window of visible lines starting at first.
    void Fill(int count, int visible, int first)
    {
        for (int i = 0; i < count; ++i) {
            cListSubscriber::OnAdded(nullptr);
        }
        SetNumVisible(visible);
        m_firstVisible = first;
    }

    std::vector<void*>* m_pItems;
    int m_told = 0;
    bool m_bLeaveWhenTold = false;
    cListSubscriber** m_ppHead = nullptr;
};

TEST(cListSubscriber, SelectClampsAndScrollsTheWindowToShowTheSelection)
{
    struct Case
    {
        int count;
        int visible;
        int first;
        int index;
        int selection;
        int firstAfter;
    };
    const Case cases[] = {
        {3, 3, 0, 5, 2, 0},                      // clamped to the last item
        {3, 3, 0, -4, 0, 0},                     // clamped to the first
        {10, 4, 0, 6, 6, 3},                     // below the window: it becomes the last line
        {10, 4, 8, 9, 9, 6},                     // fewer items than lines below the top: pull the window up
        {10, 4, 5, 2, 2, 2},                     // above the window: it becomes the first line
        {10, 4, 3, 5, 5, 3},                     // inside the window: nothing moves
        {10, 4, 0, 0, 0, 0}, {2, 4, 0, 1, 1, 0}, // a window taller than the list stays at the top
    };
    for (const Case& c : cases) {
        tListSubscriber s;
        s.Fill(c.count, c.visible, c.first);
        s.Select(c.index);
        EXPECT_EQ(s.GetSelection(), c.selection) << c.count << " items, select " << c.index;
        EXPECT_EQ(s.GetFirstVisible(), c.firstAfter) << c.count << " items, select " << c.index;
    }
    tListSubscriber empty;
    empty.Select(3);
    EXPECT_EQ(empty.GetSelection(), -1);
    EXPECT_EQ(empty.GetFirstVisible(), -1);
}

TEST(cListSubscriber, TheFirstAddedItemIsSelectedAndShownAtTheTop)
{
    tListSubscriber s;
    s.SetNumVisible(3);
    s.cListSubscriber::OnAdded(nullptr);
    EXPECT_EQ(s.GetNumItems(), 1);
    EXPECT_EQ(s.GetSelection(), 0);
    EXPECT_EQ(s.GetFirstVisible(), 0);
    s.Select(0);
    s.cListSubscriber::OnAdded(nullptr);
    s.cListSubscriber::OnAdded(nullptr);
    s.Select(2);
    s.cListSubscriber::OnAdded(nullptr);
    EXPECT_EQ(s.GetNumItems(), 4);
    EXPECT_EQ(s.GetSelection(), 2);
}

TEST(cListSubscriber, RemovingItemsKeepsTheSelectedItemWhereItCan)
{
    int a = 0, b = 0, c = 0, d = 0;
    struct Case
    {
        std::vector<void*> items;
        int select;
        void* removed;
        int selection;
        int numItems;
    };
    const Case cases[] = {
        {{&a}, 0, &a, -1, 0},            // the only item: nothing left to select
        {{&a, &b, &c, &d}, 2, &a, 1, 3}, // an item before the selection: the same item stays
        {{&a, &b, &c, &d}, 1, &b, 1, 3}, // the selected item: its index names the next one
        {{&a, &b, &c, &d}, 3, &d, 2, 3}, // the selected last item: the new last is selected
        {{&a, &b, &c, &d}, 0, &c, 0, 3}, // an item after the selection
    };
    for (const Case& cs : cases) {
        std::vector<void*> items = cs.items;
        tListSubscriber s(&items);
        s.Fill(static_cast<int>(items.size()), 2, 0);
        s.Select(cs.select);
        s.OnRemoved(cs.removed);
        EXPECT_EQ(s.GetSelection(), cs.selection);
        if (cs.selection < 0) {
            EXPECT_EQ(s.GetFirstVisible(), -1);
        }
        EXPECT_EQ(s.GetNumItems(), cs.numItems);
    }

    // Removing an item above the window moves the window up with it.
    std::vector<void*> items = {&a, &b, &c, &d};
    tListSubscriber s(&items);
    s.Fill(4, 2, 0);
    s.Select(3);
    EXPECT_EQ(s.GetFirstVisible(), 2);
    s.OnRemoved(&a);
    EXPECT_EQ(s.GetSelection(), 2);
    EXPECT_EQ(s.GetFirstVisible(), 1);
}

TEST(cListSubscriber, NotificationsReachEverySubscriberOnceEvenWhenOneLeaves)
{
    for (int size : {0, 1, 2, 3, 4}) {
        std::vector<tListSubscriber> subscribers(size);
        cListSubscriber* head = nullptr;
        for (tListSubscriber& s : subscribers) {
            cListSubscriber::Link(head, &s);
        }
        if (size >= 3) {
            // One in the middle of the walk leaves the chain while it is told.
            subscribers[1].m_bLeaveWhenTold = true;
            subscribers[1].m_ppHead = &head;
        }
        cListSubscriber::NotifyAdd(head, nullptr);
        for (const tListSubscriber& s : subscribers) {
            EXPECT_EQ(s.m_told, 1) << size << " subscribers";
            EXPECT_EQ(s.GetNumItems(), 1);
        }
        if (size >= 3) {
            EXPECT_EQ(subscribers[1].GetNext(), nullptr);
        }
        cListSubscriber::NotifyClear(head);
        for (const tListSubscriber& s : subscribers) {
            const bool stillLinked = s.GetNext() != nullptr;
            EXPECT_EQ(s.m_told, stillLinked ? 2 : 1) << size << " subscribers";
        }
    }
}

TEST(cListSubscriber, NotifyRemoveAsksEachSubscriberForThePosition)
{
    int a = 0, b = 0;
    std::vector<void*> items = {&a, &b};
    tListSubscriber first(&items);
    tListSubscriber second(&items);
    cListSubscriber* head = nullptr;
    cListSubscriber::Link(head, &first);
    cListSubscriber::Link(head, &second);
    cListSubscriber::NotifyAdd(head, &a);
    cListSubscriber::NotifyAdd(head, &b);
    first.Select(1);
    cListSubscriber::NotifyRemove(head, &a);
    EXPECT_EQ(first.GetSelection(), 0);
    EXPECT_EQ(second.GetSelection(), 0);
    EXPECT_EQ(first.GetNumItems(), 1);
    EXPECT_EQ(second.GetNumItems(), 1);
}

class cListSubscriberFileTest : public DataFileTest
{
};

TEST_F(cListSubscriberFileTest, LanguageSubscribersAreReadFromDataAndCopiedWhole)
{
    snowtools::ChunkFileWriter w;
    w.BeginFile();
    w.BeginObject(239, 1); // cLanguageSubscriber
    w.BeginBlock(1);       // its list subscriber record
    w.EndBlock();
    w.EndBlock();
    w.BeginObject(239, 1);
    w.BeginBlock(2); // a list subscriber record of another version
    w.EndBlock();
    w.EndBlock();
    w.U32(0x600DF00Du);
    w.EndFile();
    cFile file;
    ASSERT_TRUE(file.Open(Put("subscribers.dat", w).c_str()));
    cBase* first = nullptr;
    cBase* second = nullptr;
    {
        cReadBlock outer(file, 1);
        EXPECT_TRUE(outer.ReadBase(nullptr, nullptr, first));
        EXPECT_FALSE(outer.ReadBase(nullptr, nullptr, second));
        uint32_t next = 0;
        outer.Read(next);
        EXPECT_EQ(next, 0x600DF00Du);
    }
    file.Close(true);

    cLanguageSubscriber* source = dcast<cLanguageSubscriber*>(first);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetSelection(), -1);
    source->SetNumVisible(4);
    source->Attach();
    cBase* copy = source->Copy(nullptr, nullptr);
    cLanguageSubscriber* copied = dcast<cLanguageSubscriber*>(copy);
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(copied->IsAttached());
    EXPECT_EQ(copied->GetNumVisible(), 4);
    EXPECT_EQ(copied->GetNext(), source->GetNext());
    source->Detach();
    EXPECT_EQ(cLanguage::s_pSubscribers[0], nullptr);
    delete copy;
    delete first;
    delete second;
}

} // namespace
