#pragma once
// A geometry curve carried by an entity: its configuration (the collision search and the events a
// hit runs) and its controller, which aims the curve at its target, hands it the search settings
// and, while the curve reports a hit, runs the events.

#include "core/containers/cArray.h"
#include "game/entity/subgeom/gcEntityGeomConfig.h"
#include "game/entity/subgeom/gcSubGeomController.h"
#include "game/script/core/gcEvent.h"
#include "game/script/selectors/gcDesiredEntity.h"

class gcDesiredEventParams;
class gcEnumeration;
class gcEnumerationEntry;

class gcGeomCurveConfig : public gcEntityGeomConfig
{
    SNOW_TYPE(gcGeomCurveConfig)
public:
    explicit gcGeomCurveConfig(cBase* owner);
    // Frees the ignore list, the event parameters and the event's statements.
    ~gcGeomCurveConfig() override;

    // cBase: one block of version 4: the base configuration's block, then the settings.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: what the base visits, the event, the event parameters, the entry's enumeration and the
    // ignore list.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: the base fields and every setting; the event parameters deep-copied into this pool.
    void AssignCopy(const cBase* source) override;
    // gcEntityGeomConfig: gcGeomCurveController.
    const cType* GetControllerType() const override;

    bool m_bCollide = false;
    int m_nStepsPerSegment = 1;
    gcEvent m_onCollide;
    // Owned; may be null.
    gcDesiredEventParams* m_pEventParams = nullptr;
    int m_nCollisionMask = -1;
    // Also runs the "OnTouched" event of the surface hit.
    bool m_bRunSurfaceEvent = false;
    // The events' first stack-data entry.
    cHandlePairT<gcEnumeration, gcEnumerationEntry> m_entry;
    // Entities whose hierarchy's root geometry the search passes through.
    cArray<gcDesiredEntityHelper> m_ignoreList;
};

class gcGeomCurveController : public gcTargetedSubGeomController<gcGeomCurveController>
{
    SNOW_TYPE(gcGeomCurveController)
public:
    explicit gcGeomCurveController(cBase* owner) : gcTargetedSubGeomController(owner) {}

    // cBase: one block of version 1 around the base controller's block.
    bool Read(cFile& file, cMemPool* pool) override;
    // gcSubGeomController: the target and the search settings into the curve, the events of the hit
    // the curve found in its last update, then the base update (which searches again).
    void Update(cTimeValue dt) override;
};
