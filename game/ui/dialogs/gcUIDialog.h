#pragma once
// A dialog: one screen of the user interface read from data ("Dialogs", "dlg"). It holds a tree of
// widgets under its root group and a control table through which sub-handles name them, its
// background and backdrop, the message handlers its script answers with, and its focus, pointer and
// transition state. A spawnable dialog is a template: opening it shows a spawned instance, a copy in
// the game's "Dynamic Instances" pool owned by the template.

#include "core/containers/cArray.h"
#include "core/containers/cBaseArray.h"
#include "core/objects/cObject.h"
#include "core/system/cTimeValue.h"
#include "game/script/selectors/gcDesiredValue.h"
#include "game/ui/widgets/gcUIWidgetGroup.h"
#include "math/mVec2.h"

class cInStream;
class cOutStream;
class eCamera;
class eMaterial;
class eRect;
class eSprite;
class gcAction;
class gcDoUIShowDialog;
class gcEvent;
class gcMessageHandler;
class gcUI;
class gcUIFader;
struct gcEventParams;
struct gcEventStackData;

class gcUIDialog : public cObject
{
    SNOW_TYPE(gcUIDialog)
public:
    // The game layer's type id of dialogs.
    static constexpr unsigned int kTypeId = 129;

    // Data flags.
    enum eFlags : unsigned int
    {
        kFlagPointerOnlyWhenFocused = 0x1,
        kFlagPausesGame = 0x2,
        kFlagCoversBelow = 0x4,
        kFlagBackdrop = 0x8,
        kFlagHidden = 0x10,
        kFlagNoConfirmEvent = 0x20,
        kFlagNoBackEvent = 0x40,
        kFlagNoFocusedChangedEvent = 0x80,
        kFlagAboveFader = 0x100,
        kFlagSpawnable = 0x200,
        kFlagFillsRect = 0x400,
        kFlagBorder = 0x800,
        kFlagIgnoresSafeArea = 0x1000,
        kFlagBorderArgument = 0x2000,
        kFlagPausesOnlyAlone = 0x4000,
        kFlagLateDraw = 0x8000,
        kFlagNeverFocused = 0x10000,
        kFlagStaysOnTop = 0x20000,
        kFlagIgnoresPointers = 0x40000,
        kFlagOwnTransition = 0x80000,
        kFlagEasedTransition = 0x100000,
        kFlagControllerFromFirstObject = 0x20000000,
    };
    static constexpr unsigned int kDefaultFlags = kFlagFillsRect;

    // Run-time flags, never stored.
    enum eRunTimeFlags : unsigned int
    {
        kRunShownWaiting = 0x1,
        kRunSpawned = 0x4,
        kRunQueuedForFree = 0x8,
        kRunClosing = 0x10,
        kRunFocusedWhileWaiting = 0x20,
        kRunNoUpdateHandler = 0x40,
        kRunUpdatingUI = 0x100,
        kRunOpenedWithoutFocus = 0x200,
        kRunTransitionShows = 0x400,
        kRunTransitionEased = 0x800,
        // A spawned instance freed while the interface still had it in hand: no handle names it, it runs
        // no script and opens no more, and its memory goes once nothing holds it.
        kRunFreed = 0x1000,
    };

    // Transition kinds, driven by one progress between 0 (hidden) and 1 (shown).
    enum eTransition : unsigned char
    {
        kTransitionNone = 0,
        kTransitionFade = 1,
        kTransitionOpacity = 2,
        kTransitionScale = 3,
        kTransitionSlide = 4,
    };

    // What the dialog knows of one pointer: the widget it treats as under the pointer, the one this
    // frame's hit test found, the one the primary button went down on, and the position relative to
    // the rectangle hit.
    struct gcPointer
    {
        gcUIWidget* pOver = nullptr;
        gcUIWidget* pNext = nullptr;
        gcUIWidget* pPressed = nullptr;
        float x = 0.0f;
        float y = 0.0f;
    };
    // The mouse (pointer -1) and the four remotes.
    static constexpr int kNumPointers = 5;
    static constexpr int kNumVariables = 7;
    // Sub-handles hold the slot in 16 bits.
    static constexpr int kMaxControls = 0x10000;

    using SpriteArray = gcUIWidget::SpriteArray;
    using HandlerArray = gcUIWidget::HandlerArray;

