/*
 * Flies a projectile by sweeping a ray or sphere along each step, with no physics body. The
 * template supplies collision mask, flags and tuning values; the velocity lives in the entity's
 * common state, where Move picks it up and stores it again. A step adds gravity, tests the path,
 * sends hit events, then passes through, bounces or rests, applies any attraction and finally
 * places the entity. Events run in the middle of the step, so their effect on the entity is looked
 * at afterwards.
 */
#include "game/entity/controllers/gcProjectileController.h"

#include "core/files/cReadBlock.h"
#include "core/system/cRand.h"
#include "engine/collision/queries/eRayCast.h"
#include "engine/collision/queries/eSphereCast.h"
#include "engine/collision/surface/eSurface.h"
#include "engine/model/eDynamicModel.h"
#include "game/core/content/gcSurface.h"
#include "game/core/gcGameTypes.h"
#include "game/core/gcMap.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/script/core/gcEvent.h"
#include "math/mMath.h"

#include <cmath>

GC_DEFINE_GAME_TYPE(gcProjectileControllerTemplate, 241)
GC_DEFINE_GAME_TYPE(gcProjectileController, 242)

namespace {

// A projectile this slow rests; a step this short is no travel.
constexpr float kRestSpeed = 0.005f;
// A ray hit leaves the projectile this far in front of the surface.
constexpr float kStandOff = 0.0005f;
// Just below 2^-32: an unsigned random word times this lies in [0, 1).
constexpr float kUnitRandom = 2.32830602e-10f;

float Length(const mVec3& v)
{
    return mSqrt(v.Dot(v));
}

// The geom must not be null, as its parent is read at once. A geom without a parent is returned
// itself.
const eDynamicGeom* Topmost(const eDynamicGeom* geom)
{
    // Parent chains are short; the bound only guards against a damaged one.
    for (int i = 0; i < 1000 && geom->GetParent() != nullptr; ++i) {
        geom = geom->GetParent();
    }
    return geom;
}

} // namespace

// ---- Template ----

void gcProjectileControllerTemplate::TakeOwnersMask()
{
    if (!m_bMaskFromOwner) {
        return;
    }
    // Copies whatever the owner holds at this moment. If the owner is not a gcEntityTemplate, the
    // mask stays as it was.
    if (const auto* owner = dcast<const gcEntityTemplate*>(GetOwner())) {
        m_nCollisionMask = owner->m_nReserved;
    }
}

void gcProjectileControllerTemplate::Reset(cMemPool* pool, bool full)
{
    gcEntityControllerTemplate::Reset(pool, full);
    TakeOwnersMask();
}

bool gcProjectileControllerTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 12);
    const unsigned int version = block.GetVersion();
    // Three versions are accepted, so the range is tested by hand. On refusal the rest of the
    // block is skipped before returning.
    if (version < 10 || version > 12 || !gcEntityControllerTemplate::Read(file, pool)) {
        block.Skip();
        return false;
    }
    bool ok = block.Read(m_nCollisionMask);
    // The flag must be set before TakeOwnersMask reads it. A version 10 or 11 block still holds a
    // mask, which is read to keep the field order and then replaced by the owner's; a version 12
    // block keeps its own.
    m_bMaskFromOwner = version < 12;
    TakeOwnersMask();
    ok = ok && block.Read(m_nProjectileFlags);
    ok = ok && block.Read(m_fGravityScale);
    ok = ok && block.Read(m_fBounceFactor);
    ok = ok && block.Read(m_fAttractionGain);
    ok = ok && block.Read(m_fAttractionStrength);
    ok = ok && block.Read(m_fSphereRadius);
    // Version 10 has no such field, so it gets false here instead of an older value.
    m_bTouchPassThrough = false;
    if (version >= 11) {
        ok = ok && block.Read(m_bTouchPassThrough);
    }
    // After the first failed read the later ones are not tried and their fields keep earlier
    // values. Finish still runs, and success needs both results.
    if (!ok) {
        block.Skip();
    }
    const bool inside = block.Finish();
    return ok && inside;
}

void gcProjectileControllerTemplate::AssignCopy(const cBase* source)
{
    CopyBase(*static_cast<const gcEntityControllerTemplate*>(source));
    const auto* other = static_cast<const gcProjectileControllerTemplate*>(source);
    m_nProjectileFlags = other->m_nProjectileFlags;
    m_fGravityScale = other->m_fGravityScale;
    m_fBounceFactor = other->m_fBounceFactor;
    m_fAttractionGain = other->m_fAttractionGain;
    m_fAttractionStrength = other->m_fAttractionStrength;
    m_fSphereRadius = other->m_fSphereRadius;
    // The mask is copied together with the flag that tells where it came from; the new owner is
    // not asked until TakeOwnersMask runs again.
    m_nCollisionMask = other->m_nCollisionMask;
    m_bMaskFromOwner = other->m_bMaskFromOwner;
    m_bTouchPassThrough = other->m_bTouchPassThrough;
}

