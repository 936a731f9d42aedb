#pragma once
// The path direction value: the heading or pitch from the entity toward a place on the path its controllers
// follow (for the heading, toward the next step of a navigation-mesh route when one is active), or the
// heading, pitch or roll of the path itself there. Degrees.

#include "game/script/values/gcEntityValue.h"

// 0.0 without a current map, an entity, a primary controller, the shared controller state or a path, and for
// a result outside 0 to 4.
class gcValEntityPathDirection : public gcEntityValue<gcValue>
{
    SNOW_TYPE(gcValEntityPathDirection)
public:
    static constexpr unsigned int kVersion = 2;
    // Stored in script data.
    enum gcResult : int
    {
        kHeadingToPath = 0, // routed across the navigation meshes while the entity tracks them
        kPitchToPath = 1,
        kPathRoll = 2,
        kPathHeading = 3,
        kPathPitch = 4,
    };
    enum gcParameter : int
    {
        kTarget = 0,  // the follower's target
        kCurrent = 1, // the follower's place; any other parameter is the path's start
    };

    // The initiator's heading toward its target.
    explicit gcValEntityPathDirection(cBase* owner) : gcEntityValue(owner) {}
    gcValEntityPathDirection(const gcValEntityPathDirection&) = delete;
    gcValEntityPathDirection& operator=(const gcValEntityPathDirection&) = default;

    // cBase: block version 2 exactly: the value record, the entity selector, the result, the reserved word,
    // then the parameter.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the selector and the words.
    void AssignCopy(const cBase* source) override;
    // cBase: itself, then the entity selector.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // gcExpression: the result at the parameter.
    float Evaluate() const override;

    int nResult = kHeadingToPath;
    // Kept and copied; nothing reads it.
    int nReserved = 0;
    int nParameter = kTarget;
};
