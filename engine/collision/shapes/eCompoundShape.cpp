#include "engine/collision/shapes/eCompoundShape.h"

#include "core/files/cReadBlock.h"
#include "engine/collision/handlers/eContactCollector.h"
#include "engine/collision/narrow/eCollision.h"
#include "engine/collision/shapes/eBoxShape.h"
#include "engine/collision/shapes/eCylinderShape.h"
#include "engine/collision/shapes/eDragAreaUtil.h"
#include "math/mBox.h"
#include "math/mCollide.h"
#include "math/mRay.h"
#include "math/mSphere.h"

#include <cfloat>
#include <cmath>

SNOW_DEFINE_TYPE(eCompoundShape, eShape, 557)

namespace {

// A direction of the parent space in the frame's own space.
mVec3 IntoFrameDir(const mVec3& v, const mOCS& frame)
{
    return mVec3(v.Dot(frame.right), v.Dot(frame.forward), v.Dot(frame.up));
}

// A point of the parent space in the frame's own space; its fourth word goes along, as a copy carries it.
mVec3 IntoFrame(const mVec3& p, const mOCS& frame)
{
    mVec3 out = p;
    out.XformInv(p, frame);
    return out;
}

// A move of the parent space in the frame's own space.
mCollideInfo IntoFrame(const mCollideInfo& move, const mOCS& frame)
{
    mCollideInfo out = move;
    out.start = IntoFrame(move.start, frame);
    out.end = IntoFrame(move.end, frame);
    out.dir = IntoFrameDir(move.dir, frame);
    return out;
}

// visit(child) for each child present, in order.
template <typename Visit> void ForEachChild(const eCompoundShape& shape, Visit visit)
{
    for (int i = 0; i < shape.GetChildCount(); ++i) {
        if (const eShape* child = shape.GetChild(i)) {
            visit(*child);
        }
    }
}

// The nearest of the children's casts, cast(child, local frame, point, normal, t) each in the child's space,
// carried back into the compound's; t is the largest float when none hit.
template <typename Cast>
bool CastChildren(const eCompoundShape& shape, mVec3* point, mVec3* normal, float* t, Cast cast)
{
    *t = FLT_MAX;
    bool hit = false;
    ForEachChild(shape, [&](const eShape& child) {
        const mOCS& local = child.m_localFrame;
        mVec3 p;
        mVec3 n;
        float ct = FLT_MAX;
        if (cast(&child, local, &p, &n, &ct) && ct < *t) {
            *t = ct;
            point->Xform(p, local);
            normal->XformVec(n, local);
            hit = true;
        }
    });
    return hit;
}

// Asks every child for its contacts, gather(child, local frame), with the collector's shape frame moved to the
// child and restored after; whether any child gave one.
template <typename Gather> bool GatherChildren(const eCompoundShape& shape, eContactCollector* collector, Gather gather)
{
    const mOCS saved = collector->shapeToWorld;
    bool any = false;
    ForEachChild(shape, [&](const eShape& child) {
        const mOCS& local = child.m_localFrame;
        collector->shapeToWorld.Xform(local, saved);
        any = gather(&child, local) || any;
    });
    collector->shapeToWorld = saved;
    return any;
}

} // namespace

eCompoundShape::eCompoundShape(cBase* owner)
    : eShape(owner, kCompound), m_children(this), m_boxCentre(0.0f, 0.0f, 0.0f), m_boxHalfExtents(0.0f, 0.0f, 0.0f)
{
}

eCompoundShape::~eCompoundShape()
{
    m_children.RemoveAll();
}

bool eCompoundShape::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion(1)) {
        return false;
    }
    // Compounds nest through their children's reads: data nested deeper than any model needs is refused
    // before it can exhaust the stack.
    static thread_local int s_depth = 0;
    eCompoundShape read(nullptr);
    if (s_depth >= kMaxNesting || !read.eShape::Read(file, pool)) {
        block.Skip();
        return false;
    }
    ++s_depth;
    const bool ok = m_children.Read(block) && m_children.GetSize() <= kMaxChildren;
    --s_depth;
    bool shapes = true;
    for (int i = 0; ok && i < m_children.GetSize(); ++i) {
        shapes = shapes && m_children[i] != nullptr;
    }
    if (!ok || !shapes || file.GetCurrentPos() > block.GetEnd()) {
        m_children.RemoveAll();
        UpdateBounds();
        block.Skip();
        return false;
    }
    eShape::operator=(read);
    UpdateBounds();
    return block.Finish();
}

