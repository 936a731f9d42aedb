/*
 * Steps over a mesh's data block and routes shape pairs to the collision routines, while its own
 * ray, sphere and contact queries find nothing. A pair is resolved in two calls: the untyped
 * Collide passes itself to the other shape, which picks the overload for a mesh, and the typed
 * overloads here serve the opposite order. Volume, inertia and extents are fixed answers that do
 * not look at the box tree.
 */
#include "engine/collision/eMeshShape.h"

#include "core/files/cReadBlock.h"
#include "engine/collision/eCollision.h"
#include "engine/collision/eSphereShape.h"
#include "math/mBox.h"
#include "math/mOCS.h"

SNOW_DEFINE_TYPE(eMeshShape, eShape, 556)

bool eMeshShape::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 1);
    // Validity is taken from the block as opened, before skipping moves the file on. The tree
    // arrays are not touched, so they keep what they held.
    const bool valid = block.IsValid();
    block.Skip();
    return valid;
}

void eMeshShape::AssignCopy(const cBase* source)
{
    const eMeshShape* other = dcast<const eMeshShape*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    eShape::operator=(*other);
    // Nodes and lists refer to each other and to the boxes by index, so the three arrays are only
    // meaningful when copied together.
    m_boxes = other->m_boxes;
    m_nodes = other->m_nodes;
    m_triLists = other->m_triLists;
}

bool eMeshShape::CastRay(const mRay&, const eCollisionInfo&, mVec3*, mVec3*, float*) const
{
    return false;
}

bool eMeshShape::CastSphere(const mSphere&, const mCollideInfo&, const eCollisionInfo&, mVec3*, mVec3*, float*) const
{
    return false;
}

bool eMeshShape::GetSweptContacts(int, const mSphere*, const mCollideInfo*, const eCollisionInfo&,
                                  eContactCollector*) const
{
    return false;
}

bool eMeshShape::GetEmbedContacts(int, const mSphere*, const eCollisionInfo&, eContactCollector*) const
{
    return false;
}

void eMeshShape::GetAABB(mBox* box, const mOCS& frame) const
{
    // Both corners are set to one point, giving a box of zero size that still has a place in the
    // world.
    box->min = frame.origin;
    box->max = frame.origin;
}

bool eMeshShape::Collide(const eShape* other, int a, int b, const mOCS& frameA, const mOCS& frameB,
                         eCollisionContactInfo* info) const
{
    // Here this has the static type eMeshShape, which selects the other shape's mesh overload.
    // Sub-parts and frames must swap along with the shapes: parts (7, 2) with frames (A, B) become
    // (2, 7) with (B, A).
    return other->Collide(this, b, a, frameB, frameA, info);
}

bool eMeshShape::Collide(const eBoxShape* other, int a, int, const mOCS& frameA, const mOCS& frameB,
                         eCollisionContactInfo* info) const
{
    // The mesh is the first shape of this call, so a is its sub-part and frameA its frame. The
    // routine takes the other shape first, hence frameB before frameA; the other shape's sub-part
    // is not passed on.
    return eCollision::BoxMesh(*other, *this, a, frameB, frameA, info);
}

bool eMeshShape::Collide(const eSphereShape* other, int a, int, const mOCS& frameA, const mOCS& frameB,
                         eCollisionContactInfo* info) const
{
    return eCollision::SphereMesh(*other, *this, a, frameB, frameA, info);
}

bool eMeshShape::Collide(const eMultiSphereShape* other, int a, int, const mOCS& frameA, const mOCS& frameB,
                         eCollisionContactInfo* info) const
{
    return eCollision::MultiSphereMesh(*other, *this, a, frameB, frameA, info);
}

bool eMeshShape::Collide(const eCapsuleShape* other, int a, int, const mOCS& frameA, const mOCS& frameB,
                         eCollisionContactInfo* info) const
{
    return eCollision::CapsuleMesh(*other, *this, a, frameB, frameA, info);
}

bool eMeshShape::Collide(const eCylinderShape* other, int a, int, const mOCS& frameA, const mOCS& frameB,
                         eCollisionContactInfo* info) const
{
    // A cylinder goes through the routine for a general shape, so it is handed over as an eShape.
    return eCollision::ShapeMesh(*AsShape(other), *this, a, frameB, frameA, info);
}

bool eMeshShape::Collide(const eConvexHullShape* other, int a, int, const mOCS& frameA, const mOCS& frameB,
                         eCollisionContactInfo* info) const
{
    return eCollision::ConvexHullMesh(*other, *this, a, frameB, frameA, info);
}

bool eMeshShape::Collide(const eCompoundShape* other, int a, int, const mOCS& frameA, const mOCS& frameB,
                         eCollisionContactInfo* info) const
{
    return eCollision::CompoundMesh(*other, *this, a, frameB, frameA, info);
}

bool eMeshShape::Collide(const eMeshShape*, int, int, const mOCS&, const mOCS&, eCollisionContactInfo*) const
{
    // The untyped overload of one mesh lands here on the other, which ends the dispatch with info
    // unwritten.
    return false;
}

bool eMeshShape::Collide(const eHeightmapShape*, int, int, const mOCS&, const mOCS&, eCollisionContactInfo*) const
{
    return false;
}

void eMeshShape::GetInertialTensor(float, mVec3* out) const
{
    out->Set(0.0f, 0.0f, 0.0f);
}

float eMeshShape::GetVolume() const
{
    return 0.0f;
}

void eMeshShape::GetProjectedMinMax(const mVec3& axis, const mOCS& frame, float* min, float* max) const
{
    // The extent has no width, in keeping with the point-sized box of GetAABB.
    const float d = frame.origin.Dot(axis);
    *min = d;
    *max = d;
}
