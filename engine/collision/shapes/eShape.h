#pragma once
// Base of the collision shapes. A shape is read as part of its holder's data (a mesh, a template) or built by
// its holder, and sits in the holder by its local frame. Every operation that takes a frame takes the shape's
// own frame in the caller's space, the local frame already combined with the holder's; casts and contact
// gathering work in the shape's own space.

#include "core/objects/cBase.h"
#include "core/objects/cName.h"
#include "math/mOCS.h"

class cReadBlock;
class eCollisionContactInfo;
class eCollisionHandler;
class eCollisionInfo;
class eCollisionSupport;
class eContactCollector;
class eDragAreaUtil;
class mBox;
class mCollideInfo;
class mPlane;
class mRay;
class mSphere;
class mVec3;

class eShape : public cBase
{
    SNOW_TYPE(eShape)
public:
    // The shape classes by their row and column of the pair table, in the order the pair routines name them.
    // kOther is every class without routines of its own (the triangle among them): it never starts a pair, and
    // the other shape meets it in the routines that serve any shape.
    enum eKind
    {
        kBox,
        kSphere,
        kMultiSphere,
        kCapsule,
        kCylinder,
        kConvexHull,
        kCompound,
        kMesh,
        kHeightmap,
        kOther,
        kNumKinds,
    };

    // Empty name, both data words 0, bounding radius -1, identity local frame; the kind is the class's.
    explicit eShape(cBase* owner, eKind kind = kOther);
    ~eShape() override;
    // Copies the name, both data words, the local frame, the bounding radius and the minimum axis; the owner
    // stays.
    eShape& operator=(const eShape& other);

    // cBase: the shape block of version 1 (name, data words, local frame). Another version, or a block that
    // ends early, leaves the file at the block's end and the shape as it was; false.
    bool Read(cFile& file, cMemPool* pool) override;

    // Sets the minimum axis to 0.49 times the smallest edge of the shape's box in its own frame.
    void ComputeMinAxis();

    // Whether a swept-volume handler can move the shape; no.
    virtual bool CanSweep() const;
    // A ray in the shape's space: the nearest hit's point, normal and distance along the ray.
    virtual bool CastRay(const mRay& ray, const eCollisionInfo& info, mVec3* point, mVec3* normal, float* t) const = 0;
    // A sphere moving in the shape's space: its centre at the first contact, the contact normal and the distance
    // travelled along the move.
    virtual bool CastSphere(const mSphere& sphere, const mCollideInfo& move, const eCollisionInfo& info, mVec3* point,
                            mVec3* normal, float* t) const = 0;
    // The contacts of count spheres, each along its own move, handed to the collector; whether any was.
    virtual bool GetSweptContacts(int count, const mSphere* spheres, const mCollideInfo* moves,
                                  const eCollisionInfo& info, eContactCollector* collector) const = 0;
    // The push-out contacts of count resting spheres, handed to the collector; whether any was.
    virtual bool GetEmbedContacts(int count, const mSphere* spheres, const eCollisionInfo& info,
                                  eContactCollector* collector) const = 0;
    // The handler that moves this shape along a move, placed at its start; none here.
    virtual eCollisionHandler* GetCollisionHandler(const mCollideInfo& move) const;
    // The handler that pushes this shape out of what it overlaps at a position; none here.
    virtual eCollisionHandler* GetCollisionHandler(const mVec3& position) const;
    // The shape's axis-aligned box when placed at frame.
    virtual void GetAABB(mBox* box, const mOCS& frame) const = 0;

    // Collides this shape (sub-part a, at frameA) with other (sub-part b, at frameB) and appends the contacts,
    // whose normals point from this shape towards other: the pair table's entry for the two kinds
    // (eCollision::CollideShapes). Virtual only so that a shape made outside the engine can answer for itself.
    virtual bool Collide(const eShape* other, int a, int b, const mOCS& frameA, const mOCS& frameB,
                         eCollisionContactInfo* info) const;

