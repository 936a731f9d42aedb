#pragma once
// The bridge between a list owned somewhere in the program and a user-interface list showing it.

#include "core/objects/cBase.h"

// Keeps a count of the list's items, a selection and the first line of a visible window; the owner
// of the list tells it about added, removed and cleared items through the Notify functions, and
// the concrete subscriber answers questions about items through GetIndex and GetItem.
class cListSubscriber : public cBase
{
    SNOW_TYPE(cListSubscriber)
public:
    explicit cListSubscriber(cBase* owner);
    // Frees the object only: a subscriber leaves its owner's chain through Detach first.
    ~cListSubscriber() override;

    // cBase: block version 1 with no fields.
    bool Read(cFile& file, cMemPool* pool) override;

    // Whether the widget may change the list.
    virtual bool IsModifiable() const;
    // Marks the subscriber attached; concrete subscribers also join their owner's chain.
    virtual void Attach();
    // Forgets selection, window and count when attached.
    virtual void Detach();
    // The item's position in the list, -1 when absent.
    virtual int GetIndex(void* item) const = 0;
    // The item at a position.
    virtual void* GetItem(int index) const = 0;
    // Told after an item was added: one more item; the first one becomes selected.
    virtual void OnAdded(void* item);
    // Told before an item leaves the list (GetIndex still finds it): keeps the same item selected
    // where it can.
    virtual void OnRemoved(void* item);
    // Told after the list was emptied.
    virtual void OnCleared();

    // Sets the height of the visible window in items.
    void SetNumVisible(int count) { m_numVisible = count; }
    // Selects the item at index (clamped) and scrolls the window to show it.
    void Select(int index);

    // Tell every subscriber of the chain that starts at head, each exactly once; a subscriber may
    // detach itself while it is told.
    static void NotifyAdd(cListSubscriber*& head, void* item);
    static void NotifyRemove(cListSubscriber*& head, void* item);
    static void NotifyClear(cListSubscriber*& head);
    // Puts subscriber into the chain at head: it becomes the head of an empty chain, else it goes
    // right after the head.
    static void Link(cListSubscriber*& head, cListSubscriber* subscriber);
    // Takes subscriber out of the chain at head when it is linked (the head moves on when it was
    // the head; the chain empties when it was alone) and clears its links.
    static void Unlink(cListSubscriber*& head, cListSubscriber* subscriber);

    bool IsAttached() const { return m_bAttached; }
    int GetSelection() const { return m_selection; }
    int GetFirstVisible() const { return m_firstVisible; }
    int GetNumItems() const { return m_numItems; }
    int GetNumVisible() const { return m_numVisible; }
    cListSubscriber* GetNext() const { return m_pNext; }
    cListSubscriber* GetPrev() const { return m_pPrev; }

protected:
    // Copies every field, the links and the attached flag included.
    void CopyFields(const cListSubscriber& source);
    // Steps 2 to 5 of Select, once the count is known to be positive.
    void SelectInRange(int index);

    // Links of the owner's circular chain.
    cListSubscriber* m_pNext;
    cListSubscriber* m_pPrev;
    bool m_bAttached;
    int m_selection;
    int m_firstVisible;
    int m_numItems;
    int m_numVisible;

private:
    template <class F> static void Walk(cListSubscriber*& head, F notify);
};
