#pragma once
// The narrow phase: static functions that decide whether two shapes overlap and turn the features they show
// each other into contact points. A pair of shapes reaches its routine through the pair table, by the two
// shapes' kinds. Pair routines find a normal and a depth, ask each shape for its support feature against that
// normal and hand both to GenerateContacts, which picks a feature routine by the two feature kinds. Shapes
// without a routine of their own go through GJK and EPA on their support points.

#include "engine/collision/narrow/eCollisionContactInfo.h"
#include "engine/collision/narrow/eCollisionSupport.h"
#include "engine/collision/shapes/eShape.h"

class eBoxShape;
class eCapsuleShape;
class eCollisionContactInfo;
class eCompoundShape;
class eConvexHullShape;
class eHeightmapShape;
class eMeshShape;
class eMultiSphereShape;
class eSphereShape;
class mOCS;
class mPlane;
class mTriangle;
class mVec3;

class eCollision
{
public:
    // Contact points between feature a and feature b written to results (room for 32); their number.
    using ContactFunc = int (*)(const eCollisionSupport* a, const eCollisionSupport* b, eContactResult* results);

    static constexpr int kMaxResults = 32;
    static constexpr int kGJKIterations = 100;
    static constexpr int kEPAIterations = 100;
    // Box-hull and hull-hull pairs with more candidate axes than this go to GenericConvexCollide.
    static constexpr int kMaxAxisTests = 24;

    // Feature routines by [kind of the first feature][kind of the second]; only cells whose first kind is not
    // above the second are filled, GenerateContacts mirrors the others.
    static ContactFunc s_contactFunc[eCollisionSupport::kNumKinds][eCollisionSupport::kNumKinds];

    // Fills s_contactFunc (engine start-up).
    static void InitContactFunctions();

    // A cell of the pair table: shape a (sub-part partA, at frameA) against shape b (sub-part partB, at frameB);
    // appends contacts whose normals point from a towards b and answers whether the shapes touch.
    using PairFunc = bool (*)(const eShape& a, const eShape& b, int partA, int partB, const mOCS& frameA,
                              const mOCS& frameB, eCollisionContactInfo* info);
    // The pair table's cell for a first shape of kind a and a second of kind b; never null. The table is built
    // once, at compile time: each pair routine in its own cell, its mirrored cell the same routine with the
    // shapes exchanged and the normals turned round.
    static PairFunc GetPairFunc(eShape::eKind a, eShape::eKind b);
    // The pair test of any two shapes: their cell of the pair table.
    static bool CollideShapes(const eShape& a, const eShape& b, int partA, int partB, const mOCS& frameA,
                              const mOCS& frameB, eCollisionContactInfo* info);

    // One candidate axis of a separating-axis test with the shapes' intervals [minA, maxA] and [minB, maxB]
    // along it. False when the intervals are apart: the axis, normalised, is recorded in info. With keepBest,
    // an overlap smaller than *bestDepth replaces it and *bestAxis (pointing from the first shape towards the
    // second); ties keep the earlier axis.
    static bool TestSeperationAxis(float minA, float maxA, float minB, float maxB, const mVec3& axis, float* bestDepth,
                                   mVec3* bestAxis, eCollisionContactInfo* info, bool keepBest);
    // Appends the contacts between features a and b to info with the normal and depth, while it has room. With
    // transform, the features are in frame's space and the contacts are carried into its parent space. A
    // feature that names fewer vertices than its kind is made of (a shape that gave none) makes no contacts.
    static void GenerateContacts(eCollisionSupport* a, eCollisionSupport* b, eCollisionContactInfo* info,
                                 const mVec3& normal, float depth, bool transform, const mOCS& frame);

    // The feature routines of s_contactFunc.
    static int GetPointPointContacts(const eCollisionSupport* a, const eCollisionSupport* b, eContactResult* out);
    static int GetPointEdgeContacts(const eCollisionSupport* a, const eCollisionSupport* b, eContactResult* out);
    static int GetPointTriContacts(const eCollisionSupport* a, const eCollisionSupport* b, eContactResult* out);
    static int GetPointFaceContacts(const eCollisionSupport* a, const eCollisionSupport* b, eContactResult* out);
    static int GetPointCircleContacts(const eCollisionSupport* a, const eCollisionSupport* b, eContactResult* out);
    static int GetEdgeEdgeContacts(const eCollisionSupport* a, const eCollisionSupport* b, eContactResult* out);
    static int GetEdgeTriContacts(const eCollisionSupport* a, const eCollisionSupport* b, eContactResult* out);
    static int GetEdgeFaceContacts(const eCollisionSupport* a, const eCollisionSupport* b, eContactResult* out);
    static int GetEdgeCircleContacts(const eCollisionSupport* a, const eCollisionSupport* b, eContactResult* out);
    static int GetTriTriContacts(const eCollisionSupport* a, const eCollisionSupport* b, eContactResult* out);
    static int GetTriFaceContacts(const eCollisionSupport* a, const eCollisionSupport* b, eContactResult* out);
    static int GetTriCircleContacts(const eCollisionSupport* a, const eCollisionSupport* b, eContactResult* out);
    static int GetFaceFaceContacts(const eCollisionSupport* a, const eCollisionSupport* b, eContactResult* out);
    static int GetFaceCircleContacts(const eCollisionSupport* a, const eCollisionSupport* b, eContactResult* out);
    static int GetCircleCircleContacts(const eCollisionSupport* a, const eCollisionSupport* b, eContactResult* out);

