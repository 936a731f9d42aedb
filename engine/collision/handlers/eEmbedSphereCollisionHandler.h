#pragma once
// The embedded-volume handler of one resting sphere: what a sphere shape hands the movers that must be pushed
// out of what they overlap.

#include "engine/collision/handlers/eEmbedVolumeCollisionHandler.h"
#include "math/mSphere.h"

class eEmbedSphereCollisionHandler : public eEmbedVolumeCollisionHandler
{
public:
    // No sphere, no callback.
    eEmbedSphereCollisionHandler();

    // The piece's embedded contacts for the sphere.
    void ProcessCollision(const eCollisionInfo& info) override;
    // eEmbedVolumeCollisionHandler: also takes the sphere into the piece's frame.
    void SetLocalToWorld(const mOCS& frame) override;

    // Fields after the volume handler's, in order.
    mSphere m_worldSphere;
    mSphere m_localSphere;
};
