// The pair table: which routine collides two shapes, by their kinds. Every pair routine takes its two classes in
// the order of its name and stands in that cell; the mirrored cell swaps the shapes, parts and frames, runs the
// same routine and turns the normals round, so that the contacts' normals always point from the first shape
// towards the second.

#include "engine/collision/narrow/eCollision.h"
#include "engine/collision/shapes/eBoxShape.h"
#include "engine/collision/shapes/eCapsuleShape.h"
#include "engine/collision/shapes/eCompoundShape.h"
#include "engine/collision/shapes/eConvexHullShape.h"
#include "engine/collision/shapes/eHeightmapShape.h"
#include "engine/collision/shapes/eMeshShape.h"
#include "engine/collision/shapes/eMultiSphereShape.h"
#include "engine/collision/shapes/eSphereShape.h"

namespace {

using PairFunc = eCollision::PairFunc;

// A pair routine as a cell: the shapes cast to the routine's classes, which their kinds guarantee.
template <auto Routine> struct tCell;

template <class A, class B, bool (*Routine)(const A&, const B&, const mOCS&, const mOCS&, eCollisionContactInfo*)>
struct tCell<Routine>
{
    static bool Call(const eShape& a, const eShape& b, int, int, const mOCS& frameA, const mOCS& frameB,
                     eCollisionContactInfo* info)
    {
        return Routine(static_cast<const A&>(a), static_cast<const B&>(b), frameA, frameB, info);
    }
};

// The mesh and heightmap routines take the sub-part (triangle list or tile) of the mesh or heightmap, always
// their second shape.
template <class A, class B, bool (*Routine)(const A&, const B&, int, const mOCS&, const mOCS&, eCollisionContactInfo*)>
struct tCell<Routine>
{
    static bool Call(const eShape& a, const eShape& b, int, int partB, const mOCS& frameA, const mOCS& frameB,
                     eCollisionContactInfo* info)
    {
        return Routine(static_cast<const A&>(a), static_cast<const B&>(b), partB, frameA, frameB, info);
    }
};

// The mirrored cell: the routine with the shapes exchanged, its normals turned round when it answers true.
template <PairFunc Forward>
bool Mirrored(const eShape& a, const eShape& b, int partA, int partB, const mOCS& frameA, const mOCS& frameB,
              eCollisionContactInfo* info)
{
    if (!Forward(b, a, partB, partA, frameB, frameA, info)) {
        return false;
    }
    info->NegateNormals();
    return true;
}

// Convex shapes without a routine for each other meet in the generic routine. It is given the second shape
// first in either order, which makes its normals point from the first shape towards the second.
bool GenericConvex(const eShape& a, const eShape& b, int, int, const mOCS& frameA, const mOCS& frameB,
                   eCollisionContactInfo* info)
{
    return eCollision::GenericConvexCollide(&b, &a, frameB, frameA, info);
}

// Meshes and heightmaps never meet each other, and a shape of no kind of its own never starts a pair.
bool Never(const eShape&, const eShape&, int, int, const mOCS&, const mOCS&, eCollisionContactInfo*)
{
    return false;
}

struct tPairTable
{
    PairFunc cells[eShape::kNumKinds][eShape::kNumKinds] = {};
};

// The routine in the cell of its two kinds and, for two different kinds, its mirror in the other.
template <auto Routine> constexpr void Register(tPairTable& table, eShape::eKind a, eShape::eKind b)
{
    table.cells[a][b] = &tCell<Routine>::Call;
    if (a != b) {
        table.cells[b][a] = &Mirrored<&tCell<Routine>::Call>;
    }
}

constexpr tPairTable MakePairTable()
{
    tPairTable table;
    for (auto& row : table.cells) {
        for (PairFunc& cell : row) {
            cell = GenericConvex;
        }
    }
    for (const eShape::eKind shape : {eShape::kCylinder, eShape::kOther}) {
        Register<eCollision::ShapeMultiSphere>(table, shape, eShape::kMultiSphere);
        Register<eCollision::ShapeCompound>(table, shape, eShape::kCompound);
        Register<eCollision::ShapeMesh>(table, shape, eShape::kMesh);
        Register<eCollision::ShapeHeightmap>(table, shape, eShape::kHeightmap);
    }

    Register<eCollision::BoxBox>(table, eShape::kBox, eShape::kBox);
    Register<eCollision::BoxSphere>(table, eShape::kBox, eShape::kSphere);
    Register<eCollision::BoxMultiSphere>(table, eShape::kBox, eShape::kMultiSphere);
    Register<eCollision::BoxCapsule>(table, eShape::kBox, eShape::kCapsule);
    Register<eCollision::BoxConvexHull>(table, eShape::kBox, eShape::kConvexHull);
    Register<eCollision::BoxCompound>(table, eShape::kBox, eShape::kCompound);
    Register<eCollision::BoxMesh>(table, eShape::kBox, eShape::kMesh);
    Register<eCollision::BoxHeightmap>(table, eShape::kBox, eShape::kHeightmap);

    Register<eCollision::SphereSphere>(table, eShape::kSphere, eShape::kSphere);
    Register<eCollision::SphereMultiSphere>(table, eShape::kSphere, eShape::kMultiSphere);
    Register<eCollision::SphereCapsule>(table, eShape::kSphere, eShape::kCapsule);
    Register<eCollision::SphereConvexHull>(table, eShape::kSphere, eShape::kConvexHull);
    Register<eCollision::SphereCompound>(table, eShape::kSphere, eShape::kCompound);
    Register<eCollision::SphereMesh>(table, eShape::kSphere, eShape::kMesh);
    Register<eCollision::SphereHeightmap>(table, eShape::kSphere, eShape::kHeightmap);

    Register<eCollision::MultiSphereMultiSphere>(table, eShape::kMultiSphere, eShape::kMultiSphere);
    Register<eCollision::MultiSphereCapsule>(table, eShape::kMultiSphere, eShape::kCapsule);
    Register<eCollision::MultiSphereConvexHull>(table, eShape::kMultiSphere, eShape::kConvexHull);
    Register<eCollision::MultiSphereCompound>(table, eShape::kMultiSphere, eShape::kCompound);
    Register<eCollision::MultiSphereMesh>(table, eShape::kMultiSphere, eShape::kMesh);
    Register<eCollision::MultiSphereHeightmap>(table, eShape::kMultiSphere, eShape::kHeightmap);

    Register<eCollision::CapsuleCapsule>(table, eShape::kCapsule, eShape::kCapsule);
    Register<eCollision::CapsuleConvexHull>(table, eShape::kCapsule, eShape::kConvexHull);
    Register<eCollision::CapsuleCompound>(table, eShape::kCapsule, eShape::kCompound);
    Register<eCollision::CapsuleMesh>(table, eShape::kCapsule, eShape::kMesh);
    Register<eCollision::CapsuleHeightmap>(table, eShape::kCapsule, eShape::kHeightmap);

    Register<eCollision::ConvexHullConvexHull>(table, eShape::kConvexHull, eShape::kConvexHull);
    Register<eCollision::ConvexHullCompound>(table, eShape::kConvexHull, eShape::kCompound);
    Register<eCollision::ConvexHullMesh>(table, eShape::kConvexHull, eShape::kMesh);
    Register<eCollision::ConvexHullHeightmap>(table, eShape::kConvexHull, eShape::kHeightmap);

    Register<eCollision::CompoundCompound>(table, eShape::kCompound, eShape::kCompound);
    Register<eCollision::CompoundMesh>(table, eShape::kCompound, eShape::kMesh);
    Register<eCollision::CompoundHeightmap>(table, eShape::kCompound, eShape::kHeightmap);

    for (const eShape::eKind a : {eShape::kMesh, eShape::kHeightmap}) {
        for (const eShape::eKind b : {eShape::kMesh, eShape::kHeightmap}) {
            table.cells[a][b] = Never;
        }
    }
    for (PairFunc& cell : table.cells[eShape::kOther]) {
        cell = Never;
    }
    return table;
}

constexpr tPairTable kPairTable = MakePairTable();

} // namespace

eCollision::PairFunc eCollision::GetPairFunc(eShape::eKind a, eShape::eKind b)
{
    return kPairTable.cells[a][b];
}

bool eCollision::CollideShapes(const eShape& a, const eShape& b, int partA, int partB, const mOCS& frameA,
                               const mOCS& frameB, eCollisionContactInfo* info)
{
    return kPairTable.cells[a.GetKind()][b.GetKind()](a, b, partA, partB, frameA, frameB, info);
}
