/*
 * Moves a flyer without any physics step: Move computes the next frame, corrects it and applies it
 * to the entity in one pass. The angles of each computed frame stay in m_hpr, which is copied with
 * the controller. The template side loads one extra word after the flying template's block and
 * makes its entity query triggers.
 */
#include "game/entity/controllers/gcNPCFlyingController.h"

#include "core/files/cReadBlock.h"
#include "engine/model/eDynamicModel.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/entity/controllers/gcSimpleController.h"

GC_DEFINE_GAME_TYPE(gcNPCFlyingControllerTemplate, 430)
GC_DEFINE_GAME_TYPE(gcNPCFlyingController, 431)

gcNPCFlyingControllerTemplate::gcNPCFlyingControllerTemplate(cBase* owner) : gcFlyingControllerTemplate(owner)
{
    // Added with an or, so flags set by the base constructors stay.
    m_nTemplateFlags |= kFlagQueriesTriggers;
}

bool gcNPCFlyingControllerTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 2);
    if (!block.CheckVersion<gcFlyingControllerTemplate>(this, pool, 2)) {
        return false;
    }
    block.Read(m_nNonPlayerWord);
    return block.Finish();
}

// The source must be of this same template class; the casts here are unchecked.
void gcNPCFlyingControllerTemplate::AssignCopy(const cBase* source)
{
    gcFlyingControllerTemplate::AssignCopy(source);
    m_nNonPlayerWord = static_cast<const gcNPCFlyingControllerTemplate*>(source)->m_nNonPlayerWord;
}

const cType* gcNPCFlyingControllerTemplate::GetInstanceType() const
{
    return gcNPCFlyingController::Type();
}

gcNPCFlyingController::gcNPCFlyingController(cBase* owner) : gcFlyingController(owner)
{
    // Set covers only the three angles, so the fourth word is cleared separately.
    m_hpr.Set(0.0f, 0.0f, 0.0f);
    m_hpr.w = 0.0f;
}

bool gcNPCFlyingController::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    return block.CheckVersion<gcFlyingController>(this, pool, 1) && block.Finish();
}

void gcNPCFlyingController::AssignCopy(const cBase* source)
{
    gcFlyingController::AssignCopy(source);
    m_hpr = static_cast<const gcNPCFlyingController*>(source)->m_hpr;
}

void gcNPCFlyingController::Move(cTimeValue dt)
{
    HandleNextAnimation(dt);
    gcEntity* entity = GetEntity();
    // An attached entity stops here with its animation already stepped; m_hpr keeps the angles of
    // its last free move.
    if (entity->GetParent() != nullptr) {
        return;
    }
    mOCS frame;
    UpdateLocalToWorld(dt, &frame, &m_hpr);
    // Both corrections edit the frame in place and take effect only because ApplyMovement comes
    // last.
    gcSimpleController::PullTowardGroundPath(entity, &frame);
    // No physics step follows for a flyer: the move itself puts the entity on its frame.
    gcSimpleController::KeepWhenUnmoved(entity, &frame);
    ApplyMovement(dt, &frame);
}

void gcNPCFlyingController::PostPhysicsMove(cTimeValue dt)
{
    gcEntity* entity = GetEntity();
    mOCS frame = entity->GetModel().GetLocalToWorld();
    // No new motion is computed here: the model's present frame is applied as it stands.
    ApplyMovement(dt, &frame);
    gcEntityControllerCommonState* common = entity->GetCommonControllerState();
    // The position is marked current only when a validation is due; no search is made.
    if (common != nullptr && common->IsNavMeshValidationDue()) {
        common->m_nFlags |= gcEntityControllerCommonState::kNavMeshPosCurrent;
    }
}