void eCompoundShape::AssignCopy(const cBase* source)
{
    const eCompoundShape* other = dcast<const eCompoundShape*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    eShape::operator=(*other);
    m_children = other->m_children;
    m_boxCentre = other->m_boxCentre;
    m_boxHalfExtents = other->m_boxHalfExtents;
}

void eCompoundShape::UpdateBounds()
{
    float radius = 0.0f;
    ForEachChild(*this, [&](const eShape& child) {
        const mVec3& p = child.m_localFrame.origin;
        const float r = std::sqrt(p.Dot(p)) + child.m_fBoundingRadius;
        radius = r > radius ? r : radius;
    });
    m_fBoundingRadius = radius;
    mBox box;
    GetAABB(&box, mOCS::Identity());
    if (GetChildCount() == 0) {
        // Nothing to bound: a point at the origin rather than the inverted empty box.
        box = mBox(mVec3(0.0f, 0.0f, 0.0f), mVec3(0.0f, 0.0f, 0.0f));
    }
    m_boxCentre.Set(0.5f * (box.min.x + box.max.x), 0.5f * (box.min.y + box.max.y), 0.5f * (box.min.z + box.max.z));
    m_boxHalfExtents.Set(0.5f * (box.max.x - box.min.x), 0.5f * (box.max.y - box.min.y),
                         0.5f * (box.max.z - box.min.z));
    ComputeMinAxis();
}

void eCompoundShape::GetChildFrame(int i, const mOCS& frame, mOCS* out) const
{
    out->Xform(GetChild(i)->m_localFrame, frame);
}

void eCompoundShape::GetBoxShape(const mOCS& frame, eBoxShape* box, mOCS* boxFrame) const
{
    box->SetHalfExtents(m_boxHalfExtents);
    *boxFrame = frame;
    boxFrame->origin.Xform(m_boxCentre, frame);
}