    // Clips the incident edge, triangle or face against the side planes of the reference triangle or face
    // whose bits are set in edgeMask, and projects what is left onto the reference plane: pointA on the
    // reference, pointB on the incident. At most 32 results.
    static int Clip(const eCollisionSupport* reference, const eCollisionSupport* incident, eContactResult* out,
                    unsigned int edgeMask);
    // The overlap of a triangle or face with a disc: polygon corners inside the disc, edge crossings of its rim
    // (edges enabled by edgeMask) and rim points inside the polygon. At most 32 results.
    static int ClipCircle(const eCollisionSupport* polygon, const eCollisionSupport* circle, eContactResult* out,
                          unsigned int edgeMask);
    // The line rayStart + t rayDir (rayDir unit) against the infinite cylinder of the radius around the axis;
    // false when it passes outside or runs parallel to the axis, else the entry and exit parameters.
    static bool IntersectCylinder(const mVec3& axisDir, const mVec3& axisPoint, float radius, const mVec3& rayStart,
                                  const mVec3& rayDir, float* entry, float* exit);

    // The point of the Minkowski difference a - b furthest along dir (normalised first unless zero).
    static void GJKGetSupport(const mVec3& dir, const eShape* a, const eShape* b, const mOCS& frameA,
                              const mOCS& frameB, mVec3* out);
    // Whether a - b contains the origin, found with GJK. simplexOut (room for four) and simplexCountOut receive
    // the final simplex; vOut the search vector of a separating exit (from a towards b), else zero. In
    // distance mode the search runs until it stops improving and vOut holds the closest point of a - b found.
    static bool GJK(const eShape* a, const eShape* b, const mOCS& frameA, const mOCS& frameB, bool distanceMode,
                    int maxIterations, mVec3* simplexOut, mVec3* vOut, int* simplexCountOut, int* iterationsOut);
    // The triangle simplex rule: keeps the feature nearest the origin and points v at it.
    static void UpdateSimplexTri(mVec3* simplex, int* count, mVec3* v);
    // The tetrahedron rule: true when the origin is enclosed, else reduces the simplex like the triangle rule.
    static bool UpdateSimplexTetra(mVec3* simplex, int* count, mVec3* v);
    // One face of the tetrahedron rule: true when the origin lies in front of the face A, P1, P2 (edges e1 =
    // P1 - A, e2 = P2 - A); its closest point improves *best, result and v when nearer.
    static bool UpdateClosestTri(const mVec3& e1, const mVec3& e2, const mVec3& a, const mVec3& p1, const mVec3& p2,
                                 const mVec3& ao, float* best, mVec3* result, int* resultCount, mVec3* v);
    // Distance mode's progress test on simplex[0 .. count - 1] and the new point simplex[count]: the closest
    // point of the old feature improves *best and *closest; true when the new point added nothing.
    static bool UpdateDistance(float* bestSquaredDistance, int count, const mVec3* simplex, mVec3* closest);
    // A separating direction (from a towards b, not normalised) for two shapes that are apart.
    static bool GetSeperationAxis(const eShape* a, const eShape* b, const mOCS& frameA, const mOCS& frameB,
                                  mVec3* axis);
    // The pair test of shapes that only answer support queries: GJK, then EPA and contacts from the support
    // features. Normals point from b towards a; pointA and featureA belong to a.
    static bool GenericConvexCollide(const eShape* a, const eShape* b, const mOCS& frameA, const mOCS& frameB,
                                     eCollisionContactInfo* info);

    // Penetration of two overlapping shapes from the tetrahedron GJK returned: the normal (from a towards b)
    // and depth of the face of a - b nearest the origin. Up to maxTriangles faces of the final polytope go to
    // triangles when it is given. Not reentrant: one polytope serves every call.
    static void EPA(const eShape* a, const eShape* b, const mOCS& frameA, const mOCS& frameB, const mVec3* simplex,
                    mVec3* normal, float* depth, int maxIterations, int maxTriangles, mTriangle* triangles,
                    int* iterations);

