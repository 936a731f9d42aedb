// The shape-pair routines that are not built yet: each answers that the shapes do not touch and leaves the
// contact info as it was.

#include "engine/collision/eCollision.h"

// The false result comes without a separating axis: separated keeps the value the caller cleared
// it to, so separatingAxis must not be read on the strength of the return value alone.
bool eCollision::SphereCompound(const eSphereShape&, const eCompoundShape&, const mOCS&, const mOCS&,
                                eCollisionContactInfo*)
{
    return false;
}

bool eCollision::MultiSphereCompound(const eMultiSphereShape&, const eCompoundShape&, const mOCS&, const mOCS&,
                                     eCollisionContactInfo*)
{
    return false;
}

bool eCollision::BoxCompound(const eBoxShape&, const eCompoundShape&, const mOCS&, const mOCS&, eCollisionContactInfo*)
{
    return false;
}

bool eCollision::CapsuleCompound(const eCapsuleShape&, const eCompoundShape&, const mOCS&, const mOCS&,
                                 eCollisionContactInfo*)
{
    return false;
}

bool eCollision::ConvexHullCompound(const eConvexHullShape&, const eCompoundShape&, const mOCS&, const mOCS&,
                                    eCollisionContactInfo*)
{
    return false;
}

// The mesh part number is not read, so the answer is the same for each part of the mesh.
bool eCollision::CompoundMesh(const eCompoundShape&, const eMeshShape&, int, const mOCS&, const mOCS&,
                              eCollisionContactInfo*)
{
    return false;
}

// As with a mesh part, the tile number has no effect on the answer.
bool eCollision::CompoundHeightmap(const eCompoundShape&, const eHeightmapShape&, int, const mOCS&, const mOCS&,
                                   eCollisionContactInfo*)
{
    return false;
}

// Takes the first shape as a plain eShape and answers alike whatever its kind.
bool eCollision::ShapeCompound(const eShape&, const eCompoundShape&, const mOCS&, const mOCS&, eCollisionContactInfo*)
{
    return false;
}
