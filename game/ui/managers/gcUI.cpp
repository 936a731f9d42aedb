// gcUI: construction, the stack with its placement and focus hand-over, spawned instances and their
// freeing queue, the update and memory-pool resets. Drawing and pointers are in gcUIDraw.cpp, the saved
// state in gcUIStream.cpp.

#include "game/ui/managers/gcUI.h"

#include "core/files/cReadBlock.h"
#include "core/objects/cObject.h"
#include "core/system/cLock.h"
#include "engine/platform/input/eInput.h"
#include "game/core/gcBackgroundLoader.h"
#include "game/core/gcGameTypes.h"
#include "game/ui/dialogs/gcUIDialog.h"

GC_DEFINE_GAME_TYPE(gcUI, 237)

gcUI* gcUI::s_pCurUI = nullptr;
gcUI* gcUI::s_pFirstLive = nullptr;

namespace {

// Makes ui the current manager for its lifetime.
class CurrentUI
{
public:
    explicit CurrentUI(gcUI* ui) : m_saved(gcUI::s_pCurUI) { gcUI::s_pCurUI = ui; }
    ~CurrentUI() { gcUI::s_pCurUI = m_saved; }
    CurrentUI(const CurrentUI&) = delete;
    CurrentUI& operator=(const CurrentUI&) = delete;

private:
    gcUI* m_saved;
};

// Guards the list of live managers; made on first use, since managers are also static objects.
const cLock& LiveLock()
{
    static const cLock lock;
    return lock;
}

bool IsFocusable(const gcUIDialog* dialog)
{
    return dialog != nullptr && dialog->IsFocusable();
}

bool StaysOnTop(const gcUIDialog* dialog)
{
    return (dialog->m_nFlags & gcUIDialog::kFlagStaysOnTop) != 0;
}

} // namespace

gcUI::gcUI(cBase* owner, unsigned int flags) : cBase(owner), m_nFlags(flags)
{
    const cLockRef hold(LiveLock(), true);
    m_pNextLive = s_pFirstLive;
    if (s_pFirstLive != nullptr) {
        s_pFirstLive->m_pPrevLive = this;
    }
    s_pFirstLive = this;
}

gcUI::~gcUI()
{
    {
        const cLockRef hold(LiveLock(), true);
        (m_pPrevLive != nullptr ? m_pPrevLive->m_pNextLive : s_pFirstLive) = m_pNextLive;
        if (m_pNextLive != nullptr) {
            m_pNextLive->m_pPrevLive = m_pPrevLive;
        }
    }
    // A copy of a manager lists dialogs that name the original: only those naming this one are told.
    for (int i = 0; i <= m_nTopIndex; ++i) {
        if (m_pDialogs[i] != nullptr && m_pDialogs[i]->m_pUI == this) {
            m_pDialogs[i]->m_pUI = nullptr;
        }
    }
    for (int i = 0; i < m_nFreeCount; ++i) {
        if (m_pFree[i] != nullptr && m_pFree[i]->m_pFreeQueueUI == this) {
            m_pFree[i]->m_pFreeQueueUI = nullptr;
        }
    }
    if (s_pCurUI == this) {
        s_pCurUI = nullptr;
    }
}

gcUI& gcUI::operator=(const gcUI& other)
{
    if (&other == this) {
        return *this;
    }
    m_letterbox = other.m_letterbox;
    m_screenFader = other.m_screenFader;
    m_nFlags = other.m_nFlags;
    for (int i = 0; i < kMaxDialogs; ++i) {
        m_pDialogs[i] = other.m_pDialogs[i];
        m_pFree[i] = other.m_pFree[i];
    }
    m_nTopIndex = other.m_nTopIndex;
    m_nFreeCount = other.m_nFreeCount;
    m_mousePos = other.m_mousePos;
    for (int i = 0; i < kNumRemotes; ++i) {
        m_pointerPos[i] = other.m_pointerPos[i];
    }
    m_nUpdates = other.m_nUpdates;
    m_nOpened = other.m_nOpened;
    m_nClosed = other.m_nClosed;
    m_nFreed = other.m_nFreed;
    return *this;
}

void gcUI::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

bool gcUI::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 1);
    return block.CheckVersion(1);
}

void gcUI::Reset()
{
    m_letterbox.Reset();
    m_screenFader.Reset();
}

// ---- The stack ----

int gcUI::FindDialog(const gcUIDialog* dialog) const
{
    if (dialog == nullptr) {
        return -1;
    }
    for (int i = m_nTopIndex; i >= 0; --i) {
        if (m_pDialogs[i] == dialog) {
            return i;
        }
    }
    return -1;
}

