/*
 * Moves a walker in two halves around the physics step. Move works out the next frame and only
 * hands it over as a target; PostPhysicsMove reads back where the body ended up and applies that
 * to the entity. The halves must run in that order, or an old body position would be applied. The
 * template side loads one extra word and makes its entity query triggers.
 */
#include "game/entity/controllers/gcNPCBipedController.h"

#include "core/files/cReadBlock.h"
#include "engine/model/eDynamicModel.h"
#include "engine/physics/controllers/eBipedController.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/entity/controllers/gcSimpleController.h"
#include "game/entity/core/gcEntity.h"

GC_DEFINE_GAME_TYPE(gcNPCBipedControllerTemplate, 256)
GC_DEFINE_GAME_TYPE(gcNPCBipedController, 257)

gcNPCBipedControllerTemplate::gcNPCBipedControllerTemplate(cBase* owner) : gcBipedControllerTemplate(owner)
{
    m_nTemplateFlags |= kFlagQueriesTriggers;
}

bool gcNPCBipedControllerTemplate::Read(cFile& file, cMemPool* pool)
{
    // Version 1 is refused although the biped block inside accepts it.
    cReadBlock block(file, 2);
    // On a refused version the word is not read and keeps the value it had, 1 for a new template.
    if (!block.CheckVersion<gcBipedControllerTemplate>(this, pool, 2)) {
        return false;
    }
    block.Read(m_nNonPlayerWord);
    return block.Finish();
}

void gcNPCBipedControllerTemplate::AssignCopy(const cBase* source)
{
    gcBipedControllerTemplate::AssignCopy(source);
    m_nNonPlayerWord = static_cast<const gcNPCBipedControllerTemplate*>(source)->m_nNonPlayerWord;
}

const cType* gcNPCBipedControllerTemplate::GetInstanceType() const
{
    return gcNPCBipedController::Type();
}

bool gcNPCBipedController::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    return block.CheckVersion<gcBipedController>(this, pool, 1) && block.Finish();
}

void gcNPCBipedController::Move(cTimeValue dt)
{
    HandleNextAnimation(dt);
    gcEntity* entity = GetEntity();
    // Checked after the animation step, so an attached entity still animates but gets no physics
    // target.
    if (entity->GetParent() != nullptr) {
        return;
    }
    mOCS next;
    UpdateLocalToWorld(dt, &next, &m_hpr);
    // Changes the frame in place, so it has to run before the frame is handed to the physics.
    gcSimpleController::PullTowardGroundPath(entity, &next);
    // The frame reaches the world only through the physics step.
    SetPhysicsTarget(dt, next);
}

void gcNPCBipedController::PostPhysicsMove(cTimeValue dt)
{
    gcEntity* entity = GetEntity();
    gcEntityControllerCommonState* common = entity->GetCommonControllerState();
    // Without common state the speed drops to zero instead of keeping an old value.
    m_fVerticalSpeed = common != nullptr ? common->m_velocity.z : 0.0f;

    eDynamicModel& model = entity->GetModel();
    mOCS frame = model.GetLocalToWorld();
    // The body the move's target drove is where the entity now stands; a biped without a placed
    // body leaves the model's frame.
    if (const eBipedController* biped = GetBipedPhysics()) {
        biped->PostUpdate(&frame, &model);
    }
    // Runs with or without a biped; without one the model's present frame is applied.
    ApplyMovement(dt, &frame);

    // Only the flag is raised here, with no mesh search. gcEntityController::OnSnappedTo clears
    // the same flag when the entity jumps.
    if (common != nullptr && common->IsNavMeshValidationDue()) {
        common->m_nFlags |= gcEntityControllerCommonState::kNavMeshPosCurrent;
    }
}
