/*
 * Five statements that act on physics: copying or setting a collision mask, changing a biped's
 * shape, setting or clearing an attractor, pushing a rigid body, and changing world settings. Each
 * reads its fields from a versioned block after ReadFrame accepts it, visits the base's references
 * before its own, and does its work in Evaluate. The four entity statements answer kMissing when
 * their target entity cannot be had. GetPhysicsController is shared by the mask and impulse
 * statements.
 */
#include "game/script/actions/gcDoEntityPhysics.h"

#include "core/objects/eConfigBase.h"
#include "core/system/cSaturate.h"
#include "engine/physics/ePhysics.h"
#include "engine/physics/controllers/eBipedController.h"
#include "engine/physics/controllers/ePhysicsController.h"
#include "game/core/gcGameTypes.h"
#include "game/core/gcMap.h"
#include "game/entity/controllers/gcBipedController.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/entity/core/gcEntity.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcEventParams.h"
#include "game/script/core/gcValNumber.h"
#include "math/mMath.h"
#include "math/mOCS.h"

#include <cmath>

GC_DEFINE_GAME_TYPE(gcDoEntitySetCollisionMask, 332)
GC_DEFINE_GAME_TYPE(gcDoEntityBipedSetShape, 393)
GC_DEFINE_GAME_TYPE(gcDoEntitySetAttractor, 507)
GC_DEFINE_GAME_TYPE(gcDoEntityApplyRigidBodyImpulse, 450)
GC_DEFINE_GAME_TYPE(gcDoPhysicsOp, 612)

int gcDoPhysicsOp::s_nOperations = 0;

namespace gcEntityPhysics {

// A null entity is accepted, so callers can pass a selector's result straight in and test once. An
// entity without a primary controller counts as having no physics controller, whatever its model
// holds.
ePhysicsController* GetPhysicsController(gcEntity* entity)
{
    if (entity == nullptr || entity->GetPrimaryController() == nullptr) {
        return nullptr;
    }
    return entity->GetModel().GetCurrentPhysicsController();
}

// Angles are in degrees. Heading 0 and pitch 0 give (0, 1, 0), heading 90 gives (-1, 0, 0) and
// pitch 90 gives (0, 0, 1); the result has length 1, so a magnitude can scale it directly.
mVec3 GetDirection(float heading, float pitch)
{
    const float h = heading * 0.017453292f;
    const float p = pitch * 0.017453292f;
    const float cosP = mCos(p);
    return mVec3(-cosP * mSin(h), cosP * mCos(h), mSin(p));
}

} // namespace gcEntityPhysics

// ---- Collision mask ----

gcDoEntitySetCollisionMask::gcDoEntitySetCollisionMask(cBase* owner) : gcEntityAction(owner), target(this), source(this)
{
}

gcDoEntitySetCollisionMask::~gcDoEntitySetCollisionMask() = default;

bool gcDoEntitySetCollisionMask::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kRow.version);
    // A refused frame ends the read before the own fields, which keep the values they had.
    if (!ReadFrame(block, pool, kRow)) {
        return false;
    }
    block.Read(nMask);
    block.Read(nCopyMask);
    target.Read(block);
    source.Read(block);
    return true;
}

void gcDoEntitySetCollisionMask::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                                 unsigned int mode)
{
    gcEntityAction::VisitReferences(flags, referrer, visit, context, mode);
    gcVisitChild(&target, flags, this, visit, context, mode);
    gcVisitChild(&source, flags, this, visit, context, mode);
}

void gcDoEntitySetCollisionMask::AssignCopy(const cBase* from)
{
    cAssignCopyFields(this, from);
}

float gcDoEntitySetCollisionMask::Evaluate() const
{
    unsigned int mask = nMask;
    // The source is looked up only when copying, and before the target, so a missing source leaves
    // the target's mask unchanged.
    if (nCopyMask != 0) {
        const ePhysicsController* from = gcEntityPhysics::GetPhysicsController(source.Get(true));
        if (from == nullptr) {
            return kMissing;
        }
        mask = from->GetCollisionMask();
    }
    ePhysicsController* to = gcEntityPhysics::GetPhysicsController(target.Get(true));
    if (to == nullptr) {
        return kMissing;
    }
    to->SetCollisionMask(mask);
    return kDone;
}

