/*
 * Creates an entity and puts it into play in a fixed order: create from the template, start the
 * fade, place, then store the result. Place picks a frame by the placement mode and, except when
 * attaching, passes it to SpawnFromPos, which works out the angles, asks GetAimPoint for a target
 * if one is wanted, snaps the entity, sets its velocity and activates it. Each step reports
 * failure by returning false, and Evaluate alone frees the entity, so the helpers must not free it
 * themselves.
 */
#include "game/script/actions/gcDoEntitySpawn.h"

#include "core/system/cRand.h"
#include "engine/world/navigation/ePoint.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcExpression.h"
#include "math/mMath.h"
#include "math/mOCS.h"

#include <cmath>

GC_DEFINE_GAME_TYPE(gcDoEntitySpawn, 224)

namespace {

// The entity roll, launch heading and launch pitch came with this version, the collider-height raise with
// the one before, the geometry template with the one after.
constexpr unsigned int kVersionOrientation = 17;
constexpr unsigned int kVersionRaise = 16;
constexpr unsigned int kVersionGeomTemplate = 18;

// A factor in (-1, 1] from one draw of the clock-seeded generator.
float SpreadFactor()
{
    // One draw covers the range evenly: 0 gives a factor of 1, and 0x40000000 gives u = 0.25 and a
    // factor of 0.5.
    const double u = static_cast<double>(cIRand()) / 4294967296.0;
    return static_cast<float>(1.0 - 2.0 * u);
}

// The transform the running event carries, or null.
const mOCS* EventTransform()
{
    const gcEventParams* params = gcEvent::GetCurParams();
    return params != nullptr ? params->pTransform : nullptr;
}

} // namespace

bool gcDoEntitySpawn::ReadFields(cReadBlock& block, cMemPool* pool)
{
    cFile& file = block.GetFile();
    const unsigned int version = block.GetVersion();
    entityTemplate.Read(file, pool);
    block.Read(nPlacement);
    spawnPoint.Read(file, pool);
    sourceEntity.Read(block);
    sourceNode.Read(block);
    sourceNodeIndex.Read(block);
    speed.Read(block);
    aimEntity.Read(block);
    aimNode.Read(block);
    aimNodeIndex.Read(block);
    maxHeadingTurn.Read(block);
    maxPitchTurn.Read(block);
    block.Read(bFailBeyondLimits);
    block.Read(bActivate);
    block.Read(bStoreResult);
    block.Read(nTempObject);
    headingSpread.Read(block);
    pitchSpread.Read(block);
    block.Read(nLeadTarget);
    lobGravity.Read(block);
    headingOffset.Read(block);
    pitchOffset.Read(block);
    rollOffset.Read(block);
    block.Read(nAim);
    aimPoint.Read(file, pool);
    block.Read(bHighLob);
    block.Read(bLobCorrection);
    primaryController.Read(block);
    entityHeading.Read(block);
    entityPitch.Read(block);
    if (version >= kVersionOrientation) {
        entityRoll.Read(block);
        launchHeading.Read(block);
        launchPitch.Read(block);
    }
    fadeInTime.Read(block);
    forwardOffset.Read(block);
    if (version >= kVersionRaise) {
        block.Read(bRaiseByColliderHeight);
    }
    if (version >= kVersionGeomTemplate) {
        hGeomTemplate = cHandleT<eGeomTemplate>();
        hGeomTemplate.Read(block, pool);
    }
    return true;
}

void gcDoEntitySpawn::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    VisitChildren(flags, visit, context, mode, {&entityTemplate, &spawnPoint, &sourceEntity, &aimEntity, &aimPoint},
                  {&sourceNodeIndex, &speed, &aimNodeIndex, &maxHeadingTurn, &maxPitchTurn, &headingSpread,
                   &pitchSpread, &lobGravity, &headingOffset, &pitchOffset, &rollOffset, &primaryController,
                   &entityHeading, &entityPitch, &entityRoll, &launchHeading, &launchPitch, &fadeInTime,
                   &forwardOffset});
    gcVisitChild(hGeomTemplate.Get(), flags, this, visit, context, mode);
}

float gcDoEntitySpawn::Evaluate() const
{
    gcEntityTemplate* tmpl = entityTemplate.Get(true);
    gcEntity* entity = tmpl != nullptr
                           ? tmpl->CreateDynamicInstance(cGUID(), GetInt(primaryController, -1), -1, hGeomTemplate)
                           : nullptr;
    if (entity != nullptr) {
        entity->FadeIn(GetTicks(fadeInTime), true);
        // The pointer is cleared once the entity is freed, because both the store and the result
        // below use it.
        if (!Place(entity)) {
            gcEntityTemplate::FreeDynamicInstance(entity);
            entity = nullptr;
        }
    }
    // Runs after a failure too, so the slot does not keep an entity from an earlier spawn. Placing
    // comes first, so whatever activation sets off runs before the slot holds the new entity.
    if (bStoreResult) {
        StoreTempObject(nTempObject, entity);
    }
    return entity != nullptr ? kDone : kMissing;
}