    explicit gcUIDialog(cBase* owner = nullptr);
    // Closes an open dialog first (a template's open instance), then deletes the widget tree with
    // every control, the duration value, the handlers and the sprite arrays.
    ~gcUIDialog() override;
    gcUIDialog(const gcUIDialog&) = delete;
    // The copy of a dialog's data and widget tree; run-time state stays. A spawned instance shares the
    // source's handlers and is never spawnable itself.
    gcUIDialog& operator=(const gcUIDialog& source);

    // cBase: a block of version 7 to 10 around the object part (see the record's layout in the
    // source). Another version or an object part that fails skips the block: false. Damage in the
    // rest (negative sizes, counts the block cannot hold, memory that cannot be had, a widget that
    // fails) fails the read too.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: nothing.
    void Reset(cMemPool* pool, bool) override;
    // cBase: forgets the actions and events that go away with pool.
    void OnMemPoolReset(const cMemPool* pool, unsigned int mask) override;
    // cBase: the object part, then the sprites, the handlers, the widget tree, the backdrop, the
    // duration value and the fade material.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: operator= from a dialog; other sources are ignored.
    void AssignCopy(const cBase* source) override;

    // The dialog that handle names; null when it names none or something else.
    static gcUIDialog* FromHandle(const cHandle& handle);

    // ---- Spawned instances ----
    // A spawned instance of this template in the game's "Dynamic Instances" pool with guid (random
    // when zero); null when the dialog is not spawnable, its memory block cannot be had or the
    // instance table is full.
    gcUIDialog* CreateDynamicInstance(const cGUID& guid);
    // Destroys a spawned instance with everything it allocated.
    static void FreeDynamicInstance(gcUIDialog* dialog);
    // Finishes a new instance: a name made from the template's, loaded, its block size noted.
    void OnSpawned(cMemPool* pool, const cName& templateName);
    // Nothing: an instance's block size comes from data.
    void CalcInstanceSize();
    // The dialog whose controls a lookup uses: the open spawned instance of a spawnable template in the
    // current interface (the template itself when none is open); any other dialog itself.
    gcUIDialog* GetActive();
    // The template of a spawned instance.
    gcUIDialog* GetTemplate() const;

    // ---- Controls ----
    // The widget in slot (handle's index + offset): null for an empty handle, a slot outside the table
    // or empty, and, with offset 0, a widget whose own sub-handle is not handle.
    gcUIWidget* GetControl(cSubHandleT<gcUIWidget> handle, int offset) const;
    int GetNumControls() const;
    // The widget in a slot of the table, whatever its sub-handle; null outside the table or for an empty slot.
    gcUIWidget* GetControlInSlot(int slot) const;
    // Resizes the table to n slots: widgets in slots at or above n are destroyed, new slots are empty.
    // False, with the table as it was but for the destroyed widgets, when the slots cannot be had.
    bool SetNumControls(int n);
    // Detaches and destroys the control handle names in the active dialog (a group with its widgets),
    // then shrinks that dialog's table past its trailing empty slots.
    void DestroyControl(cSubHandleT<gcUIWidget> handle);

    // Whether the dialog pauses the game while open.
    bool PausesGame() const;
    // Whether the dialog may hold its interface's focus.
    bool IsFocusable() const
    {
        return (m_nFlags & kFlagNeverFocused) == 0 && (m_nRunTimeFlags & kRunOpenedWithoutFocus) == 0;
    }
    bool IsOpen() const { return m_pUI != nullptr; }
    bool IsSpawnable() const { return (m_nFlags & kFlagSpawnable) != 0; }
    bool IsSpawnedInstance() const { return (m_nRunTimeFlags & kRunSpawned) != 0; }
    bool IsFreed() const { return (m_nRunTimeFlags & kRunFreed) != 0; }

    gcUIWidgetGroup& GetRoot() { return m_root; }
    const gcUIWidgetGroup& GetRoot() const { return m_root; }
    // The handlers messages go to: its own, or in a spawned instance its template's.
    const HandlerArray& GetHandlers() const { return *m_pHandlers; }
    HandlerArray& GetOwnHandlers() { return m_handlers; }
    // Pointer -1 is the mouse, 0 to 3 the remotes; null for others.
    gcPointer* GetPointer(int pointer);
    const gcPointer* GetPointer(int pointer) const;