const cType* gcProjectileControllerTemplate::GetInstanceType() const
{
    return gcProjectileController::Type();
}

// ---- Controller ----

bool gcProjectileController::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    return block.CheckVersion<gcEntityController>(this, pool, 1) && block.Finish();
}

void gcProjectileController::AssignCopy(const cBase* source)
{
    // Only the cNamed part is copied. Velocity and attractor belong to the entity's common state
    // and do not come along.
    cNamed::AssignCopy(source);
}

const gcProjectileControllerTemplate* gcProjectileController::GetProjectileTemplate() const
{
    return dcast<const gcProjectileControllerTemplate*>(m_pTemplate);
}

void gcProjectileController::Move(cTimeValue dt)
{
    HandleNextAnimation(dt);
    gcEntity* entity = GetEntity();
    if (entity->GetParent() != nullptr) {
        return;
    }
    gcEntityControllerCommonState* common = entity->GetCommonControllerState();
    const gcProjectileControllerTemplate* tmpl = GetProjectileTemplate();
    if (common == nullptr || tmpl == nullptr) {
        return;
    }
    mVec3 v = common->m_velocity;
    // Tested before gravity is added, so a resting projectile stays at rest until something else
    // gives it a speed above the limit.
    if (Length(v) <= kRestSpeed) {
        return;
    }
    const float s = static_cast<float>(dt) * cTimeValue::SECONDS_PER_TICK;
    const unsigned int flags = tmpl->m_nProjectileFlags;

    eDynamicModel& model = entity->GetModel();
    // Each step turns the whole velocity to the entity's forward axis and keeps its length, so
    // sideways motion from the step before is lost. Gravity comes afterwards and can still bend
    // the path.
    if ((flags & gcProjectileControllerTemplate::kLaunchAlongFacing) != 0) {
        const float along = Length(v);
        const mVec3& forward = entity->GetLocalToWorld().forward;
        v.Set(forward.x * along, forward.y * along, forward.z * along);
    }
    if (const gcMap* map = gcMap::Get()) {
        // Gravity is scaled by the step's seconds: 0.1 s at scale 0.5 under a pull of 10 changes
        // the velocity by 0.5.
        const float g = s * tmpl->m_fGravityScale;
        v.Set(v.x + g * map->m_gravity.x, v.y + g * map->m_gravity.y, v.z + g * map->m_gravity.z);
    }
    float speed = Length(v);

    mOCS frame = entity->GetLocalToWorld();
    const mVec3 start = frame.origin;
    const mVec3 end(start.x + s * v.x, start.y + s * v.y, start.z + s * v.z);
    mVec3 d(end.x - start.x, end.y - start.y, end.z - start.z);
    // Normalize leaves the unit direction in d and returns the length, which is the distance to
    // sweep.
    const float travel = d.Normalize();
    mVec3 position = start;

    // The limit is a distance here. In a step of 0.02 s, a speed of 0.25 or less gives no sweep
    // and the position stays, though the velocity is still stored at the end.
    if (travel > kRestSpeed) {
        const bool sphere = (flags & gcProjectileControllerTemplate::kSweepSphere) != 0;
        eRayCast ray(tmpl->m_nCollisionMask, start, d, travel);
        eSphereCast ball(tmpl->m_nCollisionMask, start, end, tmpl->m_fSphereRadius, eSphereCast::kCast);
        // Both casts are built but only the chosen one is run; the shared base lets one set of
        // ignore rules serve either.
        eSweptTest& test = sphere ? static_cast<eSweptTest&>(ball) : static_cast<eSweptTest&>(ray);
        // Neither the thrower nor the projectile itself stops the shot.
        const gcEntity* originator = entity->GetOriginator();
        // Without an originator the projectile's own root is named twice.
        test.AddIgnoreGeom(Topmost(originator != nullptr ? &originator->GetModel() : &model));
        test.AddIgnoreGeom(Topmost(&model));
        // With touch pass-through on, non-solid surfaces are reported too: their events run, and
        // the later surface test lets the projectile go on to the end of its step.
        test.m_bSkipNonSolid = !tmpl->m_bTouchPassThrough;
        const bool hit =
            sphere ? ball.Intersect(model.m_pWorld, model.m_pRoom) : ray.Intersect(model.m_pWorld, model.m_pRoom);
        const eRayHit& result = sphere ? ball.m_result : ray.m_result;

        // With kIgnoreHits the full step is taken and a hit sends no event.
        if ((flags & gcProjectileControllerTemplate::kIgnoreHits) != 0 || !hit) {
            position = end;
        } else {
            const mVec3& n = result.normal;
            // The sphere cast answers where the centre touches; the event is told the point on
            // the surface.
            const float r = sphere ? tmpl->m_fSphereRadius : 0.0f;
            mOCS contact;
            contact.SetDir(n);
            // With radius 0.25, a normal straight up and the centre at height 1, the contact lies
            // at height 0.75. For a ray the radius is zero and the point is used unchanged.
            contact.origin.Set(result.point.x - r * n.x, result.point.y - r * n.y, result.point.z - r * n.z);
            gcEventParams params;
            params.pObject[0] = entity;
            params.pObject[1] = result.geom != nullptr ? result.geom->GetOwner() : nullptr;
            params.pTransform = &contact;

            const eSurface* surface = result.surface.Get();
            // Only the surface's event depends on local control; the hit message below is sent to
            // the entity in any case.
            if (surface != nullptr && entity->IsLocallyControlled()) {
                if (const auto* events = dcast<const gcSurface*>(surface)) {
                    gcEventStackData data;
                    events->OnTouchedProjectile.Run(params, data);
                }
            }
            gcEventStackData data;
            // Sent before the bounce, so d is still the incoming direction. For unit vectors, a
            // head-on hit gives -1 and a grazing one nearly 0.
            data.fArg[0] = d.Dot(n);
            entity->Send(true, gcEntity::kStateMachinesFirstThenSecond,
                         static_cast<gcStateMessages::gcSystemMessage>(kHitMessage), params, data);

            if (surface != nullptr && (surface->m_nFlags & eSurface::kNonSolid) != 0) {
                position = end;
            } else {
                if (sphere) {
                    position = result.point;
                } else {
                    position.Set(result.point.x + kStandOff * n.x, result.point.y + kStandOff * n.y,
                                 result.point.z + kStandOff * n.z);
                }
                // Speed 10 with factor 0.4 leaves 4. Speed 0.01 would leave 0.004, which is under
                // the rest limit and becomes zero.
                speed *= tmpl->m_fBounceFactor;
                if (std::fabs(speed) <= kRestSpeed) {
                    speed = 0.0f;
                }
                // Tested after the events because a handler may have destroyed the entity; then it
                // loses its speed and is not reflected.
                if ((entity->GetFlags() & gcEntity::kFlagDestroyed) != 0) {
                    speed = 0.0f;
                } else {
                    // Mirrors the direction in the surface. With d = (0.6, 0, -0.8) and n = (0, 0,
                    // 1), dn is -1.6 and d becomes (0.6, 0, 0.8).
                    const float dn = 2.0f * d.Dot(n);
                    d.Set(d.x - dn * n.x, d.y - dn * n.y, d.z - dn * n.z);
                }
            }
        }
    }

    // Attraction changes only the direction and the speed to be stored; this step's position is
    // already settled.
    if (const gcEntity* attractor = common->m_attractor.Get()) {
        mOCS node;
        attractor->GetModel().GetSubObjectToWorld(common->m_nAttractorNode, &node);
        const mVec3 offset(position.x - node.origin.x, position.y - node.origin.y, position.z - node.origin.z);
        // The offset is expressed in the node's own axes, so that its up axis can be weighted
        // apart from the others.
        mVec3 r(offset.Dot(node.right), offset.Dot(node.forward), offset.Dot(node.up));
        // Exactly on the node there is no direction to normalize, and the pull comes out as zero.
        if (r.x != 0.0f || r.y != 0.0f || r.z != 0.0f) {
            r.Normalize();
        }
        const float u = static_cast<float>(cIRand()) * kUnitRandom;
        // The strength varies from half to just under full. With strength 8 and u = 0.5, k is 6; a
        // projectile straight above the node is then pulled down its up axis by 9.
        const float k = tmpl->m_fAttractionStrength * (0.5f + 0.5f * u);
        // Toward the node, the part along its up axis half as strong again.
        const mVec3 p(-k * r.x, -k * r.y, -1.5f * k * r.z);
        const mVec3 pull(p.x * node.right.x + p.y * node.forward.x + p.z * node.up.x,
                         p.x * node.right.y + p.y * node.forward.y + p.z * node.up.y,
                         p.x * node.right.z + p.y * node.forward.z + p.z * node.up.z);
        const float gain = tmpl->m_fAttractionGain * s;
        const mVec3 pulled(v.x + pull.x * gain, v.y + pull.y * gain, v.z + pull.z * gain);
        d = pulled;
        speed = d.Normalize();
    }

    // The facing is taken after bounce and attraction, so it matches the direction of the stored
    // velocity.
    if ((flags & gcProjectileControllerTemplate::kFaceVelocity) != 0) {
        frame.SetDir(d);
    } else {
        mVec3 hpr(0.0f, 0.0f, 0.0f);
        hpr.w = common->m_targetOrientation[3];
        HandleHPRChange(&hpr, dt);
        frame.SetHPR(hpr.x, hpr.y, hpr.z);
    }
    const mVec3& here = entity->GetLocalToWorld().origin;
    // The origin is read again after the events. A change under the rest limit keeps it exactly,
    // so tiny steps do not make the entity creep.
    frame.origin = here.Distance(position) < kRestSpeed ? here : position;
    ApplyMovement(dt, &frame);
    // Written after the movement is applied, so the next Move starts from this direction and
    // speed.
    common->m_velocity.Set(d.x * speed, d.y * speed, d.z * speed);
}
