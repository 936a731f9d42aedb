#pragma once
// The spawn statement: makes a dynamic entity from a template and puts it into play.

#include "core/objects/cHandle.h"
#include "core/objects/cName.h"
#include "engine/world/geometry/eGeomTemplate.h"
#include "game/script/actions/gcEntityActionFrame.h"
#include "game/script/selectors/gcDesiredEntity.h"
#include "game/script/selectors/gcDesiredEntityTemplate.h"
#include "game/script/selectors/gcDesiredObjectT.h"

class gcEntity;
class mOCS;
class mVec3;

// Creates an entity from the selected template, fades it in, and places it at the running event's transform,
// at a point, at a node of a source entity, or attached to the source. Placed freely, it is oriented,
// optionally aimed (at an entity node, a point or the event's transform, with leading, a lob, turn limits
// and offsets), launched with random spread and activated. It may be stored in a temp-object slot.
class gcDoEntitySpawn : public gcEntityActionFrame<gcDoEntitySpawn>
{
    SNOW_TYPE(gcDoEntitySpawn)
public:
    static constexpr gcEntityActionRow kRow = Row(224);

    enum gcPlacement : int
    {
        kPlaceAtEventTransform = 0,
        kPlaceAtPoint = 1,
        kPlaceAttached = 2,
        kPlaceAtEntityNode = 3,
    };
    // Values outside 0-3 aim nowhere, as 0 does.
    enum gcAim : int
    {
        kAimNone = 0,
        kAimAtEntityNode = 1,
        kAimAtPoint = 2,
        kAimAtEventTransform = 3,
    };

    // Placement 3, activate on, every selector as made (the aim entity naming nothing), no argument
    // values, the other numbers and flags 0, no geometry template.
    using gcEntityActionFrame::gcEntityActionFrame;
    gcDoEntitySpawn(const gcDoEntitySpawn&) = delete;
    // The flag bits and every field; selectors and argument values deep.
    gcDoEntitySpawn& operator=(const gcDoEntitySpawn&) = default;

    // Own block versions 15 to 18: the statement blocks, then the fields in record order; the entity roll and
    // the launch heading and pitch from version 17 on, the collider-height raise from 16 on, the geometry
    // template from 18 on.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The selectors, the argument values, then the geometry template.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: kDone when an entity was made and placed. Otherwise kMissing, after deleting an entity
    // made already; the temp-object slot is cleared then when the result is to be stored.
    float Evaluate() const override;

    // Orients, places, launches and activates entity from the placement frame; velocity is the moving
    // source's, used only to lead the aim. False when the aim target is missing or beyond the turn limits
    // with the fail flag set.
    bool SpawnFromPos(gcEntity* entity, const mOCS& frame, const mVec3& velocity) const;

    gcDesiredEntityTemplate entityTemplate{this};
    int nPlacement = kPlaceAtEntityNode;
    gcDesiredPoint spawnPoint{this};
    gcDesiredEntity sourceEntity{this};
    cName sourceNode;
    gcDesiredValue sourceNodeIndex{this};
    gcDesiredValue speed{this};
    gcDesiredEntity aimEntity{this, gcDesiredEntityHelper::kNone};
    cName aimNode;
    gcDesiredValue aimNodeIndex{this};
    gcDesiredValue maxHeadingTurn{this};
    gcDesiredValue maxPitchTurn{this};
    bool bFailBeyondLimits = false;
    bool bActivate = true;
    bool bStoreResult = false;
    int nTempObject = 0;
    gcDesiredValue headingSpread{this};
    gcDesiredValue pitchSpread{this};
    int nLeadTarget = 0;
    gcDesiredValue lobGravity{this};
    gcDesiredValue headingOffset{this};
    gcDesiredValue pitchOffset{this};
    gcDesiredValue rollOffset{this};
    int nAim = kAimNone;
    gcDesiredPoint aimPoint{this};
    bool bHighLob = false;
    bool bLobCorrection = false;
    gcDesiredValue primaryController{this};
    gcDesiredValue entityHeading{this};
    gcDesiredValue entityPitch{this};
    gcDesiredValue entityRoll{this};
    gcDesiredValue launchHeading{this};
    gcDesiredValue launchPitch{this};
    gcDesiredValue fadeInTime{this};
    gcDesiredValue forwardOffset{this};
    bool bRaiseByColliderHeight = false;
    cHandleT<eGeomTemplate> hGeomTemplate;

private:
    // Places entity by the placement mode; true when placed.
    bool Place(gcEntity* entity) const;
    // The world position to aim at for aim modes 1-3, from the launch position (the entity-node mode leads a
    // moving target when asked); false when the aim target is missing.
    bool GetAimPoint(const mVec3& from, float launchSpeed, const mVec3& velocity, mVec3* point) const;
};
