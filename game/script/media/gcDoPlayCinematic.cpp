/*
 * Carries out one of seven cinematic operations, chosen by the stored code, once the network-role
 * test has passed. In-engine cinematics are played or stopped together with an initiator, while
 * streamed ones are queued on the map by GUID, given directly or through a configuration entry.
 * Stopping a streamed one goes through the table of active slots instead. Operations whose
 * cinematic, entry or map is absent fall through to the same 0.0 result.
 */
#include "game/script/media/gcDoPlayCinematic.h"

#include "core/files/cReadBlock.h"
#include "game/cinematic/gcCinematicInstance.h"
#include "game/cinematic/gcStreamedCinematic.h"
#include "game/cinematic/gcStreamedCinematicConfig.h"
#include "game/core/gcGameTypes.h"
#include "game/core/gcMap.h"
#include "game/script/core/gcExpressionFrame.h"
#include "game/script/core/gcOperands.h"
#include "game/script/media/gcMediaAction.h"

GC_DEFINE_GAME_TYPE(gcDoPlayCinematic, 362)

gcDoPlayCinematic::gcDoPlayCinematic(cBase* owner)
    : gcRecordFrame(owner), m_pInitiator(this), m_params(this), m_configGroup(this), m_configEntry(this)
{
    // Play takes its parameter from entry 0, so a statement built without reading a record has
    // that entry in place.
    m_params.SetSize(1);
}

bool gcDoPlayCinematic::ReadFields(cReadBlock& block, cMemPool* pool)
{
    const unsigned int version = block.GetVersion();
    if (!block.Read(m_nOperation)) {
        return false;
    }
    m_cinematic.Read(block, pool);
    // The fields are read strictly in stored order. A version 2 record goes from the cinematic
    // straight to the streamed GUID, and the external handle stays null.
    if (version >= 3) {
        m_externalCinematic.Read(block, pool);
    }
    if (!m_streamedCinematic.Read(block)) {
        return false;
    }
    gcExpressionFrame::ReadMember(block, pool, m_pInitiator);
    if (!gcExpressionFrame::ReadArray(block, m_params)) {
        return false;
    }
    // The group index came into the record after the entry index, and before it.
    if (version >= 5) {
        m_configGroup.Read(block);
    }
    // A version 4 record has an entry index but no group index, so its group value stays empty.
    if (version >= 4) {
        m_configEntry.Read(block);
    }
    return true;
}

void gcDoPlayCinematic::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    gcVisitChild(m_cinematic.Get(), flags, this, visit, context, mode);
    gcVisitChild(m_externalCinematic.Get(), flags, this, visit, context, mode);
    gcVisitChild(static_cast<gcDesiredObject*>(m_pInitiator), flags, this, visit, context, mode);
    gcVisitOperands(m_params, flags, this, visit, context, mode);
    m_configGroup.VisitReferences(flags, this, visit, context, mode);
    m_configEntry.VisitReferences(flags, this, visit, context, mode);
}

// A null cinematic returns before the parameter and the initiator are worked out. Without a map
// both are still evaluated, parameter first, and only the play itself is left out.
void gcDoPlayCinematic::Play(gcCinematic* cinematic) const
{
    gcMap* map = gcMap::Get();
    if (cinematic == nullptr) {
        return;
    }
    const float param = gcExpressionFrame::Evaluate(gcGetOperand(m_params, 0));
    const cHandle initiator = gcMediaAction::GetInitiator(m_pInitiator);
    if (map != nullptr) {
        map->PlayCinematic(cinematic, initiator, param, false);
    }
}

float gcDoPlayCinematic::Evaluate() const
{
    if (!gcExpressionFrame::PassesNetworkRoleTest(true)) {
        return 0.0f;
    }
    switch (m_nOperation) {
    case kPlay:
        Play(gcMediaAction::GetCinematic(m_cinematic));
        break;
    case kPlayExternal:
        Play(gcMediaAction::GetExternalCinematic(m_externalCinematic));
        break;
    case kQueueStreamed:
        // Both a GUID and a running map are needed; a zero GUID is never queued.
        if (!m_streamedCinematic.IsNull() && gcMap::Get() != nullptr) {
            gcMap::Get()->QueueStreamedCinematic(m_streamedCinematic);
        }
        break;
    case kStopStreamed: {
        const int slot = gcStreamedCinematic::s_nStreamedCinematic;
        // The current slot number may lie outside the table, so it is range-checked before it is
        // used as an index; outside the range there is nothing to stop.
        const gcStreamedCinematic* streamed = gcExpressionFrame::InRange(slot, gcStreamedCinematic::kNumSlots)
                                                  ? gcStreamedCinematic::s_pStreamedCinematics[slot]
                                                  : nullptr;
        // A slot may be empty, already marked for deletion, or without an instance yet; in each
        // case the stop is skipped.
        if (streamed != nullptr && !streamed->GetNeedsDelete() && streamed->GetInstance() != nullptr) {
            streamed->GetInstance()->Stop(true);
        }
        break;
    }
    case kQueueConfigEntry:
        // The group and entry values pick a configuration entry, and only its GUID goes to the
        // map, so from there on this is the same request as kQueueStreamed.
        if (const gcStreamedCinematicConfig* entry =
                gcMediaAction::GetConfigEntry(this, m_configGroup, m_configEntry)) {
            if (gcMap::Get() != nullptr) {
                gcMap::Get()->QueueStreamedCinematic(entry->m_guid);
            }
        }
        break;
    case kStop:
        // The statement keeps no record of what it played. The initiator is selected afresh at the
        // stop, so it can differ from the one used at the play if the selector's answer has
        // changed.
        if (const gcCinematic* cinematic = gcMediaAction::GetCinematic(m_cinematic)) {
            gcMediaAction::StopCinematic(cinematic, gcMediaAction::GetInitiator(m_pInitiator));
        }
        break;
    case kStopExternal:
        // Same as kStop, but the cinematic is looked up through the external handle.
        if (const gcCinematic* cinematic = gcMediaAction::GetExternalCinematic(m_externalCinematic)) {
            gcMediaAction::StopCinematic(cinematic, gcMediaAction::GetInitiator(m_pInitiator));
        }
        break;
    default:
        break;
    }
    return 0.0f;
}