// The children's boxes together; the empty box (largest float minimum, lowest maximum) without children.
void eCompoundShape::GetAABB(mBox* box, const mOCS& frame) const
{
    box->min.Set(FLT_MAX, FLT_MAX, FLT_MAX);
    box->max.Set(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    ForEachChild(*this, [&](const eShape& child) {
        mOCS childFrame;
        childFrame.Xform(child.m_localFrame, frame);
        mBox childBox;
        child.GetAABB(&childBox, childFrame);
        for (int a = 0; a < 3; ++a) {
            box->min[a] = childBox.min[a] < box->min[a] ? childBox.min[a] : box->min[a];
            box->max[a] = childBox.max[a] > box->max[a] ? childBox.max[a] : box->max[a];
        }
    });
}

// The children's extents together.
void eCompoundShape::GetProjectedMinMax(const mVec3& dir, const mOCS& frame, float* min, float* max) const
{
    bool any = false;
    ForEachChild(*this, [&](const eShape& child) {
        mOCS childFrame;
        childFrame.Xform(child.m_localFrame, frame);
        float lo;
        float hi;
        child.GetProjectedMinMax(dir, childFrame, &lo, &hi);
        *min = !any || lo < *min ? lo : *min;
        *max = !any || hi > *max ? hi : *max;
        any = true;
    });
    if (!any) {
        *min = 0.0f;
        *max = 0.0f;
    }
}

float eCompoundShape::GetVolume() const
{
    float volume = 0.0f;
    ForEachChild(*this, [&](const eShape& child) { volume += child.GetVolume(); });
    return volume;
}

// Each child's own inertia at its share of the mass by volume, plus m p^2 per axis for its offset p; the children's
// rotations are not applied. Zero when the children have no volume.
void eCompoundShape::GetInertialTensor(float mass, mVec3* out) const
{
    out->Set(0.0f, 0.0f, 0.0f);
    const float total = GetVolume();
    if (!(total > 0.0f)) {
        return;
    }
    ForEachChild(*this, [&](const eShape& child) {
        const float m = mass * child.GetVolume() / total;
        mVec3 own;
        child.GetInertialTensor(m, &own);
        const mVec3& p = child.m_localFrame.origin;
        out->x += own.x + m * p.x * p.x;
        out->y += own.y + m * p.y * p.y;
        out->z += own.z + m * p.z * p.z;
    });
}

// The children's submerged volumes and their centre weighted by volume (the frame's position when nothing is
// under); their drag faces carried into the compound's frame, 256 at most.
void eCompoundShape::GetVolumeUnderPlane(eDragAreaUtil* drag, const mPlane& plane, const mOCS& frame, float* volume,
                                         mVec3* centroid) const
{
    constexpr int kMax = eDragAreaUtil::kMaxTriangles;
    float total = 0.0f;
    float volumes[kMaxChildren];
    mVec3 centres[kMaxChildren];
    const int n = GetChildCount() < kMaxChildren ? GetChildCount() : kMaxChildren;
    for (int i = 0; i < n; ++i) {
        volumes[i] = 0.0f;
        centres[i].Set(0.0f, 0.0f, 0.0f);
        const eShape* child = GetChild(i);
        if (child == nullptr) {
            continue;
        }
        mOCS childFrame;
        GetChildFrame(i, frame, &childFrame);
        eDragAreaUtil local;
        child->GetVolumeUnderPlane(&local, plane, childFrame, &volumes[i], &centres[i]);
        for (int t = 0; t < local.m_nTriangleCount && t < kMax && drag->m_nTriangleCount < kMax; ++t) {
            mVec3 p[3];
            for (int k = 0; k < 3; ++k) {
                p[k].Xform(local.m_triangles[t][k], child->m_localFrame);
            }
            drag->AddTriangle(p[0], p[1], p[2]);
        }
        drag->m_fExtraArea += local.m_fExtraArea;
        total += volumes[i];
    }
    *volume = total;
    if (!(total > 0.0f)) {
        // Nothing under the plane: the centre is not defined, so it stays at the frame.
        centroid->Set(frame.origin.x, frame.origin.y, frame.origin.z);
        return;
    }
    mVec3 c(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < n; ++i) {
        c.AddScaled(centres[i], volumes[i] / total);
    }
    centroid->Set(c.x, c.y, c.z);
}

bool eCompoundShape::CastRay(const mRay& ray, const eCollisionInfo& info, mVec3* point, mVec3* normal, float* t) const
{
    return CastChildren(*this, point, normal, t,
                        [&](const eShape* child, const mOCS& local, mVec3* p, mVec3* n, float* ct) {
                            const mRay childRay(IntoFrame(ray.origin, local), IntoFrameDir(ray.dir, local), ray.length);
                            return child->CastRay(childRay, info, p, n, ct);
                        });
}

bool eCompoundShape::CastSphere(const mSphere& sphere, const mCollideInfo& move, const eCollisionInfo& info,
                                mVec3* point, mVec3* normal, float* t) const
{
    return CastChildren(*this, point, normal, t,
                        [&](const eShape* child, const mOCS& local, mVec3* p, mVec3* n, float* ct) {
                            const mSphere childSphere(IntoFrame(sphere.GetCenter(), local), sphere.GetRadius());
                            return child->CastSphere(childSphere, IntoFrame(move, local), info, p, n, ct);
                        });
}

bool eCompoundShape::GetSweptContacts(int count, const mSphere* spheres, const mCollideInfo* moves,
                                      const eCollisionInfo& info, eContactCollector* collector) const
{
    const int n = count < kMaxMoverSpheres ? count : kMaxMoverSpheres;
    return GatherChildren(*this, collector, [&](const eShape* child, const mOCS& local) {
        mSphere childSpheres[kMaxMoverSpheres];
        mCollideInfo childMoves[kMaxMoverSpheres];
        for (int s = 0; s < n; ++s) {
            childSpheres[s] = mSphere(IntoFrame(spheres[s].GetCenter(), local), spheres[s].GetRadius());
            childMoves[s] = IntoFrame(moves[s], local);
        }
        return child->GetSweptContacts(n, childSpheres, childMoves, info, collector);
    });
}

bool eCompoundShape::GetEmbedContacts(int count, const mSphere* spheres, const eCollisionInfo& info,
                                      eContactCollector* collector) const
{
    const int n = count < kMaxMoverSpheres ? count : kMaxMoverSpheres;
    return GatherChildren(*this, collector, [&](const eShape* child, const mOCS& local) {
        mSphere childSpheres[kMaxMoverSpheres];
        for (int s = 0; s < n; ++s) {
            childSpheres[s] = mSphere(IntoFrame(spheres[s].GetCenter(), local), spheres[s].GetRadius());
        }
        return child->GetEmbedContacts(n, childSpheres, info, collector);
    });
}
