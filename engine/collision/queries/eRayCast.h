#pragma once
// A world ray cast: the nearest collision surface along a ray or, in line-of-sight mode, whether anything
// blocks it. The caller builds the request on its stack, lists geometry to ignore, casts and reads the hit.

#include "engine/collision/queries/eRayHit.h"
#include "engine/collision/queries/eSweptTest.h"
#include "math/mRay.h"
#include "math/mVec3.h"

class eRoom;
class eWorld;

class eRayCast : public eSweptTest
{
public:
    // A ray from origin along a unit direction for length units, hitting surfaces that share a bit with the
    // mask; no hit yet, looking for the nearest.
    eRayCast(unsigned int collisionMask, const mVec3& origin, const mVec3& direction, float length)
        : eSweptTest(collisionMask), m_ray(origin, direction, length), m_bLineOfSight(false)
    {
    }

    // Casts the ray through the world, the room search starting at room (may be null); true on a hit, with
    // the result filled. A ray of length 0 answers false at once, the result untouched. Without line of
    // sight the result is the nearest hit over static models, dynamic models' colliders and heightmaps; with
    // it, a hit.
    bool Intersect(const eWorld* world, const eRoom* room);

    // A stand-in for the world walk, for tests, benchmarks and fuzzing of the casts' callers: when set, a ray
    // of non-zero length asks it instead and its answer is the result.
    using IntersectHook = bool (*)(eRayCast* cast, const eWorld* world, const eRoom* room);
    static IntersectHook s_pIntersectHook;

    // Fields after the head, in order.
    eRayHit m_result;
    mRay m_ray;
    // Stop at the first hit found instead of looking for the nearest.
    bool m_bLineOfSight;
};
