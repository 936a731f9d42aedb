#pragma once
// The path statement: makes an entity's primary movement controller follow a path, or stop following one.

#include "game/script/actions/gcEntityActionFrame.h"
#include "game/script/core/gcEvent.h"
#include "game/script/selectors/gcDesiredEntity.h"
#include "game/script/selectors/gcDesiredObjectT.h"

// The controller runs "OnCompleted" once, with the entity as initiator, when the entity reaches the end.
class gcDoEntityAssignPath : public gcEntityActionFrame<gcDoEntityAssignPath>
{
    SNOW_TYPE(gcDoEntityAssignPath)
public:
    static constexpr gcEntityActionRow kRow = Row(125);

    enum gcFlags : int
    {
        kFlagSnap = 0x1,
        kFlagFromClosest = 0x2,
        kFlagRaise = 0x4,
        kFlagStop = 0x8,
        kFlagOnNavMesh = 0x10,
        kFlagEndless = 0x20,
    };
    static constexpr int kDefaultFlags = kFlagFromClosest | kFlagRaise;

    // Flags 6, empty selectors and fractions, "OnCompleted" without statements.
    using gcEntityActionFrame::gcEntityActionFrame;
    // Entities following a path it assigned forget its completion event.
    ~gcDoEntityAssignPath() override;
    gcDoEntityAssignPath(const gcDoEntityAssignPath&) = delete;
    // The flag bits and every field; selectors, values and the event deep.
    gcDoEntityAssignPath& operator=(const gcDoEntityAssignPath&) = default;

    // Own block version 2: the statement blocks, flags, entity, path, start and end fractions, then the event's
    // record.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The selectors, the values and the event.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: kDone when following started or stopped; kMissing for a missing or remote entity, no
    // primary movement controller, or (starting) a missing path.
    float Evaluate() const override;

    int nFlags = kDefaultFlags;
    gcDesiredEntity entity{this};
    gcDesiredPath path{this};
    gcDesiredValue startFraction{this};
    // 1.0 when empty.
    gcDesiredValue endFraction{this};
    gcEvent onCompleted{this, "OnCompleted"};
};
