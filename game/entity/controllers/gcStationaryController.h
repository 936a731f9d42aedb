#pragma once
// The controller of an entity that plays its animations and state machines in place: it never
// moves the entity, nor resists what places it.

#include "game/entity/controllers/gcEntityController.h"

// Template of the stationary controller; a stationary entity queries no triggers.
class gcStationaryControllerTemplate : public gcEntityControllerTemplate
{
    SNOW_TYPE(gcStationaryControllerTemplate)
public:
    explicit gcStationaryControllerTemplate(cBase* owner) : gcEntityControllerTemplate(owner) {}

    // cBase: one block of version 1 around the template base block.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the base fields.
    void AssignCopy(const cBase* source) override;
    // gcEntityControllerTemplate: gcStationaryController.
    const cType* GetInstanceType() const override;
};

class gcStationaryController : public gcEntityController
{
    SNOW_TYPE(gcStationaryController)
public:
    explicit gcStationaryController(cBase* owner) : gcEntityController(owner) {}

    // cBase: one block of version 1 around the controller base block.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the cNamed copy.
    void AssignCopy(const cBase* source) override;

    // gcEntityController: the animation step and nothing else.
    void Move(cTimeValue dt) override;
};
