#pragma once
// A world ray-cast request: which collision categories the ray may hit, the ray, and the nearest hit once
// cast. The cast itself belongs to the collision system, which installs it through s_pIntersectFunc; until
// one is installed nothing is hit.

#include "math/mVec3.h"

#include <limits>

class eRoom;
class eWorld;

class eRayCast
{
public:
    // Casts the request's ray through world from startRoom (null: the room at the start); true when something
    // in the mask was hit, with the hit filled in.
    using IntersectFunc = bool (*)(eRayCast* cast, const eWorld* world, const eRoom* startRoom);

    // Where the nearest hit lies; no hit is the largest float distance.
    struct Hit
    {
        float distance = std::numeric_limits<float>::max();
        mVec3 point{0.0f, 0.0f, 0.0f};
        mVec3 normal{0.0f, 0.0f, 0.0f};
    };

    // A ray from start along a unit direction for length units, hitting what shares a bit with mask.
    eRayCast(unsigned int mask, const mVec3& start, const mVec3& direction, float length)
        : m_nMask(mask), m_start(start), m_direction(direction), m_fLength(length)
    {
    }

    // False for a ray of no length; otherwise the installed cast's answer (false without one).
    bool Intersect(const eWorld* world, const eRoom* startRoom);

    unsigned int m_nMask;
    // Objects the ray passes through; none here.
    const void* m_pIgnoreList = nullptr;
    unsigned int m_nFlags = 0;
    Hit m_hit;
    mVec3 m_start;
    mVec3 m_direction;
    float m_fLength;

    static IntersectFunc s_pIntersectFunc;
};
