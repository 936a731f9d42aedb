/*
 * Casts a ray, or sweeps a sphere when the radius is above 0, and turns the outcome into events
 * and a return value. Evaluate collects the angles, offsets, radius and length, then GetSource
 * turns the source kind into an origin, a direction and, for aimed kinds, possibly another length.
 * The test runs in the current map's world, and a hit fills one set of parameters that the
 * surface's event and onCollide share. The screen kind without a cast leaves before any test is
 * built. Static totals gather casts, hits and distances over all instances.
 */
#include "game/script/actions/gcDoEntityCastRay.h"

#include "engine/collision/queries/eRayCast.h"
#include "engine/collision/queries/eSphereCast.h"
#include "game/cinematic/gcCamera.h"
#include "game/core/content/gcSurface.h"
#include "game/core/gcGameTypes.h"
#include "game/core/gcMap.h"
#include "game/entity/core/gcEntity.h"
#include "game/script/core/gcEventParams.h"
#include "game/script/core/gcExpression.h"
#include "math/mMath.h"
#include "math/mOCS.h"
#include "math/mVec2.h"

#include <cmath>

GC_DEFINE_GAME_TYPE(gcDoEntityCastRay, 281)

int gcDoEntityCastRay::s_nCasts = 0;
int gcDoEntityCastRay::s_nHits = 0;
float gcDoEntityCastRay::s_fHitDistance = 0.0f;

namespace {

// Normals within this of straight along y take another auxiliary axis for the hit frame's right axis.
constexpr float kAxisTolerance = 0.001f;

// origin moved along the basis's right, forward and up axes by the three offsets, when any is not 0.
void Offset(mVec3* origin, const mBasis& basis, const float offsets[3])
{
    if (offsets[0] == 0.0f && offsets[1] == 0.0f && offsets[2] == 0.0f) {
        return;
    }
    origin->AddScaled(basis.right, offsets[0]);
    origin->AddScaled(basis.forward, offsets[1]);
    origin->AddScaled(basis.up, offsets[2]);
}

// The hit frame: at the point, its forward axis the normal.
mOCS HitFrame(const mVec3& point, const mVec3& normal)
{
    // The right axis is a cross product with aux, which would shrink to nearly nothing if the
    // normal ran along aux, so normals along y take the z axis instead. A floor normal of (0, 0,
    // 1) keeps the y axis and gives right (1, 0, 0) and up (0, -1, 0).
    mVec3 aux(0.0f, -1.0f, 0.0f);
    if (std::fabs(normal.y - 1.0f) <= kAxisTolerance) {
        aux.Set(0.0f, 0.0f, -1.0f);
    } else if (std::fabs(normal.y + 1.0f) <= kAxisTolerance) {
        aux.Set(0.0f, 0.0f, 1.0f);
    }
    mOCS frame;
    frame.origin = point;
    frame.forward = normal;
    frame.right.Cross(normal, aux);
    frame.right.Normalize();
    // With a unit normal both factors are unit length and at right angles, so this product needs
    // no normalizing.
    frame.up.Cross(frame.right, normal);
    return frame;
}

} // namespace

bool gcDoEntityCastRay::ReadFields(cReadBlock& block, cMemPool* pool)
{
    cFile& file = block.GetFile();
    const unsigned int version = block.GetVersion();
    caster.Read(block);
    sourceNode.Read(block);
    camera.Read(block);
    length.Read(block);
    onCollide.Read(file, pool);
    block.Read(nSource);
    headingOffset.Read(block);
    pitchOffset.Read(block);
    ReadOwned(block, target);
    targetNode.Read(block);
    ReadOwned(block, eventParams);
    if (!ignoreList.Read(block)) {
        return false;
    }
    for (gcDesiredValue& offset : startOffsets) {
        offset.Read(block);
    }
    for (gcDesiredValue& offset : targetOffsets) {
        offset.Read(block);
    }
    block.Read(nCollisionMask);
    block.Read(bSurfaceEvent);
    block.Read(bLineOfSight);
    messageEntry.Read(block);
    sourceNodeIndex.Read(block);
    targetNodeIndex.Read(block);
    // Fields that a record's version does not have keep the values the object already holds.
    if (version >= kVersionSphere) {
        sphereRadius.Read(block);
        sphereMode.Read(block);
        block.Read(bContactPoint);
    }
    if (version >= kVersionIncludeFlagged) {
        block.Read(bIncludeFlagged);
    }
    return true;
}

void gcDoEntityCastRay::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    VisitChildren(flags, visit, context, mode, {&caster, &camera, target, eventParams, &messageEntry, &onCollide});
    for (int i = 0; i < ignoreList.GetSize(); ++i) {
        ignoreList[i].VisitReferences(flags, this, visit, context, mode);
    }
    VisitChildren(flags, visit, context, mode, {},
                  {&sourceNodeIndex, &length, &headingOffset, &pitchOffset, &startOffsets[0], &startOffsets[1],
                   &startOffsets[2], &targetNodeIndex, &targetOffsets[0], &targetOffsets[1], &targetOffsets[2],
                   &sphereRadius, &sphereMode});
}

