#include "game/script/actions/gcDoCylinderBallCollision.h"

#include "game/core/gcGameTypes.h"
#include "game/entity/core/gcEntity.h"
#include "game/script/core/gcEventParams.h"
#include "game/script/core/gcExpression.h"
#include "math/mMath.h"
#include "math/mOCS.h"

#include <cmath>

GC_DEFINE_GAME_TYPE(gcDoCylinderBallCollision, 625)

namespace {

// A time no contact has: above every time that counts.
constexpr float kNever = 100.0f;
// Squared lengths and divisors at or below these are taken as zero.
constexpr float kTiny = 0.0001f;

// +1 when p lies on the side of the plane through x that n faces (or on it), else -1.
int Side(const mVec3& p, const mVec3& x, const mVec3& n)
{
    mVec3 d;
    d.Sub(p, x);
    return n.Dot(d) >= 0.0f ? 1 : -1;
}

// Whether p lies past the plane through x that faces along n.
bool Beyond(const mVec3& p, const mVec3& x, const mVec3& n)
{
    mVec3 d;
    d.Sub(p, x);
    return n.Dot(d) > 0.0f;
}

// The time at which the segment a + (b - a) t meets the plane through x facing n; false when the segment runs
// parallel to it (no time, rather than a division by zero) or the time lies outside [0, 1].
bool CapTime(const mVec3& a, const mVec3& b, const mVec3& x, const mVec3& n, float* t)
{
    mVec3 ab;
    ab.Sub(b, a);
    mVec3 ax;
    ax.Sub(x, a);
    const float along = n.Dot(ab);
    if (along == 0.0f) {
        return false;
    }
    *t = n.Dot(ax) / along;
    return *t >= 0.0f && *t <= 1.0f;
}

// The point at time t along a to b. Its fourth word is no part of the point: zeroed, so the copy returned reads
// nothing uninitialised.
mVec3 At(const mVec3& a, const mVec3& b, float t)
{
    mVec3 p;
    p.AddScaled(a, 1.0f - t, b, t);
    p.w = 0.0f;
    return p;
}

} // namespace

bool gcDoCylinderBallCollision::ReadFields(cReadBlock& block, cMemPool* pool)
{
    onCollide.Read(block.GetFile(), pool);
    ReadOwned(block, eventParams);
    for (gcDesiredEntity& end : ends) {
        end.Read(block);
    }
    for (cName& node : nodes) {
        node.Read(block);
    }
    for (gcDesiredValue& index : nodeIndices) {
        index.Read(block);
    }
    cylinderRadius.Read(block);
    ballRadius.Read(block);
    return true;
}

void gcDoCylinderBallCollision::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    VisitChildren(flags, visit, context, mode, {&onCollide, eventParams, &ends[0], &ends[1], &ends[2], &ends[3]},
                  {&nodeIndices[0], &nodeIndices[1], &nodeIndices[2], &nodeIndices[3], &cylinderRadius, &ballRadius});
}

float gcDoCylinderBallCollision::Evaluate() const
{
    gcEntity* entities[kNumEnds] = {};
    // Resolved in the order ball start, ball end, cylinder ends.
    for (int end : {kBallStart, kBallEnd, kCylinderEnd1, kCylinderEnd2}) {
        entities[end] = ends[end].Get(true);
        if (entities[end] == nullptr) {
            return kNoContact;
        }
    }
    mOCS frames[kNumEnds];
    for (int i = 0; i < kNumEnds; ++i) {
        cName node;
        GetNode(&node, nodes[i], nodeIndices[i]);
        frames[i] = GetNodeFrame(*entities[i], node);
    }
    const float t = ContactTime(frames[kBallStart].origin, frames[kBallEnd].origin, frames[kCylinderEnd1].origin,
                                frames[kCylinderEnd1].forward, frames[kCylinderEnd2].origin,
                                frames[kCylinderEnd2].forward, GetFloat(ballRadius), GetFloat(cylinderRadius));
    if (t == kNoContact || onCollide.GetStatements().IsEmpty()) {
        return t;
    }

    mOCS contact(At(frames[kBallStart].origin, frames[kBallEnd].origin, t), mBasis::Identity());
    gcEventParams params;
    params.pTransform = &contact;
    params.bHandled = true;
    gcEventStackData data;
    data.fArg[0] = t;
    char16_t text[kDescribedTextSize];
    Describe(eventParams, &params, &data, text);
    return RunEvent(onCollide, params, data) ? data.fResult : 0.0f;
}

