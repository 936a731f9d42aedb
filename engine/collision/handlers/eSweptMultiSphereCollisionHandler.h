#pragma once
// The swept-volume handler of a row of one to four equal spheres along an upright segment: what a capsule or a
// multi-sphere hands its movers. Every sphere travels the same move from its own centre.

#include "engine/collision/handlers/eSweptVolumeCollisionHandler.h"
#include "math/mSphere.h"

class eSweptMultiSphereCollisionHandler : public eSweptVolumeCollisionHandler
{
public:
    static constexpr int kMaxSpheres = 4;

    // No spheres, no move, no callback.
    eSweptMultiSphereCollisionHandler();

    // Stores the segment and the radius and lays the row out along it by the multi-sphere rule.
    void SetSegment(const mVec3& a, const mVec3& b, float radius);
    // The move of the row's reference point, with the saved direction set to its direction.
    void SetMove(const mCollideInfo& move);
    // Describes an upright capsule of the half length and radius standing on the move's start, with the move;
    // null while the handler runs, for a handler shared by every shape of a class.
    eSweptMultiSphereCollisionHandler* TakeUpright(const mCollideInfo& move, float halfLength, float radius);

    // The piece's swept contacts for every sphere along its local move.
    void ProcessCollision(const eCollisionInfo& info) override;
    // eSweptVolumeCollisionHandler: also takes the spheres and their moves into the piece's frame.
    void SetLocalToWorld(const mOCS& frame) override;
    // eSweptVolumeCollisionHandler: moves the segment and every sphere.
    void MoveVolume(const mVec3& delta) override;

    // Fields after the volume handler's, in order.
    // 1 to 4 once a segment is set.
    int m_nSphereCount;
    // The segment the spheres cover, in the world.
    mVec3 m_a;
    mVec3 m_b;
    float m_fRadius;
    mSphere m_worldSpheres[kMaxSpheres];
    mSphere m_localSpheres[kMaxSpheres];
    mCollideInfo m_localMoves[kMaxSpheres];
};
