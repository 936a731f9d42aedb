#pragma once
// The interface manager: the dialogs open on one drawing surface (a viewport, an interface geometry in
// the world, or the whole screen). It keeps their stacking order, which of them holds the focus and
// which pauses the game, updates and draws them every frame with its two faders, places the pointers in
// its coordinates, queues closed spawned instances for freeing, and saves and restores its open dialogs.

#include "core/objects/cBase.h"
#include "core/objects/cHandle.h"
#include "core/system/cTimeValue.h"
#include "game/ui/managers/gcUIFader.h"
#include "math/mVec2.h"

class cInStream;
class cOutStream;
class eCamera;
class eRect;
class gcDoUIShowDialog;
class gcReplicationVisitor;
class gcUIDialog;
class mOCS;

class gcUI : public cBase
{
    SNOW_TYPE(gcUI)
public:
    static constexpr int kMaxDialogs = 32;
    static constexpr int kNumRemotes = 4;
    // Dialogs opened while the others close are closed by the next pass; after this many, the rest stay.
    static constexpr int kCloseAllPasses = 10;

    enum eFlags : unsigned int
    {
        // The surface is a plane in the world: pointers are projected onto it, and opening or closing
        // refreshes no input.
        kFlagWorldSpace = 0x1,
        // Recomputed at the start of every update.
        kFlagPointerAvailable = 0x80000000,
    };

    // A manager of owner (null for the full-screen one) with flags.
    explicit gcUI(cBase* owner = nullptr, unsigned int flags = 0);
    // Open and queued dialogs no longer name this manager.
    ~gcUI() override;
    gcUI(const gcUI&) = delete;
    // Member-wise, faders, stack and pointers included; the owner stays (a viewport's camera copies its
    // manager with it), and so does the freeing queue: its dialogs are linked through themselves and
    // must be freed by the manager that queued them.
    gcUI& operator=(const gcUI& other);

    // cBase: a block of version 1 with no fields; another version is skipped and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    using cBase::Reset;
    // Resets both faders.
    void Reset();
    // cBase: forgets fader events that go away with pool, closes the dialogs (or templates of spawned
    // ones) that go with it without transition, forwards the reset to the others, then frees the queue.
    void OnMemPoolReset(const cMemPool* pool, unsigned int mask) override;
    // cBase: as operator=.
    void AssignCopy(const cBase* source) override;

    // ---- The stack ----
    // Opens dialog here (a spawnable template through a spawned instance, re-used at its spawn limit); a
    // dialog open on another manager is closed there first. The dialog opened; null when 32 are open or
    // no instance can be made.
    gcUIDialog* OpenDialog(gcUIDialog* dialog, const gcDoUIShowDialog* action, const cHandle& first,
                           const cHandle& second, float a, float b, float c);
    // Closes dialog (a template: its active spawned instance); whether it stood on its manager's stack.
    bool CloseDialog(gcUIDialog* dialog, const gcDoUIShowDialog* action, float* value, bool withTransition);
    // Places dialog on the stack: at the top when it stays on top, under the stay-on-top run when it
    // may take the focus, at the bottom when not; an open one that is not focused moves to the very top
    // and takes the focus. 1 when newly pushed, 0 otherwise (also when the stack is full).
    int ActualOpenDialog(gcUIDialog* dialog);
    // Takes dialog off the stack, queueing a spawned instance for freeing; with notify the dialog is told
    // it is hidden and the focus passes down. Whether it was open.
    bool ActualCloseDialog(gcUIDialog* dialog, bool notify);
    // Closes every dialog without transition, in up to ten passes.
    void CloseAllDialogs();
    // The topmost dialog that may hold the focus; null when none.
    gcUIDialog* GetFocusedDialog() const;
    // The topmost dialog that pauses the game; null when none.
    gcUIDialog* GetPausingDialog() const;
    // Whether dialog stands on this stack.
    bool IsDialogOpen(const gcUIDialog* dialog) const { return FindDialog(dialog) >= 0; }
    int GetNumOpenDialogs() const { return m_nTopIndex + 1; }
    // Entry i of the stack (0 the bottom); null outside it.
    gcUIDialog* GetDialog(int i) const { return i >= 0 && i <= m_nTopIndex ? m_pDialogs[i] : nullptr; }
    int GetNumQueuedDialogs() const { return m_nFreeCount; }
    // Frees every queued spawned instance, in queue order. While frees are held, they are only marked freed
    // (no handle or key finds them any more) and stay queued until a call with no hold.
    void FreeQueuedDialogs();
    // Drops dialog from the stack and the queue without telling anyone: it is being destroyed.
    void ForgetDialog(gcUIDialog* dialog);
    // Empties the stack without telling the dialogs: after a copy, they stay with the source.
    void ForgetCopiedDialogs();

    // Holds every freeing of spawned instances on this thread for its lifetime: held while a walk, an
    // update or a script of the interface still has dialogs in hand.
    class FreeHold
    {
    public:
        FreeHold() { ++s_nFreeHolds; }
        ~FreeHold() { --s_nFreeHolds; }
        FreeHold(const FreeHold&) = delete;
        FreeHold& operator=(const FreeHold&) = delete;
    };
    static bool AreFreesHeld() { return s_nFreeHolds > 0; }

