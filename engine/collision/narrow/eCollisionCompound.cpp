// The compound's pairs: the other shape meets every child at the child's world frame and the contacts are
// labelled with the child. When no child touches, the compound's bounding box looks for a separating axis so
// that the pair can be skipped while the axis still separates.

#include "engine/collision/narrow/eCollision.h"
#include "engine/collision/shapes/eBoxShape.h"
#include "engine/collision/shapes/eCapsuleShape.h"
#include "engine/collision/shapes/eCompoundShape.h"
#include "engine/collision/shapes/eConvexHullShape.h"
#include "engine/collision/shapes/eHeightmapShape.h"
#include "engine/collision/shapes/eMeshShape.h"
#include "engine/collision/shapes/eMultiSphereShape.h"
#include "engine/collision/shapes/eSphereShape.h"
#include "math/mOCS.h"

namespace {

// Real labels are child numbers or s * 256 + i and so never negative, which leaves -1 free to mean
// no label.
constexpr int kKeepLabels = -1;

// A label of kKeepLabels leaves the child test's labels, otherwise each contact takes the label.
void Gather(const eCollisionContactInfo& local, int label, bool negate, eCollisionContactInfo* info)
{
    // Contacts are added after those of earlier children. Once info holds 32, Append drops the
    // rest, so with many touching children the lower-numbered ones win the room.
    for (int i = 0; i < local.contactCount; ++i) {
        eCollisionContactInfo::eContactEntry entry = local.contacts[i];
        if (label != kKeepLabels) {
            // The cast keeps the low 16 bits: label 517 is 2 * 256 + 5, part 2 of the first shape
            // in the high byte and child 5 in the low byte.
            entry.subShapes = static_cast<unsigned short>(label);
        }
        if (negate) {
            entry.normal.Scale(-1.0f);
        }
        info->Append(entry);
    }
}

// The shape against every child; label(i) names child i's contacts.
template <typename Label>
bool EachChild(const eShape& shape, const mOCS& shapeFrame, const eCompoundShape& compound, const mOCS& compoundFrame,
               eCollisionContactInfo* info, Label label)
{
    // No early exit on a touch, since each touching child has contacts to add.
    bool found = false;
    for (int i = 0; i < compound.GetChildCount(); ++i) {
        const eShape* child = compound.GetChild(i);
        if (child == nullptr) {
            continue;
        }
        mOCS childFrame;
        compound.GetChildFrame(i, compoundFrame, &childFrame);
        // A fresh result for each child keeps labels off other children's contacts. It also holds
        // back an axis found for this child alone, which says nothing about the rest of the
        // compound.
        eCollisionContactInfo local;
        if (shape.Collide(child, 0, 0, shapeFrame, childFrame, &local)) {
            Gather(local, label(i), false, info);
            found = true;
        }
    }
    return found;
}

// Takes the axis by value and normalizes the copy, so (0, 3, 4) is stored as (0, 0.6, 0.8). The
// axis must have a length; a zero vector has no direction to store.
void RecordAxis(mVec3 axis, eCollisionContactInfo* info)
{
    axis.Normalize();
    info->separated = true;
    info->separatingAxis = axis;
}

// Nothing touched: the separating-axis search against the compound's box.
void BoxFallback(const eShape& shape, const mOCS& shapeFrame, const eCompoundShape& compound, const mOCS& compoundFrame,
                 eCollisionContactInfo* info)
{
    eBoxShape box(nullptr);
    mOCS boxFrame;
    compound.GetBoxShape(compoundFrame, &box, &boxFrame);
    mVec3 axis(0.0f, 0.0f, 0.0f);
    // An axis that separates the bounding box separates every child inside it. When the box
    // overlaps though no child touches, info stays without an axis and the pair is simply not
    // touching.
    if (eCollision::GetSeperationAxis(&shape, &box, shapeFrame, boxFrame, &axis)) {
        RecordAxis(axis, info);
    }
}

// The same by GJK, for shapes whose separating-axis search is not worth it.
void GJKFallback(const eShape& shape, const mOCS& shapeFrame, const eCompoundShape& compound, const mOCS& compoundFrame,
                 eCollisionContactInfo* info)
{
    eBoxShape box(nullptr);
    mOCS boxFrame;
    compound.GetBoxShape(compoundFrame, &box, &boxFrame);
    mVec3 simplex[4];
    mVec3 v(0.0f, 0.0f, 0.0f);
    int count = 0;
    int iterations = 0;
    // The shapes count as apart only when GJK answers false and v has length. A zero v gives no
    // direction to normalize, so nothing is recorded then.
    if (!eCollision::GJK(&shape, &box, shapeFrame, boxFrame, false, eCollision::kGJKIterations, simplex, &v, &count,
                         &iterations) &&
        v.Dot(v) > 0.0f) {
        RecordAxis(v, info);
    }
}

int ChildLabel(int i)
{
    return i;
}

// Drops the child's number, so contacts gathered this way keep the subShapes that the child's own
// test wrote.
int KeepLabel(int)
{
    return kKeepLabels;
}

// The shape against every child; when none touched, the fallback's search for an axis that separates the shape
// from the compound's box.
using Fallback = void (*)(const eShape&, const mOCS&, const eCompoundShape&, const mOCS&, eCollisionContactInfo*);
// The label is a plain function pointer, which suits labels that need only the child's number.
// Callers that also number the first shape's parts pass a capturing lambda to EachChild directly.
bool ChildrenElseAxis(const eShape& shape, const mOCS& shapeFrame, const eCompoundShape& compound,
                      const mOCS& compoundFrame, eCollisionContactInfo* info, int (*label)(int), Fallback fallback)
{
    // A touching child lies inside the box, so a search for an axis against the box could not
    // succeed and is skipped.
    if (EachChild(shape, shapeFrame, compound, compoundFrame, info, label)) {
        return true;
    }
    fallback(shape, shapeFrame, compound, compoundFrame, info);
    return false;
}

// The mesh or heightmap against each child, its normals turned back to point from the compound and its
// triangle kept under the child's number.
template <typename Other>
bool ChildrenOn(const eCompoundShape& compound, const Other& other, int part, const mOCS& compoundFrame,
                const mOCS& otherFrame, eCollisionContactInfo* info)
{
    bool any = false;
    for (int i = 0; i < compound.GetChildCount(); ++i) {
        const eShape* child = compound.GetChild(i);
        if (child == nullptr) {
            continue;
        }
        mOCS childFrame;
        compound.GetChildFrame(i, compoundFrame, &childFrame);
        eCollisionContactInfo local;
        // The mesh or heightmap goes first, so part is its sub-part and the normals come back
        // pointing towards the child. The order also matters in the pair table: the row of kOther
        // is all Never, while a kOther child in second place still reaches its mirrored routine.
        if (!eCollision::CollideShapes(other, *child, part, 0, otherFrame, childFrame, &local)) {
            continue;
        }
        for (int c = 0; c < local.contactCount; ++c) {
            const int triangle = local.contacts[c].subShapes & 0xff;
            // Child 3 with triangle 18 gives 3 * 256 + 18 = 786. Both numbers are cut to 8 bits,
            // so child 259 would read as 3.
            local.contacts[c].subShapes = static_cast<unsigned short>(((i & 0xff) << 8) | triangle);
        }
        // The labels differ from contact to contact and are already written, so Gather keeps them
        // and only turns the normals.
        Gather(local, kKeepLabels, true, info);
        any = true;
    }
    // There is no fallback here: when nothing touches, info is left without contacts and without
    // an axis.
    return any;
}

} // namespace

