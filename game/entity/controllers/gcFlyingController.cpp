/*
 * Loads and copies the shared part of a flyer's template and controller, and places the entity
 * from received movement records. WriteMovement and ReadMovement are the two ends of one frame
 * record, so both must keep to the same layout. Received angles either go into the frame at once
 * or wait in the entity's common state as a target, while updating and selection are left to the
 * creature base.
 */
#include "game/entity/controllers/gcFlyingController.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/files/cReadBlock.h"
#include "engine/model/eDynamicModel.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"

GC_DEFINE_ABSTRACT_GAME_TYPE(gcFlyingControllerTemplate, 428)
GC_DEFINE_ABSTRACT_GAME_TYPE(gcFlyingController, 429)

bool gcFlyingControllerTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    return block.CheckVersion<gcCreatureControllerTemplate>(this, pool, 1) && block.Finish();
}

bool gcFlyingController::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    return block.CheckVersion<gcCreatureController>(this, pool, 1) && block.Finish();
}

// The source must itself be a gcFlyingController, since the cast does not check it.
void gcFlyingController::AssignCopy(const cBase* source)
{
    gcCreatureController::AssignCopy(source);
    const auto* other = static_cast<const gcFlyingController*>(source);
    m_nFlightWord = other->m_nFlightWord;
    m_nFlightState = other->m_nFlightState;
    m_flightGroup = other->m_flightGroup;
}

void gcFlyingController::Update(cTimeValue dt)
{
    gcCreatureController::Update(dt);
}

void gcFlyingController::OnSelected()
{
    gcCreatureController::OnSelected();
}

void gcFlyingController::OnDeselected()
{
    gcCreatureController::OnDeselected();
}

void gcFlyingController::WriteMovement(cOutStream& out, bool force) const
{
    WriteFrameRecord(out, force);
}

void gcFlyingController::ReadMovement(cInStream& in, bool force)
{
    // Every field is read before anything changes, so that a truncated record changes nothing.
    tFrameRecord record;
    ReadFrameRecord(in, &record);
    // The check pass of a peer's state only reads.
    if (in.IsOverrun() || s_bScratchRead) {
        return;
    }

    gcEntity* entity = GetEntity();
    // Starting from the model's frame keeps the present orientation when force is off, because
    // only the origin is replaced.
    mOCS frame = RefreshedFrame(entity->GetModel());
    frame.origin.Set(record.position.x, record.position.y, record.position.z);
    gcEntityControllerCommonState* common = entity->GetCommonControllerState();
    if (common != nullptr) {
        common->m_fRootMotionScaleTarget = record.scale;
        // A zero scale leaves the previous travel angles in place; only the scale target changes.
        if (record.scale != 0.0f) {
            common->m_fTravelHeading = record.travel[0];
            common->m_fTravelPitch = record.travel[1];
        }
    }
    if (force) {
        frame.SetHPR(record.hpr[0], record.hpr[1], record.hpr[2]);
    }
    // No smoothing: a flyer is always put where its owner says it is.
    entity->SnapTo(frame, force);
    // Stored after SnapTo because gcEntityController::OnSnappedTo overwrites the target with the
    // entity's present angles; set any earlier, the received ones would be lost.
    if (!force && common != nullptr) {
        for (int i = 0; i < 3; ++i) {
            common->m_targetOrientation[i] = record.hpr[i];
        }
    }
}