    // The spawned instance of template open on the current manager: the dialog being worked on when it is
    // one, else the topmost; template itself when none is or without a current manager; null for null.
    static gcUIDialog* GetActiveSpawnedDialog(const gcUIDialog* dialog);
    // How many instances of template the current manager's stack holds; 0 without one.
    static int GetActiveSpawnedDialogCount(const gcUIDialog* dialog);

    // Every dialog standing on a live manager forgets action and the events it owns: a dialog keeps the
    // statement that opened or closed it while it stays open, and the statement may go first (with the
    // spawned dialog whose script held it).
    static void ForgetAction(const gcDoUIShowDialog* action);
    // Every live manager drops, unannounced, the spawned instances on its stack and its freeing queue that
    // lie in pool's memory, and frees them: the pool is about to go away whole.
    static void FreeInstancesIn(const cMemPool* pool);

    // ---- Frame ----
    // The faders, the pointer availability, every open dialog from the bottom up, then the queue freed.
    void Update(cTimeValue elapsed);
    // Draws the visible dialogs in four passes (above-fade and late-draw), the letterbox bars and, after
    // the second pass, the screen overlay, with the sprite transform set to frame scaled by scale.
    void Draw(const eCamera& camera, const mOCS& frame, float scale, const eRect& rect) const;
    // Sets the pointer-available flag from the mouse and the remotes.
    void GetMouseAvailable();
    // The pointers in this surface's coordinates (projected onto it in the world); nothing unless a
    // pointer is available.
    void GetMousePositions(const eCamera& camera, const mOCS& frame, float scale) const;
    // Where the view ray under a screen point meets frame's x-z plane, in frame units over scale; false,
    // out unchanged, when it misses.
    static bool CalcMousePos(const mVec2& point, const eCamera& camera, const mOCS& frame, float scale, mVec2* out);

    // ---- Saved state ----
    // Every open dialog that is not hidden while fading in: a 1 bit, its handle, its state; then a 0 bit.
    void Write(cOutStream& stream) const;
    // Appends the dialogs Write wrote, with events held off; a record naming no dialog, one already open
    // or one past the stack's room is read and dropped.
    void Read(cInStream& stream);
    // The spawned instances of the stack (template and key) written; or, reading, every dialog closed and
    // freed and each missing instance made again with its saved key.
    void MemoryCardReplicateDynamic(gcReplicationVisitor& visitor);

    unsigned int GetFlags() const { return m_nFlags; }
    gcUIFader& GetLetterboxFader() { return m_letterbox; }
    gcUIFader& GetScreenFader() { return m_screenFader; }
    const mVec2& GetMousePos() const { return m_mousePos; }
    const mVec2& GetPointerPos(int remote) const { return m_pointerPos[remote]; }

    // What the manager did since it was made, for reports.
    int GetUpdateCount() const { return m_nUpdates; }
    int GetOpenedCount() const { return m_nOpened; }
    int GetClosedCount() const { return m_nClosed; }
    int GetFreedCount() const { return m_nFreed; }

    // The manager being worked on; set and restored around its update and its opening and closing.
    static gcUI* s_pCurUI;
    // The interface drawn over the whole screen (loading screens, disc and system dialogs).
    static gcUI s_fullscreenUI;

private:
    // The stack index of dialog, searched from the top; -1 when absent.
    int FindDialog(const gcUIDialog* dialog) const;
    // One stack entry as a walk holds it: the dialog and its handle, to find out whether it is still there.
    struct Held
    {
        gcUIDialog* pDialog;
        cHandle handle;
        // The dialog, or null when it has been freed (or destroyed) since the walk began.
        gcUIDialog* Get() const;
    };
    // Copies entries 0 to the top into out, for walks during which dialogs open, close and go; their count.
    int CopyStack(Held (&out)[kMaxDialogs]) const;
    // Removes entry index: the entries above move down one slot.
    void RemoveAt(int index);
    // Queues a spawned instance that is not queued yet, at the end.
    void Queue(gcUIDialog* dialog);
    // Takes dialog out of the queue: the last entry moves into its place.
    void Dequeue(gcUIDialog* dialog);
    // Presses already seen are not reported again once the stack changed (not in the world).
    void RefreshInput() const;

    gcUIFader m_letterbox;
    gcUIFader m_screenFader;
    unsigned int m_nFlags;
    gcUIDialog* m_pDialogs[kMaxDialogs] = {};
    int m_nTopIndex = -1;
    // The freeing queue, linked through the dialogs: as many as are closed between two updates.
    gcUIDialog* m_pFirstFree = nullptr;
    gcUIDialog* m_pLastFree = nullptr;
    int m_nFreeCount = 0;
    // Written by drawing, which is const.
    mutable mVec2 m_mousePos{0.0f, 0.0f};
    mutable mVec2 m_pointerPos[kNumRemotes] = {{0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}};

    int m_nUpdates = 0;
    int m_nOpened = 0;
    int m_nClosed = 0;
    int m_nFreed = 0;

    // The live managers, linked from construction to destruction (never copied): interface geometry is
    // made on the loader's thread, so the list is changed and walked under a lock.
    gcUI* m_pPrevLive = nullptr;
    gcUI* m_pNextLive = nullptr;
    static gcUI* s_pFirstLive;
    // Per thread: the loader's thread frees what its own work closes.
    static thread_local int s_nFreeHolds;
};
