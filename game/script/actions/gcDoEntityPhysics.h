#pragma once
// The statements that reach into the physics of an entity or of the world: an entity's collision mask, its
// biped shape, its attractor, impulses and forces on its bodies, and the physics world's settings.

#include "core/objects/cName.h"
#include "game/script/actions/gcEntityAction.h"
#include "game/script/selectors/gcDesiredEntity.h"
#include "math/mVec3.h"

class ePhysicsController;
class gcEntity;

// What the physics statements ask of an entity: a primary movement controller and a physics controller.
namespace gcEntityPhysics {
// The physics controller of entity's model when the entity has a primary movement controller too; else null.
ePhysicsController* GetPhysicsController(gcEntity* entity);
// The unit direction of heading h and pitch p, both in degrees.
mVec3 GetDirection(float heading, float pitch);
} // namespace gcEntityPhysics

// Sets the collision mask of an entity's physics controller, to the mask field or to another entity's mask.
// Tests nothing about who controls the entities.
class gcDoEntitySetCollisionMask : public gcEntityAction
{
    SNOW_TYPE(gcDoEntitySetCollisionMask)
public:
    static constexpr gcEntityActionRow kRow = Row(332);

    // Mask 0, no copy, both selectors as made.
    explicit gcDoEntitySetCollisionMask(cBase* owner);
    gcDoEntitySetCollisionMask(const gcDoEntitySetCollisionMask&) = delete;
    gcDoEntitySetCollisionMask& operator=(const gcDoEntitySetCollisionMask& source) = default;
    ~gcDoEntitySetCollisionMask() override;

    // cBase: own block version 7 only: the statement blocks, the mask, the copy word, the target and the
    // source selectors.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: itself, then the two selectors.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: operator= from another mask statement.
    void AssignCopy(const cBase* source) override;
    // gcExpression: kDone once the target's whole mask is replaced; kMissing when the target, or with copying
    // the source, lacks an entity, a primary controller or a physics controller.
    float Evaluate() const override;

    unsigned int nMask = 0;
    int nCopyMask = 0;
    gcDesiredEntity target;
    gcDesiredEntity source;
};

// Switches the shape of an entity's biped physics controller. Acts only on an entity this machine controls.
class gcDoEntityBipedSetShape : public gcEntityAction
{
    SNOW_TYPE(gcDoEntityBipedSetShape)
public:
    static constexpr gcEntityActionRow kRow = Row(393);

    // The selector as made, no shape value (shape 0), no offset.
    explicit gcDoEntityBipedSetShape(cBase* owner);
    gcDoEntityBipedSetShape(const gcDoEntityBipedSetShape&) = delete;
    gcDoEntityBipedSetShape& operator=(const gcDoEntityBipedSetShape& source) = default;
    ~gcDoEntityBipedSetShape() override;

    // cBase: own block versions 1 to 4: the statement blocks, the selector, the offset (not in version 2,
    // which leaves it at 0, 0, 0), then the shape: a value in version 4, a 32-bit integer before, held as a
    // number value; version 1 ends with a byte that is passed over.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: itself, the selector, then the shape value.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: operator= from another shape statement.
    void AssignCopy(const cBase* source) override;
    // gcExpression: kDone when the biped took the shape; kMissing without a locally controlled entity whose
    // primary controller is a biped's and whose physics controller is a biped's, or when the biped refuses
    // (a shape outside its list).
    float Evaluate() const override;

    gcDesiredEntity entity;
    gcDesiredValue shape;
    mVec3 offset{0.0f, 0.0f, 0.0f};
};

// Gives an entity an attractor (an entity and its node) in its common controller state, or clears it. Acts
// only on an entity this machine controls.
class gcDoEntitySetAttractor : public gcEntityAction
{
    SNOW_TYPE(gcDoEntitySetAttractor)
public:
    static constexpr gcEntityActionRow kRow = Row(507);
    enum gcOperation : int
    {
        kSet = 0,
        kClear = 1,
    };