int gcUI::CopyStack(gcUIDialog* (&out)[kMaxDialogs]) const
{
    const int count = m_nTopIndex + 1;
    for (int i = 0; i < count; ++i) {
        out[i] = m_pDialogs[i];
    }
    return count;
}

void gcUI::RemoveAt(int index)
{
    for (int i = index; i < m_nTopIndex; ++i) {
        m_pDialogs[i] = m_pDialogs[i + 1];
    }
    m_pDialogs[m_nTopIndex] = nullptr;
    --m_nTopIndex;
}

gcUIDialog* gcUI::GetFocusedDialog() const
{
    for (int i = m_nTopIndex; i >= 0; --i) {
        if (IsFocusable(m_pDialogs[i])) {
            return m_pDialogs[i];
        }
    }
    return nullptr;
}

gcUIDialog* gcUI::GetPausingDialog() const
{
    for (int i = m_nTopIndex; i >= 0; --i) {
        if (m_pDialogs[i] != nullptr && m_pDialogs[i]->PausesGame()) {
            return m_pDialogs[i];
        }
    }
    return nullptr;
}

gcUIDialog* gcUI::GetActiveSpawnedDialog(const gcUIDialog* dialog)
{
    const gcUI* ui = s_pCurUI;
    if (ui == nullptr) {
        return const_cast<gcUIDialog*>(dialog);
    }
    if (dialog == nullptr) {
        return nullptr;
    }
    if (gcUIDialog* current = gcUIDialog::s_pCurDialog; current != nullptr && current->GetOwner() == dialog) {
        return current;
    }
    for (int i = ui->m_nTopIndex; i >= 0; --i) {
        if (ui->m_pDialogs[i] != nullptr && ui->m_pDialogs[i]->GetOwner() == dialog) {
            return ui->m_pDialogs[i];
        }
    }
    return const_cast<gcUIDialog*>(dialog);
}

int gcUI::GetActiveSpawnedDialogCount(const gcUIDialog* dialog)
{
    const gcUI* ui = s_pCurUI;
    if (ui == nullptr || dialog == nullptr) {
        return 0;
    }
    int count = 0;
    for (int i = 0; i <= ui->m_nTopIndex; ++i) {
        count += ui->m_pDialogs[i] != nullptr && ui->m_pDialogs[i]->GetOwner() == dialog ? 1 : 0;
    }
    return count;
}

gcUIDialog* gcUI::OpenDialog(gcUIDialog* dialog, const gcDoUIShowDialog* action, const cHandle& first,
                             const cHandle& second, float a, float b, float c)
{
    const CurrentUI current(this);
    if (m_nTopIndex + 1 >= kMaxDialogs || dialog == nullptr) {
        return nullptr;
    }
    if (dialog->IsSpawnable()) {
        dialog = GetActiveSpawnedDialogCount(dialog) == dialog->m_nSpawnLimit ? GetActiveSpawnedDialog(dialog)
                                                                              : dialog->CreateDynamicInstance(cGUID());
        if (dialog == nullptr) {
            return nullptr;
        }
    }
    gcUI* previous = dialog->m_pUI;
    if (previous != nullptr && previous != this) {
        previous->CloseDialog(dialog, nullptr, nullptr, false);
    }
    // A closed instance waits in the queue of the manager that closed it, which may be another and no
    // longer its interface: opened again before that manager's update, it must not be freed.
    if ((dialog->m_nRunTimeFlags & gcUIDialog::kRunQueuedForFree) != 0 && dialog->m_pFreeQueueUI != nullptr) {
        dialog->m_pFreeQueueUI->Dequeue(dialog);
    }
    dialog->m_pUI = this;
    dialog->OnOpened(action, first, second, a, b, c);
    return dialog;
}

bool gcUI::CloseDialog(gcUIDialog* dialog, const gcDoUIShowDialog* action, float* value, bool withTransition)
{
    const CurrentUI current(this);
    if (dialog != nullptr && dialog->IsSpawnable()) {
        dialog = GetActiveSpawnedDialog(dialog);
    }
    return dialog != nullptr && dialog->OnClosed(action, value, withTransition);
}