bool gcDoEntityCastRay::GetSource(const gcAim& aim, mVec3* origin, mVec3* direction, float* castLength,
                                  const eRoom** room, gcEntity** initiator) const
{
    const float* offsets = aim.startOffsets;
    *room = nullptr;
    *initiator = nullptr;
    float h = 0.0f;
    float p = 0.0f;
    float r = 0.0f;
    switch (nSource) {
    case kEntity:
    case kEntityAtTarget: {
        gcEntity* entity = GetLocalEntity(caster);
        if (entity == nullptr) {
            return false;
        }
        *initiator = entity;
        cName node;
        GetNode(&node, sourceNode, sourceNodeIndex);
        const mOCS frame = GetNodeFrame(*entity, node);
        *origin = frame.origin;
        // Aimed kinds move the origin along the node's own axes now, because the direction to the
        // target is measured from the moved origin. The plain entity kind waits until its
        // direction is known.
        if (nSource == kEntityAtTarget) {
            Offset(origin, frame, offsets);
            break;
        }
        *room = entity->GetModel().m_pRoom;
        // GetHPR fills all three angles, but the roll has no influence on the cast.
        frame.GetHPR(&h, &p, &r);
        break;
    }
    case kCamera:
    case kCameraAtTarget:
    case kScreenPoint:
    case kScreenPointNoCast: {
        // No camera selected: nothing to cast from, as with a missing caster.
        const gcCamera* view = camera.Get(true);
        if (view == nullptr) {
            return false;
        }
        *origin = view->m_eyePosition;
        h = view->m_viewAngles.x;
        p = view->m_viewAngles.y;
        // The plain camera kind adds its offsets along the world axes, while the aimed camera kind
        // uses the camera's axes.
        if (nSource == kCamera) {
            origin->x += offsets[0];
            origin->y += offsets[1];
            origin->z += offsets[2];
        } else if (nSource == kCameraAtTarget) {
            Offset(origin, view->GetCamera()->m_cameraToWorld, offsets);
        } else {
            const eCamera* engine = view->GetCamera();
            mVec3 near;
            // For screen kinds the first two offsets are the screen position, not a shift in the
            // world.
            engine->XformScreenToWorld(mVec2(offsets[0], offsets[1]), &near);
            // Orthographic rays all run parallel to the camera's forward axis; otherwise the ray
            // leads from the eye through the screen point.
            if (engine->IsOrtho()) {
                *direction = engine->m_cameraToWorld.forward;
            } else {
                direction->Sub(near, view->m_eyePosition);
                direction->Normalize();
            }
            *origin = near;
            // Here the third offset is a distance along the ray. The kind without a cast ignores
            // it.
            if (nSource == kScreenPoint) {
                origin->AddScaled(*direction, offsets[2]);
            }
            return true;
        }
        break;
    }
    default:
        return false;
    }

    if (nSource == kEntityAtTarget || nSource == kCameraAtTarget) {
        cName node;
        GetNode(&node, targetNode, targetNodeIndex);
        const gcDesiredObject* selector = target;
        cBase* object = selector != nullptr ? selector->GetObject(true) : nullptr;
        mOCS aimed;
        if (!GetObjectFrame(object, node, &aimed)) {
            return false;
        }
        // Unit axes make the target offsets below count in world units, whatever scale the
        // entity's frame carries.
        if (dcast<gcEntity*>(object) != nullptr) {
            aimed.Orthonormalize();
        }
        const float at[kNumOffsets] = {GetFloat(targetOffsets[0]), GetFloat(targetOffsets[1]),
                                       GetFloat(targetOffsets[2])};
        mVec3 point = aimed.origin;
        Offset(&point, aimed, at);
        direction->Sub(point, *origin);
        // The distance to the aim point is the vector's length before it is normalized.
        const float distance = direction->Normalize();
        // A length of 0 or less means as far as the aim point, and a longer one is cut there. With
        // the target 8 units away, lengths 0 and 20 both become 8 + kPastAim, while 5 stays 5.
        if (*castLength <= 0.0f || *castLength > distance) {
            *castLength = distance + kPastAim;
        }
        return true;
    }

    h = mAdjustHeading(h + aim.heading);
    p = mClamp(p + aim.pitch, -kMaxPitch, kMaxPitch);
    const float hr = h * mDEG_TO_RAD;
    const float pr = p * mDEG_TO_RAD;
    // The angles are in degrees up to here. Heading 0 and pitch 0 give (0, 1, 0), heading 90 gives
    // (-1, 0, 0), and a positive pitch raises z.
    direction->Set(-mCos(pr) * mSin(hr), mCos(pr) * mCos(hr), mSin(pr));
    if (nSource == kEntity) {
        mBasis basis;
        // These offsets follow the final aim, with the heading and pitch offsets included, and not
        // the node's axes.
        basis.SetDir(*direction);
        Offset(origin, basis, offsets);
    }
    return true;
}

