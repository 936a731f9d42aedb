#pragma once
// The move statement: puts an existing entity at a point, an entity or one of its nodes, the running event's
// transform or a camera, at once or over a time, with offsets and a choice of orientation; a mover controlled
// elsewhere is handed the move when asked.

#include "core/objects/cName.h"
#include "game/script/actions/gcEntityActionFrame.h"
#include "game/script/selectors/gcDesiredCamera.h"
#include "game/script/selectors/gcDesiredEntity.h"
#include "game/script/selectors/gcDesiredObjectT.h"

class gcEntity;
class mOCS;

class gcDoEntityMoveToPoint : public gcEntityActionFrame<gcDoEntityMoveToPoint>
{
    SNOW_TYPE(gcDoEntityMoveToPoint)
public:
    static constexpr gcEntityActionRow kRow = Row(220);
    // The orientation fields and the offset roll and final angles came with this version, the camera with the
    // next.
    static constexpr unsigned int kVersionOrientation = 6;
    static constexpr unsigned int kVersionCamera = 7;

    enum gcDestination : int
    {
        kToPoint = 0,
        kToEntity = 1,
        kToEventTransform = 2,
        kToCamera = 3,
    };
    // Which orientation the offset frame and the final frame take. Offset values other than 0 act as 1,
    // final values other than 0 and 1 as 2.
    enum gcOrientation : int
    {
        kMoverOrientation = 0,
        kDestinationOrientation = 1,
        kOffsetOrientation = 2,
    };
    enum gcFlags : int
    {
        kFlagTimed = 0x1,
        kFlagRaise = 0x2,
        kFlagKeepOrientation = 0x4,
        kFlagEntityNow = 0x8,
        kFlagRaiseAlongUp = 0x10,
    };
    static constexpr int kNumAngles = 3;

    // Destination kind 0, offset orientation 1, final orientation 2, no flags, empty selectors and values.
    using gcEntityActionFrame::gcEntityActionFrame;
    gcDoEntityMoveToPoint(const gcDoEntityMoveToPoint&) = delete;
    // The flag bits and every field; selectors and values deep.
    gcDoEntityMoveToPoint& operator=(const gcDoEntityMoveToPoint&) = default;

    // Own block versions 5 to 7: the statement blocks, the fields in record order; the orientation fields from
    // version 6 on (a version-5 record keeping the mover's orientation offsets along it), the camera from 7 on.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The selectors, then the values.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: kMissing for a missing or attached mover or a missing destination; otherwise kDone, also
    // when the mover is controlled elsewhere (the move then sent, when asked, or dropped).
    float Evaluate() const override;

    // The destination node's name, the index appended when given.
    void GetEntityNode(cName* out) const;

    // Moves done since start-up, for the program's report.
    static int s_nMoves;

    gcDesiredEntity mover{this};
    gcDesiredPoint destinationPoint{this};
    gcDesiredEntity destinationEntity{this};
    gcDesiredCamera destinationCamera{this};
    gcDesiredValue moveTime{this};
    // Heading, pitch, roll.
    gcDesiredValue offsetAngles[kNumAngles]{gcDesiredValue(this), gcDesiredValue(this), gcDesiredValue(this)};
    gcDesiredValue rightOffset{this};
    gcDesiredValue forwardOffset{this};
    gcDesiredValue upOffset{this};
    gcDesiredValue finalAngles[kNumAngles]{gcDesiredValue(this), gcDesiredValue(this), gcDesiredValue(this)};
    int nDestination = kToPoint;
    int nOffsetOrientation = kDestinationOrientation;
    int nFinalOrientation = kOffsetOrientation;
    int nFlags = 0;
    cName destinationNode;
    gcDesiredValue destinationNodeIndex{this};
    bool bForwardToController = false;

private:
    // The destination's frame and, for an entity, the node index; false when the destination is missing.
    bool GetDestination(mOCS* frame, gcEntity** entity, int* node) const;
};
