/*
 * Moves an entity without a physics controller. Move advances the animation, lets the base step
 * compute the next frame, bends that frame toward a ground path, cancels moves too small to matter
 * and applies the result. The two static helpers edit the caller's frame in place and keep no
 * state of their own.
 */
#include "game/entity/controllers/gcSimpleController.h"

#include "core/files/cReadBlock.h"
#include "engine/model/eDynamicModel.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"

GC_DEFINE_GAME_TYPE(gcSimpleControllerTemplate, 243)
GC_DEFINE_GAME_TYPE(gcSimpleController, 244)

namespace {

// Closer than this (squared) the frame is the model's own: the float nearest 10^-10.
constexpr float kUnmovedSq = 1e-10f;
// Share of the path's height taken per move.
constexpr float kKeepHeight = 0.85f;
// The two shares add up to 1, so the blended height lies between the frame's and the path's.
constexpr float kTakePathHeight = 0.15f;

} // namespace

gcSimpleControllerTemplate::gcSimpleControllerTemplate(cBase* owner) : gcEntityControllerTemplate(owner)
{
    m_nTemplateFlags |= kFlagQueriesTriggers;
}

bool gcSimpleControllerTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    return block.CheckVersion<gcEntityControllerTemplate>(this, pool, 1) && block.Finish();
}

void gcSimpleControllerTemplate::AssignCopy(const cBase* source)
{
    CopyBase(*static_cast<const gcEntityControllerTemplate*>(source));
}

const cType* gcSimpleControllerTemplate::GetInstanceType() const
{
    return gcSimpleController::Type();
}

bool gcSimpleController::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    return block.CheckVersion<gcEntityController>(this, pool, 1) && block.Finish();
}

void gcSimpleController::AssignCopy(const cBase* source)
{
    cNamed::AssignCopy(source);
}

void gcSimpleController::PullTowardGroundPath(gcEntity* entity, mOCS* frame)
{
    const gcEntityControllerCommonState* common = entity->GetCommonControllerState();
    if (common == nullptr) {
        return;
    }
    using cs = gcEntityControllerCommonState;
    if ((common->m_nFlags & cs::kPathOnGround) == 0 || (common->m_nFlags & cs::kFollowingPath) == 0) {
        return;
    }
    const ePath* path = common->m_pathController.m_path.Get();
    if (path == nullptr) {
        return;
    }
    mVec3 at(0.0f, 0.0f, 0.0f);
    // A path without points has no height to hold to.
    if (!path->GetPosAt(common->m_pathController.m_fCurrent, &at)) {
        return;
    }
    const float ground = at.z + entity->GetModel().GetColliderHeight();
    // With the frame at 10 and the ground height at 12 one move gives 10.3, leaving 1.7 of the
    // gap. The share is per move and does not scale with dt, so more frequent moves close it
    // faster.
    frame->origin.z = kKeepHeight * frame->origin.z + kTakePathHeight * ground;
}

void gcSimpleController::KeepWhenUnmoved(gcEntity* entity, mOCS* frame)
{
    eDynamicModel& model = entity->GetModel();
    // A stale model frame would make the distance below meaningless, so it is refreshed first.
    if ((model.GetGeomFlags() & eGeom::kGeomNeedsUpdate) != 0) {
        model.UpdateLocalToWorld();
    }
    const mVec3& now = model.m_localToWorld.origin;
    const float dx = frame->origin.x - now.x;
    const float dy = frame->origin.y - now.y;
    const float dz = frame->origin.z - now.z;
    // The limit is a squared distance, so it stands for 0.00001 units. Only the origin is
    // restored; a turn in place survives.
    if (dx * dx + dy * dy + dz * dz <= kUnmovedSq) {
        frame->origin = now;
    }
}

void gcSimpleController::Move(cTimeValue dt)
{
    HandleNextAnimation(dt);
    gcEntity* entity = GetEntity();
    if (entity->GetParent() != nullptr) {
        return;
    }
    mOCS frame;
    UpdateLocalToWorld(dt, &frame, nullptr);
    PullTowardGroundPath(entity, &frame);
    // Comes after the path pull, as that can still change the height.
    KeepWhenUnmoved(entity, &frame);
    ApplyMovement(dt, &frame);
}