    // Shape-pair routines. Each takes its two shapes and their frames in the order of its name (a mesh or
    // heightmap routine also that shape's sub-part), appends contacts whose normals point from the first
    // shape towards the second, and answers whether the shapes touch.
    static bool BoxBox(const eBoxShape& a, const eBoxShape& b, const mOCS& frameA, const mOCS& frameB,
                       eCollisionContactInfo* info);
    static bool BoxSphere(const eBoxShape& box, const eSphereShape& sphere, const mOCS& boxFrame,
                          const mOCS& sphereFrame, eCollisionContactInfo* info);
    static bool BoxCapsule(const eBoxShape& box, const eCapsuleShape& capsule, const mOCS& boxFrame,
                           const mOCS& capsuleFrame, eCollisionContactInfo* info);
    static bool BoxCompound(const eBoxShape& box, const eCompoundShape& compound, const mOCS& boxFrame,
                            const mOCS& compoundFrame, eCollisionContactInfo* info);
    static bool SphereSphere(const eSphereShape& a, const eSphereShape& b, const mOCS& frameA, const mOCS& frameB,
                             eCollisionContactInfo* info);
    static bool SphereMultiSphere(const eSphereShape& sphere, const eMultiSphereShape& multi, const mOCS& sphereFrame,
                                  const mOCS& multiFrame, eCollisionContactInfo* info);
    static bool SphereCapsule(const eSphereShape& sphere, const eCapsuleShape& capsule, const mOCS& sphereFrame,
                              const mOCS& capsuleFrame, eCollisionContactInfo* info);
    static bool SphereConvexHull(const eSphereShape& sphere, const eConvexHullShape& hull, const mOCS& sphereFrame,
                                 const mOCS& hullFrame, eCollisionContactInfo* info);
    static bool SphereCompound(const eSphereShape& sphere, const eCompoundShape& compound, const mOCS& sphereFrame,
                               const mOCS& compoundFrame, eCollisionContactInfo* info);
    static bool BoxMultiSphere(const eBoxShape& box, const eMultiSphereShape& multi, const mOCS& boxFrame,
                               const mOCS& multiFrame, eCollisionContactInfo* info);
    static bool MultiSphereMultiSphere(const eMultiSphereShape& a, const eMultiSphereShape& b, const mOCS& frameA,
                                       const mOCS& frameB, eCollisionContactInfo* info);
    static bool MultiSphereCapsule(const eMultiSphereShape& multi, const eCapsuleShape& capsule, const mOCS& multiFrame,
                                   const mOCS& capsuleFrame, eCollisionContactInfo* info);
    static bool MultiSphereConvexHull(const eMultiSphereShape& multi, const eConvexHullShape& hull,
                                      const mOCS& multiFrame, const mOCS& hullFrame, eCollisionContactInfo* info);
    static bool MultiSphereCompound(const eMultiSphereShape& multi, const eCompoundShape& compound,
                                    const mOCS& multiFrame, const mOCS& compoundFrame, eCollisionContactInfo* info);
    static bool CapsuleCapsule(const eCapsuleShape& a, const eCapsuleShape& b, const mOCS& frameA, const mOCS& frameB,
                               eCollisionContactInfo* info);
    static bool CapsuleCompound(const eCapsuleShape& capsule, const eCompoundShape& compound, const mOCS& capsuleFrame,
                                const mOCS& compoundFrame, eCollisionContactInfo* info);
    // A box against a hull of more than 24 candidate axes, and two hulls of more, go to GenericConvexCollide
    // with the hull (the second hull) first: its normals still point from the box (the first hull) towards
    // the hull, and the contacts' pointA lies on the hull.
    static bool BoxConvexHull(const eBoxShape& box, const eConvexHullShape& hull, const mOCS& boxFrame,
                              const mOCS& hullFrame, eCollisionContactInfo* info);
    static bool CapsuleConvexHull(const eCapsuleShape& capsule, const eConvexHullShape& hull, const mOCS& capsuleFrame,
                                  const mOCS& hullFrame, eCollisionContactInfo* info);
    static bool ConvexHullConvexHull(const eConvexHullShape& a, const eConvexHullShape& b, const mOCS& frameA,
                                     const mOCS& frameB, eCollisionContactInfo* info);
    static bool ConvexHullCompound(const eConvexHullShape& hull, const eCompoundShape& compound, const mOCS& hullFrame,
                                   const mOCS& compoundFrame, eCollisionContactInfo* info);

