#pragma once
// A solid cylinder along the z axis of its frame. For shape pairs it is an exact convex shape with its own
// support mapping; everything that works on faces (casts, contact gathering, the volume under a fluid plane)
// goes to a ten-sided prism that it builds when it is read and owns.

#include "engine/collision/shapes/eShape.h"

class eConvexHullShape;

class eCylinderShape : public eShape
{
    SNOW_TYPE(eCylinderShape)
public:
    // Radius and half-height 1, no prism.
    explicit eCylinderShape(cBase* owner);
    ~eCylinderShape() override;

    // cBase: a block of version 1 holding the shape block, r and h, then a new prism from the pool. Another
    // version, a block that ends early, or a prism that cannot be had leave the file at the block's end and the
    // cylinder as it was; false.
    bool Read(cFile& file, cMemPool* pool) override;
    // A copy of another cylinder with a prism of its own.
    void AssignCopy(const cBase* source) override;
    // Sets r and h and builds the prism that goes with them from the pool (the main heap when null); false,
    // with the cylinder as it was, when the prism cannot be had.
    bool SetSize(float radius, float halfHeight, cMemPool* pool);

    // The casts, contacts and volume under a plane are the prism's; without one, no hit and volume 0.
    SNOW_CONVEX_SHAPE_QUERIES
    bool NeedsRollingFriction(float* radius) const override;

    const eConvexHullShape* GetHull() const { return m_pHull; }

    // Fields, in order.
    float m_fRadius;
    // Half the cylinder's length along z.
    float m_fHalfHeight;
    // The prism, owned; null until read.
    eConvexHullShape* m_pHull;
};
