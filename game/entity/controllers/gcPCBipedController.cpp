/*
 * Moves a walker through the biped physics and reports what it touched. Move turns the animation's
 * next frame into a physics target and leaves its angles in m_hpr; PostPhysicsMove, after the
 * physics step, takes the body's place as the entity's frame and may put those angles back. For a
 * locally controlled entity it then runs the touch event of each saved contact that has a game
 * surface.
 */
#include "game/entity/controllers/gcPCBipedController.h"

#include "core/files/cReadBlock.h"
#include "engine/model/eDynamicModel.h"
#include "engine/physics/controllers/eBipedController.h"
#include "game/core/content/gcSurface.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/animation/gcEntityAnimationConfig.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/entity/core/gcEntity.h"
#include "game/script/core/gcEvent.h"

GC_DEFINE_GAME_TYPE(gcPCBipedControllerTemplate, 188)
GC_DEFINE_GAME_TYPE(gcPCBipedController, 189)

gcPCBipedControllerTemplate::gcPCBipedControllerTemplate(cBase* owner) : gcBipedControllerTemplate(owner)
{
    m_nTemplateFlags |= kFlagQueriesTriggers;
}

bool gcPCBipedControllerTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    return block.CheckVersion<gcBipedControllerTemplate>(this, pool, 1) && block.Finish();
}

const cType* gcPCBipedControllerTemplate::GetInstanceType() const
{
    return gcPCBipedController::Type();
}

gcPCBipedController::gcPCBipedController(cBase* owner) : gcBipedController(owner)
{
    m_resetVector.Set(0.0f, 0.0f, 0.0f);
    // Set covers three components, so the fourth is cleared by itself. A later reset in
    // OnSnappedTo leaves the fourth alone.
    m_resetVector.w = 0.0f;
}

bool gcPCBipedController::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    return block.CheckVersion<gcBipedController>(this, pool, 1) && block.Finish();
}

void gcPCBipedController::AssignCopy(const cBase* source)
{
    gcBipedController::AssignCopy(source);
    m_resetVector = static_cast<const gcPCBipedController*>(source)->m_resetVector;
}

void gcPCBipedController::Move(cTimeValue dt)
{
    HandleNextAnimation(dt);
    gcEntity* entity = GetEntity();
    if (entity->GetParent() != nullptr) {
        return;
    }
    mOCS next;
    UpdateLocalToWorld(dt, &next, &m_hpr);
    SetPhysicsTarget(dt, next);
}

void gcPCBipedController::PostPhysicsMove(cTimeValue dt)
{
    gcEntity* entity = GetEntity();
    const gcEntityControllerCommonState* common = entity->GetCommonControllerState();
    m_fVerticalSpeed = common != nullptr ? common->m_velocity.z : 0.0f;
    const eBipedController* biped = GetBipedPhysics();
    // Unlike the non-player biped, nothing is applied without a physics biped; only the vertical
    // speed has been refreshed.
    if (biped == nullptr) {
        return;
    }
    eDynamicModel& model = entity->GetModel();
    // A biped without a placed body leaves the frame as it is.
    mOCS frame = model.GetLocalToWorld();
    biped->PostUpdate(&frame, &model);
    const gcBipedControllerTemplate* tmpl = GetBipedTemplate();
    // Position still comes from the physics, but the rotation is replaced by the angles Move
    // computed before the step.
    if (tmpl != nullptr && tmpl->m_bOwnOrientation) {
        frame.SetHPR(m_hpr.x, m_hpr.y, m_hpr.z);
    }
    ApplyMovement(dt, &frame);

    // Elsewhere the entity is still moved, but the touch events are left out.
    if (!entity->IsLocallyControlled()) {
        return;
    }
    // The events may change the biped; they run over the contacts as the step left them.
    const eSavedContactList contacts = biped->m_savedContacts;
    int count = contacts.m_nCount;
    // The count is cut to the array's size, so a larger one cannot index past the stored contacts.
    if (count > eSavedContactList::kMaxContacts) {
        count = eSavedContactList::kMaxContacts;
    }
    for (int i = 0; i < count; ++i) {
        const eSavedContactList::eSavedContact& contact = contacts.m_contacts[i];
        const gcSurface* surface = dcast<const gcSurface*>(contact.surface);
        // A contact with no surface, or one that is not a gcSurface, has no event to run and does
        // not end the loop.
        if (surface == nullptr) {
            continue;
        }
        mOCS at;
        at.SetDir(contact.normal);
        at.origin = contact.point;
        gcEventParams params;
        params.pObject[0] = entity;
        params.pObject[1] = const_cast<cBase*>(contact.object);
        // The transform lives only for this pass of the loop, so a handler must not keep the
        // pointer.
        params.pTransform = &at;
        gcEventStackData data;
        surface->OnTouched.Run(params, data);
    }
}

void gcPCBipedController::OnSnappedTo(const mOCS& frame, bool reset)
{
    // The base work runs on every snap; the vector is cleared only when a reset is asked for.
    gcBipedController::OnSnappedTo(frame, reset);
    if (reset) {
        m_resetVector.Set(0.0f, 0.0f, 0.0f);
    }
}
