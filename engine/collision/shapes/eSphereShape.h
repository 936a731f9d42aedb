#pragma once
// The sphere collision shape: centred on its frame's origin, its radius is the shape's bounding radius. With
// the capsule and the multi-sphere it is a shape that moves through the world as a swept volume.

#include "engine/collision/shapes/eShape.h"

class eSphereShape : public eShape
{
    SNOW_TYPE(eSphereShape)
public:
    // The base state: radius -1 until read or set.
    explicit eSphereShape(cBase* owner);

    float GetRadius() const { return m_fBoundingRadius; }
    // For holders that build their sphere: the radius and the minimum axis that goes with it.
    void SetRadius(float radius);

    // cBase: a block of version 1 holding the shape block and the radius; another version or a block that
    // ends early leaves the file at the block's end and the sphere as it was; false.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;

    SNOW_CONVEX_SHAPE_QUERIES
    SNOW_SHAPE_MOVER_QUERIES
    bool NeedsRollingFriction(float* radius) const override;

    // Hands one contact found in a shape's space to the collector in world space, filed as kind unless its
    // surface is not solid; the shapes that gather sphere contacts file theirs the same way.
    static void AddContact(int kind, const eCollisionInfo& info, const mVec3& point, const mVec3& normal, float param,
                           eContactCollector* collector);
};
