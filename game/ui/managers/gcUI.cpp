// gcUI: construction, the stack with its placement and focus hand-over, spawned instances and their
// freeing queue, the update and memory-pool resets. Drawing and pointers are in gcUIDraw.cpp, the saved
// state in gcUIStream.cpp.

#include "game/ui/managers/gcUI.h"

#include "core/files/cReadBlock.h"
#include "core/objects/cManager.h"
#include "core/objects/cObject.h"
#include "core/system/cLock.h"
#include "engine/platform/input/eInput.h"
#include "game/core/gcBackgroundLoader.h"
#include "game/core/gcGameTypes.h"
#include "game/ui/dialogs/gcUIDialog.h"

GC_DEFINE_GAME_TYPE(gcUI, 237)

gcUI* gcUI::s_pCurUI = nullptr;
gcUI* gcUI::s_pFirstLive = nullptr;
thread_local int gcUI::s_nFreeHolds = 0;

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
    // What is queued here while frees are held is still in someone's hands: the full-screen manager,
    // updated every frame, frees it instead.
    const bool handOver = AreFreesHeld() && this != &s_fullscreenUI;
    while (gcUIDialog* dialog = m_pFirstFree) {
        Dequeue(dialog);
        if (handOver) {
            s_fullscreenUI.Queue(dialog);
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
    }
    m_nTopIndex = other.m_nTopIndex;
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

gcUIDialog* gcUI::Held::Get() const
{
    // A dialog without a handle cannot be looked for; only the interface's own tests make such.
    if (pDialog == nullptr || handle.IsNull()) {
        return pDialog;
    }
    return gcUIDialog::FromHandle(handle) == pDialog ? pDialog : nullptr;
}

int gcUI::CopyStack(Held (&out)[kMaxDialogs]) const
{
    const int count = m_nTopIndex + 1;
    for (int i = 0; i < count; ++i) {
        out[i].pDialog = m_pDialogs[i];
        out[i].handle = m_pDialogs[i] != nullptr ? cHandle(m_pDialogs[i]) : cHandle();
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
    if (gcUIDialog* current = gcUIDialog::s_pCurDialog;
        current != nullptr && current->GetOwner() == dialog && !current->IsFreed()) {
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
    const FreeHold hold;
    if (m_nTopIndex + 1 >= kMaxDialogs || dialog == nullptr) {
        return nullptr;
    }
    if (dialog->IsSpawnable()) {
        dialog = GetActiveSpawnedDialogCount(dialog) == dialog->m_nSpawnLimit ? GetActiveSpawnedDialog(dialog)
                                                                              : dialog->CreateDynamicInstance(cGUID());
    }
    // A freed instance only waits for its memory to go.
    if (dialog == nullptr || dialog->IsFreed()) {
        return nullptr;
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
    const FreeHold hold;
    if (dialog != nullptr && dialog->IsSpawnable()) {
        dialog = GetActiveSpawnedDialog(dialog);
    }
    return dialog != nullptr && dialog->OnClosed(action, value, withTransition);
}

int gcUI::ActualOpenDialog(gcUIDialog* dialog)
{
    if (dialog == nullptr || dialog->IsFreed()) {
        return 0;
    }
    // The focus messages run scripts while dialog and the former focused one are in hand.
    const FreeHold hold;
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
    // The hidden and focus messages run scripts while dialog is in hand.
    const FreeHold hold;
    const int index = FindDialog(dialog);
    const bool removed = index >= 0;
    bool wasFocused = false;
    if (removed) {
        wasFocused = GetFocusedDialog() == dialog;
        RemoveAt(index);
        // Gone before its fade uncovered the screen: the cover goes with it.
        dialog->EndCover();
        ++m_nClosed;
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
        // Queued only once told it is hidden, and only when that did not open it again.
        if (dialog->IsSpawnedInstance() && dialog->m_pUI == nullptr) {
            Queue(dialog);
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
    const FreeHold hold;
    for (int pass = 0; pass < kCloseAllPasses && m_nTopIndex >= 0; ++pass) {
        Held open[kMaxDialogs];
        const int count = CopyStack(open);
        for (int i = 0; i < count; ++i) {
            if (gcUIDialog* dialog = open[i].Get()) {
                dialog->OnClosed(nullptr, nullptr, false);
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
    dialog->m_pPrevQueued = m_pLastFree;
    dialog->m_pNextQueued = nullptr;
    (m_pLastFree != nullptr ? m_pLastFree->m_pNextQueued : m_pFirstFree) = dialog;
    m_pLastFree = dialog;
    ++m_nFreeCount;
    dialog->m_nRunTimeFlags |= gcUIDialog::kRunQueuedForFree;
    dialog->m_pFreeQueueUI = this;
}

void gcUI::Dequeue(gcUIDialog* dialog)
{
    if (dialog->m_pFreeQueueUI != this) {
        return;
    }
    (dialog->m_pPrevQueued != nullptr ? dialog->m_pPrevQueued->m_pNextQueued : m_pFirstFree) = dialog->m_pNextQueued;
    (dialog->m_pNextQueued != nullptr ? dialog->m_pNextQueued->m_pPrevQueued : m_pLastFree) = dialog->m_pPrevQueued;
    dialog->m_pPrevQueued = nullptr;
    dialog->m_pNextQueued = nullptr;
    --m_nFreeCount;
    dialog->m_nRunTimeFlags &= ~gcUIDialog::kRunQueuedForFree;
    dialog->m_pFreeQueueUI = nullptr;
}

void gcUI::FreeQueuedDialogs()
{
    if (AreFreesHeld()) {
        // Freed as far as anyone can see: no handle or key finds them (a restore makes new ones under their
        // keys), but their memory stays until nothing on the stack can still be using them.
        for (gcUIDialog* dialog = m_pFirstFree; dialog != nullptr; dialog = dialog->m_pNextQueued) {
            if (!dialog->IsFreed()) {
                dialog->m_nRunTimeFlags |= gcUIDialog::kRunFreed;
                cManager::Remove(dialog);
            }
        }
        return;
    }
    // Taken out one by one from the front: a destructor may reach back into the queue.
    while (gcUIDialog* dialog = m_pFirstFree) {
        Dequeue(dialog);
        ++m_nFreed;
        gcUIDialog::FreeDynamicInstance(dialog);
    }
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

void gcUI::FreeInstancesIn(const cMemPool* pool)
{
    if (pool == nullptr) {
        return;
    }
    const cLockRef hold(LiveLock(), true);
    for (gcUI* ui = s_pFirstLive; ui != nullptr; ui = ui->m_pNextLive) {
        for (int i = ui->m_nTopIndex; i >= 0; --i) {
            gcUIDialog* dialog = i <= ui->m_nTopIndex ? ui->m_pDialogs[i] : nullptr;
            if (dialog != nullptr && dialog->IsSpawnedInstance() && pool->Contains(dialog)) {
                ui->ForgetDialog(dialog);
                gcUIDialog::FreeDynamicInstance(dialog);
            }
        }
        // Taken from the front each time: a destructor may reach back into the queue.
        for (gcUIDialog* dialog = ui->m_pFirstFree; dialog != nullptr;) {
            if (!pool->Contains(dialog)) {
                dialog = dialog->m_pNextQueued;
                continue;
            }
            ui->Dequeue(dialog);
            gcUIDialog::FreeDynamicInstance(dialog);
            dialog = ui->m_pFirstFree;
        }
    }
}

void gcUI::ForgetCopiedDialogs()
{
    for (gcUIDialog*& dialog : m_pDialogs) {
        dialog = nullptr;
    }
    m_nTopIndex = -1;
}

// ---- Frame ----

void gcUI::Update(cTimeValue elapsed)
{
    const CurrentUI current(this);
    ++m_nUpdates;
    m_letterbox.Update(elapsed);
    m_screenFader.Update(elapsed);
    GetMouseAvailable();
    {
        // Dialogs opened meanwhile start next frame; those closed meanwhile still run this frame, since the
        // queue is freed only afterwards. Those freed meanwhile (a restore made new ones) are passed over.
        const FreeHold hold;
        Held open[kMaxDialogs];
        const int count = CopyStack(open);
        for (int i = 0; i < count; ++i) {
            if (gcUIDialog* dialog = open[i].Get()) {
                dialog->Update(elapsed);
            }
        }
    }
    FreeQueuedDialogs();
}

void gcUI::OnMemPoolReset(const cMemPool* pool, unsigned int mask)
{
    m_letterbox.OnMemPoolReset(pool, mask);
    m_screenFader.OnMemPoolReset(pool, mask);
    Held going[kMaxDialogs];
    int numGoing = 0;
    for (int i = 0; i <= m_nTopIndex; ++i) {
        gcUIDialog* dialog = m_pDialogs[i];
        if (dialog == nullptr) {
            continue;
        }
        if (cObject::WillBeDeleted(dialog, pool, mask) || cObject::WillBeDeleted(dialog->GetOwner(), pool, mask)) {
            going[numGoing++] = {dialog, cHandle(dialog)};
        } else {
            dialog->OnMemPoolReset(pool, mask);
        }
    }
    {
        const FreeHold hold;
        for (int i = 0; i < numGoing; ++i) {
            const CurrentUI current(this);
            // Closing one runs its hidden scripts, which may close or free the next.
            gcUIDialog* dialog = going[i].Get();
            if (dialog != nullptr && dialog->IsSpawnable()) {
                dialog = GetActiveSpawnedDialog(dialog);
            }
            if (dialog != nullptr) {
                dialog->OnClosed(nullptr, nullptr, false);
            }
        }
    }
    // A reset reached from inside a walk or a script of the interface only marks them freed.
    FreeQueuedDialogs();
}