// A contact with child 5 gets subShapes 5: 0 in the high byte for the box, the child in the low
// byte.
bool eCollision::BoxCompound(const eBoxShape& box, const eCompoundShape& compound, const mOCS& boxFrame,
                             const mOCS& compoundFrame, eCollisionContactInfo* info)
{
    return ChildrenElseAxis(box, boxFrame, compound, compoundFrame, info, ChildLabel, BoxFallback);
}

bool eCollision::CapsuleCompound(const eCapsuleShape& capsule, const eCompoundShape& compound, const mOCS& capsuleFrame,
                                 const mOCS& compoundFrame, eCollisionContactInfo* info)
{
    return ChildrenElseAxis(capsule, capsuleFrame, compound, compoundFrame, info, ChildLabel, BoxFallback);
}

// Unlike the box and capsule, the hull uses KeepLabel, so the compound's child number is not
// written into the contacts.
bool eCollision::ConvexHullCompound(const eConvexHullShape& hull, const eCompoundShape& compound, const mOCS& hullFrame,
                                    const mOCS& compoundFrame, eCollisionContactInfo* info)
{
    return ChildrenElseAxis(hull, hullFrame, compound, compoundFrame, info, KeepLabel, BoxFallback);
}

bool eCollision::SphereCompound(const eSphereShape& sphere, const eCompoundShape& compound, const mOCS& sphereFrame,
                                const mOCS& compoundFrame, eCollisionContactInfo* info)
{
    return ChildrenElseAxis(sphere, sphereFrame, compound, compoundFrame, info, ChildLabel, GJKFallback);
}

