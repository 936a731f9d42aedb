#pragma once
// The embedded-volume handler of a row of one to four equal spheres along an upright segment: what a capsule or
// a multi-sphere hands the movers that must be pushed out of what they overlap.

#include "engine/collision/handlers/eEmbedVolumeCollisionHandler.h"
#include "math/mSphere.h"

class eEmbedMultiSphereCollisionHandler : public eEmbedVolumeCollisionHandler
{
public:
    static constexpr int kMaxSpheres = 4;

    // No spheres, no callback.
    eEmbedMultiSphereCollisionHandler();

    // Stores the segment and the radius and lays the row out along it by the multi-sphere rule.
    void SetSegment(const mVec3& a, const mVec3& b, float radius);
    // Describes an upright capsule of the half length and radius about the position; null while the handler
    // runs, for a handler shared by every shape of a class.
    eEmbedMultiSphereCollisionHandler* TakeUpright(const mVec3& position, float halfLength, float radius);

    // The piece's embedded contacts for every sphere.
    void ProcessCollision(const eCollisionInfo& info) override;
    // eEmbedVolumeCollisionHandler: also takes the spheres into the piece's frame.
    void SetLocalToWorld(const mOCS& frame) override;

    // Fields after the volume handler's, in order.
    // 1 to 4 once a segment is set.
    int m_nSphereCount;
    // The segment the spheres cover, in the world.
    mVec3 m_a;
    mVec3 m_b;
    float m_fRadius;
    mSphere m_worldSpheres[kMaxSpheres];
    mSphere m_localSpheres[kMaxSpheres];
};
