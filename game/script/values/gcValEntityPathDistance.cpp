/*
 * Measures how far an entity is from a place on the path it follows, or reports that place as a
 * path parameter or a length along the path. Evaluation finds the path, turns the parameter choice
 * into a number t, then applies the chosen measure to t. The two choices are independent, so any
 * place can be combined with any measure. A result of -1.0 marks a missing path or an unknown
 * measure, which no distance can be mistaken for.
 */
#include "game/script/values/gcValEntityPathDistance.h"

#include "engine/world/navigation/ePath.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/script/core/gcExpressionFrame.h"
#include "game/script/values/gcFollowedPath.h"
#include "math/mMath.h"

GC_DEFINE_GAME_TYPE(gcValEntityPathDistance, 227)

gcValEntityPathDistance& gcValEntityPathDistance::operator=(const gcValEntityPathDistance& source)
{
    // Fields are copied by hand here, so a field added to the class must be added to this list as
    // well. Assigning an object to itself changes nothing.
    if (this != &source) {
        gcEntityValue::operator=(source);
        nReserved = source.nReserved;
        nMeasure = source.nMeasure;
        nParameter = source.nParameter;
        value = source.value;
    }
    return *this;
}

bool gcValEntityPathDistance::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion);
    if (!ReadEntity(block, pool, kVersion)) {
        return false;
    }
    block.Read(nReserved);
    block.Read(nMeasure);
    block.Read(nParameter);
    value.Read(block);
    return block.Finish();
}

void gcValEntityPathDistance::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

void gcValEntityPathDistance::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                              unsigned int mode)
{
    VisitEntity(flags, referrer, visit, context, mode);
    value.VisitReferences(flags, this, visit, context, mode);
}

float gcValEntityPathDistance::Evaluate() const
{
    gcFollowedPath followed;
    if (!gcFollowedPath::Find(entity, &followed)) {
        return -1.0f;
    }
    const ePathController& follower = followed.common->m_pathController;
    // Parameters count points from zero, so a path of 5 points ends at 4.0.
    const float last = static_cast<float>(followed.path->GetPointCount() - 1);
    float t = 0.0f;
    switch (nParameter) {
    case kTarget:
        t = follower.m_fTarget;
        break;
    case kCurrent:
        t = follower.m_fCurrent;
        break;
    case kLast:
        t = last;
        break;
    case kGiven: {
        const float u = gcExpressionFrame::Evaluate(value.Get());
        // A given parameter is held to the path: with last at 4.0, -2 becomes 0.0, 2.5 stays and 9
        // becomes 4.0. The follower's own values above are used as they are.
        t = u <= 0.0f ? 0.0f : (u >= last ? last : u);
        break;
    }
    // An unknown parameter kind leaves t at 0.0, the path's start, whereas an unknown measure
    // below gives -1.0.
    default:
        break;
    }
    switch (nMeasure) {
    case kDistance:
    case kHorizontalDistance: {
        mVec3 at(0.0f, 0.0f, 0.0f);
        followed.path->GetPosAt(t, &at);
        const mVec3 from = followed.GetModelPosition();
        const float dx = at.x - from.x;
        const float dy = at.y - from.y;
        // Dropping the height makes the distance horizontal: an offset of (3, 4, 12) measures 13
        // in full and 5 horizontally.
        const float dz = nMeasure == kDistance ? at.z - from.z : 0.0f;
        return mSqrt(dx * dx + dy * dy + dz * dz);
    }
    case kParameter:
        return t;
    case kLength:
        return followed.path->PathT2Units(t);
    default:
        return -1.0f;
    }
}