bool gcDoEntitySpawn::Place(gcEntity* entity) const
{
    // Points and event transforms have no motion of their own, so leading a target from them uses
    // the target's velocity alone.
    const mVec3 still(0.0f, 0.0f, 0.0f);
    switch (nPlacement) {
    case kPlaceAtEventTransform: {
        const mOCS* transform = EventTransform();
        return transform != nullptr && SpawnFromPos(entity, *transform, still);
    }
    case kPlaceAtPoint: {
        const ePoint* point = spawnPoint.Get(true);
        return point != nullptr && SpawnFromPos(entity, point->GetFrame(), still);
    }
    case kPlaceAttached: {
        // The source need not be active; the attachment places and orients the entity.
        gcEntity* parent = sourceEntity.Get(true);
        if (parent == nullptr) {
            return false;
        }
        // This path never reaches SpawnFromPos, so speed, aim, spread, offsets, entity angles and
        // the collider-height raise have no effect on an attached entity.
        entity->SetOriginator(parent);
        cName node;
        GetNode(&node, sourceNode, sourceNodeIndex);
        entity->AttachToParent(parent, node, bActivate);
        return true;
    }
    case kPlaceAtEntityNode: {
        gcEntity* from = sourceEntity.Get(true);
        if (from == nullptr || !from->IsActive()) {
            return false;
        }
        cName node;
        GetNode(&node, sourceNode, sourceNodeIndex);
        // The statement's own node comes first; the attach node of the new entity's template is
        // used only when that is empty.
        if (node.IsEmpty()) {
            if (const gcEntityTemplate* tmpl = entity->GetEntityTemplate()) {
                node = tmpl->m_attachNode;
            }
        }
        // Node frames follow the model's frame.
        from->GetLocalToWorld();
        const int index = from->GetModel().GetSubObjectIndex(node, 0);
        // A name the model lacks fails the spawn, but an empty name is let through even with a
        // negative index.
        if (index < 0 && !node.IsEmpty()) {
            return false;
        }
        mOCS frame;
        from->GetModel().GetSubObjectToWorld(index, &frame);
        // Gives the axes unit length, so that a forward offset of 2 moves the origin by 2 units
        // whatever scale the node's frame carried.
        frame.Orthonormalize();
        mVec3 velocity;
        from->GetVelocity(&velocity);
        if (!SpawnFromPos(entity, frame, velocity)) {
            return false;
        }
        entity->SetOriginator(from);
        return true;
    }
    default:
        return false;
    }
}

