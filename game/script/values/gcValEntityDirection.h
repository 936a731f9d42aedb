#pragma once
// The entity direction value: the heading or pitch of the direction from an entity's node toward its node's
// forward axis, another entity's node (optionally led), a point, the running event's transform or a camera,
// optionally displaced, lobbed and expressed in the node's frame; the node's roll; or the heading or pitch
// of the gravity the entity's physics feels. Degrees.

#include "core/objects/cName.h"
#include "game/script/selectors/gcDesiredCamera.h"
#include "game/script/selectors/gcDesiredObjectT.h"
#include "game/script/selectors/gcDesiredValue.h"
#include "game/script/values/gcEntityValue.h"

class mOCS;
class mVec3;

// 0.0 without the source entity or the target, and for a result outside 0 to 4.
class gcValEntityDirection : public gcEntityValue<gcValue>
{
    SNOW_TYPE(gcValEntityDirection)
public:
    // Version 9 has no camera, version 10 no source node index.
    static constexpr unsigned int kOldestVersion = 9;
    static constexpr unsigned int kCameraVersion = 10;
    static constexpr unsigned int kVersion = 11;
    // Stored in script data.
    enum gcResult : int
    {
        kHeading = 0,
        kPitch = 1,
        kRoll = 2, // the source node's, whatever the target
        kGravityHeading = 3,
        kGravityPitch = 4,
    };
    enum gcTarget : int
    {
        kForward = 0,
        kEntityNode = 1,
        kPoint = 2,
        kEventTransform = 3,
        kCamera = 4,
    };
    enum gcOffset : int
    {
        kNoOffset = 0,
        kHeight = 1, // the amount added to the aim point's height
        kRadius = 2, // the amount (else the target's radius) across the line of sight at the offset angle
    };

    // The initiator's heading along its forward axis.
    explicit gcValEntityDirection(cBase* owner);
    gcValEntityDirection(const gcValEntityDirection&) = delete;
    // The words, the names and deep copies of the selectors and the values.
    gcValEntityDirection& operator=(const gcValEntityDirection& source);

    // cBase: block versions 9 to 11: the value record, then the fields in their stored order; the camera
    // from version 10, the source node index from version 11.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: operator= from another direction.
    void AssignCopy(const cBase* source) override;
    // cBase: itself, the two entity selectors, the point and camera selectors, then the six values.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // gcExpression: the result.
    float Evaluate() const override;

    // base followed by the truncated index when one is held.
    void GetNodeName(const cName& base, const gcDesiredValue& index, cName* out) const;

    int nResult = kHeading;
    gcDesiredEntity target;
    cName sourceNode;
    cName targetNode;
    gcDesiredValue targetIndex;
    int nLead = 0;
    gcDesiredValue speed;
    gcDesiredValue gravityScale;
    int nTarget = kForward;
    gcDesiredPoint point;
    bool bLocalFrame = false;
    gcDesiredValue offset;
    bool bHighArc = false;
    bool bLobAdjust = false;
    int nOffset = kNoOffset;
    gcDesiredValue offsetAngle;
    gcDesiredCamera camera;
    gcDesiredValue sourceIndex;

private:
    // The aim vector from the node at node toward the target; false when the target is missing.
    bool GetAim(const gcEntity* source, const mOCS& node, float speed, mVec3* v) const;
};