int gcUI::ActualOpenDialog(gcUIDialog* dialog)
{
    if (dialog == nullptr) {
        return 0;
    }
    const bool focusable = IsFocusable(dialog);
    const int index = FindDialog(dialog);
    if (index < 0) {
        // Only OpenDialog makes sure of a free slot; others asking for a 33rd entry are refused.
        if (m_nTopIndex + 1 >= kMaxDialogs) {
            if (dialog->m_pUI == this) {
                dialog->m_pUI = nullptr;
            }
            return 0;
        }
        gcUIDialog* focused = GetFocusedDialog();
        const int n = ++m_nTopIndex;
        if (n == 0) {
            m_pDialogs[0] = dialog;
        } else if (focusable) {
            int slot = n;
            if (!StaysOnTop(dialog)) {
                // Beneath the run of stay-on-top dialogs at the top.
                while (slot > 0 && StaysOnTop(m_pDialogs[slot - 1])) {
                    m_pDialogs[slot] = m_pDialogs[slot - 1];
                    --slot;
                }
            }
            m_pDialogs[slot] = dialog;
        } else {
            for (int i = n; i > 0; --i) {
                m_pDialogs[i] = m_pDialogs[i - 1];
            }
            m_pDialogs[0] = dialog;
        }
        ++m_nOpened;
        if (focused != nullptr && focusable) {
            focused->OnFocused(false);
        }
        RefreshInput();
        // The new dialog hears of its focus when it is shown.
        return 1;
    }

    gcUIDialog* focused = GetFocusedDialog();
    if (focused == dialog) {
        return 0;
    }
    // Moved to the very top, above the stay-on-top dialogs: it is not closed, so it is never queued.
    RemoveAt(index);
    // On top again before the former focused dialog hears of its loss: a handler of that message may
    // open dialogs, and must neither push this one a second time nor take the slot it comes back to.
    m_pDialogs[++m_nTopIndex] = dialog;
    if (focusable && focused != nullptr) {
        focused->OnFocused(false);
    }
    if (focusable && GetFocusedDialog() == dialog) {
        dialog->OnFocused(true);
    }
    if ((dialog->m_nRunTimeFlags & gcUIDialog::kRunQueuedForFree) != 0 && dialog->m_pFreeQueueUI != nullptr) {
        dialog->m_pFreeQueueUI->Dequeue(dialog);
    }
    return 0;
}

bool gcUI::ActualCloseDialog(gcUIDialog* dialog, bool notify)
{
    if (m_nTopIndex < 0) {
        return false;
    }
    const int index = FindDialog(dialog);
    const bool removed = index >= 0;
    bool wasFocused = false;
    if (removed) {
        wasFocused = GetFocusedDialog() == dialog;
        RemoveAt(index);
        // Gone before its fade uncovered the screen: the cover goes with it.
        dialog->EndCover();
        ++m_nClosed;
        if (dialog->IsSpawnedInstance()) {
            Queue(dialog);
        }
        if (notify) {
            RefreshInput();
        }
    }
    gcUIDialog* focused = GetFocusedDialog();
    if (removed) {
        if (notify) {
            dialog->OnShown(false);
        } else {
            dialog->ClearEvents();
        }
        if (FindDialog(dialog) < 0 && dialog->m_pUI == this) {
            dialog->m_pUI = nullptr;
        }
    }
    // The focus passes down only when hiding the dialog did not move it elsewhere.
    if (notify && wasFocused) {
        gcUIDialog* now = GetFocusedDialog();
        if (now != nullptr && now == focused) {
            now->OnFocused(true);
        }
    }
    return removed;
}

void gcUI::CloseAllDialogs()
{
    for (int pass = 0; pass < kCloseAllPasses && m_nTopIndex >= 0; ++pass) {
        gcUIDialog* open[kMaxDialogs];
        const int count = CopyStack(open);
        for (int i = 0; i < count; ++i) {
            if (open[i] != nullptr) {
                open[i]->OnClosed(nullptr, nullptr, false);
            }
        }
    }
}

void gcUI::RefreshInput() const
{
    if ((m_nFlags & kFlagWorldSpace) == 0) {
        eInput::Update(0, false, true);
    }
}

// ---- The freeing queue ----

void gcUI::Queue(gcUIDialog* dialog)
{
    if ((dialog->m_nRunTimeFlags & gcUIDialog::kRunQueuedForFree) != 0) {
        return;
    }
    // A full queue (32 instances closed since the last update) cannot take it: it stays in its pool
    // rather than being written past the queue.
    if (m_nFreeCount >= kMaxDialogs) {
        return;
    }
    m_pFree[m_nFreeCount++] = dialog;
    dialog->m_nRunTimeFlags |= gcUIDialog::kRunQueuedForFree;
    dialog->m_pFreeQueueUI = this;
}

