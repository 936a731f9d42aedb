/*
 * Builds a triangle's plane and finds closest points through barycentric weights. FindClosestPoint
 * asks GetBarycentricCoordinate for the weights of planePoint, then uses their signs to choose
 * between projecting onto one edge and clamping to the face or a corner. The plane follows the
 * corners only when CalcPlane runs, so code that writes c0, c1 or c2 directly must call it again.
 */
#include "math/mTriangle.h"

#include "math/mLine.h"

mTriangle::mTriangle(const mVec3& a, const mVec3& b, const mVec3& c, unsigned int flags_)
    : c0(a), c1(b), c2(c), flags(flags_)
{
    CalcPlane();
}

void mTriangle::CalcPlane()
{
    mVec3 n;
    n.MakeNormal(c0, c1, c2);
    plane.Set(n.x, n.y, n.z, n.Dot(c0));
}

bool mTriangle::GetBarycentricCoordinate(const mVec3& p, float* w0, float* w1, float* w2) const
{
    mVec3 e1;
    mVec3 e2;
    mVec3 v;
    e1.Sub(c1, c0);
    e2.Sub(c2, c0);
    v.Sub(p, c0);
    const float d11 = e1.Dot(e1);
    const float d22 = e2.Dot(e2);
    const float d12 = e1.Dot(e2);
    // Rounding aside, den is the squared length of e1 x e2, zero for collinear corners. With
    // corners (0,0,0), (2,0,0), (0,2,0) and p (1,0.5,0), den is 16 and the weights are 0.25, 0.5,
    // 0.25.
    const float den = d11 * d22 - d12 * d12;
    if (den != 0.0f) {
        const float v1 = v.Dot(e1);
        const float v2 = v.Dot(e2);
        const float b1 = (v1 * d22 - v2 * d12) / den;
        const float b2 = (v2 * d11 - v1 * d12) / den;
        // NaN weights (a NaN corner or point) are refused like a degenerate triangle.
        if (b1 == b1 && b2 == b2) {
            *w1 = b1;
            *w2 = b2;
            *w0 = 1.0f - b2 - b1;
            return true;
        }
    }
    *w0 = 0.0f;
    *w1 = 0.0f;
    *w2 = 0.0f;
    return false;
}

mTriangle::mTriColPos mTriangle::FindClosestPoint(const mVec3& point, const mVec3& planePoint, mVec3* out,
                                                  bool* degenerate) const
{
    float w0;
    float w1;
    float w2;
    *degenerate = !GetBarycentricCoordinate(planePoint, &w0, &w1, &w2);
    if (*degenerate) {
        return kDegenerate;
    }

    // At most one edge region, tested in this order with strict comparisons.
    const mVec3* a = nullptr;
    const mVec3* b = nullptr;
    mTriColPos edge = kFace;
    mTriColPos start = kFace;
    mTriColPos end = kFace;
    if (w1 < 0.0f && w0 > 0.0f && w2 > 0.0f) {
        a = &c2;
        b = &c0;
        edge = kEdge20;
        start = kCorner2;
        end = kCorner0;
    } else if (w0 < 0.0f && w1 > 0.0f && w2 > 0.0f) {
        a = &c1;
        b = &c2;
        edge = kEdge12;
        start = kCorner1;
        end = kCorner2;
    } else if (w2 < 0.0f && w0 > 0.0f && w1 > 0.0f) {
        a = &c0;
        b = &c1;
        edge = kEdge01;
        start = kCorner0;
        end = kCorner1;
    }
    if (a != nullptr) {
        // start and end must match the a-to-b order chosen above, or the wrong corner is returned.
        switch (mLine::ProjectOnSegment(*a, *b, point, out)) {
        case mLine::kSegmentStart:
            return start;
        case mLine::kSegmentEnd:
            return end;
        default:
            return edge;
        }
    }

    // Face or corner: clamp the weights into the triangle. A point beyond a corner lands on it.
    if (w0 < 0.0f) {
        w0 = 0.0f;
    }
    if (w1 < 0.0f) {
        w1 = 0.0f;
    }
    if (w2 < 0.0f) {
        w2 = 0.0f;
    }
    // The weights total about 1 before clamping, so sum cannot reach zero: (1.5, -0.2, -0.3)
    // becomes (1.5, 0, 0), then (1, 0, 0), which is corner 0.
    const float sum = w0 + w1 + w2;
    w0 /= sum;
    w1 /= sum;
    w2 /= sum;
    out->Set(w0 * c0.x + w1 * c1.x + w2 * c2.x, w0 * c0.y + w1 * c1.y + w2 * c2.y, w0 * c0.z + w1 * c1.z + w2 * c2.z);
    if (w1 == 0.0f && w2 == 0.0f) {
        return kCorner0;
    }
    if (w0 == 0.0f && w2 == 0.0f) {
        return kCorner1;
    }
    if (w0 == 0.0f && w1 == 0.0f) {
        return kCorner2;
    }
    // A point exactly on an edge has one zero weight and no negative one, so it also ends here as
    // kFace.
    return kFace;
}