// Takes any eShape, since it serves the kinds that have no compound routine of their own.
bool eCollision::ShapeCompound(const eShape& shape, const eCompoundShape& compound, const mOCS& shapeFrame,
                               const mOCS& compoundFrame, eCollisionContactInfo* info)
{
    return ChildrenElseAxis(shape, shapeFrame, compound, compoundFrame, info, KeepLabel, GJKFallback);
}

bool eCollision::MultiSphereCompound(const eMultiSphereShape& multi, const eCompoundShape& compound,
                                     const mOCS& multiFrame, const mOCS& compoundFrame, eCollisionContactInfo* info)
{
    bool found = false;
    // Never reads past the kMaxSpheres entries, whatever the stored count says.
    const int n =
        multi.m_nSphereCount < eMultiSphereShape::kMaxSpheres ? multi.m_nSphereCount : eMultiSphereShape::kMaxSpheres;
    for (int s = 0; s < n; ++s) {
        eSphereShape sphere(nullptr);
        sphere.SetRadius(multi.m_spheres[s].GetRadius());
        mOCS frame = multiFrame;
        // The spheres sit on the frame's up axis, so only z of the centre counts: z = -0.5 moves
        // the sphere half a unit against up.
        frame.origin.AddScaled(multiFrame.up, multi.m_spheres[s].GetCenter().z);
        // EachChild stands before || found on purpose; the other way round, the first touch would
        // skip the remaining spheres. Sphere 2 on child 5 is labelled 517.
        found = EachChild(sphere, frame, compound, compoundFrame, info, [s](int i) { return s * 256 + i; }) || found;
    }
    if (found) {
        return true;
    }
    // One capsule along the same axis stands for the whole row of spheres, so a single GJK run
    // looks for an axis that holds for all of them.
    eCapsuleShape capsule(nullptr);
    capsule.SetSize(multi.m_fBoundingRadius, multi.m_fHalfLength);
    GJKFallback(capsule, multiFrame, compound, compoundFrame, info);
    return false;
}

bool eCollision::CompoundCompound(const eCompoundShape& a, const eCompoundShape& b, const mOCS& frameA,
                                  const mOCS& frameB, eCollisionContactInfo* info)
{
    bool found = false;
    for (int i = 0; i < a.GetChildCount(); ++i) {
        const eShape* child = a.GetChild(i);
        if (child == nullptr) {
            continue;
        }
        mOCS childFrame;
        a.GetChildFrame(i, frameA, &childFrame);
        // Each child of a meets all of b, again with the call before || so that no child is
        // skipped. Child 1 of a on child 4 of b is labelled 260.
        found = EachChild(*child, childFrame, b, frameB, info, [i](int j) { return i * 256 + j; }) || found;
    }
    if (found) {
        return true;
    }
    eBoxShape boxA(nullptr);
    eBoxShape boxB(nullptr);
    mOCS boxFrameA;
    mOCS boxFrameB;
    a.GetBoxShape(frameA, &boxA, &boxFrameA);
    b.GetBoxShape(frameB, &boxB, &boxFrameB);
    mVec3 axis(0.0f, 0.0f, 0.0f);
    // Here both sides are replaced by their boxes, so one test can part the compounds whatever
    // their child counts. Overlapping boxes leave info without an axis.
    if (GetSeperationAxis(&boxA, &boxB, boxFrameA, boxFrameB, &axis)) {
        RecordAxis(axis, info);
    }
    return false;
}

// part picks the mesh's triangle list and is passed on unchanged for every child.
bool eCollision::CompoundMesh(const eCompoundShape& compound, const eMeshShape& mesh, int part,
                              const mOCS& compoundFrame, const mOCS& meshFrame, eCollisionContactInfo* info)
{
    return ChildrenOn(compound, mesh, part, compoundFrame, meshFrame, info);
}

bool eCollision::CompoundHeightmap(const eCompoundShape& compound, const eHeightmapShape& heightmap, int tile,
                                   const mOCS& compoundFrame, const mOCS& heightmapFrame, eCollisionContactInfo* info)
{
    return ChildrenOn(compound, heightmap, tile, compoundFrame, heightmapFrame, info);
}
