/*
 * Reads one number out of a coordinate frame. Evaluate first picks the frame, from the selected
 * point or from the running event's parameters, and then extracts the angle or coordinate that
 * nQuantity names. Both sources end in the same pointer, so a single null test covers a missing
 * point, missing parameters, a missing transform and an unknown source.
 */
#include "game/script/values/gcValPointValue.h"

#include "core/files/cReadBlock.h"
#include "engine/world/navigation/ePoint.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcEventParams.h"
#include "math/mOCS.h"

GC_DEFINE_GAME_TYPE(gcValPointValue, 520)

gcValPointValue& gcValPointValue::operator=(const gcValPointValue& source)
{
    if (this != &source) {
        gcValue::operator=(source);
        nSource = source.nSource;
        nQuantity = source.nQuantity;
        point = source.point;
    }
    return *this;
}

bool gcValPointValue::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion);
    if (!block.CheckVersion<gcValue>(this, pool, kVersion)) {
        return false;
    }
    block.Read(nSource);
    block.Read(nQuantity);
    // The selector reads from the file rather than through the block, so it must stay after the
    // two words and before Finish to match the stored order.
    point.Read(file, pool);
    return block.Finish();
}

void gcValPointValue::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

void gcValPointValue::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                      unsigned int mode)
{
    cBase::VisitReferences(flags, referrer, visit, context, mode);
    gcVisitChild(&point, flags, this, visit, context, mode);
}

float gcValPointValue::Evaluate() const
{
    const mOCS* frame = nullptr;
    if (nSource == kPoint) {
        const ePoint* at = point.Get(true);
        frame = at != nullptr ? &at->GetFrame() : nullptr;
    } else if (nSource == kEventTransform) {
        const gcEventParams* params = gcEvent::GetCurParams();
        frame = params != nullptr ? params->pTransform : nullptr;
    }
    if (frame == nullptr) {
        return 0.0f;
    }
    float angles[3] = {0.0f, 0.0f, 0.0f};
    switch (nQuantity) {
    case kHeading:
    case kPitch:
    case kRoll:
        frame->GetHPR(&angles[0], &angles[1], &angles[2]);
        // The quantity doubles as the index, so kHeading, kPitch and kRoll must stay 0, 1 and 2 in
        // GetHPR's argument order.
        return angles[nQuantity];
    case kX:
        return frame->origin.x;
    case kY:
        return frame->origin.y;
    case kZ:
        return frame->origin.z;
    default:
        return 0.0f;
    }
}
