#pragma once
// The values that read, and some set, the state of one kind of controller: a walker's, a flyer's, and the
// simulated bodies of a model's physics.

#include "core/objects/cName.h"
#include "game/script/selectors/gcDesiredEntity.h"
#include "game/script/values/gcValueFrame.h"

#include <cstdint>

// A walking character's state chosen by a code: falling, shape, time in the air, vertical speed, sliding,
// on ground, wall walking, vertical motion scale. Needs a primary biped controller; set regardless of who
// controls the entity.
class gcValBipedControllerVariable : public gcValueFrame<gcValBipedControllerVariable, gcLValue>
{
    SNOW_TYPE(gcValBipedControllerVariable)
public:
    static constexpr unsigned int kVersion = 1;
    static constexpr unsigned int kLowestVersion = 1;

    enum eCode : int32_t
    {
        kFalling = 6,
        kShapeIndex = 7,
        kAirborneSeconds = 8,
        kVerticalSpeed = 9,
        kSliding = 10,
        kOnGround = 11,
        kWallWalk = 12,
        kVerticalMotionScale = 13,
    };
    // An animation configuration's flag under which falling and sliding read as 0.0.
    static constexpr unsigned int kAnimationGuardFlag = 0x1;

    explicit gcValBipedControllerVariable(cBase* owner) : gcValueFrame(owner), entity(this) {}
    gcValBipedControllerVariable(const gcValBipedControllerVariable&) = delete;
    gcValBipedControllerVariable& operator=(const gcValBipedControllerVariable&) = default;

    bool ReadFields(cReadBlock& block, cMemPool* pool);
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    float Compute() const;
    // gcLValue: wall walking and the vertical motion scale; nothing for other codes.
    void Set(float x) override;

    gcDesiredEntity entity;
    int32_t code = kFalling;
};

// A flyer's state word, read only where the flyer is controlled; never set.
class gcValFlyingControllerVariable : public gcValueFrame<gcValFlyingControllerVariable, gcLValue>
{
    SNOW_TYPE(gcValFlyingControllerVariable)
public:
    static constexpr unsigned int kVersion = 1;
    static constexpr unsigned int kLowestVersion = 1;

    explicit gcValFlyingControllerVariable(cBase* owner) : gcValueFrame(owner), entity(this) {}
    gcValFlyingControllerVariable(const gcValFlyingControllerVariable&) = delete;
    gcValFlyingControllerVariable& operator=(const gcValFlyingControllerVariable&) = default;

    bool ReadFields(cReadBlock& block, cMemPool* pool);
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    float Compute() const;
    void Set(float) override {}

    gcDesiredEntity entity;
    int32_t code = 0;
};

// The model's simulated physics chosen by a code: a named body's sleep, mass, fluid contact and speeds, the
// controller's sleep and fluid contact, its gravity factor and a named motor. Looks at no entity controller;
// set regardless of who controls the entity.
class gcValRigidBodyControllerVariable : public gcValueFrame<gcValRigidBodyControllerVariable, gcLValue>
{
    SNOW_TYPE(gcValRigidBodyControllerVariable)
public:
    static constexpr unsigned int kVersion = 2;
    static constexpr unsigned int kLowestVersion = 1;

    enum eCode : int32_t
    {
        kPartAwake = 0,
        kPartMass = 1,
        kPartInFluid = 2,
        kAwake = 3,
        kInFluid = 4,
        kGravityFactor = 5,
        kMotorEnabled = 6,
        kPartLinearSpeed = 7,
        kPartAngularSpeed = 8,
    };

    explicit gcValRigidBodyControllerVariable(cBase* owner) : gcValueFrame(owner), entity(this) {}
    gcValRigidBodyControllerVariable(const gcValRigidBodyControllerVariable&) = delete;
    gcValRigidBodyControllerVariable& operator=(const gcValRigidBodyControllerVariable&) = default;

    // The entity selector and the code; the part name from version 2.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    float Compute() const;
    // gcLValue: the gravity factor (NaN ignored) and the named motor's switch.
    void Set(float x) override;

    gcDesiredEntity entity;
    int32_t code = kAwake;
    cName part;
};
