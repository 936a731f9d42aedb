#pragma once
// The scale statement: sets the scale of an entity's model and which of its three scale axes it applies to.

#include "game/script/actions/gcEntityActionFrame.h"
#include "game/script/selectors/gcDesiredEntity.h"

class eGeom;

// Acts only on an entity this machine controls.
class gcDoEntitySetScale : public gcEntityActionFrame<gcDoEntitySetScale>
{
    SNOW_TYPE(gcDoEntitySetScale)
public:
    static constexpr gcEntityActionRow kRow = Row(205);
    // The scale axes: the top three bits of a geometry's flag byte; the low five belong to others.
    static constexpr unsigned int kScaleBits = 0xE0;
    // A scale never goes below this, so that a model is never flattened to nothing.
    static constexpr float kMinScale = 0.00001f;

    // The selector as made, no scale value, mode 0 (all three axes).
    using gcEntityActionFrame::gcEntityActionFrame;
    gcDoEntitySetScale(const gcDoEntitySetScale&) = delete;
    // The flag bits, the selector, the mode; the scale value deep.
    gcDoEntitySetScale& operator=(const gcDoEntitySetScale&) = default;

    // Own block version 4 only: the statement blocks, the entity selector, the scale value, the mode.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The selector, then the scale value.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: kDone; kMissing without a locally controlled target.
    float Evaluate() const override;

    // The axes mode selects: 0 all three, 1 0x20, 2 0x40, 3 0x80, 4 0x60, 5 0xC0, 6 0xA0; any other all three.
    static unsigned int GetScaleBits(int mode);
    // Stores scale (kMinScale for anything below it, and for NaN) in geometry and makes bits its scale axes;
    // the geometry's other flags stay, and its children are not touched.
    static void ApplyScale(eGeom& geometry, float scale, unsigned int bits);

    gcDesiredEntity entity{this};
    gcDesiredValue scale{this};
    int nMode = 0;
};
