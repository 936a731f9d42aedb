#pragma once
// The widget list: a group whose cells show a window onto a list of items held by a list subscriber
// the list owns. Every cell holds the same widgets; the list runs them with an item's index as
// argument 0, so their scripts show that item. The player moves the selection with directions, the
// paging keys, pointer presses and the wheel; the focus stays on the selected item's cell.

#include "game/ui/widgets/gcUIWidgetGroup.h"

class cListSubscriber;

class gcUIWidgetList : public gcUIWidgetGroup
{
    SNOW_TYPE(gcUIWidgetList)
public:
    enum eListFlags : unsigned int
    {
        // Directions and the paging keys move the selection.
        kListNavigate = 0x1,
        // Items run along a row, then to the next; else down a column.
        kListRowMajor = 0x2,
        kListWrap = 0x4,
        kListNoPaging = 0x8,
        kListNoWheel = 0x10,
        // Run time: the list was just focused or unfocused; the next direction input is spent.
        kListFocusChanged = 0x40000000,
        // Run time: every cell holds a widget; items are shown only then.
        kListCellsValid = 0x80000000,
    };
    // The system message of a newly selected item.
    static constexpr int kMessageItemSelected = 29;
    // The paging keys' step, whatever the window.
    static constexpr int kPageStep = 6;

    explicit gcUIWidgetList(cBase* owner) : gcUIWidgetGroup(owner) {}
    // The subscriber leaves its source and goes, then the group part.
    ~gcUIWidgetList() override;
    gcUIWidgetList(const gcUIWidgetList&) = delete;
    // The group's copy; a copy of the source's subscriber in this list's pool; the selection state.
    gcUIWidgetList& operator=(const gcUIWidgetList& source);

    // cBase: a block of version 3 around the group part: list flags, then the subscriber (one typed
    // object or none). A subscriber that fails to read fails the list, and none is kept.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the group's references, then the subscriber.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: operator= from a widget list; other sources are ignored.
    void AssignCopy(const cBase* source) override;

    // gcUIWidget: the own update, the subscriber's selection applied while shown, the current cell's
    // widgets run for the selected item, then pointers and, while focused, keys and directions.
    void Update(cTimeValue dt, const gcEventStackData& stack) override;
    // gcUIWidget: every visible cell filled with its item, the own update, child effects, the focus
    // back on the current cell.
    void UpdateUI(cTimeValue dt, const gcEventStackData& stack) override;
    // gcUIWidget: the current cell's widgets for the selected item, then the list's own answer.
    float OnConfirm(const gcEventStackData& stack) override;
    float OnBack(const gcEventStackData& stack) override;
    // gcUIWidget: the own focus, the current cell's, and the capture of the directions.
    void Focus(bool focus, bool notify) override;
    // gcUIWidget: the subscriber follows its source only while shown; showing selects the
    // remembered item again.
    bool HandleShow(bool notify) override;
    // gcUIWidget: as a group's for the user-interface update; the plain update handles input.
    bool IsUpdateEmpty(bool ui, bool withSelf) const override;

    // A hook per cell; nothing in the list itself.
    virtual void FillCell(gcUICell cell, int item);

    // Selects item index (wrapped with flag 0x4, else clamped by the subscriber); the focus moves to
    // its cell. True when another item became selected; with notify, message 29 tells the handlers.
    bool SelectItem(int index, bool notify);
    // One step of the selection in direction, or out of the list through the dialog at its edge.
    void Scroll(gcUINeighbor direction);
    // The item index a cell shows; -1 without a subscriber.
    int GetItemFromCell(gcUICell cell) const;
    // Focus (or unfocus) the current cell's widgets; unfocused, there is no current cell afterwards.
    void FocusCurCell(bool focus);
    // Runs every cell's widgets with the item it shows (-1 past the end).
    void FillCurVisibleItems();
    // The pointers' part of the update: the mouse, then the dialog's remote or every pointing one.
    void HandleMouse();
    // One pointer (-1 the mouse): a press selects the item under it; the mouse's wheel scrolls.
    void HandleMouse(int pointer);
    void HandleKeyboard();
    void HandleScroll();
    // Whether every cell holds a widget.
    bool ValidateCells() const;

    // The cell of an item window position, by the list's order; clamped into the grid.
    gcUICell GetCellOfPosition(int position) const;
    cListSubscriber* GetSubscriber() const { return m_pSubscriber; }
    // Takes subscriber (made with this list as owner); the one held goes.
    void SetSubscriber(cListSubscriber* subscriber);
    gcUICell GetCurrentCell() const { return m_curCell; }
    void* GetSelectedItem() const { return m_pSelectedItem; }

    unsigned int m_nListFlags = 0;

private:
    // Focus on (or off) every widget of a cell's ring.
    void FocusCell(gcUICell cell, bool focus);
    // Calls fn on every widget of cell's ring.
    template <class Fn> void ForEachInCell(gcUICell cell, Fn fn) const;
    // The subscriber detached and destroyed.
    void DestroySubscriber();
    bool IsRowMajor() const { return (m_nListFlags & kListRowMajor) != 0; }

    cListSubscriber* m_pSubscriber = nullptr;
    void* m_pSelectedItem = nullptr;
    gcUICell m_curCell;
    // Counts the selections begun: one begun inside another's messages replaces it.
    unsigned int m_nSelecting = 0;
};
