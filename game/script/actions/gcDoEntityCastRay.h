#pragma once
// The ray-cast statement: casts a ray or sweeps a sphere into the world from an entity, a camera or a point of
// the screen, and reports what it meets through its own event.

#include "core/containers/cArray.h"
#include "core/objects/cBasePtr.h"
#include "core/objects/cName.h"
#include "game/script/actions/gcEntityActionFrame.h"
#include "game/script/core/gcEvent.h"
#include "game/script/selectors/gcDesiredCamera.h"
#include "game/script/selectors/gcDesiredEntity.h"
#include "game/script/selectors/gcDesiredEnumerationEntry.h"
#include "game/script/selectors/gcDesiredEventParams.h"
#include "game/script/selectors/gcDesiredObject.h"

class eRoom;
class mVec3;

// Aimed by heading and pitch (entity and camera sources), at a target object (entity, point or trigger), or
// through a screen point. A hit runs the surface's "OnTouchedCastRay" when asked, then "OnCollide", with the
// hit entity as participant 1, a frame at the hit facing along the normal and the hit distance in argument
// slot 0.
class gcDoEntityCastRay : public gcEntityActionFrame<gcDoEntityCastRay>
{
    SNOW_TYPE(gcDoEntityCastRay)
public:
    static constexpr gcEntityActionRow kRow = Row(281);
    // Sphere fields came with this version, the include-flagged-surfaces byte with the next.
    static constexpr unsigned int kVersionSphere = 18;
    static constexpr unsigned int kVersionIncludeFlagged = 19;
    // The pitch never reaches straight up or down, where the heading would be lost.
    static constexpr float kMaxPitch = 89.9f;
    // Kind 6 puts its transform this far along the pick ray when the length is negative.
    static constexpr float kFarPick = 1000000.0f;
    // Aimed casts stop just past the aim point.
    static constexpr float kPastAim = 0.00001f;

    enum gcSource : int
    {
        kEntity = 1,
        kCamera = 2,
        kEntityAtTarget = 3,
        kCameraAtTarget = 4,
        kScreenPoint = 5,
        kScreenPointNoCast = 6,
    };
    static constexpr int kNumOffsets = 3;

    // Source kind 1, every mask bit, nothing else set, "OnCollide" without statements.
    using gcEntityActionFrame::gcEntityActionFrame;
    gcDoEntityCastRay(const gcDoEntityCastRay&) = delete;
    // The flag bits and every field; owned objects deep.
    gcDoEntityCastRay& operator=(const gcDoEntityCastRay&) = default;

    // Own block versions 16 to 19: the statement blocks, then the fields in record order; the sphere fields
    // from version 18 on, the include-flagged byte from 19 on. An ignore list the block cannot hold is damage:
    // the rest is skipped and the read gives false.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The selectors, the event, the owned objects, the ignore list and the values.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: 0.0 for no hit, a missing source or target, or a kind outside 1-6; on a hit the distance
    // when "OnCollide" has no statements, else the event's result (0.0 while events are off). Kind 6 casts
    // nothing and gives the event's result, 0.0 without one.
    float Evaluate() const override;

    // Casts made, hits and the sum of their distances since start-up, for the program's report.
    static int s_nCasts;
    static int s_nHits;
    static float s_fHitDistance;

    gcDesiredEntity caster{this};
    cName sourceNode;
    gcDesiredValue sourceNodeIndex{this};
    gcDesiredCamera camera{this};
    int nSource = kEntity;
    gcDesiredValue length{this};
    gcDesiredValue headingOffset{this};
    gcDesiredValue pitchOffset{this};
    gcDesiredValue startOffsets[kNumOffsets]{gcDesiredValue(this), gcDesiredValue(this), gcDesiredValue(this)};
    cBasePtrT<gcDesiredObject> target{this};
    cName targetNode;
    gcDesiredValue targetNodeIndex{this};
    gcDesiredValue targetOffsets[kNumOffsets]{gcDesiredValue(this), gcDesiredValue(this), gcDesiredValue(this)};
    cBasePtrT<gcDesiredEventParams> eventParams{this};
    cArray<gcDesiredEntityHelper> ignoreList;
    unsigned int nCollisionMask = 0xFFFFFFFFu;
    bool bSurfaceEvent = false;
    bool bLineOfSight = false;
    bool bIncludeFlagged = false;
    gcDesiredEnumerationEntry messageEntry{this};
    gcDesiredValue sphereRadius{this};
    gcDesiredValue sphereMode{this};
    bool bContactPoint = false;
    gcEvent onCollide{this, "OnCollide"};

private:
    // The values every cast evaluates before it looks for its source.
    struct gcAim
    {
        float heading = 0.0f;
        float pitch = 0.0f;
        float startOffsets[kNumOffsets] = {};
    };
    // The start, unit direction and start room of the cast by source kind; the length may change for aimed
    // kinds. Initiator: the caster, null for camera sources. False when the source or target is missing.
    bool GetSource(const gcAim& aim, mVec3* origin, mVec3* direction, float* castLength, const eRoom** room,
                   gcEntity** initiator) const;
};