void gcUI::Dequeue(gcUIDialog* dialog)
{
    for (int i = 0; i < m_nFreeCount; ++i) {
        if (m_pFree[i] == dialog) {
            m_pFree[i] = m_pFree[--m_nFreeCount];
            m_pFree[m_nFreeCount] = nullptr;
            break;
        }
    }
    if (dialog->m_pFreeQueueUI == this) {
        dialog->m_nRunTimeFlags &= ~gcUIDialog::kRunQueuedForFree;
        dialog->m_pFreeQueueUI = nullptr;
    }
}

void gcUI::FreeQueuedDialogs()
{
    // Taken out one by one from the front: a destructor may reach back into the queue.
    for (int i = 0; i < m_nFreeCount; ++i) {
        gcUIDialog* dialog = m_pFree[i];
        m_pFree[i] = nullptr;
        if (dialog == nullptr || dialog->m_pFreeQueueUI != this) {
            continue;
        }
        dialog->m_pFreeQueueUI = nullptr;
        dialog->m_nRunTimeFlags &= ~gcUIDialog::kRunQueuedForFree;
        ++m_nFreed;
        gcUIDialog::FreeDynamicInstance(dialog);
    }
    m_nFreeCount = 0;
}

void gcUI::ForgetDialog(gcUIDialog* dialog)
{
    for (int index = FindDialog(dialog); index >= 0; index = FindDialog(dialog)) {
        RemoveAt(index);
    }
    if (dialog->m_pUI == this) {
        dialog->m_pUI = nullptr;
    }
    Dequeue(dialog);
}

void gcUI::ForgetAction(const gcDoUIShowDialog* action)
{
    // The loader's thread deletes the previous map with its scripts while the main thread works the stacks;
    // the dialogs those scripts opened were closed when that map ended.
    const gcBackgroundLoader* loader = gcBackgroundLoader::GetIfCreated();
    if (loader != nullptr && loader->IsCurrent()) {
        return;
    }
    const cLockRef hold(LiveLock(), true);
    for (gcUI* ui = s_pFirstLive; ui != nullptr; ui = ui->m_pNextLive) {
        for (int i = 0; i <= ui->m_nTopIndex; ++i) {
            if (ui->m_pDialogs[i] != nullptr) {
                ui->m_pDialogs[i]->ForgetAction(action);
            }
        }
    }
}

void gcUI::ForgetCopiedDialogs()
{
    for (int i = 0; i < kMaxDialogs; ++i) {
        m_pDialogs[i] = nullptr;
        m_pFree[i] = nullptr;
    }
    m_nTopIndex = -1;
    m_nFreeCount = 0;
}

// ---- Frame ----

void gcUI::Update(cTimeValue elapsed)
{
    const CurrentUI current(this);
    ++m_nUpdates;
    m_letterbox.Update(elapsed);
    m_screenFader.Update(elapsed);
    GetMouseAvailable();
    // Dialogs opened meanwhile start next frame; those closed meanwhile still run this frame, since the
    // queue is freed only afterwards.
    gcUIDialog* open[kMaxDialogs];
    const int count = CopyStack(open);
    for (int i = 0; i < count; ++i) {
        if (open[i] != nullptr) {
            open[i]->Update(elapsed);
        }
    }
    FreeQueuedDialogs();
}

void gcUI::OnMemPoolReset(const cMemPool* pool, unsigned int mask)
{
    m_letterbox.OnMemPoolReset(pool, mask);
    m_screenFader.OnMemPoolReset(pool, mask);
    gcUIDialog* going[kMaxDialogs];
    int numGoing = 0;
    for (int i = 0; i <= m_nTopIndex; ++i) {
        gcUIDialog* dialog = m_pDialogs[i];
        if (dialog == nullptr) {
            continue;
        }
        if (cObject::WillBeDeleted(dialog, pool, mask) || cObject::WillBeDeleted(dialog->GetOwner(), pool, mask)) {
            going[numGoing++] = dialog;
        } else {
            dialog->OnMemPoolReset(pool, mask);
        }
    }
    for (int i = 0; i < numGoing; ++i) {
        const CurrentUI current(this);
        gcUIDialog* dialog = going[i]->IsSpawnable() ? GetActiveSpawnedDialog(going[i]) : going[i];
        if (dialog != nullptr) {
            dialog->OnClosed(nullptr, nullptr, false);
        }
    }
    FreeQueuedDialogs();
}
