#pragma once
// Base of the collision shapes. Only the two queries the hull tests make exist so far: a shape's box and
// its extent along an axis, each at a given frame.

#include "core/objects/cBase.h"

class mBox;
class mOCS;
class mVec3;

class eShape : public cBase
{
    SNOW_TYPE(eShape)
public:
    explicit eShape(cBase* owner);

    // The shape's axis-aligned box when placed at frame.
    virtual void GetAABB(mBox* box, const mOCS& frame) const = 0;
    // The shape's extent along a unit axis when placed at frame (a sphere: centre . axis -/+ radius).
    virtual void GetProjectedMinMax(const mVec3& axis, const mOCS& frame, float* min, float* max) const = 0;
};
