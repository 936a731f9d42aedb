#pragma once
// The widget: base of everything a dialog shows (groups, lists, controls). A widget lives in one
// dialog's tree, owned by the group whose cell holds it (or by the dialog while it is being read),
// and is addressed from data and scripts by its sub-handle: its slot in the dialog's control table
// and a random odd serial.

#include "core/containers/cArray.h"
#include "core/containers/cBaseArray.h"
#include "core/objects/cHandle.h"
#include "core/objects/cNamed.h"
#include "core/system/cTimeValue.h"
#include "math/mVec2.h"

class eCamera;
class eRect;
class eSprite;
class gcEnumeration;
class gcEnumerationEntry;
class gcMessageHandler;
class gcUI;
class gcUIDialog;
class gcUIWidgetGroup;
struct gcEventParams;
struct gcEventStackData;

// Abstract: groups, lists and controls derive from it and draw themselves.
class gcUIWidget : public cNamed
{
    SNOW_TYPE(gcUIWidget)
public:
    // The four directions of focus navigation, in the order of controller buttons 36 to 39.
    enum gcUINeighbor : int
    {
        kLeft = 0,
        kRight = 1,
        kUp = 2,
        kDown = 3,
        kNumNeighbors = 4,
    };

    // The built-in effects a widget can play.
    enum gcUIEffect : unsigned char
    {
        kEffectSettle = 0,
        kEffectPulse = 1,
        kEffectFocusPulse = 2,
        kEffectBurst = 3,
        kEffectFadeOut = 4,
        kEffectNone = 5,
        kEffectFadeIn = 6,
    };

    // Widget flags: own settings from data, then the run-time marks from bit 23 up.
    enum eFlags : unsigned int
    {
        kFlagEnabled = 0x1,
        kFlagShown = 0x2,
        kFlagFocused = 0x4,
        kFlagFocusable = 0x8,
        kFlagCapturedFocus = 0x10,
        kFlagKeepsVisibleSize = 0x20,
        kFlagConfirmWithoutMessage = 0x40,
        kFlagUnscaledDraw = 0x80,
        kFlagResizableFrame = 0x100,
        kFlagTiledFrame = 0x200,
        kFlagFrameWhenFocused = 0x400,
        kFlagFrameWhenPointed = 0x800,
        kFlagIgnoresPointers = 0x1000,
        kFlagOneMouse = 0x2000,
        kFlagInitialUpdateUIPending = 0x00800000,
        kFlagInitialUpdatePending = 0x01000000,
        kFlagSizeDirty = 0x02000000,
        kFlagPointedAt = 0x04000000,
        kFlagEffectRunning = 0x08000000,
        kFlagEffectivelyEnabled = 0x10000000,
        kFlagEffectivelyShown = 0x20000000,
        kFlagNoUpdateUIHandler = 0x40000000,
        kFlagNoUpdateHandler = 0x80000000,
    };
    // Enabled, shown, ignoring pointers, size dirty.
    static constexpr unsigned int kDefaultFlags = 0x02001003;
    // The effect scale that stands for 1.0.
    static constexpr unsigned short kEffectScaleOne = 2048;

    using NeighborRef = cHandlePairT<gcUIDialog, gcUIWidget>;
    using HandlerArray = cBaseArrayT<gcMessageHandler*>;
    using SpriteArray = cArray<cHandleT<eSprite>>;
    using MessageRef = cHandlePairT<gcEnumeration, gcEnumerationEntry>;

    // Layout options handed through sizing and drawing.
    enum eLayoutOptions : unsigned int
    {
        kLayoutNoPadding = 0x1,
        kLayoutIgnoreRunTime = 0x2,
        kLayoutMeasureText = 0x4,
        kLayoutPaddingOnly = 0x8,
    };

