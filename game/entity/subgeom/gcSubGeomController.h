#pragma once
// The controller of one sub-geometry of an entity: made for its configuration, it stands in for the
// sub-geometry in the entity's final update (the geometry's own update, a fade over its opacity and
// the work of its kind) and replicates what a peer needs of it.

#include "core/objects/cBase.h"
#include "core/objects/cHandle.h"
#include "core/system/cTimeValue.h"
#include "game/core/gcReplicationVisitor.h"

class cName;
class eDynamicGeom;
class ePoint;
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

    // The read of a kind that adds no fields: one block of version 1 around the base's own block.
    bool ReadInVersion1Block(cFile& file, cMemPool* pool);

    // Writes or reads the fade block.
    virtual void Replicate(gcReplicationVisitor* visitor);
    // The sub-geometry's own update by the entity's scaled time, then the fade over its opacity.
    virtual void Update(cTimeValue dt);

    // Makes *slot the controller of configuration for geometry, then resets it: a null configuration
    // empties the slot; a controller made for another configuration is replaced; a new one is made
    // only when the configuration asks for one and names its class.
    static void CreateAndResetInstance(cMemPool* pool, gcEntity* entity, const gcEntityGeomConfig* configuration,
                                       eDynamicGeom* geometry, gcSubGeomController** slot);

    gcEntity* GetEntity() const;

    const gcEntityGeomConfig* m_pConfiguration = nullptr;
    // Owned by the entity's sub-geometry list.
    eDynamicGeom* m_pGeometry = nullptr;
    float m_fFade = 1.0f;
    float m_fFadeTarget = 1.0f;
    // Change of the fade per update; 0.0 while no fade runs.
    float m_fFadeStep = 0.0f;
    gcReplicationGroup m_fadeGroup;
};

// What a sub-geometry aims at, set by scripts: a node of another entity's model (mode 0) or a point
// object (mode 1). Held alike by the particle-system and curve controllers.
struct gcSubGeomTarget
{
    enum eMode : unsigned short
    {
        kModeEntityNode = 0,
        kModePoint = 1,
    };

    cHandleT<ePoint> m_point;
    cHandleT<gcEntity> m_entity;
    unsigned short m_nMode = kModeEntityNode;
    // -1 is the model's own frame.
    short m_nNodeIndex = -1;
    gcReplicationGroup m_group;

    // Aims at node of entity (its own frame for a name its model lacks; nothing, node -1, for no entity), or
    // at point (nothing for none); the other target is cleared.
    void SetEntityNode(const gcEntity* entity, const cName& node);
    void SetPoint(const ePoint* point);
    // The target block: the mode, then the node index and the entity, or the point.
    void Replicate(gcReplicationVisitor* visitor);
    // A peer's node index that the target entity's model does not have stands for its own frame.
    static short CheckedNode(const gcEntity* entity, int node);
};

// A sub-geometry controller that scripts aim at a target: a full reset clears the base only (the
// target stays as scripts left it), copies and replication carry the target after the base.
template <class Self> class gcTargetedSubGeomController : public gcSubGeomController
{
public:
    explicit gcTargetedSubGeomController(cBase* owner) : gcSubGeomController(owner) {}

    void Reset(cMemPool* pool, bool full) override
    {
        if (full) {
            gcSubGeomController::Reset(pool, full);
        }
    }
    void AssignCopy(const cBase* source) override
    {
        gcSubGeomController::AssignCopy(source);
        if (const auto* other = dcast<const Self*>(source)) {
            m_target = other->m_target;
        }
    }
    // gcSubGeomController: the fade block, then the target block.
    void Replicate(gcReplicationVisitor* visitor) override
    {
        gcSubGeomController::Replicate(visitor);
        m_target.Replicate(visitor);
    }

    gcSubGeomTarget m_target;
};
