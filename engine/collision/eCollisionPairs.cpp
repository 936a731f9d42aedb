// The shape-pair routines that are not built yet: each answers that the shapes do not touch and leaves the
// contact info as it was.

#include "engine/collision/eCollision.h"

bool eCollision::BoxSphere(const eBoxShape&, const eSphereShape&, const mOCS&, const mOCS&, eCollisionContactInfo*)
{
    return false;
}

bool eCollision::SphereSphere(const eSphereShape&, const eSphereShape&, const mOCS&, const mOCS&,
                              eCollisionContactInfo*)
{
    return false;
}

bool eCollision::SphereMultiSphere(const eSphereShape&, const eMultiSphereShape&, const mOCS&, const mOCS&,
                                   eCollisionContactInfo*)
{
    return false;
}

bool eCollision::SphereCapsule(const eSphereShape&, const eCapsuleShape&, const mOCS&, const mOCS&,
                               eCollisionContactInfo*)
{
    return false;
}

bool eCollision::SphereConvexHull(const eSphereShape&, const eConvexHullShape&, const mOCS&, const mOCS&,
                                  eCollisionContactInfo*)
{
    return false;
}

bool eCollision::SphereCompound(const eSphereShape&, const eCompoundShape&, const mOCS&, const mOCS&,
                                eCollisionContactInfo*)
{
    return false;
}

bool eCollision::BoxMesh(const eBoxShape&, const eMeshShape&, int, const mOCS&, const mOCS&, eCollisionContactInfo*)
{
    return false;
}

bool eCollision::SphereMesh(const eSphereShape&, const eMeshShape&, int, const mOCS&, const mOCS&,
                            eCollisionContactInfo*)
{
    return false;
}

bool eCollision::MultiSphereMesh(const eMultiSphereShape&, const eMeshShape&, int, const mOCS&, const mOCS&,
                                 eCollisionContactInfo*)
{
    return false;
}

bool eCollision::CapsuleMesh(const eCapsuleShape&, const eMeshShape&, int, const mOCS&, const mOCS&,
                             eCollisionContactInfo*)
{
    return false;
}

bool eCollision::ConvexHullMesh(const eConvexHullShape&, const eMeshShape&, int, const mOCS&, const mOCS&,
                                eCollisionContactInfo*)
{
    return false;
}

bool eCollision::CompoundMesh(const eCompoundShape&, const eMeshShape&, int, const mOCS&, const mOCS&,
                              eCollisionContactInfo*)
{
    return false;
}

bool eCollision::BoxHeightmap(const eBoxShape&, const eHeightmapShape&, int, const mOCS&, const mOCS&,
                              eCollisionContactInfo*)
{
    return false;
}

bool eCollision::SphereHeightmap(const eSphereShape&, const eHeightmapShape&, int, const mOCS&, const mOCS&,
                                 eCollisionContactInfo*)
{
    return false;
}

bool eCollision::MultiSphereHeightmap(const eMultiSphereShape&, const eHeightmapShape&, int, const mOCS&, const mOCS&,
                                      eCollisionContactInfo*)
{
    return false;
}

bool eCollision::CapsuleHeightmap(const eCapsuleShape&, const eHeightmapShape&, int, const mOCS&, const mOCS&,
                                  eCollisionContactInfo*)
{
    return false;
}

bool eCollision::ConvexHullHeightmap(const eConvexHullShape&, const eHeightmapShape&, int, const mOCS&, const mOCS&,
                                     eCollisionContactInfo*)
{
    return false;
}

bool eCollision::CompoundHeightmap(const eCompoundShape&, const eHeightmapShape&, int, const mOCS&, const mOCS&,
                                   eCollisionContactInfo*)
{
    return false;
}

bool eCollision::ShapeMultiSphere(const eShape&, const eMultiSphereShape&, const mOCS&, const mOCS&,
                                  eCollisionContactInfo*)
{
    return false;
}

bool eCollision::ShapeCompound(const eShape&, const eCompoundShape&, const mOCS&, const mOCS&, eCollisionContactInfo*)
{
    return false;
}

bool eCollision::ShapeMesh(const eShape&, const eMeshShape&, int, const mOCS&, const mOCS&, eCollisionContactInfo*)
{
    return false;
}

bool eCollision::ShapeHeightmap(const eShape&, const eHeightmapShape&, int, const mOCS&, const mOCS&,
                                eCollisionContactInfo*)
{
    return false;
}
