#pragma once
// A segment along the z axis of the shape's frame swept by a sphere: the collision shape of characters and
// other movers. It moves through the world by itself, standing upright as a short row of spheres in the mover
// handlers it hands out.

#include "engine/collision/shapes/eSegmentShape.h"

class eCapsuleShape : public eSegmentShape
{
    SNOW_TYPE(eCapsuleShape)
public:
    // Radius and half-length 0; a capsule made by New starts at 1 and 1.
    explicit eCapsuleShape(cBase* owner);

    // For holders that build their capsule: r and h with the bounding radius and minimum axis that go with
    // them.
    void SetSize(float radius, float halfLength);

    // cBase: a block of version 1 holding the shape block, r and h; another version or a block that ends early
    // leaves the file at the block's end and the capsule as it was; false.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;

    // The casts and contact queries take the local capsule from (0, 0, -h) to (0, 0, h); a miss leaves their
    // outputs alone.
    SNOW_SEGMENT_SHAPE_QUERIES
    SNOW_SHAPE_SUPPORT_QUERIES
    bool NeedsRollingFriction(float* radius) const override;
};
