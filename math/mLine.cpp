#include "math/mLine.h"

mLine::mSegmentPart mLine::ProjectOnSegment(const mVec3& a, const mVec3& b, const mVec3& p, mVec3* out)
{
    mVec3 dir;
    dir.Sub(b, a);
    const float len = dir.Normalize();
    mVec3 ap;
    ap.Sub(p, a);
    const float t = ap.Dot(dir);
    // The first test is written inverted so that a NaN distance clamps to the start instead of producing a
    // NaN point reported as inside.
    if (!(t > 0.0f)) {
        *out = a;
        return kSegmentStart;
    }
    if (t >= len) {
        *out = b;
        return kSegmentEnd;
    }
    out->AddScaled(a, dir, t);
    return kSegmentInside;
}

bool mLine::FindClosestPointOnSegment(const mVec3& a, const mVec3& b, const mVec3& p, mVec3* out)
{
    return ProjectOnSegment(a, b, p, out) == kSegmentInside;
}

void mLine::FindClosestPointOnLine(const mVec3& a, const mVec3& b, const mVec3& p, mVec3* out)
{
    mVec3 dir;
    dir.Sub(b, a);
    dir.Normalize();
    mVec3 ap;
    ap.Sub(p, a);
    const float t = ap.Dot(dir);
    out->AddScaled(a, dir, t);
}
