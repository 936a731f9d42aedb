#pragma once
// The widget group: the container of a dialog's widget tree, holding widgets in a grid of cells. Each
// cell keeps its widgets in a ring whose order is their drawing order; groups nest.

#include "core/containers/cArray.h"
#include "game/ui/widgets/gcUIWidget.h"

// A cell of a group's grid: row, then column. (-1, -1) is no cell.
struct gcUICell
{
    short row = -1;
    short col = -1;

    gcUICell() = default;
    gcUICell(int r, int c) : row(static_cast<short>(r)), col(static_cast<short>(c)) {}

    // Whether the cell lies in a grid of rows x cols.
    bool IsValid(int rows, int cols) const { return row >= 0 && row < rows && col >= 0 && col < cols; }
};

class gcUIWidgetGroup : public gcUIWidget
{
    SNOW_TYPE(gcUIWidgetGroup)
public:
    enum eGroupFlags : unsigned int
    {
        kGroupKeepColumnWidths = 0x1,
        // Confirm and back on a focused child also reach the group's own handlers.
        kGroupPassConfirm = 0x2,
        kGroupPassBack = 0x4,
        kGroupOwnFrameSprites = 0x8,
        kGroupFixedSize = 0x10,
        kGroupKeepRowHeights = 0x20,
        kGroupWrapAround = 0x40,
        kGroupMeasured = 0x10000000,
        kGroupChildEffects = 0x20000000,
        kGroupNoChildUpdateUI = 0x40000000,
        kGroupNoChildUpdate = 0x80000000,
    };
    static constexpr unsigned int kDefaultGroupFlags = 0x21;

    // An empty group: no cells.
    explicit gcUIWidgetGroup(cBase* owner);
    // Deletes its widgets directly, then its arrays.
    ~gcUIWidgetGroup() override;
    gcUIWidgetGroup(const gcUIWidgetGroup&) = delete;
    // The widget part, then the grid and settings; the source's widgets are copied into this group.
    gcUIWidgetGroup& operator=(const gcUIWidgetGroup& source);

    // cBase: a block of version 8 or 9 around the widget part: flags, grid, each cell's widgets,
    // opacity, frame sprites, scroll offsets and size settings. Another version, a widget part that
    // fails, a grid that cannot be had or a cell widget that fails skips the block: false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the widget's references, the frame sprites, then every child.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: operator= from a widget group; other sources are ignored.
    void AssignCopy(const cBase* source) override;

    // gcUIWidget: its own slot, then every child's in the same dialog.
    void InsertIntoDialog(gcUIDialog* dialog) override;
    // gcUIWidget: its own frame set with group flag 0x8, else its dialog's.
    const SpriteArray* GetResizableSprites() const override;
    // gcUIWidget: also while a child runs an effect (group flag 0x20000000).
    bool NeedsEffectUpdate() const override;
    // gcUIWidget: the group itself (when asked, with its children) or any child needs the update.
    bool IsUpdateEmpty(bool ui, bool withSelf) const override;
    // gcUIWidget: the own initial update, then whether any child needs the update at all.
    void InitialUpdate() override;
    void InitialUpdateUI() override;
    // gcUIWidget: the own update, then every child's unless none needs it.
    void Update(cTimeValue dt, const gcEventStackData& stack) override;
    // gcUIWidget: the own user-interface update, then, while shown, every child's, noting whether a
    // child still runs an effect.
    void UpdateUI(cTimeValue dt, const gcEventStackData& stack) override;
    // gcUIWidget: the children first, then the group.
    void Focus(bool focus, bool notify) override;
    // gcUIWidget: the effective state, carried on to the children when it changed.
    bool HandleEnable(bool notify) override;
    bool HandleShow(bool notify) override;
    // gcUIWidget: the children's answers summed, then the group's own.
    float OnConfirm(const gcEventStackData& stack) override;
    float OnBack(const gcEventStackData& stack) override;
    // Advances the effects of the children that run one, while any does.
    void UpdateChildEffects(cTimeValue dt);