    // The defaults; the parent dialog from the owner chain, each neighbour naming that dialog and no
    // widget.
    explicit gcUIWidget(cBase* owner);
    // Releases its handlers and leaves no pointer to itself behind: its cell's ring, its slot in the
    // control table and its dialog's pointer records forget it.
    ~gcUIWidget() override;
    gcUIWidget(const gcUIWidget&) = delete;
    // The copy of a widget's settings, identity and handlers; derived copies call it first.
    gcUIWidget& operator=(const gcUIWidget& source);

    // cBase: a block of version 5 or 6 around the named part: flags, sub-handle, neighbours, anchor,
    // position and padding, the angle (version 6) and the handlers. Another version or a named part
    // that fails skips the block: false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: itself, the neighbours' dialogs, then its own handlers.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    // ---- The widget's virtual operations, in slot order ----
    // Takes the lowest empty slot of dialog's control table (a new one at its end when none is
    // empty) and a sub-handle naming it with a random odd serial.
    virtual void InsertIntoDialog(gcUIDialog* dialog);
    // The frame sprites the widget draws its resizable frame with: its dialog's; null without one.
    virtual const SpriteArray* GetResizableSprites() const;
    // Whether the widget runs an effect.
    virtual bool NeedsEffectUpdate() const;
    // Starts an effect of duration seconds.
    virtual void PlayEffect(gcUIEffect effect, float duration);
    // The first update and user-interface update after a read.
    virtual void InitialUpdate();
    virtual void InitialUpdateUI();
    // The per-frame update and user-interface update.
    virtual void Update(cTimeValue dt, const gcEventStackData& stack);
    virtual void UpdateUI(cTimeValue dt, const gcEventStackData& stack);
    // The answers to confirm and back.
    virtual float OnConfirm(const gcEventStackData& stack);
    virtual float OnBack(const gcEventStackData& stack);
    // Sets the own enabled flag; the effective state follows.
    virtual void Enable(bool enable);
    // Gains or loses the focus.
    virtual void Focus(bool focus, bool notify);
    // Recomputes the effective enabled and shown states; true when they changed.
    virtual bool HandleEnable(bool notify);
    virtual bool HandleShow(bool notify);
    // Sets the own shown flag; the effective state follows.
    virtual void Show(bool show);
    // Adds the widget's own content to both sizes.
    virtual void OnGetSize(mVec2* size, mVec2* content, unsigned int options) const;
    // Where the widget goes in rect: its outer and content rectangles.
    virtual void GetScreenPos(const eCamera* camera, const eRect& rect, unsigned int options, mVec2* pos, mVec2* size,
                              mVec2* innerPos, mVec2* content) const;
    // Draws the widget in rect, clipped to clip.
    virtual void Draw(const eCamera& camera, const eRect& rect, const eRect& clip, float opacity, float scale,
                      float angle, unsigned int options) = 0;
    // Whether the widget needs no user-interface update (ui) or no update; groups ask their children
    // too when children is set.
    virtual bool IsUpdateEmpty(bool ui, bool children) const;

    // ---- Messages ----
    // Offers message to the handlers in use, in order, with the current interface and dialog set to
    // the widget's; the first that reports it handled ends the walk. What the handlers wrote, 0.0 when
    // none ran.
    float Send(const MessageRef& message, const gcEventParams& params, const gcEventStackData& stack) const;
    // Sends system message n with the widget's event parameters and stack (a fresh one when null).
    float SendSystem(int n, const gcEventStackData* stack) const;
    // A pointer message: to the widget with the handled flag cleared, then, while unhandled, up through
    // the enclosing groups and finally to the dialog.
    float SendRecursive(const MessageRef& message, const gcEventStackData& stack);
    // The parameters of every widget message: the widget, its dialog's two open objects, handled.
    void MakeEventParams(gcEventParams* params) const;
    // Whether handlers holds a handler of message that does something: its entry valid, and a kind 0
    // with statements, a kind 1 whose function resolves, or a kind 2; other kinds count when
    // otherKinds is set.
    static bool HasWorkingHandler(const HandlerArray& handlers, const MessageRef& message, bool otherKinds);
    // The walk of Send over handlers, with ui and dialog current for its duration.
    static float SendToHandlers(const HandlerArray& handlers, gcUI* ui, gcUIDialog* dialog, const MessageRef& message,
                                const gcEventParams& params, const gcEventStackData& stack);

