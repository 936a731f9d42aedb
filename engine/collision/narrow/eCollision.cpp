/*
 * Provides the shared pieces of the narrow phase: the table of feature routines, the test of one
 * candidate axis, and the step that turns two support features into stored contacts. An axis test
 * narrows down the normal and depth, which GenerateContacts then stamps on the points its feature
 * routine finds. InitContactFunctions has to run first; with an empty table GenerateContacts finds
 * no routine and adds nothing.
 */
#include "engine/collision/narrow/eCollision.h"

#include "math/mOCS.h"

eCollision::ContactFunc eCollision::s_contactFunc[eCollisionSupport::kNumKinds][eCollisionSupport::kNumKinds] = {};

void eCollision::InitContactFunctions()
{
    for (auto& row : s_contactFunc) {
        for (ContactFunc& func : row) {
            func = nullptr;
        }
    }
    using S = eCollisionSupport;
    s_contactFunc[S::kPoint][S::kPoint] = &GetPointPointContacts;
    s_contactFunc[S::kPoint][S::kEdge] = &GetPointEdgeContacts;
    s_contactFunc[S::kPoint][S::kTri] = &GetPointTriContacts;
    s_contactFunc[S::kPoint][S::kFace] = &GetPointFaceContacts;
    s_contactFunc[S::kPoint][S::kCircle] = &GetPointCircleContacts;
    s_contactFunc[S::kEdge][S::kEdge] = &GetEdgeEdgeContacts;
    s_contactFunc[S::kEdge][S::kTri] = &GetEdgeTriContacts;
    s_contactFunc[S::kEdge][S::kFace] = &GetEdgeFaceContacts;
    s_contactFunc[S::kEdge][S::kCircle] = &GetEdgeCircleContacts;
    s_contactFunc[S::kTri][S::kTri] = &GetTriTriContacts;
    s_contactFunc[S::kTri][S::kFace] = &GetTriFaceContacts;
    s_contactFunc[S::kTri][S::kCircle] = &GetTriCircleContacts;
    s_contactFunc[S::kFace][S::kFace] = &GetFaceFaceContacts;
    s_contactFunc[S::kFace][S::kCircle] = &GetFaceCircleContacts;
    s_contactFunc[S::kCircle][S::kCircle] = &GetCircleCircleContacts;
}

// Callers seed *bestDepth with a large value, since only a smaller overlap replaces it. Depths are
// measured in units of the axis, so candidates compare fairly only when their axes have equal
// length.
bool eCollision::TestSeperationAxis(float minA, float maxA, float minB, float maxB, const mVec3& axis, float* bestDepth,
                                    mVec3* bestAxis, eCollisionContactInfo* info, bool keepBest)
{
    const float halfA = 0.5f * (maxA - minA);
    const float midA = 0.5f * (minA + maxA);
    // A shrinks to a point at zero and B grows by A's half width. For A [0, 2] and B [1.5, 4], lo
    // is -0.5 and hi is 4, giving depth 0.5 along the axis. B [3, 4] gives lo 1, which is apart; B
    // [2, 4] gives lo 0, which still counts as touching.
    const float lo = minB - halfA - midA;
    const float hi = maxB + halfA - midA;
    if (lo > 0.0f || hi < 0.0f) {
        info->separated = true;
        info->separatingAxis = axis;
        info->separatingAxis.Normalize();
        return false;
    }
    if (!keepBest) {
        return true;
    }
    // B beyond A along the axis when pushing A back by -lo is the cheaper way out, else B behind A.
    if (-lo < hi) {
        if (-lo < *bestDepth) {
            *bestDepth = -lo;
            *bestAxis = axis;
        }
    } else if (hi < *bestDepth) {
        *bestDepth = hi;
        // Turned round because B lies behind A here, which keeps the result pointing from A to B.
        // Equal ways out also land in this branch.
        bestAxis->Set(-axis.x, -axis.y, -axis.z);
    }
    return true;
}

void eCollision::GenerateContacts(eCollisionSupport* a, eCollisionSupport* b, eCollisionContactInfo* info,
                                  const mVec3& normal, float depth, bool transform, const mOCS& frame)
{
    // Kinds come from shapes, which may hand back a record they never filled: a kind out of range, or fewer
    // vertices than the kind is made of, whose indices would be read unset.
    static constexpr int kVerticesOfKind[eCollisionSupport::kNumKinds] = {1, 2, 3, 3, 0};
    // The range checks come first because the kinds index kVerticesOfKind in the same condition. A
    // kind that needs 3 vertices is refused when it names only 2.
    if (a->kind < 0 || a->kind >= eCollisionSupport::kNumKinds || b->kind < 0 ||
        b->kind >= eCollisionSupport::kNumKinds || a->indexCount < kVerticesOfKind[a->kind] ||
        b->indexCount < kVerticesOfKind[b->kind]) {
        return;
    }
    eContactResult results[kMaxResults];
    int count = 0;
    if (ContactFunc func = s_contactFunc[a->kind][b->kind]) {
        count = func(a, b, results);
    } else if (ContactFunc mirror = s_contactFunc[b->kind][a->kind]) {
        // The mirrored routine's first point and feature word belong to b; they are stored as they come.
        count = mirror(b, a, results);
    }
    // This limits what is read back; the routines themselves must not write past the array's
    // kMaxResults entries.
    if (count > kMaxResults) {
        count = kMaxResults;
    }

    mVec3 n = normal;
    if (transform) {
        // The normal is a direction and is only turned, while the points below also take the
        // frame's position.
        n.XformVec(normal, frame);
    }
    // Contacts are appended after those of earlier calls, and results that no longer fit in info
    // are dropped. All contacts from one call share the same normal and depth.
    for (int i = 0; i < count && info->contactCount < eCollisionContactInfo::kMaxContacts; ++i) {
        const eContactResult& r = results[i];
        eCollisionContactInfo::eContactEntry& c = info->contacts[info->contactCount++];
        c.normal = n;
        if (transform) {
            c.pointA.Xform(r.pointA, frame);
            c.pointB.Xform(r.pointB, frame);
        } else {
            c.pointA = r.pointA;
            c.pointB = r.pointB;
        }
        c.depth = depth;
        c.featureA = r.featureA;
        c.featureB = r.featureB;
        c.subShapes = r.subShapes;
    }
}