    // ---- Saved state ----
    // The open objects, flags, opacity, variables and time open.
    void Write(cOutStream& stream) const;
    // Reads what Write wrote (open objects only when they still exist), then enables and shows the tree.
    void Read(cInStream& stream);
    // Reads what Write wrote and drops it: a saved dialog that cannot be taken back.
    static void SkipState(cInStream& stream);

    // ---- Opening and closing, as the interface manager runs them ----
    // Takes the open objects and values; unless it already holds the focus, the manager places it on its
    // stack, its opening transition starts (or it is visible at once) and a dialog new there is shown.
    void OnOpened(const gcDoUIShowDialog* action, const cHandle& first, const cHandle& second, float a, float b,
                  float c);
    // Closes a dialog that stands on its manager's stack, value (when given) as its closing value: with
    // transition asked and one to run it stays until that ends, else it goes at once. Whether it stood
    // there.
    bool OnClosed(const gcDoUIShowDialog* action, float* value, bool transition);
    // Shown: waits for its first update, its tree enabled and shown, message 22 and the shown event, a
    // user-interface update, the focus, told of the interface's focus when it holds it. Hidden: its tree
    // hidden, the focus lost, message 23, then the hidden events.
    void OnShown(bool shown);
    // Message 24 or 25; gaining it also runs a user-interface update and focuses the focused control again.
    void OnFocused(bool focused);
    // The end of an opening transition: visible.
    void OnFinalOpen();
    // The end of a closing: off the stack.
    void OnFinalClose(bool notify);
    // Clears the closing flag once the close has taken the dialog off its stack.
    void EndClosing();
    // Forgets the show actions and events that opened and closed it.
    void ClearEvents();
    // Takes away at once the cover its fade put on the screen fader, while that fade is still the fader's.
    void EndCover();
    // Forgets action, and the events it owns, where it holds them: the statement is being destroyed.
    void ForgetAction(const gcDoUIShowDialog* action);
    // Starts a stage of the opening (showing) or closing transition; whether one runs. A fade covers the
    // screen with the interface's fader at stage 1 and uncovers it at stage 2; the other kinds move the
    // progress over stage 1 from where it stands. The last stage opens or closes the dialog for good.
    bool TransitionStart(unsigned char stage, bool showing);
    // The opening (showing) or closing action when its transition settings replace the dialog's own.
    const gcDoUIShowDialog* GetTransitionAction(bool showing) const;
    // Advances the running transition by dt: linear, or eased (1 - 0.00087^t showing, 1 - t^4 hiding).
    void TransitionUpdate(cTimeValue dt);

    // ---- Messages and the update ----
    using MessageRef = gcUIWidget::MessageRef;

    // Sets the current interface and dialog and puts the previous ones back when it goes.
    class ScopedCurrent
    {
    public:
        ScopedCurrent(gcUI* ui, gcUIDialog* dialog);
        ~ScopedCurrent();
        ScopedCurrent(const ScopedCurrent&) = delete;
        ScopedCurrent& operator=(const ScopedCurrent&) = delete;

    private:
        gcUI* m_pSavedUI;
        gcUIDialog* m_pSavedDialog;
    };

    // Offers message to the handlers in use, in order, with this dialog and its interface current;
    // the first that reports it handled ends the walk. 0.0 when none ran.
    float Send(const MessageRef& message, const gcEventParams& params, const gcEventStackData& stack) const;
    // Sends system message n with the dialog's event parameters; arg0 is float argument 0.
    float SendSystem(int n, float arg0 = 0.0f) const;
    // Whether a handler of message does something (any kind but an empty 0 or an unresolved 1).
    bool ProcessesMessage(const MessageRef& message) const;
    // Whether nothing answers the user-interface update (ui) or the update.
    bool IsUpdateEmpty(bool ui) const;
    // The parameters of every dialog message: the dialog, its two open objects, handled.
    void MakeEventParams(gcEventParams* params) const;

