#pragma once
// The look-at partial controller: aims one look-at entry of the entity's model (a head, a turret)
// at a target that scripts choose (another entity's node, a point object, the direction of one of
// the entity's own nodes, or fixed heading and pitch) and tells peers the choice. The model does
// the turning; the controller switches the entry with its own activation and feeds it the target.

#include "game/entity/partial/gcPartialEntityController.h"

class cName;
class ePoint;
struct eModelLookAtController;

class gcLookAtControllerTemplate : public gcPartialEntityControllerTemplate
{
    SNOW_TYPE(gcLookAtControllerTemplate)
public:
    explicit gcLookAtControllerTemplate(cBase* owner) : gcPartialEntityControllerTemplate(owner) {}

    // cBase: one block of version 1: the base template's block, then the index as one byte.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the base fields and the index.
    void AssignCopy(const cBase* source) override;
    // gcPartialEntityControllerTemplate: gcLookAtController.
    const cType* GetInstanceType() const override;

    // Whether the index names a look-at template of the entity template's model template.
    bool IsIndexValid(const gcEntity* entity) const;

    // The look-at entry of the entity's model to drive; -1 when made in code.
    signed char m_nLookAtIndex = -1;
};

class gcLookAtController : public gcPartialEntityController
{
    SNOW_TYPE(gcLookAtController)
public:
    enum eMode : unsigned short
    {
        kModeAngles = 0,
        kModeEntityNode = 1,
        kModePoint = 2,
        kModeOwnNode = 3,
    };
    // How far ahead of an own node the target lies, along its forward row.
    static constexpr float kOwnNodeReach = 1000000.0f;

    explicit gcLookAtController(cBase* owner) : gcPartialEntityController(owner) {}

    // cBase: one block of version 1 around the base controller's block.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the base fields and the target.
    void AssignCopy(const cBase* source) override;

    // gcPartialEntityController: the state-machine tick, then the target into the entry by mode; a
    // target that is gone falls back to looking straight ahead.
    void Update(cTimeValue dt) override;
    // gcPartialEntityController: the base record, then (with a valid index) the target.
    void Replicate(gcReplicationVisitor* visitor) override;
    // gcPartialEntityController: switches the entry on.
    void OnActivated() override;
    // gcPartialEntityController: lets the entry blend out.
    void OnDeactivated() override;

    // The targets scripts choose. A node name the model does not have gives its own frame.
    void SetEntityTarget(gcEntity* target, const cName& node);
    void SetPointTarget(cHandleT<ePoint> point);
    void SetOwnNodeTarget(const cName& node);
    // Variable 0 the heading, 1 the pitch: fixed angles from now on, the other angle kept unless the
    // entry was aiming at a point.
    void SetAngle(int variable, float degrees);

    // The model's entry the template names; null while the index is not valid.
    eModelLookAtController* GetLookAt() const;

    cHandleT<ePoint> m_pointTarget;
    cHandleT<gcEntity> m_entityTarget;
    unsigned short m_nMode = kModeAngles;
    short m_nNodeIndex = -1;
    gcReplicationGroup m_lookAtGroup;

private:
    // Mode 0 looking at (heading, pitch), both handles cleared.
    void LookAtAngles(eModelLookAtController* entry, float heading, float pitch);
    // A world point as the entry's target.
    static void LookAtPoint(eModelLookAtController* entry, const mVec3& point);
    void MarkModelForUpdate() const;
};