// ---- Biped shape ----

gcDoEntityBipedSetShape::gcDoEntityBipedSetShape(cBase* owner) : gcEntityAction(owner), entity(this), shape(this) {}

gcDoEntityBipedSetShape::~gcDoEntityBipedSetShape() = default;

bool gcDoEntityBipedSetShape::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kRow.version);
    if (!ReadFrame(block, pool, kRow)) {
        return false;
    }
    const unsigned int version = block.GetVersion();
    entity.Read(block);
    // Version 2 records hold no offset, while the other versions do; it is zeroed here so that no
    // earlier value stays.
    if (version != 2) {
        block.Read(offset.x);
        block.Read(offset.y);
        block.Read(offset.z);
    } else {
        offset.Set(0.0f, 0.0f, 0.0f);
    }
    if (version >= 4) {
        shape.Read(block);
        return true;
    }
    // Records below version 4 store the shape as a plain integer. It is wrapped in a gcValNumber
    // so that Evaluate can treat old and new records alike; the object comes from the pool this
    // statement lives in.
    int number = 0;
    block.Read(number);
    if (auto* value = new (cMemPool::GetPoolFromPtr(this)) gcValNumber(this)) {
        value->SetValue(static_cast<float>(number));
        shape.Set(value);
    }
    // Version 1 ends with one more byte, which is read past and has no effect.
    if (version == 1) {
        unsigned char ignored = 0;
        block.Read(ignored);
    }
    return true;
}

void gcDoEntityBipedSetShape::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                              unsigned int mode)
{
    gcEntityAction::VisitReferences(flags, referrer, visit, context, mode);
    gcVisitChild(&entity, flags, this, visit, context, mode);
    shape.VisitReferences(flags, this, visit, context, mode);
}

void gcDoEntityBipedSetShape::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

float gcDoEntityBipedSetShape::Evaluate() const
{
    gcEntity* target = GetLocalEntity(entity);
    // Both sides must be bipeds: the game's primary controller here and the engine's physics
    // controller below. The shape value is evaluated only after the first test passes.
    if (target == nullptr || dcast<gcBipedController*>(target->GetPrimaryController()) == nullptr) {
        return kMissing;
    }
    const int index = GetInt(shape);
    auto* biped = dcast<eBipedController*>(target->GetModel().GetCurrentPhysicsController());
    if (biped == nullptr) {
        return kMissing;
    }
    return biped->ChangeShape(index, offset) ? kDone : kMissing;
}

// ---- Attractor ----

gcDoEntitySetAttractor::gcDoEntitySetAttractor(cBase* owner)
    : gcEntityAction(owner), entity(this), attractor(this), nodeIndex(this)
{
}

gcDoEntitySetAttractor::~gcDoEntitySetAttractor() = default;

bool gcDoEntitySetAttractor::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kRow.version);
    if (!ReadFrame(block, pool, kRow)) {
        return false;
    }
    block.Read(nOperation);
    entity.Read(block);
    attractor.Read(block);
    nodeName.Read(block);
    nodeIndex.Read(block);
    return true;
}

void gcDoEntitySetAttractor::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                             unsigned int mode)
{
    gcEntityAction::VisitReferences(flags, referrer, visit, context, mode);
    gcVisitChild(&entity, flags, this, visit, context, mode);
    gcVisitChild(&attractor, flags, this, visit, context, mode);
    nodeIndex.VisitReferences(flags, this, visit, context, mode);
}

void gcDoEntitySetAttractor::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