    // The per-frame update: the controller, the transition, then the focused dialog's update with its
    // input, or else only the user-interface update and the pointers; time open grows.
    void Update(cTimeValue dt);
    // The focused dialog's update: the first-update message, the update message, the tree's update,
    // confirm, back and the direction step. True when it ran the user-interface update itself (the
    // first update took the focus away).
    bool HandleOnUpdate(cTimeValue dt, const gcEventParams& params);
    // Message 26 and the tree's user-interface update; never nested.
    void HandleOnUpdateUI(cTimeValue dt, const gcEventParams& params);
    // Confirm and back: the focused control first, then its group when it passes them on, then the
    // dialog's message, then the game's "OnUIConfirm" / "OnUIBack" event.
    void HandleOnConfirm(const gcEventParams& params);
    void HandleOnBack(const gcEventParams& params);
    // Whether it still stands on ui's stack, not closing: what a handler it ran left of it.
    bool StaysOpenOn(const gcUI* ui) const;
    // Whether the update treats the dialog as focused: its interface's focused dialog, unless a
    // pausing dialog holds the full-screen interface's focus.
    bool IsFocusedForUpdate() const;
    // The focused control in the active dialog; null when none.
    gcUIWidget* GetFocusedControl();

    // ---- Focus ----
    // Focuses the control handle names in the active dialog; whether it holds the focus afterwards. An
    // unfocusable control changes nothing; an empty or stale handle takes the focus away.
    bool FocusControl(cSubHandleT<gcUIWidget> handle);
    // Moves the focus one step in direction from from (null: the focused control), on past
    // unfocusable neighbours; whether it moved.
    bool FocusNextControl(int direction, gcUIWidget* from);
    // The first step that works of down, up, right and left.
    bool FocusNearestNeighbor(gcUIWidget* from);
    // Focuses the focused control again (the first control when force is set or none is focused), or
    // its nearest focusable neighbour.
    bool FocusFirstControl(bool force);
    // A widget's state flags changed: a focused control that stops being focusable hands the focus
    // on; one that becomes focusable while nothing is focused brings the first control's focus.
    void OnControlChanged(gcUIWidget* widget, unsigned int before, unsigned int after);
    // Announces a change of focus: message 28, the game's "OnUIFocusedChanged" event when nothing
    // answered it, and the two controls' effects.
    void OnFocusChanged(gcUIWidget* now, gcUIWidget* before);
    // The direction the input asks for this frame (0 left, 1 right, 2 up, 3 down), or -1.
    int CheckNextNeighbor();
    // ---- Pointers ----
    // Whether remote is present and its pointer is on the screen this frame.
    static bool IsRemotePointing(int remote);
    // The pointers' part of the update: the mouse, then the dialog's remote or every usable one, unless
    // the dialog ignores pointers; whether a pointer confirmed a control this frame.
    bool HandleMouse();
    // One pointer's frame: enter and leave along the tree, the focus to what it points at, the click
    // and the button messages; whether it confirmed a control.
    bool HandleMouse(int pointer);
    // A pointer the dialog no longer follows: its record emptied, the widget it was over left.
    void LeavePointer(int pointer);
    // Leave messages from left outwards up to the innermost group holding both widgets; that group,
    // or null when none holds both.
    gcUIWidget* HandleMouseExit(int pointer, gcUIWidget* left, gcUIWidget* entered);
    // Enter messages from just inside stop inwards, ending with entered.
    void HandleMouseEnter(int pointer, gcUIWidget* entered, gcUIWidget* stop);
    // Whether another pointer already treats w as under it.
    bool IsNextMouseOver(const gcUIWidget* w, int pointer) const;
    // A pointer message with the record's x, y and the pointer number as arguments: to the dialog
    // without a widget, else to the widget (up its groups when recursive); the send's result.
    float SendMouseMessage(int pointer, int message, gcUIWidget* widget, bool recursive);
    // ---- Drawing ----
    // Draws the dialog into rect: the backdrop over the whole rectangle, then the background grid, the
    // border and the widget tree in its place, with the transition's opacity, scale and slide; nothing
    // while hidden or faded out.
    void Draw(const eCamera& camera, const eRect& rect, unsigned int flags);
    // Draws the dialog over the whole screen.
    void Draw(unsigned int flags);
    // The dialog's frame (background and border) and content (the widget tree) in rect: anchored inside
    // the safe area, or around the content with its border; moved by the slide.
    void GetScreenPosAndSize(const eCamera* camera, const eRect& rect, unsigned int flags, eRect* frame,
                             eRect* content) const;
    // The background grid over frame, array row 0 at the top.
    void DrawBackground(const eCamera& camera, const eRect& frame, float alpha, float scale) const;