    // The diagonal of the inertia tensor about the shape's origin for a mass.
    virtual void GetInertialTensor(float mass, mVec3* out) const = 0;
    virtual float GetVolume() const = 0;
    // The part of the shape under a fluid plane (in the caller's space): its volume and centroid, and the area
    // it shows added to drag. Here volume 0, centroid and drag untouched.
    virtual void GetVolumeUnderPlane(eDragAreaUtil* drag, const mPlane& plane, const mOCS& frame, float* volume,
                                     mVec3* centroid) const;
    // The shape's extent along a direction when placed at frame; here 0 and 0.
    virtual void GetProjectedMinMax(const mVec3& dir, const mOCS& frame, float* min, float* max) const;
    // The point of the shape farthest along dir; here (0, 0, 0).
    virtual void GetSupport(const mVec3& dir, const mOCS& frame, mVec3* point) const;
    // The feature of the shape farthest against dir (smallest dot product with it); here nothing.
    virtual void GetSupport(const mVec3& dir, const mOCS& frame, eCollisionSupport* support) const;
    // Whether the shape rolls and needs rolling friction, with its rolling radius; here no, 0.
    virtual bool NeedsRollingFriction(float* radius) const;

    const cName& GetName() const { return m_name; }
    eKind GetKind() const { return m_eKind; }

    // Fields, in order.
    cName m_name;
    // The first data word: its low 16 bits index the surface set of the geometry that carries the shape.
    unsigned int m_nSurfaceIndex;
    // The second data word: controllers take a body only when it is 0.
    unsigned int m_nNodeIndex;
    // Where the shape sits in its holder.
    mOCS m_localFrame;
    // The radius about the shape's origin of a sphere that holds the whole shape; -1 until set.
    float m_fBoundingRadius;
    // 0.49 times the smallest edge of the shape's own box; the simulated controller limits speed by it.
    float m_fMinAxis;

protected:
    // Reads three floats into v with w cleared; false, with v unchanged, when the block runs out.
    static bool ReadVec3(cReadBlock& block, mVec3* v);

private:
    // Not data: fixed by the class, so assignment leaves it.
    eKind m_eKind;
};

// The overrides a shape declares for the queries above, by group, so that each class lists only the groups it
// answers; what a shape does differently is said at its definitions.
// The moving-volume queries and the bounds.
#define SNOW_SHAPE_VOLUME_QUERIES                                                                                      \
    SNOW_SHAPE_SPHERE_QUERIES                                                                                          \
    void GetAABB(mBox* box, const mOCS& frame) const override;
// The queries of spheres against the shape.
#define SNOW_SHAPE_SPHERE_QUERIES                                                                                      \
    bool CastSphere(const mSphere& sphere, const mCollideInfo& move, const eCollisionInfo& info, mVec3* point,         \
                    mVec3* normal, float* t) const override;                                                           \
    bool GetSweptContacts(int count, const mSphere* spheres, const mCollideInfo* moves, const eCollisionInfo& info,    \
                          eContactCollector* collector) const override;                                                \
    bool GetEmbedContacts(int count, const mSphere* spheres, const eCollisionInfo& info, eContactCollector* collector) \
        const override;
// The mass properties.
#define SNOW_SHAPE_MASS_QUERIES                                                                                        \
    void GetInertialTensor(float mass, mVec3* out) const override;                                                     \
    float GetVolume() const override;
// Every query of a shape that can be hit, weighed and submerged.
#define SNOW_SOLID_SHAPE_QUERIES                                                                                       \
    bool CastRay(const mRay& ray, const eCollisionInfo& info, mVec3* point, mVec3* normal, float* t) const override;   \
    SNOW_SHAPE_VOLUME_QUERIES                                                                                          \
    SNOW_SHAPE_MASS_QUERIES                                                                                            \
    void GetVolumeUnderPlane(eDragAreaUtil* drag, const mPlane& plane, const mOCS& frame, float* volume,               \
                             mVec3* centroid) const override;                                                          \
    void GetProjectedMinMax(const mVec3& dir, const mOCS& frame, float* min, float* max) const override;
// The two support mappings of a convex shape.
#define SNOW_SHAPE_SUPPORT_QUERIES                                                                                     \
    void GetSupport(const mVec3& dir, const mOCS& frame, mVec3* point) const override;                                 \
    void GetSupport(const mVec3& dir, const mOCS& frame, eCollisionSupport* support) const override;
// A solid convex shape: every solid query and the support mappings.
#define SNOW_CONVEX_SHAPE_QUERIES                                                                                      \
    SNOW_SOLID_SHAPE_QUERIES                                                                                           \
    SNOW_SHAPE_SUPPORT_QUERIES
// A shape that moves through the world by itself, with the handlers that move it and push it out.
#define SNOW_SHAPE_MOVER_QUERIES                                                                                       \
    bool CanSweep() const override;                                                                                    \
    eCollisionHandler* GetCollisionHandler(const mCollideInfo& move) const override;                                   \
    eCollisionHandler* GetCollisionHandler(const mVec3& position) const override;
