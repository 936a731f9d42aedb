#pragma once
// Base of the per-body configurations of a physics controller template, each named after the collision shape of
// the model's mesh it describes.

#include "core/objects/cBase.h"
#include "core/objects/cName.h"

class cReadBlock;

class ePhysicsControllerConfig : public cBase
{
    SNOW_TYPE(ePhysicsControllerConfig)
public:
    // The empty name.
    explicit ePhysicsControllerConfig(cBase* owner);
    // Copies the name.
    ePhysicsControllerConfig& operator=(const ePhysicsControllerConfig& other);

    // cBase: one block of version 1 holding the name; another version, or a block too short for the name, is
    // skipped, answers false and leaves the name as it was.
    bool Read(cFile& file, cMemPool* pool) override;

    const cName& GetName() const { return m_name; }

    // Reads the named block the controller, constraint and motor configurations share: version 1 holding a name.
    static bool ReadNameBlock(cFile& file, cName* name);

    // Fields, in order.
    cName m_name;
};