    // Takes (or gives up) the direction input; only a focused widget can take it.
    void CaptureFocus(bool capture);
    // Whether pointers are tested against it.
    bool UsesMouse() const { return !GetWidgetFlag(kFlagIgnoresPointers); }
    // Whether the pointers count as one for entering and leaving.
    bool UsesOnlyOneMouse() const { return GetWidgetFlag(kFlagOneMouse); }
    // The pointer test with the widget's outer screen rectangle (left, bottom, width, height): each
    // pointer over it, edges included, records it as its next widget in the dialog.
    void MouseOver(const eRect& rect);
    // The pointer test over the widget's outer place in rect (GetScreenPos), as a leaf's drawing runs it.
    void MouseOverPlace(const eCamera& camera, const eRect& rect, unsigned int options);

    // ---- Size and layout ----
    // The outer size (padding, frame and content, rotated) and the content size, from the cache
    // while it is clean, whatever the options, unless option 0x2 asks for a fresh measure.
    void GetSize(mVec2* size, mVec2* content, unsigned int options) const;
    // Grows each given size (null skipped) to the bounds of its rectangle turned by angle degrees.
    static void RotateSize(mVec2* size, mVec2* content, float angle);
    // Whether the widget or an enclosing group keeps its size while hidden.
    bool KeepsVisibleSize() const;
    mVec2 GetCellPadLeftTop() const { return mVec2(m_padLeft, m_padTop); }
    mVec2 GetCellPadRightBottom() const { return mVec2(m_padRight, m_padBottom); }
    // The three column widths and row heights of a nine-piece frame: the largest sprite of each outer
    // column and row, centre for the middle ones.
    static void GetResizableSizes(const SpriteArray& sprites, const mVec2& centre, float* widths, float* heights);
    // Draws a nine-piece frame over outer around inner, rows from the bottom, turned and scaled about
    // its centre; the edges and centre tiled when asked.
    static void DrawResizable(const eCamera& camera, const eRect& outer, const eRect& inner, const SpriteArray& sprites,
                              float opacity, float scale, float angle, bool tiled);
    // The pixel rectangle of rect on the screen (y down from the viewport's top), clamped to the
    // video viewport.
    static void GetScissor(const eCamera& camera, const eRect& rect, eRect* out);

    // ---- Effects ----
    // Advances the running effect by one user-interface update of dt ticks.
    void UpdateEffect(cTimeValue dt);
    // Moves the widget one place earlier (push) or later in its cell's drawing order; whether it
    // moved.
    bool PushPull(bool push);
    // (opacity byte / 255) x (effect opacity byte / 255).
    float GetCurrentOpacity() const { return (m_opacity / 255.0f) * (m_effectOpacity / 255.0f); }

    // ---- The tree ----
    // The dialog the owner chain leads to: through the enclosing groups to the dialog that owns the
    // outermost; null when it ends elsewhere.
    gcUIDialog* GetParentDialog() const;
    // The dialog the widget belongs to (its control-table slot is there); null when none.
    gcUIDialog* GetDialog() const { return m_pDialog; }
    // The owner when it is a widget group.
    gcUIWidgetGroup* GetParentGroup() const;
    // The widget that takes the focus when a pointer points at this one: the outermost of a chain of
    // focusable enclosing groups that ends at stop (or the top), else itself when focusable, else null.
    gcUIWidget* GetOuterMostFocusable(gcUIWidget* stop) const;
    cSubHandleT<gcUIWidget> GetHandle() const { return m_handle; }
    // The next widget of its cell's drawing ring; null in none.
    gcUIWidget* GetNextZWidget() const { return m_pNext; }
    gcUIWidget* GetPrevZWidget() const { return m_pPrev; }
    // Whether it is linked into a cell's drawing ring.
    bool IsLinked() const { return m_pNext != nullptr || m_pPrev != nullptr; }

