// Aiming services of the entity: its velocity, the lob angle onto a point and the lead onto a
// moving target.

#include "game/core/gcMap.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "math/mMath.h"
#include "math/mOCS.h"

#include <cmath>

namespace {

// The world position of the named node of the model (its own frame's origin when it has no such node).
mVec3 NodePosition(const eDynamicModel& model, const cName& node)
{
    mOCS frame;
    model.GetSubObjectToWorld(model.GetSubObjectIndex(node, 0), &frame);
    return frame.origin;
}

} // namespace

void gcEntity::GetVelocity(mVec3* velocity) const
{
    if (m_pCommonState == nullptr) {
        velocity->Set(0.0f, 0.0f, 0.0f);
        return;
    }
    *velocity = m_pCommonState->m_velocity;
}

float gcEntity::CalcLobAngle(const mVec3& from, const mVec3& to, float speed, float gravityScale, bool high,
                             bool adjust)
{
    mVec3 d;
    d.Sub(to, from);
    const float distance = mSqrt(d.Dot(d));
    // Without a map nothing falls: the lob degenerates to the straight shot.
    const gcMap* map = gcMap::Get();
    const float g = gravityScale * (map != nullptr ? map->m_gravity.z : 0.0f);

    mVec3 u = d;
    if (distance != 0.0f) {
        u.Scale(1.0f / distance);
    }
    const float elevation = mAsin(mClamp(u.z, -1.0f, 1.0f)) * mRAD_TO_DEG;

    const float c = mCos(elevation * mDEG_TO_RAD);
    const float q = d.z / distance + (-g * distance * c * c) / (speed * speed);
    // Coincident points or a zero speed leave q undefined or infinite: no lob, as when it is out of reach.
    if (!std::isfinite(q) || std::fabs(q) > 1.0f) {
        return elevation;
    }
    const float a = mAsin(mClamp(q, -1.0f, 1.0f)) * mRAD_TO_DEG;
    float theta = high ? 0.5f * (elevation + (180.0f - a)) : 0.5f * (elevation + a);

    if (adjust) {
        mVec3 v(0.0f, c, mSin(theta * mDEG_TO_RAD));
        if (v.Dot(v) != 0.0f) {
            v.Normalize();
        }
        theta = mAsin(mClamp(v.z, -1.0f, 1.0f)) * mRAD_TO_DEG;
    }
    return theta;
}

void gcEntity::GetLeadingVecToEntity(const cName& node, const gcEntity* target, const cName& targetNode, float speed,
                                     mVec3* aim) const
{
    if (target == nullptr) {
        aim->Set(0.0f, 0.0f, 0.0f);
        return;
    }
    const mVec3 a = NodePosition(m_model, node);
    const mVec3 b = NodePosition(target->m_model, targetNode);

    mVec3 va;
    mVec3 vb;
    GetVelocity(&va);
    target->GetVelocity(&vb);
    mVec3 dv;
    dv.Sub(vb, va);
    mVec3 dp;
    dp.Sub(b, a);

    // The time at which a projectile leaving A at the given speed meets the target moving on from B.
    float r0 = 0.0f;
    float r1 = 0.0f;
    mVec3 point = b;
    if (mSolveQuadratic(dv.Dot(dv) - speed * speed, 2.0f * dp.Dot(dv), dp.Dot(dp), &r0, &r1)) {
        const float lo = r0 < r1 ? r0 : r1;
        const float hi = r0 < r1 ? r1 : r0;
        if (hi >= 0.0f) {
            point.AddScaled(vb, lo >= 0.0f ? lo : hi);
        }
    }
    aim->Sub(point, a);
}
