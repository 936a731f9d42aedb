#pragma once
// What the mesh, heightmap and cast tests share: mesh shapes filled with real triangles under a box tree,
// heightmaps whose shapes can be cast against, and a brute-force cast that tests every triangle and sphere
// placed in the world without any tree, room or portal.

#include "engine/collision/queries/eRayHit.h"
#include "engine/collision/shapes/eHeightmapShape.h"
#include "engine/collision/shapes/eMeshShape.h"
#include "engine/collision/tests/CullTestSupport.h"
#include "math/mOCS.h"
#include "math/mRay.h"

#include <functional>
#include <random>
#include <vector>

class eSphereShape;

// A triangle by its corners, counter-clockwise seen from its front.
struct tTri
{
    mVec3 a;
    mVec3 b;
    mVec3 c;
};

// Fills a mesh shape with the triangles: three vertices of their own each, a plane each, every edge and corner
// flagged; lists of up to perList consecutive triangles on the surface index surfaceOf(list) (0 without one),
// each with the bounds of its triangles grown a little; a box tree of two or three children per node (chosen
// by the generator) over at most perLeaf lists per leaf. The bounding radius reaches the farthest vertex.
void FillMesh(eMeshShape* shape, const std::vector<tTri>& tris, int perList, int perLeaf, std::mt19937* random,
              const std::function<unsigned char(int list)>& surfaceOf = nullptr);
// n random triangles of sides up to size with corners inside the box.
std::vector<tTri> RandomTris(int n, const mBox& box, float size, std::mt19937* random);

// Makes the heightmap's shape castable: the template joins the instance table and the shape names it, the
// heights come from the function (in the heightmap's own space), and the template's and each tile's height
// range are the heights' own, grown a little.
void FillHeightmap(eHeightmap* heightmap, const std::function<float(float x, float y)>& height);

// The brute-force answer of a cast.
struct tBruteHit
{
    bool hit = false;
    float t = 0.0f;
    mVec3 normal{0.0f, 0.0f, 0.0f};
    const eGeom* geom = nullptr;
};

// Every piece placed in the world, each tested on its own in its frame exactly as the walks bring paths into
// shapes' frames.
class tBruteForce
{
public:
    void AddMesh(const eGeom* geom, const eMeshShape* shape, const mOCS& frame);
    void AddHeightmap(const eGeom* geom, const eHeightmapShape* shape, const mOCS& frame);
    void AddSphere(const eGeom* geom, const eSphereShape* shape, const mOCS& frame);

    // The nearest front-face hit of the ray within its length.
    tBruteHit Ray(const mRay& ray) const;
    // The nearest touch of a sphere of the radius moved along the path.
    tBruteHit Sphere(const mRay& path, float radius) const;

private:
    struct Piece
    {
        const eGeom* geom;
        const eShape* shape;
        mOCS frame;
    };
    std::vector<Piece> m_pieces;
};
