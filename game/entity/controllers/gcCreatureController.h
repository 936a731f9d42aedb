#pragma once
// The abstract roots of the character-like controllers: the creature, base of the bipeds and the
// flying controllers, and the vehicle, from which nothing derives yet.

#include "game/entity/controllers/gcEntityController.h"
#include "math/mVec3.h"

// Template of every character-like controller; adds nothing to the base.
class gcCreatureControllerTemplate : public gcEntityControllerTemplate
{
    SNOW_TYPE(gcCreatureControllerTemplate)
public:
    explicit gcCreatureControllerTemplate(cBase* owner) : gcEntityControllerTemplate(owner) {}

    // cBase: one block of version 2 around the template base; another version is skipped, false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the base fields.
    void AssignCopy(const cBase* source) override;
};

// Controller of every character-like entity; adds nothing to the base.
class gcCreatureController : public gcEntityController
{
    SNOW_TYPE(gcCreatureController)
public:
    explicit gcCreatureController(cBase* owner) : gcEntityController(owner) {}

    // cBase: one block of version 1 around the controller base; another version is skipped, false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the cNamed copy.
    void AssignCopy(const cBase* source) override;

protected:
    // The part the bipeds' and the flyers' movement records start with.
    struct tFrameRecord
    {
        mVec3 position;
        float hpr[3];
        float scale;
        // Heading and pitch of travel; in the record only when the scale is not zero.
        float travel[2];
    };
    // Writes the entity's position, its orientation (the target one from the common state unless
    // force), the root-motion scale target and, when the scale as read back is not zero, the travel
    // angles.
    void WriteFrameRecord(cOutStream& out, bool force) const;
    // Reads the record into record and changes nothing else.
    static void ReadFrameRecord(cInStream& in, tFrameRecord* record);
    // Field codings of the record; the bipeds code their own angles as its angles.
    static constexpr int kAngleInt = 9;
    static constexpr int kAngleFrac = 2;
};

// Template of the vehicle controller.
class gcVehicleControllerTemplate : public gcCreatureControllerTemplate
{
    SNOW_TYPE(gcVehicleControllerTemplate)
public:
    explicit gcVehicleControllerTemplate(cBase* owner) : gcCreatureControllerTemplate(owner) {}

    // cBase: one block of version 1 around the creature template block.
    bool Read(cFile& file, cMemPool* pool) override;
};

// Controller of a vehicle: the base update, nothing more.
class gcVehicleController : public gcCreatureController
{
    SNOW_TYPE(gcVehicleController)
public:
    explicit gcVehicleController(cBase* owner) : gcCreatureController(owner) {}

    // cBase: one block of version 1 around the creature controller block.
    bool Read(cFile& file, cMemPool* pool) override;
    // gcEntityController::Update.
    void Update(cTimeValue dt) override;
};
