/*
 * Tracks the item count, selection and scroll window of a displayed list, and maintains the
 * circular chains through which list owners reach their subscribers. An owner calls a Notify
 * function, Walk passes the event along the chain, and each subscriber adjusts its own numbers;
 * the items themselves are never stored here. Selection and first visible line are -1 while the
 * list is empty. Changes of selection go through SelectInRange, which needs at least one item,
 * except the first selection, which OnAdded sets itself.
 */
#include "core/text/cListSubscriber.h"

#include "core/files/cReadBlock.h"

SNOW_DEFINE_ABSTRACT_TYPE(cListSubscriber, cBase, 391)

cListSubscriber::cListSubscriber(cBase* owner)
    : cBase(owner), m_pNext(nullptr), m_pPrev(nullptr), m_bAttached(false), m_selection(-1), m_firstVisible(-1),
      m_numItems(0), m_numVisible(0)
{
}

cListSubscriber::~cListSubscriber() = default;

bool cListSubscriber::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (block.GetVersion() != 1 || !cBase::Read(file, pool)) {
        block.Skip();
        return false;
    }
    return block.Finish();
}

bool cListSubscriber::IsModifiable() const
{
    return false;
}

void cListSubscriber::Attach()
{
    m_bAttached = true;
}

void cListSubscriber::Detach()
{
    if (m_bAttached) {
        m_selection = -1;
        m_firstVisible = -1;
        m_numItems = 0;
        m_bAttached = false;
    }
}

void cListSubscriber::OnAdded(void*)
{
    ++m_numItems;
    if (m_selection < 0) {
        m_selection = 0;
        m_firstVisible = 0;
    }
}

void cListSubscriber::OnRemoved(void* item)
{
    const int position = GetIndex(item);
    // An item above the window has gone, so the top moves up by one and the same items stay in
    // view. With selection 5 and top 3, removing item 1 gives selection 4 and top 2.
    if (position < m_firstVisible) {
        --m_firstVisible;
    }
    --m_numItems;
    // Removing the selected item keeps its index, which then names the following item.
    const int selection = position < m_selection ? m_selection - 1 : m_selection;
    // SelectInRange would turn an empty list into selection 0, so this case ends before it.
    if (m_numItems <= 0) {
        m_selection = -1;
        m_firstVisible = -1;
        return;
    }
    SelectInRange(selection);
}

void cListSubscriber::OnCleared()
{
    m_selection = -1;
    m_firstVisible = -1;
    m_numItems = 0;
}

void cListSubscriber::Select(int index)
{
    if (m_numItems == 0) {
        m_selection = -1;
        m_firstVisible = -1;
        return;
    }
    SelectInRange(index);
}

void cListSubscriber::SelectInRange(int index)
{
    // Also handles removal of the selected last item: with 5 items and selection 4, the count
    // drops to 4 and the selection to 3.
    if (index > m_numItems - 1) {
        index = m_numItems - 1;
    }
    if (index < 0) {
        index = 0;
    }
    m_selection = index;
    auto lastLineFirst = [this] {
        // Puts the selection on the window's last line: selection 9 with 5 lines gives top 5,
        // showing items 5 to 9. The result is held at 0 for short lists.
        const int first = m_selection - m_numVisible + 1;
        return first > 0 ? first : 0;
    };
    if (m_selection < m_firstVisible) {
        m_firstVisible = m_selection;
    } else if (m_selection >= m_firstVisible + m_numVisible) {
        m_firstVisible = lastLineFirst();
    } else if (m_numItems - m_firstVisible < m_numVisible && m_selection - m_numVisible < m_firstVisible) {
        // Fewer items than lines remain below the window's top: pull the window up.
        m_firstVisible = lastLineFirst();
    }
}

void cListSubscriber::CopyFields(const cListSubscriber& source)
{
    m_pNext = source.m_pNext;
    m_pPrev = source.m_pPrev;
    m_bAttached = source.m_bAttached;
    m_selection = source.m_selection;
    m_firstVisible = source.m_firstVisible;
    m_numItems = source.m_numItems;
    m_numVisible = source.m_numVisible;
}

template <class F> void cListSubscriber::Walk(cListSubscriber*& head, F notify)
{
    // Follows m_pPrev because Link inserts right after the head: A, B and C linked in turn to an
    // empty chain are then told in that order.
    cListSubscriber* current = head;
    while (current != nullptr) {
        // Taken first: the subscriber may leave the chain while it is told.
        cListSubscriber* previous = current->m_pPrev;
        notify(current);
        // A lone subscriber that unlinks itself leaves head null, so comparing with head no longer
        // ends the walk; comparing with current does.
        if (previous == nullptr || previous == head || previous == current) {
            break;
        }
        current = previous;
    }
}

void cListSubscriber::NotifyAdd(cListSubscriber*& head, void* item)
{
    Walk(head, [item](cListSubscriber* s) { s->OnAdded(item); });
}

void cListSubscriber::NotifyRemove(cListSubscriber*& head, void* item)
{
    Walk(head, [item](cListSubscriber* s) { s->OnRemoved(item); });
}

void cListSubscriber::NotifyClear(cListSubscriber*& head)
{
    Walk(head, [](cListSubscriber* s) { s->OnCleared(); });
}

void cListSubscriber::Link(cListSubscriber*& head, cListSubscriber* subscriber)
{
    if (head == nullptr) {
        head = subscriber;
        // A lone subscriber points at itself, so null links can only mean that it is in no chain.
        subscriber->m_pNext = subscriber;
        subscriber->m_pPrev = subscriber;
        return;
    }
    // The old second element is read through head->m_pNext, so that link must be overwritten last.
    // With one element it is the head itself, whose m_pPrev then gets the newcomer.
    subscriber->m_pPrev = head;
    subscriber->m_pNext = head->m_pNext;
    head->m_pNext->m_pPrev = subscriber;
    head->m_pNext = subscriber;
}

void cListSubscriber::Unlink(cListSubscriber*& head, cListSubscriber* subscriber)
{
    if (subscriber->m_pNext == nullptr || subscriber->m_pPrev == nullptr) {
        return;
    }
    if (subscriber->m_pNext == subscriber) {
        if (head == subscriber) {
            head = nullptr;
        }
    } else {
        // Has to happen while the subscriber's own links are still set, as the new head is read
        // from them.
        if (head == subscriber) {
            head = subscriber->m_pNext;
        }
        subscriber->m_pPrev->m_pNext = subscriber->m_pNext;
        subscriber->m_pNext->m_pPrev = subscriber->m_pPrev;
    }
    // Null links mark it as free: another Unlink returns at once, and cLanguage::Subscribe accepts
    // it again.
    subscriber->m_pNext = nullptr;
    subscriber->m_pPrev = nullptr;
}
