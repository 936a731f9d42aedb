#pragma once
// The collision system's table of contact functions, one per pair of shape kinds. The narrow form: every
// pair answers no contact until the shape tests are built.

class eBoxShape;
class eCapsuleShape;
class eCollisionContactInfo;
class eCompoundShape;
class eConvexHullShape;
class eHeightmapShape;
class eMeshShape;
class eMultiSphereShape;
class eShape;
class eSphereShape;
class mOCS;

class eCollision
{
public:
    // Sphere, box, capsule, cylinder, mesh, compound, convex hull, multi-sphere, triangle, heightmap.
    static constexpr int kNumShapeKinds = 10;

    // Contacts between shape a at frame fa and shape b at frame fb, at most maxContacts written to contacts;
    // the number written.
    using ContactFunc = int (*)(const eShape& a, const mOCS& fa, const eShape& b, const mOCS& fb, void* contacts,
                                int maxContacts);

    // Fills the table for every pair of shape kinds (engine start-up).
    static void InitContactFunctions();
    // The function for the pair; null before the table is filled or for kinds outside the table.
    static ContactFunc GetContactFunc(int kindA, int kindB);

    // Shape-pair routines. Each takes its two shapes and their frames in the order of its name (a mesh or
    // heightmap routine also that shape's sub-part), appends contacts whose normals point from the first
    // shape towards the second, and answers whether the shapes touch.
    static bool BoxSphere(const eBoxShape& box, const eSphereShape& sphere, const mOCS& boxFrame,
                          const mOCS& sphereFrame, eCollisionContactInfo* info);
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
    static bool BoxConvexHull(const eBoxShape& box, const eConvexHullShape& hull, const mOCS& boxFrame,
                              const mOCS& hullFrame, eCollisionContactInfo* info);
    static bool CapsuleConvexHull(const eCapsuleShape& capsule, const eConvexHullShape& hull, const mOCS& capsuleFrame,
                                  const mOCS& hullFrame, eCollisionContactInfo* info);
    static bool ConvexHullConvexHull(const eConvexHullShape& a, const eConvexHullShape& b, const mOCS& frameA,
                                     const mOCS& frameB, eCollisionContactInfo* info);
    static bool ConvexHullCompound(const eConvexHullShape& hull, const eCompoundShape& compound, const mOCS& hullFrame,
                                   const mOCS& compoundFrame, eCollisionContactInfo* info);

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

    // The routines shared by the pairs without one of their own. GenericConvexCollide(a, b) reports normals
    // from b towards a; the Shape routines report them from their first shape towards their second.
    static bool GenericConvexCollide(const eShape* a, const eShape* b, const mOCS& frameA, const mOCS& frameB,
                                     eCollisionContactInfo* info);
    static bool ShapeMultiSphere(const eShape& shape, const eMultiSphereShape& multi, const mOCS& shapeFrame,
                                 const mOCS& multiFrame, eCollisionContactInfo* info);
    static bool ShapeCompound(const eShape& shape, const eCompoundShape& compound, const mOCS& shapeFrame,
                              const mOCS& compoundFrame, eCollisionContactInfo* info);
    static bool ShapeMesh(const eShape& shape, const eMeshShape& mesh, int part, const mOCS& shapeFrame,
                          const mOCS& meshFrame, eCollisionContactInfo* info);
    static bool ShapeHeightmap(const eShape& shape, const eHeightmapShape& heightmap, int tile, const mOCS& shapeFrame,
                               const mOCS& heightmapFrame, eCollisionContactInfo* info);

private:
    static ContactFunc s_contactFuncs[kNumShapeKinds][kNumShapeKinds];
};