float gcDoCylinderBallCollision::ContactTime(const mVec3& a, const mVec3& b, const mVec3& c, mVec3 nc, const mVec3& d,
                                             mVec3 nd, float ballRadius, float cylinderRadius)
{
    nc.Normalize();
    nd.Normalize();
    const float r = ballRadius + cylinderRadius;

    // The caps face outward, away from each other.
    mVec3 cd;
    cd.Sub(c, d);
    if (cd.Dot(cd) < kTiny * kTiny) {
        if (nc.Dot(nd) > 0.0f) {
            nd.Scale(-1.0f);
        }
    } else {
        mVec3 dc;
        dc.Sub(d, c);
        if (nc.Dot(dc) > 0.0f) {
            nc.Scale(-1.0f);
        }
        if (nd.Dot(cd) > 0.0f) {
            nd.Scale(-1.0f);
        }
    }

    // The cylinder lengthened by the ball's radius at both ends, so that the centre's path is tested.
    mVec3 axis = cd;
    axis.Normalize();
    mVec3 c1;
    c1.AddScaled(c, axis, ballRadius);
    mVec3 d1;
    d1.AddScaled(d, axis, -ballRadius);

    const int startC = Side(a, c1, nc);
    const int startD = Side(a, d1, nd);
    if (startC == Side(b, c1, nc) && startD == Side(b, d1, nd) && startC != startD) {
        return kNoContact;
    }

    // The nearer cap plane crossed, when the centre crosses it within the cap's disc.
    float tc = 0.0f;
    float td = 0.0f;
    const bool hitC = CapTime(a, b, c1, nc, &tc);
    const bool hitD = CapTime(a, b, d1, nd, &td);
    float t = kNever;
    const mVec3* cap = nullptr;
    if (hitC && (!hitD || tc < td)) {
        t = tc;
        cap = &c1;
    } else if (hitD && (!hitC || td < tc)) {
        t = td;
        cap = &d1;
    }
    if (cap != nullptr) {
        mVec3 off;
        off.Sub(At(a, b, t), *cap);
        if (off.Dot(off) > r * r) {
            t = kNever;
        }
    }

    // The side: where the centre's distance from the axis line becomes r.
    float sides[2] = {kNever, kNever};
    mVec3 dv;
    dv.Sub(d1, c1);
    const float dd = dv.Dot(dv);
    if (dd > kTiny) {
        mVec3 m;
        m.Sub(a, c1);
        mVec3 n;
        n.Sub(b, a);
        const float nn = n.Dot(n);
        const float nd2 = n.Dot(dv);
        const float md = m.Dot(dv);
        const float mn = m.Dot(n);
        const float qa = dd * nn - nd2 * nd2;
        const float qb = dd * mn - nd2 * md;
        const float qc = dd * (m.Dot(m) - r * r) - md * md;
        if (qc <= 0.0f) {
            if (t > 1.0f) {
                sides[0] = 0.0f;
            }
        } else if (std::fabs(qa) > kTiny) {
            const float disc = qb * qb - qa * qc;
            if (disc < 0.0f) {
                return kNoContact;
            }
            if (disc == 0.0f) {
                sides[0] = -qb / qa;
            } else {
                const float root = mSqrt(disc);
                sides[0] = (-qb + root) / qa;
                sides[1] = (-qb - root) / qa;
            }
        } else if (t < 0.0f || t > 1.0f) {
            return kNoContact;
        }
    }
    for (float side : sides) {
        if (side >= 0.0f && side < t) {
            // Past either lengthened cap the centre is clear of the cylinder, whatever its distance from the
            // axis line.
            const mVec3 p = At(a, b, side);
            if (!Beyond(p, c1, nc) && !Beyond(p, d1, nd)) {
                t = side;
            }
        }
    }
    return t < 0.0f || t > 1.0f ? kNoContact : t;
}