float gcDoEntitySetAttractor::Evaluate() const
{
    gcEntity* target = GetLocalEntity(entity);
    if (target == nullptr) {
        return kMissing;
    }
    gcEntityControllerCommonState* state = target->GetCommonControllerState();
    if (nOperation == kSet) {
        gcEntity* by = attractor.Get(true);
        // A missing attractor answers kDone and leaves the present one in place; removing it takes
        // kClear.
        if (by == nullptr) {
            return kDone;
        }
        cName node;
        GetAttractNode(&node);
        if (state != nullptr) {
            // The node index is -1 when no node is named; entity and index are written together so
            // that the index cannot belong to an earlier attractor.
            state->m_attractor = cHandleT<gcEntity>(by);
            state->m_nAttractorNode = node.IsEmpty() ? -1 : by->GetModel().GetSubObjectIndex(node, 0);
        }
    } else if (nOperation == kClear && state != nullptr) {
        state->m_attractor = cHandleT<gcEntity>();
        state->m_nAttractorNode = -1;
    }
    return kDone;
}

// ---- Impulses ----

gcDoEntityApplyRigidBodyImpulse::gcDoEntityApplyRigidBodyImpulse(cBase* owner)
    : gcEntityAction(owner), entity(this), values{gcDesiredValue(this), gcDesiredValue(this), gcDesiredValue(this),
                                                  gcDesiredValue(this), gcDesiredValue(this), gcDesiredValue(this),
                                                  gcDesiredValue(this), gcDesiredValue(this), gcDesiredValue(this)}
{
}

gcDoEntityApplyRigidBodyImpulse::~gcDoEntityApplyRigidBodyImpulse() = default;

bool gcDoEntityApplyRigidBodyImpulse::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kRow.version);
    if (!ReadFrame(block, pool, kRow)) {
        return false;
    }
    block.Read(nKind);
    block.Read(nPlacement);
    nodeName.Read(block);
    entity.Read(block);
    // Records below version 5 hold only the first three values, heading, pitch and magnitude; the
    // others are left as they are.
    const int count = block.GetVersion() >= 5 ? kNumValues : 3;
    for (int i = 0; i < count; ++i) {
        values[i].Read(block);
    }
    return true;
}

void gcDoEntityApplyRigidBodyImpulse::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit,
                                                      void* context, unsigned int mode)
{
    gcEntityAction::VisitReferences(flags, referrer, visit, context, mode);
    gcVisitChild(&entity, flags, this, visit, context, mode);
    for (const gcDesiredValue& value : values) {
        value.VisitReferences(flags, this, visit, context, mode);
    }
}

void gcDoEntityApplyRigidBodyImpulse::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