    // ---- Neighbours ----
    cSubHandleT<gcUIWidget> GetNeighbor(gcUINeighbor direction) const;
    // Replaces the neighbour's sub-handle; its dialog handle stays.
    void SetNeighbor(gcUINeighbor direction, cSubHandleT<gcUIWidget> neighbor);
    // The neighbouring widget, looked up in the open instance of a spawnable dialog; null when the
    // link is empty, out of the table or stale.
    gcUIWidget* GetNeighborWidget(gcUINeighbor direction) const;
    const NeighborRef& GetNeighborRef(gcUINeighbor direction) const { return m_neighbors[direction]; }
    // Takes the widget out of its cell and out of every neighbour link of its dialog; nothing for a
    // widget in no cell.
    void Detach();

    // ---- Flags ----
    // Whether any bit of mask is set.
    bool GetWidgetFlag(unsigned int mask) const { return (m_nFlags & mask) != 0; }
    // Sets or clears the bits of mask, no others.
    void SetWidgetFlag(unsigned int mask, bool on) { m_nFlags = on ? (m_nFlags | mask) : (m_nFlags & ~mask); }
    unsigned int GetWidgetFlags() const { return m_nFlags; }
    // Marks the cached sizes of the widget and every enclosing group stale.
    void SetSizeDirty();

    // The handlers messages go to: its own, or in a spawned instance its template widget's.
    const HandlerArray& GetHandlers() const { return *m_pHandlers; }
    HandlerArray& GetOwnHandlers() { return m_handlers; }

    // Placement in its cell: anchor (an eSprite::eOrigin), position in 1/32 units, padding.
    int m_anchor = 5;
    short m_posX = 0;
    short m_posY = 0;
    short m_padLeft = 0;
    short m_padTop = 0;
    short m_padRight = 0;
    short m_padBottom = 0;
    // Degrees.
    float m_angle = 0.0f;
    unsigned char m_opacity = 255;

    // Effect state.
    gcUIEffect m_effect = kEffectSettle;
    float m_effectTime = 0.0f;
    float m_effectDuration = 0.0f;
    unsigned char m_effectOpacity = 255;
    unsigned short m_effectScale = kEffectScaleOne;
    unsigned short m_pulsePhase = 0;

    // The sizes layout cached, and where the pointer test last saw the widget.
    mVec2 m_size{0.0f, 0.0f};
    mVec2 m_contentSize{0.0f, 0.0f};
    float m_screenLeft = 0.0f;
    float m_screenBottom = 0.0f;

    // Padding added around every cell of a widget list: left and top, right and bottom.
    static mVec2 s_extraCellPadLeftTop;
    static mVec2 s_extraCellPadRightBottom;

protected:
    // Whether group is this widget or encloses it: a group may not be put inside itself.
    bool IsSelfOrAncestor(const gcUIWidget* group) const;
    // The effective state an own flag gives: the flag, and the enclosing group's effective flag.
    bool EffectiveState(unsigned int own, unsigned int effective) const;

private:
    friend class gcUIWidgetGroup;
    friend class gcUIDialog;

    // Takes sub-handle handle and, when it lies in the dialog's table, its slot; a widget found there
    // goes first (it never is one of this widget's groups).
    void TakeSlotOf(cSubHandleT<gcUIWidget> handle);
    // Empties the own slot of the dialog's table when it holds this widget.
    void LeaveSlot();
    // Whether the widget is highlighted in its interface's focused dialog (the focus pulse runs).
    bool IsHighlighted() const;

    gcUIDialog* m_pDialog;
    unsigned int m_nFlags = kDefaultFlags;
    cSubHandleT<gcUIWidget> m_handle;
    NeighborRef m_neighbors[kNumNeighbors];
    gcUIWidget* m_pNext = nullptr;
    gcUIWidget* m_pPrev = nullptr;
    HandlerArray m_handlers;
    const HandlerArray* m_pHandlers;
};
