#pragma once
// Base of the shapes that are a segment along the z axis of their frame swept by a sphere: the capsule and the
// row of spheres that stands in for one. Bounds, volume and inertia are the capsule's, and both move through the
// world by themselves in the shared multi-sphere handlers, upright whatever the shape's frame. Not a type of its
// own: both stay children of eShape in the type tree.

#include "engine/collision/shapes/eShape.h"

class eSegmentShape : public eShape
{
public:
    SNOW_SHAPE_MOVER_QUERIES
    void GetAABB(mBox* box, const mOCS& frame) const override;
    // A cylinder plus the two caps counted as one whole sphere at the centre, sharing the mass by their volumes;
    // zero for a shape of no volume.
    SNOW_SHAPE_MASS_QUERIES
    void GetProjectedMinMax(const mVec3& dir, const mOCS& frame, float* min, float* max) const override;

    // The core segment's ends placed by the frame: position + h up, then position - h up.
    void GetSegment(const mOCS& frame, mVec3* first, mVec3* second) const;

    // Fields, in order.
    float m_fRadius;
    // Half the core segment's length; it runs from (0, 0, -h) to (0, 0, h).
    float m_fHalfLength;

protected:
    eSegmentShape(cBase* owner, eKind kind, float radius, float halfLength);

    // Sets r and h with the bounding radius and the minimum axis that go with them.
    void SetSegment(float radius, float halfLength);
    // Reads a block of version 1 holding the shape block (into scratch), r and h; another version or a block that
    // ends early leaves the file at the block's end; false.
    static bool ReadSegment(cFile& file, cMemPool* pool, eSegmentShape* scratch, float* radius, float* halfLength);
    // The shape part, r and h of another segment shape.
    void AssignSegment(const eSegmentShape& other);
};

// The queries each segment shape answers for itself.
#define SNOW_SEGMENT_SHAPE_QUERIES                                                                                     \
    bool CastRay(const mRay& ray, const eCollisionInfo& info, mVec3* point, mVec3* normal, float* t) const override;   \
    SNOW_SHAPE_SPHERE_QUERIES                                                                                          \
    void GetVolumeUnderPlane(eDragAreaUtil* drag, const mPlane& plane, const mOCS& frame, float* volume,               \
                             mVec3* centroid) const override;
