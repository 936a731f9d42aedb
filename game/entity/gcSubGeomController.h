#pragma once
// The controller of one sub-geometry of an entity: made for its configuration, it updates the
// sub-geometry in the entity's final update. The fade and the concrete controllers grow here later.

#include "core/objects/cBase.h"
#include "core/system/cTimeValue.h"
#include "game/core/gcReplicationVisitor.h"

class eDynamicGeom;
class gcEntity;
class gcEntityGeomConfig;

class gcSubGeomController : public cBase
{
    SNOW_TYPE(gcSubGeomController)
public:
    explicit gcSubGeomController(cBase* owner) : cBase(owner) {}

    // cBase: one block of version 1 with no fields.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: nothing.
    void Reset(cMemPool*, bool) override {}
    // cBase: every field after the owner.
    void AssignCopy(const cBase* source) override;

    // Writes or reads the fade; nothing yet.
    virtual void Replicate(gcReplicationVisitor*) {}
    // Updates the sub-geometry by the entity's scaled time.
    virtual void Update(cTimeValue dt);

    // Makes *slot the controller of configuration for geometry, then resets it: a null configuration
    // empties the slot; a controller made for another configuration is replaced; a new one is made
    // only when the configuration asks for one and names its class.
    static void CreateAndResetInstance(cMemPool* pool, gcEntity* entity, const gcEntityGeomConfig* configuration,
                                       eDynamicGeom* geometry, gcSubGeomController** slot);

    const gcEntityGeomConfig* m_pConfiguration = nullptr;
    // Owned by the entity's sub-geometry list.
    eDynamicGeom* m_pGeometry = nullptr;
    float m_fFade = 1.0f;
    float m_fFadeTarget = 1.0f;
    float m_fFadeStep = 0.0f;
    gcReplicationGroup m_fadeGroup;
};
