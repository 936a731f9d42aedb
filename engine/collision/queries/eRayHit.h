#pragma once
// The answer of a ray or sphere cast: where along the path the hit lies, the world point and normal, which
// part of which geometry was hit and the surface it gives there.

#include "core/objects/cHandle.h"
#include "engine/collision/surface/eSurface.h"
#include "math/mVec3.h"

#include <cfloat>

class eGeom;

class eRayHit
{
public:
    // No hit: the largest finite distance, point 0, normal +z, indices -1, no geometry or surface. A cast that
    // finds nothing leaves the record as it was.
    eRayHit() : t(FLT_MAX), point(0.0f, 0.0f, 0.0f), normal(0.0f, 0.0f, 1.0f), subPart(-1), collider(-1), geom(nullptr)
    {
        point.w = 0.0f;
        normal.w = 0.0f;
    }

    // Distance along the path: for a sphere, how far its centre travels before the first touch.
    float t;
    // World point of the hit; for a sphere, its centre at the touch.
    mVec3 point;
    // World normal of the surface hit.
    mVec3 normal;
    // The triangle list of a mesh shape or the tile of a heightmap; 0 for a convex collider.
    int subPart;
    // The collider of a dynamic model; 0 for static geometry.
    int collider;
    const eGeom* geom;
    // The surface the geometry gives for the hit's surface index.
    cHandleT<eSurface> surface;
};
