#pragma once
// A world sphere cast: a sphere swept along a straight path. Cast mode finds the nearest point at which it
// first touches a collision surface; slide mode moves it along the path, sliding along what it meets, and
// answers where it ended. The caller builds the request on its stack, lists geometry to ignore, casts and reads
// the hit.

#include "engine/collision/queries/eRayHit.h"
#include "engine/collision/queries/eSweptTest.h"
#include "math/mCollide.h"
#include "math/mSphere.h"
#include "math/mVec3.h"

class eContact;
class eContactCollector;
class eRoom;
class eWorld;

class eSphereCast : public eSweptTest
{
public:
    enum eMode : int
    {
        kCast = 0,
        // Any other value slides.
        kSlide = 1,
    };

    // A sphere of the radius from start to end, hitting surfaces that share a bit with the mask, in the mode;
    // the sphere and the sweep derived from them, no hit yet.
    eSphereCast(unsigned int collisionMask, const mVec3& start, const mVec3& end, float radius, int mode = kCast);

    // Re-derives the sphere and the sweep after start, end or radius changed.
    void Derive();

    // Casts through the world, the room search starting at room (may be null); whether the sphere hit something.
    // A radius or sweep length of 0 answers false at once, the result untouched. Cast mode fills the result with
    // the nearest touch (t how far the centre travelled, point the centre then). Slide mode answers whether any
    // pass met a blocking contact; the result's point is where the centre ended, the rest from the last
    // contacts reported.
    bool Intersect(const eWorld* world, const eRoom* room);

    // Fields after the head, in order.
    eRayHit m_result;
    int m_nMode;
    mVec3 m_start;
    mVec3 m_end;
    float m_fRadius;
    // (start, radius).
    mSphere m_sphere;
    // Start, end, unit direction, length.
    mCollideInfo m_sweep;
};

// The contact callback of slide mode: the first of the contacts goes into the eRayHit given as user data.
void eSphereCastContactCallback(eContactCollector* collector, void* result, eContact* contacts, int count);