    // Separating-axis tests of a shape against one triangle (corners tri, plane), all in one space with the
    // shape at frame. Each writes the unit edge directions tri[i] - tri[i + 1] into edges as it reaches them,
    // keeps the least overlap in *depth and *axis (from the shape towards the triangle) and answers false at
    // the first separating axis, recorded in info. Box: the box's own intervals on its axes in lower and upper.
    // Capsule: its segment ends, end 0 up the frame's third row. Hull: its face normals and edge directions in
    // the common space.
    static bool SphereTriangle(const mVec3* tri, mVec3* edges, const mPlane& plane, const eSphereShape& sphere,
                               const mOCS& frame, float* depth, mVec3* axis, eCollisionContactInfo* info);
    static bool BoxTriangle(const mVec3* tri, mVec3* edges, const mPlane& plane, const eBoxShape& box,
                            const mOCS& frame, const float* lower, const float* upper, float* depth, mVec3* axis,
                            eCollisionContactInfo* info);
    static bool CapsuleTriangle(const mVec3* tri, mVec3* edges, const mPlane& plane, const eCapsuleShape& capsule,
                                const mOCS& frame, const mVec3* ends, float* depth, mVec3* axis,
                                eCollisionContactInfo* info);
    static bool ConvexHullTriangle(const mVec3* tri, mVec3* edges, const mPlane& plane, const eConvexHullShape& hull,
                                   const mOCS& frame, int faceCount, int edgeCount, const mVec3* faceNormals,
                                   const mVec3* edgeDirections, float* depth, mVec3* axis, eCollisionContactInfo* info);

    static bool CompoundCompound(const eCompoundShape& a, const eCompoundShape& b, const mOCS& frameA,
                                 const mOCS& frameB, eCollisionContactInfo* info);

    static bool BoxMesh(const eBoxShape& box, const eMeshShape& mesh, int part, const mOCS& boxFrame,
                        const mOCS& meshFrame, eCollisionContactInfo* info);
    static bool SphereMesh(const eSphereShape& sphere, const eMeshShape& mesh, int part, const mOCS& sphereFrame,
                           const mOCS& meshFrame, eCollisionContactInfo* info);
    static bool MultiSphereMesh(const eMultiSphereShape& multi, const eMeshShape& mesh, int part,
                                const mOCS& multiFrame, const mOCS& meshFrame, eCollisionContactInfo* info);
    static bool CapsuleMesh(const eCapsuleShape& capsule, const eMeshShape& mesh, int part, const mOCS& capsuleFrame,
                            const mOCS& meshFrame, eCollisionContactInfo* info);
    static bool ConvexHullMesh(const eConvexHullShape& hull, const eMeshShape& mesh, int part, const mOCS& hullFrame,
                               const mOCS& meshFrame, eCollisionContactInfo* info);
    static bool CompoundMesh(const eCompoundShape& compound, const eMeshShape& mesh, int part,
                             const mOCS& compoundFrame, const mOCS& meshFrame, eCollisionContactInfo* info);

    static bool BoxHeightmap(const eBoxShape& box, const eHeightmapShape& heightmap, int tile, const mOCS& boxFrame,
                             const mOCS& heightmapFrame, eCollisionContactInfo* info);
    static bool SphereHeightmap(const eSphereShape& sphere, const eHeightmapShape& heightmap, int tile,
                                const mOCS& sphereFrame, const mOCS& heightmapFrame, eCollisionContactInfo* info);
    static bool MultiSphereHeightmap(const eMultiSphereShape& multi, const eHeightmapShape& heightmap, int tile,
                                     const mOCS& multiFrame, const mOCS& heightmapFrame, eCollisionContactInfo* info);
    static bool CapsuleHeightmap(const eCapsuleShape& capsule, const eHeightmapShape& heightmap, int tile,
                                 const mOCS& capsuleFrame, const mOCS& heightmapFrame, eCollisionContactInfo* info);
    static bool ConvexHullHeightmap(const eConvexHullShape& hull, const eHeightmapShape& heightmap, int tile,
                                    const mOCS& hullFrame, const mOCS& heightmapFrame, eCollisionContactInfo* info);
    static bool CompoundHeightmap(const eCompoundShape& compound, const eHeightmapShape& heightmap, int tile,
                                  const mOCS& compoundFrame, const mOCS& heightmapFrame, eCollisionContactInfo* info);

    // The routines shared by the pairs without a routine of their own report normals from their first shape
    // towards their second.
    static bool ShapeMultiSphere(const eShape& shape, const eMultiSphereShape& multi, const mOCS& shapeFrame,
                                 const mOCS& multiFrame, eCollisionContactInfo* info);
    static bool ShapeCompound(const eShape& shape, const eCompoundShape& compound, const mOCS& shapeFrame,
                              const mOCS& compoundFrame, eCollisionContactInfo* info);
    static bool ShapeMesh(const eShape& shape, const eMeshShape& mesh, int part, const mOCS& shapeFrame,
                          const mOCS& meshFrame, eCollisionContactInfo* info);
    static bool ShapeHeightmap(const eShape& shape, const eHeightmapShape& heightmap, int tile, const mOCS& shapeFrame,
                               const mOCS& heightmapFrame, eCollisionContactInfo* info);
};