    // ---- Layout and drawing ----
    // Measures every cell: each row as high and each column as wide as the largest widget in it (an
    // empty cell as the group's padding alone); marks the group measured.
    void ComputeChildSize(unsigned int options) const;
    // gcUIWidget: the cells' sums as content, the size settings a minimum, or the settings themselves
    // for a fixed-size group.
    void OnGetSize(mVec2* size, mVec2* content, unsigned int options) const override;
    // Stretches the rows and columns that do not keep their sizes to room, in one pass, never shrinking
    // any; the remembered sizes follow.
    void ResizeCellsEvenly(const eRect& room, unsigned int options) const;
    // gcUIWidget: the frame, then the cells from the bottom row up, culled against the group and clip
    // (clipped and scrolled when of fixed size, repeated across the edges when wrapping around).
    void Draw(const eCamera& camera, const eRect& rect, const eRect& clip, float opacity, float scale, float angle,
              unsigned int options) override;

    // ---- The grid ----
    // Resizes the grid: rings of cells inside the new grid stay where they are, the others' widgets
    // are deleted directly. False, changing nothing, when the new arrays cannot be had.
    bool SetDimensions(int rows, int cols);
    int GetNumRows() const { return m_rowHeights.GetSize(); }
    int GetNumCols() const { return m_colWidths.GetSize(); }
    int GetNumCells() const;
    // The first widget of cell index's ring; null for an empty cell or an index outside the grid.
    gcUIWidget* GetCellWidget(int index) const;
    gcUIWidget* GetCellWidget(gcUICell cell) const;

    // Puts widget into cell index, right behind after (which must be in one of this group's rings)
    // or, without one, last in the cell; the widget leaves wherever it was and the group owns it.
    void InsertInDrawOrder(int index, gcUIWidget* widget, gcUIWidget* after);
    // The same with the widgets named by sub-handles, in the open instance of a spawnable dialog.
    void InsertInDrawOrder(gcUICell cell, cSubHandleT<gcUIWidget> widget, cSubHandleT<gcUIWidget> after);
    // Unlinks widget from cell's ring and clears its owner.
    void RemoveCellWidget(gcUICell cell, gcUIWidget* widget);
    // Removes and destroys every widget of cell: through the dialog (which also empties the control
    // slots) or directly.
    void DeleteCellWidgets(gcUICell cell, bool throughDialog);
    void DeleteAllWidgets(bool throughDialog);
    // The cell whose ring holds the widget handle names in the active dialog; false, out unchanged,
    // when it does not resolve or no cell holds it.
    bool FindWidgetCell(cSubHandleT<gcUIWidget> handle, gcUICell* out) const;
    // Where a cell lies in the group: the widths of the columns before it, the heights of the rows
    // below it; (0, 0) outside the grid.
    mVec2 GetCellPos(gcUICell cell) const;

    // How many of its children are shown (effectively shown, every enclosing group included).
    int GetNumShownChildren() const;

    // The number of widgets in the ring that starts at first.
    static int RingLength(const gcUIWidget* first)
    {
        int length = 0;
        for (const gcUIWidget* w = first; w != nullptr; w = w->m_pNext != first ? w->m_pNext : nullptr) {
            ++length;
        }
        return length;
    }
    // Calls fn(widget) for every child: cells row by row, each ring from its first widget; the next
    // link is read before fn runs.
    template <class Fn> void ForEachChild(Fn fn) const
    {
        const int cells = GetNumCells();
        for (int i = 0; i < cells; ++i) {
            gcUIWidget* first = m_ppCells[i];
            // A call may run scripts that reorder the ring (push and pull): the walk takes no more
            // steps than the ring had widgets, so reorders cannot keep it from coming round.
            int steps = RingLength(first);
            for (gcUIWidget* w = first; w != nullptr && steps-- > 0;) {
                gcUIWidget* next = w->m_pNext != first ? w->m_pNext : nullptr;
                fn(w);
                w = next;
            }
        }
    }

    unsigned int m_nGroupFlags = kDefaultGroupFlags;
    // In 1/4 units.
    short m_scrollX = 0;
    short m_scrollY = 0;
    cArray<float> m_rowHeights;
    cArray<float> m_colWidths;
    SpriteArray m_frameSprites;
    float m_width = 0.0f;
    float m_height = 0.0f;

private:
    // The cell whose ring holds widget (by address); false when none does.
    bool FindCellOf(const gcUIWidget* widget, int* index) const;
    // Links widget at the end of cell index's ring.
    void Append(int index, gcUIWidget* widget);
    void RemoveFromCell(int index, gcUIWidget* widget);
    // Removes and destroys one widget.
    void DeleteWidget(gcUIWidget* widget, bool throughDialog);
    void ReleaseCells();

    // rows x cols first widgets, row-major; null when the grid is empty.
    gcUIWidget** m_ppCells = nullptr;
};
