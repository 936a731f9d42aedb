/*
 * Fetches the entity's velocity once per evaluation and reduces it to the single number that the
 * stored form asks for.
 */
#include "game/script/values/gcValEntityVelocity.h"

#include "game/entity/core/gcEntity.h"
#include "math/mMath.h"
#include "math/mOCS.h"

SNOW_DEFINE_TYPE(gcValEntityVelocity, gcValue, 311)

bool gcValEntityVelocity::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!ReadEntity(block, pool, 1)) {
        return false;
    }
    block.Read(nForm);
    return block.Finish();
}

void gcValEntityVelocity::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

void gcValEntityVelocity::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                          unsigned int mode)
{
    VisitEntity(flags, referrer, visit, context, mode);
}

float gcValEntityVelocity::Evaluate() const
{
    gcEntity* e = entity.Get(true);
    if (e == nullptr) {
        return 0.0f;
    }
    mVec3 v;
    e->GetVelocity(&v);
    switch (nForm) {
    case kX:
        return v.x;
    case kY:
        return v.y;
    case kZ:
        return v.z;
    case kHeading: {
        mVec3 unit = v;
        unit.Normalize();
        return unit.GetH();
    }
    case kPitch: {
        mVec3 unit = v;
        unit.Normalize();
        // Rounding can leave a unit vector's z slightly beyond 1, outside the arcsine's domain,
        // hence the clamp. Velocity (3, 0, 4) has unit z 0.8 and a pitch of about 53.1 degrees.
        return mRAD_TO_DEG * mAsin(mClamp(unit.z, -1.0f, 1.0f));
    }
    case kRight:
        return v.Dot(e->GetLocalToWorld().right);
    case kForward:
        // The projection is signed, so an entity moving backward gives a negative number.
        return v.Dot(e->GetLocalToWorld().forward);
    case kUp:
        return v.Dot(e->GetLocalToWorld().up);
    case kSpeed:
        return mSqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    case kHorizontalSpeed:
        // Leaves z out: velocity (3, 4, 12) gives 5 here but 13 as the full speed.
        return mSqrt(v.x * v.x + v.y * v.y);
    default:
        return 0.0f;
    }
}
