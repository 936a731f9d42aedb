#pragma once
// The per-viewport user-interface manager. For now the full-screen manager that the game's static
// initialiser builds, with its stack of open dialogs, which of them has the focus or pauses the game,
// the manager being served and the active copies of spawnable dialogs; widgets and drawing grow here
// later.

#include "core/objects/cHandle.h"
#include "core/system/cTimeValue.h"

class cBase;
class cInStream;
class cOutStream;
class gcDoUIShowDialog;
class gcUIDialog;

class gcUI
{
public:
    static constexpr int kMaxDialogs = 32;

    // A manager for parent (null for the full-screen one) with the given flags.
    gcUI(cBase* parent, unsigned int flags);
    ~gcUI();
    // Member-wise: a viewport's camera copies its layer with it.
    gcUI(const gcUI&) = default;
    gcUI& operator=(const gcUI&) = default;

    // Closes every open dialog; the owner and flags stay.
    void Reset();
    // The layer's per-frame update, after its camera's.
    void Update(cTimeValue elapsed);
    int GetUpdateCount() const { return m_nUpdates; }

    cBase* GetParent() const { return m_pParent; }
    unsigned int GetFlags() const { return m_flags; }

    // Opens dialog on top of the stack; the opened dialog, null when none was opened (no dialog,
    // already open elsewhere, or the stack is full). The show action, handles and times are not
    // used yet.
    gcUIDialog* OpenDialog(gcUIDialog* dialog, const gcDoUIShowDialog* action, const cHandle& a, const cHandle& b,
                           float t0, float t1, float t2);
    // Takes dialog (a template: its instance open here) off the stack when it is open here.
    void CloseDialog(gcUIDialog* dialog, const gcDoUIShowDialog* action, float* time, bool flag);
    // Closes every open dialog.
    void CloseAll();
    int GetNumOpenDialogs() const { return m_nDialogs; }
    // Whether dialog is on this manager's stack, searched from the topmost entry down.
    bool IsDialogOpen(const gcUIDialog* dialog) const;
    // The topmost open dialog that can hold the focus; null when none.
    gcUIDialog* GetFocusedDialog() const;
    // The topmost open dialog that pauses the game; null when none.
    gcUIDialog* GetPausingDialog() const;

    // The spawned instance of template dialog that is active on the current manager: the dialog
    // being worked on when it is one, else the topmost of the stack. dialog itself when there is no
    // such instance or no current manager.
    static gcUIDialog* GetActiveSpawnedDialog(const gcUIDialog* dialog);

    // ---- Save stream ----
    // The layer's part of a saved camera; the layer keeps no state of its own yet, so nothing is written.
    void Write(cOutStream& stream) const;
    // Reads what Write wrote.
    void Read(cInStream& stream);

    // The manager of the viewport being served; null when none is.
    static gcUI* s_pCurUI;

    // The interface drawn over the whole screen (loading screens, disc and system dialogs).
    static gcUI s_fullscreenUI;

private:
    cBase* m_pParent;
    unsigned int m_flags;
    gcUIDialog* m_pDialogs[kMaxDialogs] = {};
    int m_nDialogs = 0;
    int m_nUpdates = 0;
};
