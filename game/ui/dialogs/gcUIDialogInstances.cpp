// The dialog at run time: spawned instances of templates, whether an open dialog pauses the game,
// and the state a game-state capture saves of an open dialog.

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/memory/cMemAllocator.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "core/system/cRand.h"
#include "game/core/gcGame.h"
#include "game/entity/players/gcPlayer.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "net/gcNetGame.h"

gcUIDialog* gcUIDialog::CreateDynamicInstance(const cGUID& guid)
{
    if (!IsSpawnable()) {
        return nullptr;
    }
    cMemPool* pool = gcGame::s_pGame != nullptr ? gcGame::s_pGame->m_pDynamicInstancesPool : nullptr;
    if (pool == nullptr) {
        return nullptr;
    }
    gcUIDialog* instance = nullptr;
    {
        cMemBlockAllocation block(pool, static_cast<unsigned int>(m_nInstanceBlockSize), false);
        // A size of 0 asks for no block: the instance then lives on the pool's free lists.
        if (m_nInstanceBlockSize != 0 && block.GetMemory() == nullptr) {
            return nullptr;
        }
        instance = new (pool) gcUIDialog(this);
        if (instance == nullptr) {
            return nullptr;
        }
        // Freeing reopens the block at the instance's address, so the instance must open it. One that
        // did not fit there lives on the free lists with all it allocates, and the block goes back
        // unused when it closes.
        const bool outside = instance != block.GetMemory();
        if (outside) {
            pool->GetAllocator()->StopBlock(true);
        }
        instance->m_nRunTimeFlags |= kRunSpawned;
        *instance = *this;
        cGUID id = guid;
        if (id.IsNull()) {
            id.m_high = cIRand();
            id.m_low = cIRand();
        }
        instance->SetGUID(id);
        instance->OnSpawned(pool, GetName());
        if (outside) {
            pool->GetAllocator()->StopBlock(false);
        }
    }
    if (!cManager::Add(instance)) {
        FreeDynamicInstance(instance);
        return nullptr;
    }
    return instance;
}

void gcUIDialog::FreeDynamicInstance(gcUIDialog* dialog)
{
    if (dialog == nullptr) {
        return;
    }
    // Frees made inside the instance's own block go back with the block when it closes.
    cMemBlockAllocation block(dialog, false);
    delete dialog;
}

void gcUIDialog::OnSpawned(cMemPool* pool, const cName& templateName)
{
    Reset(pool, true);
    GenerateName(templateName.Get());
    AddFlags(kFlagLoaded);
    SetMemorySize(static_cast<unsigned int>(m_nInstanceBlockSize));
}

void gcUIDialog::CalcInstanceSize() {}

bool gcUIDialog::PausesGame() const
{
    if ((m_nFlags & kFlagPausesGame) == 0) {
        return false;
    }
    if ((m_nFlags & kFlagPausesOnlyAlone) == 0) {
        return true;
    }
    if ((gcNetGame::s_nFlags & gcNetGame::kFlagActive) != 0 && gcNetGame::s_nMaxConnections > 0) {
        return false;
    }
    int bound = 0;
    for (int id : gcPlayer::s_nLocalControllerId) {
        bound += id >= 0 ? 1 : 0;
    }
    return bound <= 1;
}

void gcUIDialog::Write(cOutStream& stream) const
{
    m_firstObject.Write(stream);
    m_secondObject.Write(stream);
    stream.Write(m_nFlags, 32, true);
    stream.Write(m_opacity, true);
    for (float value : m_variables) {
        stream.Write(value, true);
    }
    m_timeOpen.Write(stream);
}

void gcUIDialog::ReadState(cInStream& stream, cHandle& first, cHandle& second, unsigned int& flags, float& opacity,
                           float (&variables)[kNumVariables], cTimeValue& timeOpen)
{
    first.Read(stream);
    second.Read(stream);
    stream.Read(flags, 32, true);
    stream.Read(opacity, true);
    for (float& value : variables) {
        stream.Read(value, true);
    }
    timeOpen.Read(stream);
}

void gcUIDialog::Read(cInStream& stream)
{
    ReadState(stream, m_firstObject, m_secondObject, m_nFlags, m_opacity, m_variables, m_timeOpen);
    // Back at rest and shown, whatever transition ran when it was saved or since: a close left running
    // would take it off the stack again at its next update.
    m_nTransitionStage = 0;
    m_nTransitionKindInUse = kTransitionNone;
    m_remainingTime = 0;
    m_progress = 1.0f;
    m_nRunTimeFlags &= ~(kRunClosing | kRunTransitionShows);
    m_pClosingAction = nullptr;
    m_pClosingHiddenEvent = nullptr;
    ShowTree();
}

void gcUIDialog::SkipState(cInStream& stream)
{
    cHandle first;
    cHandle second;
    unsigned int flags = 0;
    float opacity = 0.0f;
    float variables[kNumVariables];
    cTimeValue timeOpen;
    ReadState(stream, first, second, flags, opacity, variables, timeOpen);
}
