// gcUI: the open dialogs in a game-state capture, and the spawned instances made again before them.

#include "game/ui/managers/gcUI.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/objects/cManager.h"
#include "core/objects/cObjectKey.h"
#include "game/core/gcReplicationVisitor.h"
#include "game/script/core/gcEvent.h"
#include "game/ui/dialogs/gcUIDialog.h"

namespace {

// Holds script events off for its lifetime: restoring state must not run scripts.
class EventsHeld
{
public:
    EventsHeld() { --gcEvent::s_nEnableEvents; }
    ~EventsHeld() { ++gcEvent::s_nEnableEvents; }
    EventsHeld(const EventsHeld&) = delete;
    EventsHeld& operator=(const EventsHeld&) = delete;
};

// Dialogs hidden while they fade in are not saved.
bool IsSaved(const gcUIDialog* dialog)
{
    return dialog != nullptr && (dialog->m_nFlags & gcUIDialog::kFlagHidden) == 0;
}

} // namespace

void gcUI::Write(cOutStream& stream) const
{
    for (const gcUIDialog* dialog : m_pDialogs) {
        if (!IsSaved(dialog)) {
            continue;
        }
        stream.Write(1u, 1, false);
        cHandle(dialog).Write(stream);
        dialog->Write(stream);
    }
    stream.Write(0u, 1, false);
}

void gcUI::Read(cInStream& stream)
{
    const EventsHeld held;
    while (stream.ReadBit()) {
        cHandle handle;
        handle.Read(stream);
        gcUIDialog* dialog = gcUIDialog::FromHandle(handle);
        // A record has no length: one that cannot be taken is still read, so the rest stays in step.
        if (dialog == nullptr || dialog->m_pUI != nullptr || m_nTopIndex + 1 >= kMaxDialogs) {
            gcUIDialog::SkipState(stream);
            continue;
        }
        // An instance still waiting to be freed would be freed from under the stack.
        if ((dialog->m_nRunTimeFlags & gcUIDialog::kRunQueuedForFree) != 0 && dialog->m_pFreeQueueUI != nullptr) {
            dialog->m_pFreeQueueUI->Dequeue(dialog);
        }
        m_pDialogs[++m_nTopIndex] = dialog;
        dialog->m_pUI = this;
        dialog->Read(stream);
    }
}

void gcUI::MemoryCardReplicateDynamic(gcReplicationVisitor& visitor)
{
    if ((visitor.m_nMode & gcReplicationVisitor::kWrite) != 0 && visitor.m_pOutStream != nullptr) {
        cOutStream& stream = *visitor.m_pOutStream;
        for (const gcUIDialog* dialog : m_pDialogs) {
            if (!IsSaved(dialog) || !dialog->IsSpawnedInstance()) {
                continue;
            }
            stream.Write(1u, 1, false);
            cHandle(dcast<const gcUIDialog*>(dialog->GetOwner())).Write(stream);
            cObjectKey(dialog->GetGUID()).Write(stream);
        }
        stream.Write(0u, 1, false);
        return;
    }
    if ((visitor.m_nMode & gcReplicationVisitor::kRead) == 0 || visitor.m_pInStream == nullptr) {
        return;
    }
    cInStream& stream = *visitor.m_pInStream;
    const EventsHeld held;
    CloseAllDialogs();
    FreeQueuedDialogs();
    while (stream.ReadBit()) {
        cHandle handle;
        handle.Read(stream);
        cObjectKey key;
        key.Read(stream);
        gcUIDialog* dialog = gcUIDialog::FromHandle(handle);
        if (cManager::Find(key) == nullptr && dialog != nullptr) {
            // The instance gets its saved key back: the stacks read later name it by that key.
            dialog->CreateDynamicInstance(cGUID(key.m_key, 0));
        }
    }
}
