/*
 * Ties a walking entity to the biped physics controller of its model and keeps its pitch and roll
 * targets level. Activation and selection install the physics controller, and deactivation and
 * deselection remove it, each depending on whether the entity is active. Every update then asks
 * the current physics controller about ground contact and wall walking, so the code has to cope
 * with a model that holds no biped.
 */
#include "game/entity/controllers/gcBipedController.h"

#include "core/files/cReadBlock.h"
#include "core/system/cSaturate.h"
#include "engine/model/eDynamicModel.h"
#include "engine/physics/controllers/eBipedController.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/entity/core/gcEntity.h"

GC_DEFINE_ABSTRACT_GAME_TYPE(gcBipedControllerTemplate, 186)
GC_DEFINE_ABSTRACT_GAME_TYPE(gcBipedController, 187)

namespace {

// Zeroes the pitch and roll targets and leaves entry 0, the heading, as it is.
void KeepUpright(gcEntity* entity)
{
    if (gcEntityControllerCommonState* common = entity->GetCommonControllerState()) {
        common->m_targetOrientation[1] = 0.0f;
        common->m_targetOrientation[2] = 0.0f;
    }
}

} // namespace

bool gcBipedControllerTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 2);
    const unsigned int version = block.GetVersion();
    if ((version != 1 && version != 2) || !gcCreatureControllerTemplate::Read(file, pool)) {
        block.Skip();
        return false;
    }
    // Version 1 has no such byte, so the flag keeps the value it had, false in a new template.
    if (version == 2) {
        block.Read(m_bOwnOrientation);
    }
    return block.Finish();
}

void gcBipedControllerTemplate::AssignCopy(const cBase* source)
{
    gcCreatureControllerTemplate::AssignCopy(source);
    // The cast is unchecked: source must be a biped template.
    m_bOwnOrientation = static_cast<const gcBipedControllerTemplate*>(source)->m_bOwnOrientation;
}

gcBipedController::gcBipedController(cBase* owner) : gcCreatureController(owner)
{
    m_hpr.Set(0.0f, 0.0f, 0.0f);
    m_hpr.w = 0.0f;
}

bool gcBipedController::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    return block.CheckVersion<gcCreatureController>(this, pool, 1) && block.Finish();
}

void gcBipedController::AssignCopy(const cBase* source)
{
    gcCreatureController::AssignCopy(source);
    const auto* other = static_cast<const gcBipedController*>(source);
    m_nBipedWord = other->m_nBipedWord;
    m_hpr = other->m_hpr;
    m_airborneTime = other->m_airborneTime;
    m_fVerticalSpeed = other->m_fVerticalSpeed;
    m_fVerticalRootMotionScale = other->m_fVerticalRootMotionScale;
}

eBipedController* gcBipedController::GetBipedPhysics() const
{
    // Looked up on each call and not kept, since the handlers below swap the model's physics
    // controller.
    return dcast<eBipedController*>(GetEntity()->GetModel().GetCurrentPhysicsController());
}

const gcBipedControllerTemplate* gcBipedController::GetBipedTemplate() const
{
    return dcast<const gcBipedControllerTemplate*>(m_pTemplate);
}

bool gcBipedController::IsWallWalkEnabled() const
{
    const eBipedController* biped = GetBipedPhysics();
    return biped != nullptr && biped->m_bWallWalk;
}

void gcBipedController::Update(cTimeValue dt)
{
    gcEntityController::Update(dt);
    const eBipedController* biped = GetBipedPhysics();
    if (biped != nullptr && biped->IsOnGround()) {
        m_airborneTime = 0;
    } else {
        // A missing biped counts as airborne too. The sum is made in 64 bits and clamped, so a
        // long fall stays at the largest int: 2147483640 + 16 gives 2147483647 and not a negative
        // time.
        m_airborneTime = cSaturateCast<int>(static_cast<long long>(m_airborneTime) + static_cast<int>(dt));
    }
    const gcBipedControllerTemplate* tmpl = GetBipedTemplate();
    const bool own = tmpl != nullptr && tmpl->m_bOwnOrientation;
    if ((biped == nullptr || !biped->m_bWallWalk) && !own) {
        KeepUpright(GetEntity());
    }
}

void gcBipedController::OnActivated()
{
    // Installed before the base handler runs, so that handler already finds the biped in place;
    // OnDeactivated goes the other way round.
    SetPhysicsController(eBipedController::Type());
    gcCreatureController::OnActivated();
}

void gcBipedController::OnDeactivated()
{
    gcCreatureController::OnDeactivated();
    // A deactivated handler that activated the entity again has handed the model back to the biped.
    if (!GetEntity()->IsActive()) {
        SetPhysicsController(nullptr);
    }
}

void gcBipedController::OnSelected()
{
    // An inactive entity gets its physics controller later, from OnActivated.
    if (GetEntity()->IsActive()) {
        SetPhysicsController(eBipedController::Type());
    }
    gcCreatureController::OnSelected();
    // Asked after the installation above, because the answer comes from the current physics
    // controller; without a biped it is false and the targets are levelled.
    if (!IsWallWalkEnabled()) {
        KeepUpright(GetEntity());
    }
}

void gcBipedController::OnDeselected()
{
    gcCreatureController::OnDeselected();
    if (GetEntity()->IsActive()) {
        SetPhysicsController(nullptr);
    }
}

void gcBipedController::OnSnappedTo(const mOCS& frame, bool reset)
{
    gcCreatureController::OnSnappedTo(frame, reset);
    if (reset) {
        m_fVerticalSpeed = 0.0f;
    }
}
