#pragma once
// The cylinder-ball statement: when a ball moving along a segment first touches a capped cylinder, in plain
// geometry, without the collision system.

#include "core/objects/cBasePtr.h"
#include "core/objects/cName.h"
#include "game/script/actions/gcEntityActionFrame.h"
#include "game/script/core/gcEvent.h"
#include "game/script/selectors/gcDesiredEntity.h"
#include "game/script/selectors/gcDesiredEventParams.h"

class mVec3;

// The ball runs from the start entity's point (time 0) to the end entity's (time 1); the cylinder joins the two
// end entities' points, its caps facing along their forward axes. Contact runs "OnCollide" at the contact
// point with the time in argument slot 0.
class gcDoCylinderBallCollision : public gcEntityActionFrame<gcDoCylinderBallCollision>
{
    SNOW_TYPE(gcDoCylinderBallCollision)
public:
    static constexpr gcEntityActionRow kRow = Row(625);
    static constexpr float kNoContact = -1.0f;
    static constexpr int kNumEnds = 4;
    // The order of the four selectors, node names and node indices.
    enum gcEnd : int
    {
        kCylinderEnd1 = 0,
        kCylinderEnd2 = 1,
        kBallStart = 2,
        kBallEnd = 3,
    };

    // Empty selectors, names and values, no description, "OnCollide" without statements.
    using gcEntityActionFrame::gcEntityActionFrame;
    gcDoCylinderBallCollision(const gcDoCylinderBallCollision&) = delete;
    // The flag bits and every field; owned objects deep.
    gcDoCylinderBallCollision& operator=(const gcDoCylinderBallCollision&) = default;

    // Own block version 1: the statement blocks, the event, the description, the four selectors, the four node
    // names, the four node indices and the two radii.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The event, the description, the selectors and the values.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: the contact time in [0, 1], kNoContact without contact or with an entity missing; with
    // statements in "OnCollide" the event's result instead (0.0 while events are off).
    float Evaluate() const override;

    // The first time in [0, 1] at which a ball of radius ballRadius moving from a to b touches the cylinder
    // of radius cylinderRadius from c to d whose caps face along nc and nd; kNoContact when it does not.
    static float ContactTime(const mVec3& a, const mVec3& b, const mVec3& c, mVec3 nc, const mVec3& d, mVec3 nd,
                             float ballRadius, float cylinderRadius);

    gcEvent onCollide{this, "OnCollide"};
    cBasePtrT<gcDesiredEventParams> eventParams{this};
    gcDesiredEntity ends[kNumEnds]{gcDesiredEntity(this), gcDesiredEntity(this), gcDesiredEntity(this),
                                   gcDesiredEntity(this)};
    cName nodes[kNumEnds];
    gcDesiredValue nodeIndices[kNumEnds]{gcDesiredValue(this), gcDesiredValue(this), gcDesiredValue(this),
                                         gcDesiredValue(this)};
    gcDesiredValue cylinderRadius{this};
    gcDesiredValue ballRadius{this};
};
