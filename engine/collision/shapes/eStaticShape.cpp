#include "engine/collision/shapes/eStaticShape.h"

#include "engine/collision/queries/eCollisionInfo.h"
#include "engine/world/geometry/eGeom.h"
#include "math/mBox.h"
#include "math/mCollide.h"

#include <cfloat>
#include <cmath>

// The nearest contact of the sphere along the move with the piece's triangles, t the largest float first; true when
// any triangle was touched, also when an earlier one was touched sooner. Nothing is written when the piece cannot
// be had.
bool eStaticShape::CastSphere(const mSphere& sphere, const mCollideInfo& move, const eCollisionInfo& info, mVec3* point,
                              mVec3* normal, float* t) const
{
    ePiece piece;
    if (!GetPiece(info, &piece)) {
        return false;
    }
    *t = FLT_MAX;
    bool any = false;
    for (int k = 0; k < piece.count; ++k) {
        mCollideHit hit;
        mTriangle::mTriColPos pos;
        if (!sphere.Collide(move, piece.triangles[k], &hit, &pos)) {
            continue;
        }
        any = true;
        if (hit.distance < *t) {
            const mVec3& centre = hit.sphere.GetCenter();
            point->Set(centre.x, centre.y, centre.z);
            *normal = hit.normal;
            *t = hit.distance;
        }
    }
    return any;
}

template <typename Touch>
bool eStaticShape::AddContacts(eContactCollector::eContactType type, int count, const eCollisionInfo& info,
                               eContactCollector* collector, Touch touch) const
{
    ePiece piece;
    if (!GetPiece(info, &piece)) {
        return false;
    }
    const eGeom* geom = info.m_pGeom;
    const cBase* owner = geom != nullptr ? geom->GetOwner() : nullptr;
    const eSurface* surface = GetPieceSurface(info);
    bool any = false;
    for (int k = 0; k < piece.count; ++k) {
        const mTriangle& tri = piece.triangles[k];
        for (int i = 0; i < count; ++i) {
            mCollideHit hit;
            mTriangle::mTriColPos pos;
            if (touch(i, tri, &hit, &pos)) {
                collector->AddContactPoint(type, hit.point, hit.normal, hit.distance, geom, info.m_nColliderIndex,
                                           owner, surface, pos, tri, false);
                any = true;
            }
        }
    }
    return any;
}

// Every sphere along its own move against every triangle of the piece, triangle by triangle; each touch is a swept
// contact on the piece's surface.
bool eStaticShape::GetSweptContacts(int count, const mSphere* spheres, const mCollideInfo* moves,
                                    const eCollisionInfo& info, eContactCollector* collector) const
{
    return AddContacts(eContactCollector::CONTACT_SWEPT, count, info, collector,
                       [&](int i, const mTriangle& tri, mCollideHit* hit, mTriangle::mTriColPos* pos) {
                           return spheres[i].Collide(moves[i], tri, hit, pos);
                       });
}

// Every resting sphere against every triangle of the piece; each overlap is an embedded contact.
bool eStaticShape::GetEmbedContacts(int count, const mSphere* spheres, const eCollisionInfo& info,
                                    eContactCollector* collector) const
{
    return AddContacts(eContactCollector::CONTACT_EMBED, count, info, collector,
                       [&](int i, const mTriangle& tri, mCollideHit* hit, mTriangle::mTriColPos* pos) {
                           return spheres[i].CalcEmbeddedContact(tri, hit, pos);
                       });
}

bool eStaticShape::GetPlacedBox(const mOCS& frame, mVec3* centre, mVec3* half) const
{
    mVec3 local;
    if (!GetBox(&local, half)) {
        return false;
    }
    centre->Xform(local, frame);
    return true;
}

// The shape's own box turned and moved by the frame; left as it is when the shape has none.
void eStaticShape::GetAABB(mBox* box, const mOCS& frame) const
{
    mVec3 c;
    mVec3 half;
    if (!GetPlacedBox(frame, &c, &half)) {
        return;
    }
    for (int axis = 0; axis < 3; ++axis) {
        const float e = std::fabs(frame.right[axis]) * half.x + std::fabs(frame.forward[axis]) * half.y +
                        std::fabs(frame.up[axis]) * half.z;
        box->min[axis] = c[axis] - e;
        box->max[axis] = c[axis] + e;
    }
}

void eStaticShape::GetInertialTensor(float, mVec3* out) const
{
    out->Set(0.0f, 0.0f, 0.0f);
}

float eStaticShape::GetVolume() const
{
    return 0.0f;
}

void eStaticShape::GetProjectedMinMax(const mVec3& axis, const mOCS& frame, float* min, float* max) const
{
    mVec3 c;
    mVec3 half;
    if (!GetPlacedBox(frame, &c, &half)) {
        return;
    }
    const float d = c.Dot(axis);
    const float e = std::fabs(axis.Dot(frame.right)) * half.x + std::fabs(axis.Dot(frame.forward)) * half.y +
                    std::fabs(axis.Dot(frame.up)) * half.z;
    *min = d - e;
    *max = d + e;
}
