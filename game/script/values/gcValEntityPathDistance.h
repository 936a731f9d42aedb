#pragma once
// The path distance value: how far the entity is from a place on the path its controllers follow, that
// place's path parameter, or the length of path up to it.

#include "game/script/selectors/gcDesiredValue.h"
#include "game/script/values/gcEntityValue.h"

// -1.0 without a current map, an entity, a primary controller, the shared controller state or a path, and
// for a measure outside 0 to 3.
class gcValEntityPathDistance : public gcEntityValue<gcValue>
{
    SNOW_TYPE(gcValEntityPathDistance)
public:
    static constexpr unsigned int kVersion = 1;
    // Stored in script data.
    enum gcParameter : int
    {
        kTarget = 0,  // the follower's target
        kCurrent = 1, // the follower's place
        kLast = 2,    // the last point
        kGiven = 3,   // the parameter value, within the path
    };
    enum gcMeasure : int
    {
        kDistance = 0,
        kHorizontalDistance = 1,
        kParameter = 2,
        kLength = 3, // path units from the start
    };

    // The initiator's target, measured in 3-D.
    explicit gcValEntityPathDistance(cBase* owner) : gcEntityValue(owner), value(this) {}
    gcValEntityPathDistance(const gcValEntityPathDistance&) = delete;
    // The words and deep copies of the selector and the parameter value.
    gcValEntityPathDistance& operator=(const gcValEntityPathDistance& source);

    // cBase: block version 1 exactly: the value record, the entity selector, the reserved word, the measure,
    // the parameter, then the parameter value.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: operator= from another path distance.
    void AssignCopy(const cBase* source) override;
    // cBase: itself, the entity selector, then the parameter value.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // gcExpression: the measure at the parameter.
    float Evaluate() const override;

    // Kept and copied; nothing reads it.
    int nReserved = 0;
    int nMeasure = kDistance;
    int nParameter = kTarget;
    gcDesiredValue value;
};
