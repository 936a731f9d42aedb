#pragma once
// The embed mover handler of a row of two to four equal spheres along an upright segment: what a capsule
// hands the movers that must be pushed out of what they overlap. It holds the row and gathers its push-out
// contacts; the embedded-volume resolution builds on it.

#include "engine/collision/eCollisionHandler.h"
#include "engine/collision/eContactCollector.h"
#include "math/mSphere.h"

class eEmbedMultiSphereCollisionHandler : public eCollisionHandler
{
public:
    static constexpr int kMaxSpheres = 4;

    // No spheres, no contacts.
    eEmbedMultiSphereCollisionHandler();

    // Stores the segment and the radius and lays the row out along it by the multi-sphere rule.
    void SetSegment(const mVec3& a, const mVec3& b, float radius);

    // Gathers the push-out contacts of the row; whether it is embedded in anything solid.
    bool Run() override;
    // The piece's embedded contacts for every sphere.
    void ProcessCollision(const eCollisionInfo& info) override;
    // Takes the spheres into the piece's frame and hands the frame to the collector.
    void SetLocalToWorld(const mOCS& frame) override;

    // Fields, in order.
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
};
