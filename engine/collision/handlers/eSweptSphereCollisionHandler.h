#pragma once
// The swept-volume handler of one sphere: what a sphere shape hands its movers, and what a sliding sphere cast
// builds for itself.

#include "engine/collision/handlers/eSweptVolumeCollisionHandler.h"
#include "math/mSphere.h"

class eSweptSphereCollisionHandler : public eSweptVolumeCollisionHandler
{
public:
    // No sphere, no move, no callback.
    eSweptSphereCollisionHandler();

    // The piece's swept contacts for the sphere along its local move.
    void ProcessCollision(const eCollisionInfo& info) override;
    // eSweptVolumeCollisionHandler: also takes the sphere into the piece's frame.
    void SetLocalToWorld(const mOCS& frame) override;
    // eSweptVolumeCollisionHandler: moves the sphere's centre.
    void MoveVolume(const mVec3& delta) override;

    // Fields after the volume handler's, in order. The centre is the move's reference point.
    mSphere m_worldSphere;
    mSphere m_localSphere;
};