float gcDoEntityApplyRigidBodyImpulse::Evaluate() const
{
    gcEntity* target = GetLocalEntity(entity);
    // Given a null target the helper returns null, so this one test also guards the use of target
    // below.
    ePhysicsController* physics = gcEntityPhysics::GetPhysicsController(target);
    if (physics == nullptr) {
        return kMissing;
    }
    // Values are evaluated in the order scripts with side effects rely on: pitch before heading.
    const float pitch = GetFloat(values[1]);
    const float heading = GetFloat(values[0]);
    const mVec3 direction = gcEntityPhysics::GetDirection(heading, pitch);
    // The first three values are evaluated for each placement, so their side effects happen on the
    // kVelocityChange path too.
    const float magnitude = GetFloat(values[2]);
    const mVec3 impulse(direction.x * magnitude, direction.y * magnitude, direction.z * magnitude);

    eDynamicModel& model = target->GetModel();
    if (nPlacement == kVelocityChange) {
        const float turnHeading = GetFloat(values[3]);
        const float turnPitch = GetFloat(values[4]);
        const float turnMagnitude = GetFloat(values[5]);
        // The turn is scaled by the update time: a magnitude of 3 with an update of 0.05 seconds
        // gives 2 * 3 * 0.05 = 0.3.
        const float scale = 2.0f * turnMagnitude * eConfigBase::s_updateTime.GetSeconds();
        const mVec3 turn = gcEntityPhysics::GetDirection(turnHeading, turnPitch);
        mVec3 angular(turn.x * scale, turn.y * scale, turn.z * scale);
        // Separate statements fix the order z, y, x; as arguments of one constructor call they
        // would have no fixed order in C++.
        const float z = GetFloat(values[8]);
        const float y = GetFloat(values[7]);
        const float x = GetFloat(values[6]);
        const mVec3 linear(x, y, z);
        if (nKind == 0) {
            // A model without colliders has no collider frame: the change stays in world axes.
            if (model.HasCollision()) {
                mOCS collider;
                model.GetColliderToWorld(0, &collider);
                // The dot products turn the change from world axes into the collider's. With right
                // (0, 1, 0), forward (-1, 0, 0) and up (0, 0, 1), a world (0, 5, 0) becomes (5, 0,
                // 0). The force call below gets world axes instead.
                angular = mVec3(angular.Dot(collider.right), angular.Dot(collider.forward), angular.Dot(collider.up));
            }
            physics->ApplyImpulse(0, linear, angular);
        } else {
            physics->ApplyForce(0, linear, angular);
        }
        return kDone;
    }

    mVec3 position;
    if (nPlacement == kAtEventTransform) {
        const gcEventParams* params = gcEvent::GetCurParams();
        // Outside an event, or in one without a transform, there is no place to push at, and
        // nothing is applied.
        if (params == nullptr || params->pTransform == nullptr) {
            return kMissing;
        }
        position = params->pTransform->origin;
    } else {
        const int node = model.GetSubObjectIndex(nodeName, 0);
        // Node frames follow the model's frame.
        position = target->GetLocalToWorld().origin;
        // Index 0 and negative indices keep the entity's origin; only a higher one asks the model
        // for a node frame.
        if (node > 0) {
            mOCS frame;
            model.GetSubObjectToWorld(node, &frame);
            position = frame.origin;
        }
    }
    if (nKind == 0) {
        physics->ApplyPositionedImpulse(0, position, impulse);
    } else {
        physics->ApplyPositionedForce(0, position, impulse);
    }
    return kDone;
}

// ---- The physics world ----

gcDoPhysicsOp::gcDoPhysicsOp(cBase* owner) : gcEntityAction(owner), value(this) {}

gcDoPhysicsOp::~gcDoPhysicsOp() = default;

bool gcDoPhysicsOp::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kRow.version);
    if (!ReadFrame(block, pool, kRow)) {
        return false;
    }
    block.Read(nOperation);
    value.Read(block);
    return true;
}

void gcDoPhysicsOp::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                    unsigned int mode)
{
    gcEntityAction::VisitReferences(flags, referrer, visit, context, mode);
    value.VisitReferences(flags, this, visit, context, mode);
}

void gcDoPhysicsOp::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

float gcDoPhysicsOp::Evaluate() const
{
    // Counted before the operation is looked at, so an unknown one or an absent physics world
    // counts as well.
    ++s_nOperations;
    // Evaluated once: the value may have side effects.
    const float v = GetFloat(value);
    const int truncated = cSaturateCast<int>(static_cast<double>(v));
    // The engine's counts are kept at 1 or more: a value of 4 gives 4, while 0 and -5 give 1.
    const int count = truncated > 1 ? truncated : 1;
    ePhysics* physics = ePhysics::Get();
    switch (nOperation) {
    case kSubSteps:
        if (physics != nullptr) {
            physics->m_nSubSteps = count;
        }
        break;
    case kIterations:
        if (physics != nullptr) {
            physics->m_nIterations = count;
        }
        break;
    case kThirdCount:
        if (physics != nullptr) {
            physics->m_nThirdCount = count;
        }
        break;
    case kGravity:
        // The map takes the signed value along z and the engine its size: -9.8 sets (0, 0, -9.8)
        // and 9.8. The engine call is static and is made even without a map.
        if (gcMap* map = gcMap::Get()) {
            map->m_gravity.Set(0.0f, 0.0f, v);
        }
        ePhysics::SetGravity(std::fabs(v));
        break;
    default:
        break;
    }
    return kDone;
}