bool gcDoEntitySpawn::SpawnFromPos(gcEntity* entity, const mOCS& frame, const mVec3& velocity) const
{
    mOCS launch = frame;
    const float s = GetFloat(speed);
    float h = 0.0f;
    float p = 0.0f;
    float r = 0.0f;
    launch.GetHPR(&h, &p, &r);
    if (IsGiven(launchHeading)) {
        h = GetFloat(launchHeading);
    }
    if (IsGiven(launchPitch)) {
        p = GetFloat(launchPitch);
    }
    // Moves along the placement frame's own forward axis: a given launch heading or pitch is so
    // far only in h and p. It must come before aiming, which starts from the moved origin.
    launch.origin.AddScaled(launch.forward, GetFloat(forwardOffset));
    r += GetFloat(rollOffset);

    // Without an aim the offsets are added directly, and neither the turn limits nor the fail flag
    // apply.
    if (nAim < kAimAtEntityNode || nAim > kAimAtEventTransform) {
        h += mAdjustHeading(GetFloat(headingOffset));
        p += GetFloat(pitchOffset);
    } else {
        mVec3 target;
        if (!GetAimPoint(launch.origin, s, velocity, &target)) {
            return false;
        }
        mVec3 toTarget;
        toTarget.Sub(target, launch.origin);
        mVec3 direction = toTarget;
        direction.Normalize();
        // Heading 0 points along +y and grows towards -x, so a target at (-1, 0, 0) from the
        // origin gives 90 degrees.
        float aimHeading = mRAD_TO_DEG * mAtan2(-direction.x, direction.y);
        // Keeps the heading in (-180, 180]: -180, possible for a target straight behind, becomes
        // 180.
        if (aimHeading <= -180.0f) {
            aimHeading += 360.0f;
        }
        // Rounding can leave a normalized z slightly beyond 1, for which the arcsine is undefined.
        float aimPitch = mRAD_TO_DEG * mAsin(mClamp(direction.z, -1.0f, 1.0f));
        const float lob = GetFloat(lobGravity);
        if (lob != 0.0f) {
            // The lob carries the projectile onto the target itself, not one unit along the direction to it.
            aimPitch = gcEntity::CalcLobAngle(launch.origin, target, s, lob, bHighLob, bLobCorrection);
        }
        // The difference is wrapped to take the short way round: from heading -170 to an aim at
        // 170 it is 340, which becomes -20.
        float dh = mAdjustHeading(aimHeading + GetFloat(headingOffset) - h);
        float dp = aimPitch - p + GetFloat(pitchOffset);
        const float maxHeading = GetFloat(maxHeadingTurn);
        const float maxPitch = GetFloat(maxPitchTurn);
        // The offsets count towards the limits. With a heading turn of 50 and a limit of 30 the
        // flag refuses the spawn; without it the entity turns by 30.
        if (bFailBeyondLimits && (std::fabs(dh) > maxHeading || std::fabs(dp) > maxPitch)) {
            return false;
        }
        dh = mClamp(dh, -maxHeading, maxHeading);
        dp = mClamp(dp, -maxPitch, maxPitch);
        h += dh;
        p += dp;
    }
    launch.SetHPR(h, p, r);

    // The entity's own orientation is fixed before the spread is drawn: the spread turns the launch only.
    mOCS placed = launch;
    // Given entity angles change only how the entity stands: with entityPitch 0 and p at 45 it
    // sits level but still leaves at 45 degrees, before spread.
    placed.SetHPR(IsGiven(entityHeading) ? GetFloat(entityHeading) : h,
                  IsGiven(entityPitch) ? GetFloat(entityPitch) : p, IsGiven(entityRoll) ? GetFloat(entityRoll) : r);
    // Only the placed position is raised; the aim above was worked out from the lower origin.
    if (bRaiseByColliderHeight) {
        placed.origin.z += entity->GetModel().GetColliderHeight();
    }
    entity->SnapTo(placed, false);

    // Heading and pitch each take their own draw, even when a spread is 0. A heading spread of 5
    // turns the launch by up to 5 degrees either way.
    h += GetFloat(headingSpread) * SpreadFactor();
    p += GetFloat(pitchSpread) * SpreadFactor();
    launch.SetHP(h, p);
    // An entity without this state is still placed and activated, but gets no launch velocity.
    if (gcEntityControllerCommonState* state = entity->GetCommonControllerState()) {
        state->m_velocity = launch.forward;
        state->m_velocity.Scale(s);
    }
    // Comes last, so that position and velocity are already set when the entity becomes active.
    entity->Activate(bActivate);
    return true;
}

bool gcDoEntitySpawn::GetAimPoint(const mVec3& from, float launchSpeed, const mVec3& velocity, mVec3* point) const
{
    switch (nAim) {
    case kAimAtEntityNode: {
        gcEntity* target = aimEntity.Get(true);
        if (target == nullptr || !target->IsActive()) {
            return false;
        }
        cName node;
        GetNode(&node, aimNode, aimNodeIndex);
        target->GetLocalToWorld();
        mOCS frame;
        target->GetModel().GetSubObjectToWorld(target->GetModel().GetSubObjectIndex(node, 0), &frame);
        *point = frame.origin;
        if (nLeadTarget != 0) {
            // Where the target will be when a projectile at the launch speed meets it; where it is when
            // none can.
            mVec3 targetVelocity;
            target->GetVelocity(&targetVelocity);
            mVec3 relative;
            relative.Sub(targetVelocity, velocity);
            mVec3 offset;
            offset.Sub(frame.origin, from);
            float t = 0.0f;
            // Solves for the time at which the distance to the moving target equals launchSpeed *
            // t. For a target 30 units away crossing at 3, a still source and a speed of 5, the
            // terms are -16, 0 and 900, so t = 7.5 and the aim point moves 22.5 units.
            if (mSolveQuadratic(relative.Dot(relative) - launchSpeed * launchSpeed, 2.0f * relative.Dot(offset),
                                offset.Dot(offset), &t)) {
                point->AddScaled(targetVelocity, t);
            }
        }
        return true;
    }
    case kAimAtPoint: {
        const ePoint* target = aimPoint.Get(true);
        if (target == nullptr) {
            return false;
        }
        *point = target->GetFrame().origin;
        return true;
    }
    case kAimAtEventTransform: {
        const mOCS* transform = EventTransform();
        if (transform == nullptr) {
            return false;
        }
        *point = transform->origin;
        return true;
    }
    default:
        return false;
    }
}
