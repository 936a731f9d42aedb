#pragma once
// The entity's velocity in one of ten forms: a component, its heading or pitch, its part along one of the
// entity's axes, or its length.

#include "game/script/values/gcEntityValue.h"

// The velocity of the entity's controllers (zero when it has none); 0.0 without an entity and for a form
// outside 0 to 9.
class gcValEntityVelocity : public gcEntityValue<gcValue>
{
    SNOW_TYPE(gcValEntityVelocity)
public:
    // Stored in script data.
    enum gcForm : int
    {
        kX = 0,
        kY = 1,
        kZ = 2,
        kHeading = 3, // degrees in (-180, 180], 0 along +y
        kPitch = 4,   // degrees, positive upward
        kRight = 5,   // along the entity's X axis
        kForward = 6, // along its Y axis
        kUp = 7,      // along its Z axis
        kSpeed = 8,
        kHorizontalSpeed = 9,
    };

    // Form 8, the speed.
    explicit gcValEntityVelocity(cBase* owner) : gcEntityValue(owner), nForm(kSpeed) {}
    gcValEntityVelocity(const gcValEntityVelocity&) = delete;
    gcValEntityVelocity& operator=(const gcValEntityVelocity&) = default;

    // cBase: block version 1 exactly: the value record, the entity selector, the 32-bit form.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the selector and the form.
    void AssignCopy(const cBase* source) override;
    // cBase: itself, then the entity selector.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // gcExpression: the velocity in the form.
    float Evaluate() const override;

    int nForm;
};
