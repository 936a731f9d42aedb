#pragma once
// The biped-shape statement: switches the collision shape of an entity's biped physics controller.

#include "game/script/actions/gcEntityActionFrame.h"
#include "game/script/selectors/gcDesiredEntity.h"
#include "math/mVec3.h"

// Switches the shape of an entity's biped physics controller. Acts only on an entity this machine controls.
class gcDoEntityBipedSetShape : public gcEntityActionFrame<gcDoEntityBipedSetShape>
{
    SNOW_TYPE(gcDoEntityBipedSetShape)
public:
    static constexpr gcEntityActionRow kRow = Row(393);

    // The selector as made, no shape value (shape 0), no offset.
    using gcEntityActionFrame::gcEntityActionFrame;
    gcDoEntityBipedSetShape(const gcDoEntityBipedSetShape&) = delete;
    gcDoEntityBipedSetShape& operator=(const gcDoEntityBipedSetShape&) = default;

    // Own block versions 1 to 4: the statement blocks, the selector, the offset (not in version 2,
    // which leaves it at 0, 0, 0), then the shape: a value in version 4, a 32-bit integer before, held as a
    // number value; version 1 ends with a byte that is passed over.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The selector, then the shape value.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: kDone when the biped took the shape; kMissing without a locally controlled entity whose
    // primary controller is a biped's and whose physics controller is a biped's, or when the biped refuses
    // (a shape outside its list).
    float Evaluate() const override;

    gcDesiredEntity entity{this};
    gcDesiredValue shape{this};
    mVec3 offset{0.0f, 0.0f, 0.0f};
};