    // Set, both selectors as made, no node name, no index.
    explicit gcDoEntitySetAttractor(cBase* owner);
    gcDoEntitySetAttractor(const gcDoEntitySetAttractor&) = delete;
    gcDoEntitySetAttractor& operator=(const gcDoEntitySetAttractor& source) = default;
    ~gcDoEntitySetAttractor() override;

    // cBase: own block version 1 only: the statement blocks, the operation, the entity and attractor
    // selectors, the node name and the node index.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: itself, the two selectors, then the index value.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: operator= from another attractor statement.
    void AssignCopy(const cBase* source) override;
    // gcExpression: kMissing without a locally controlled entity; kDone otherwise (a missing attractor, an
    // entity without a common controller state or an unknown operation change nothing).
    float Evaluate() const override;

    // The attractor's node: the node name followed by the truncated index when one is given.
    void GetAttractNode(cName* out) const { GetNode(out, nodeName, nodeIndex); }

    int nOperation = kSet;
    gcDesiredEntity entity;
    gcDesiredEntity attractor;
    cName nodeName;
    gcDesiredValue nodeIndex;
};

// Applies an impulse or a force, aimed by heading and pitch, to an entity's physics controller, or changes
// its velocities directly. Acts only on an entity this machine controls.
class gcDoEntityApplyRigidBodyImpulse : public gcEntityAction
{
    SNOW_TYPE(gcDoEntityApplyRigidBodyImpulse)
public:
    static constexpr gcEntityActionRow kRow = Row(450);
    static constexpr int kNumValues = 9;
    enum gcPlacement : int
    {
        kAtEventTransform = 0,
        kAtNode = 1,
        kVelocityChange = 2,
    };

    // An impulse at a node, no node name, the selector as made, no values.
    explicit gcDoEntityApplyRigidBodyImpulse(cBase* owner);
    gcDoEntityApplyRigidBodyImpulse(const gcDoEntityApplyRigidBodyImpulse&) = delete;
    gcDoEntityApplyRigidBodyImpulse& operator=(const gcDoEntityApplyRigidBodyImpulse& source) = default;
    ~gcDoEntityApplyRigidBodyImpulse() override;

    // cBase: own block versions 4 and 5: the statement blocks, the kind, the placement, the node name, the
    // selector, values 0-2 and, in version 5, values 3-8.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: itself, the selector, then the values in order.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: operator= from another impulse statement.
    void AssignCopy(const cBase* source) override;
    // gcExpression: kDone once applied; kMissing without a locally controlled entity with a primary and a
    // physics controller, or at the event's transform when the event carries none.
    float Evaluate() const override;

    int nKind = 0;
    int nPlacement = kAtNode;
    cName nodeName;
    gcDesiredEntity entity;
    // 0-2 heading, pitch, magnitude; 3-5 those of the angular change; 6-8 the linear change.
    gcDesiredValue values[kNumValues];
};

// Changes a setting of the physics world: sub-steps, iterations, the third count or gravity. Tests nothing.
class gcDoPhysicsOp : public gcEntityAction
{
    SNOW_TYPE(gcDoPhysicsOp)
public:
    static constexpr gcEntityActionRow kRow = Row(612);
    enum gcOperation : int
    {
        kSubSteps = 0,
        kIterations = 1,
        kThirdCount = 2,
        kGravity = 3,
    };

    // Operation 0, no value.
    explicit gcDoPhysicsOp(cBase* owner);
    gcDoPhysicsOp(const gcDoPhysicsOp&) = delete;
    gcDoPhysicsOp& operator=(const gcDoPhysicsOp& source) = default;
    ~gcDoPhysicsOp() override;

    // cBase: own block version 1 only: the statement blocks, the operation, the value.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: itself, then the value.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: operator= from another physics operation.
    void AssignCopy(const cBase* source) override;
    // gcExpression: kDone always. The counts take the value truncated, at least 1; gravity sets the current
    // map's gravity to (0, 0, value) and the magnitude to its absolute value. Without a physics world the
    // counts are left alone.
    float Evaluate() const override;

    int nOperation = kSubSteps;
    gcDesiredValue value;

    // Operations run since start-up, for the program's report.
    static int s_nOperations;
};
