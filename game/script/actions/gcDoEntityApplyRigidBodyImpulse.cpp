/*
 * Pushes or turns an entity through its physics controller, with strengths and directions taken
 * from script values. Evaluate first resolves the target and the aimed vector, then branches on
 * the placement. A velocity change hands over a linear and an angular part; every other placement
 * finds a world position and applies the aimed vector there. In both branches the kind picks
 * between the impulse and the force call.
 */
#include "game/script/actions/gcDoEntityApplyRigidBodyImpulse.h"

#include "core/objects/eConfigBase.h"
#include "engine/physics/controllers/ePhysicsController.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/core/gcEntity.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcEventParams.h"
#include "math/mOCS.h"

GC_DEFINE_GAME_TYPE(gcDoEntityApplyRigidBodyImpulse, 450)

bool gcDoEntityApplyRigidBodyImpulse::ReadFields(cReadBlock& block, cMemPool*)
{
    block.Read(nKind);
    block.Read(nPlacement);
    nodeName.Read(block);
    entity.Read(block);
    // Blocks older than version 5 hold three values, so values 3-8 keep their state as made.
    const int count = block.GetVersion() >= 5 ? kNumValues : 3;
    for (int i = 0; i < count; ++i) {
        values[i].Read(block);
    }
    return true;
}

void gcDoEntityApplyRigidBodyImpulse::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    VisitChildren(flags, visit, context, mode, {&entity});
    for (const gcDesiredValue& value : values) {
        value.VisitReferences(flags, this, visit, context, mode);
    }
}

float gcDoEntityApplyRigidBodyImpulse::Evaluate() const
{
    gcEntity* target = GetLocalEntity(entity);
    ePhysicsController* physics = GetPhysicsController(target);
    if (physics == nullptr) {
        return kMissing;
    }
    // Values are evaluated in the order scripts with side effects rely on: pitch before heading.
    const float pitch = GetFloat(values[1]);
    const float heading = GetFloat(values[0]);
    const mVec3 direction = GetDirection(heading, pitch);
    const float magnitude = GetFloat(values[2]);
    // Values 0-2 are evaluated before the placement is looked at, so their side effects also
    // happen for a velocity change, which takes nothing from this vector.
    const mVec3 impulse(direction.x * magnitude, direction.y * magnitude, direction.z * magnitude);

    eDynamicModel& model = target->GetModel();
    if (nPlacement == kVelocityChange) {
        const float turnHeading = GetFloat(values[3]);
        const float turnPitch = GetFloat(values[4]);
        const float turnMagnitude = GetFloat(values[5]);
        // A magnitude of 3 with an update time of 0.02 s gives 2 * 3 * 0.02 = 0.12.
        const float scale = 2.0f * turnMagnitude * eConfigBase::s_updateTime.GetSeconds();
        const mVec3 turn = GetDirection(turnHeading, turnPitch);
        mVec3 angular(turn.x * scale, turn.y * scale, turn.z * scale);
        // Separate statements fix the order z, y, x; as constructor arguments their order would be
        // unspecified.
        const float z = GetFloat(values[8]);
        const float y = GetFloat(values[7]);
        const float x = GetFloat(values[6]);
        const mVec3 linear(x, y, z);
        if (nKind == 0) {
            // A model without colliders has no collider frame: the change stays in world axes.
            if (model.HasCollision()) {
                mOCS collider;
                model.GetColliderToWorld(0, &collider);
                // Projects the world vector onto the collider's axes: a turn of 2 along its right
                // axis becomes (2, 0, 0).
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
        if (params == nullptr || params->pTransform == nullptr) {
            return kMissing;
        }
        position = params->pTransform->origin;
    } else {
        const int node = model.GetSubObjectIndex(nodeName, 0);
        // Node frames follow the model's frame.
        position = target->GetLocalToWorld().origin;
        // Index 0 or below keeps the entity's own origin.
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