    // The interface whose stack it stands on; null while not open.
    gcUI* m_pUI = nullptr;
    // The manager whose freeing queue holds it (run-time flag 0x8); that may no longer be its interface.
    gcUI* m_pFreeQueueUI = nullptr;
    // Its neighbours in that queue.
    gcUIDialog* m_pPrevQueued = nullptr;
    gcUIDialog* m_pNextQueued = nullptr;
    // The two objects it was opened with.
    cHandle m_firstObject;
    cHandle m_secondObject;
    unsigned int m_nFlags = kDefaultFlags;
    unsigned int m_nRunTimeFlags = 0;
    // How many instances of a template one interface shows at once.
    int m_nSpawnLimit = 1;
    float m_opacity = 1.0f;
    // Placement: anchor (an eSprite::eOrigin), offset and size.
    int m_anchor = 5;
    mVec2 m_pos{0.0f, 0.0f};
    mVec2 m_size{640.0f, 480.0f};
    unsigned char m_nBackgroundRows = 0;
    unsigned char m_nBackgroundCols = 0;
    // Row-major background grid, the border's nine pieces (flag 0x800), the widgets' default frames.
    SpriteArray m_backgroundSprites;
    SpriteArray m_borderSprites;
    SpriteArray m_frameSprites;
    cSubHandleT<gcUIWidget> m_firstControl;
    cSubHandleT<gcUIWidget> m_focusedControl;
    gcPointer m_pointers[kNumPointers];
    cHandleT<eMaterial> m_backdrop;
    float m_backdropOpacity = 0.5f;
    // The memory block of each spawned instance.
    int m_nInstanceBlockSize = 0;
    // Three opening values, the closing value, three free ones.
    float m_variables[kNumVariables] = {};
    cTimeValue m_timeOpen;
    // Transition.
    mVec2 m_slideStart{0.0f, 0.0f};
    mVec2 m_slideEnd{0.0f, 0.0f};
    unsigned char m_nTransitionStage = 0;
    unsigned char m_nTransitionKindInUse = 0;
    unsigned char m_nTransitionKind = 0;
    float m_progress = 0.0f;
    cTimeValue m_remainingTime;
    cTimeValue m_duration;
    // Seconds, when given.
    gcDesiredValue m_durationValue;
    cHandleT<eMaterial> m_fadeMaterial;
    // The show actions that last opened and closed it and their events; not owned.
    const gcDoUIShowDialog* m_pOpeningAction = nullptr;
    const gcDoUIShowDialog* m_pClosingAction = nullptr;
    const gcEvent* m_pShownEvent = nullptr;
    const gcEvent* m_pHiddenEvent = nullptr;
    const gcEvent* m_pClosingHiddenEvent = nullptr;
    // The screen fader a covering fade of this dialog runs on and that fade's generation; null when none.
    const gcUIFader* m_pCoverFader = nullptr;
    unsigned int m_nCoverGeneration = 0;
    // Counts every showing and hiding: a showing whose handlers hid the dialog stops.
    unsigned int m_nShowings = 0;
    // The controller that drives it; -1 any.
    int m_nController = -1;

    int m_nUpdates = 0;
    cTimeValue m_lastUpdateTime;
    int m_nDraws = 0;
    int m_nFocusGains = 0;
    int m_nFocusLosses = 0;
    int m_nControlChanges = 0;
    // How often the first update's message was sent, and the time open when it last was.
    int m_nFirstUpdates = 0;
    cTimeValue m_firstUpdateAt;

    // The dialog sending, updating or running an event; null when none.
    static gcUIDialog* s_pCurDialog;

private:
    friend class gcUIWidget;
    friend class gcUIWidgetGroup;

    // Destroys every widget still in the table and frees it.
    void FreeControls();
    // Enables and shows the root group, its effective state worked out even when its own flags were
    // already set (as they are after a read).
    void ShowTree();
    // The saved fields, in their order, into the given places.
    static void ReadState(cInStream& stream, cHandle& first, cHandle& second, unsigned int& flags, float& opacity,
                          float (&variables)[kNumVariables], cTimeValue& timeOpen);

    HandlerArray m_handlers;
    const HandlerArray* m_pHandlers;
    // One pointer per slot; null when empty. Owned with the widgets in it.
    gcUIWidget** m_ppControls = nullptr;
    gcUIWidgetGroup m_root;
};
