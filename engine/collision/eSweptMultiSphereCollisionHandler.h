#pragma once
// The swept mover handler of a row of two to four equal spheres along an upright segment: what a capsule
// hands its movers. It holds the row and gathers the contacts the row meets along its move in one pass; the
// sliding resolution of swept volumes builds on it.

#include "engine/collision/eCollisionHandler.h"
#include "engine/collision/eContactCollector.h"
#include "math/mCollide.h"
#include "math/mSphere.h"

class eSweptMultiSphereCollisionHandler : public eCollisionHandler
{
public:
    static constexpr int kMaxSpheres = 4;

    // No spheres, no contacts, an empty move.
    eSweptMultiSphereCollisionHandler();

    // Stores the segment and the radius and lays the row out along it by the multi-sphere rule.
    void SetSegment(const mVec3& a, const mVec3& b, float radius);
    // The move of the row's reference point; every sphere travels the same way from its own centre.
    void SetMove(const mCollideInfo& move);

    // Gathers the contacts of the whole world move in one pass without moving the row; whether a blocking
    // contact was met.
    bool Run() override;
    // The piece's swept contacts for every sphere along its local move.
    void ProcessCollision(const eCollisionInfo& info) override;
    // Takes the spheres and their moves into the piece's frame and hands the frame to the collector.
    void SetLocalToWorld(const mOCS& frame) override;

    // Fields, in order.
    // The move in the world: start (the row's reference point), end, unit direction, length.
    mCollideInfo m_worldMove;
    // The world move in the frame of the piece being tested.
    mCollideInfo m_localMove;
    eContactCollector m_collector;
    bool m_bHit;
    // 2 to 4 once a segment is set.
    int m_nSphereCount;
    // The segment the spheres cover, in the world.
    mVec3 m_a;
    mVec3 m_b;
    float m_fRadius;
    mSphere m_worldSpheres[kMaxSpheres];
    mSphere m_localSpheres[kMaxSpheres];
    mCollideInfo m_localMoves[kMaxSpheres];
};
