#pragma once
// The point value: the heading, pitch, roll or a position coordinate of a placed point or of the running
// event's transform.

#include "game/script/core/gcValue.h"
#include "game/script/selectors/gcDesiredObjectT.h"

// 0.0 when the point or the transform is missing, and for a source or quantity it does not know.
class gcValPointValue : public gcValue
{
    SNOW_TYPE(gcValPointValue)
public:
    static constexpr unsigned int kVersion = 1;
    // Stored in script data.
    enum gcSource : int
    {
        kPoint = 0,
        kEventTransform = 1,
    };
    enum gcQuantity : int
    {
        kHeading = 0, // degrees, 0 along +y
        kPitch = 1,
        kRoll = 2,
        kX = 3,
        kY = 4,
        kZ = 5,
    };

    // The point of the handle kind, no handle; source 0, the heading.
    explicit gcValPointValue(cBase* owner) : gcValue(owner), point(this) {}
    gcValPointValue(const gcValPointValue&) = delete;
    // The words and a deep copy of the selector.
    gcValPointValue& operator=(const gcValPointValue& source);

    // cBase: block version 1 exactly: the value record, the source, the quantity, then the point selector.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: operator= from another point value.
    void AssignCopy(const cBase* source) override;
    // cBase: itself, then the point selector.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // gcExpression: the quantity of the source's frame.
    float Evaluate() const override;

    int nSource = kPoint;
    int nQuantity = kHeading;
    gcDesiredPoint point;
};