float gcDoEntityCastRay::Evaluate() const
{
    // Every kind evaluates these first and in this order, also when the source turns out missing: values
    // that draw random numbers or change state see the same sequence whatever happens next.
    gcAim aim;
    aim.heading = GetFloat(headingOffset);
    aim.pitch = GetFloat(pitchOffset);
    for (int i = 0; i < kNumOffsets; ++i) {
        aim.startOffsets[i] = GetFloat(startOffsets[i]);
    }
    const float radius = GetFloat(sphereRadius);
    float castLength = GetFloat(length);
    mVec3 origin(0.0f, 0.0f, 0.0f);
    mVec3 direction(0.0f, 1.0f, 0.0f);
    const eRoom* room = nullptr;
    gcEntity* initiator = nullptr;
    if (!GetSource(aim, &origin, &direction, &castLength, &room, &initiator)) {
        return kMissing;
    }

    gcEventParams params;
    params.bHandled = true;
    gcEventStackData data;
    char16_t text[kDescribedTextSize];
    mOCS frame;
    // The parameters hold the address of this local frame: filling it later is enough for the
    // events to see it, but the parameters must not be used after this call.
    params.pTransform = &frame;

    if (nSource == kScreenPointNoCast) {
        frame = mOCS(origin, mBasis::Identity());
        frame.origin.AddScaled(direction, castLength < 0.0f ? kFarPick : castLength);
        // The event receives the length as given. For -1 the transform lies kFarPick along the
        // ray, yet the argument is still -1.
        data.fArg[0] = castLength;
        Describe(eventParams, &params, &data, text);
        if (onCollide.GetStatements().IsEmpty()) {
            return 0.0f;
        }
        return RunEvent(onCollide, params, data) ? data.fResult : 0.0f;
    }

    mVec3 end;
    end.AddScaled(origin, direction, castLength);
    eRayCast ray(nCollisionMask, origin, direction, castLength);
    ray.m_bLineOfSight = bLineOfSight;
    eSphereCast sphere(nCollisionMask, origin, end, radius, GetInt(sphereMode));
    const bool sweep = radius > 0.0f;
    // Both tests are built, but only the chosen one is set up and run. The common base lets the
    // ignore list and the solidity rule be applied in one place.
    eSweptTest& test = sweep ? static_cast<eSweptTest&>(sphere) : static_cast<eSweptTest&>(ray);
    for (int i = 0; i < ignoreList.GetSize(); ++i) {
        // Entries that resolve to no entity are passed over and do not stop the cast.
        if (const gcEntity* ignored = ignoreList[i].Get(true)) {
            test.AddIgnoreGeom(ignored->GetModel().GetTopmost());
        }
    }
    test.m_bSkipNonSolid = !bIncludeFlagged;
    const gcMap* map = gcMap::Get();
    const eWorld* world = map != nullptr ? map->GetWorld() : nullptr;
    // Leaves before the counter goes up, so the total holds only casts that were really made.
    if (world == nullptr) {
        return 0.0f;
    }
    ++s_nCasts;
    const bool hit = sweep ? sphere.Intersect(world, room) : ray.Intersect(world, room);
    if (!hit) {
        return 0.0f;
    }

    const eRayHit& result = sweep ? sphere.m_result : ray.m_result;
    float distance = result.t;
    mVec3 point = result.point;
    if (sweep && bContactPoint) {
        // Moves the point back against the normal by the radius: (0, 0, 0.5) with radius 0.5 and
        // normal (0, 0, 1) becomes (0, 0, 0). The distance is then measured from the origin, since
        // result.t belongs to the point before the move.
        point.AddScaled(result.normal, -radius);
        distance = point.Distance(origin);
    }
    ++s_nHits;
    s_fHitDistance += distance;
    frame = HitFrame(point, result.normal);
    params.pObject[0] = initiator;
    // Geometry that no entity owns still counts as a hit; participant 1 is then null.
    params.pObject[1] = result.geom != nullptr ? dcast<gcEntity*>(result.geom->GetOwner()) : nullptr;
    data.fArg[0] = distance;
    Describe(eventParams, &params, &data, text);

    // The surface's event runs before onCollide, and its success or failure does not affect what
    // Evaluate returns.
    if (gcEvent::s_nEnableEvents == 1 && bSurfaceEvent) {
        if (const auto* surface = dcast<const gcSurface*>(result.surface.Get())) {
            data.enumParams[0] = messageEntry.GetKey();
            RunEvent(surface->OnTouchedCastRay, params, data);
        }
    }
    if (onCollide.GetStatements().IsEmpty()) {
        return distance;
    }
    return RunEvent(onCollide, params, data) ? data.fResult : 0.0f;
}
