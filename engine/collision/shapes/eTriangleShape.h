#pragma once
// One triangle presented as a convex shape, so that the generic convex routine can collide any convex shape
// with a single triangle of a mesh or heightmap. Its holder fills the corners (already in the holder's
// working space) and the edge flags for each triangle in turn. It has no volume or mass, never starts a
// collision and cannot be swept.

#include "engine/collision/shapes/eShape.h"
#include "math/mVec3.h"

class eTriangleShape : public eShape
{
    SNOW_TYPE(eTriangleShape)
public:
    // The base state; corners and edge flags are the holder's to fill.
    explicit eTriangleShape(cBase* owner);

    // cBase: a block of version 1 holding only the shape block; false for another version or a failing
    // shape block, with the file at the block's end.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;

    // A triangle shape takes no part in moving-volume queries: those answer false. Its corners are already in the
    // caller's space, so the extent and support queries do not use the frame.
    SNOW_CONVEX_SHAPE_QUERIES

    // Fields, in order.
    mVec3 m_corners[3];
    // Bit k belongs to edge k, from corner k to corner (k + 1) mod 3: whether it is a real edge of the mesh.
    unsigned int m_nEdgeFlags;
};
