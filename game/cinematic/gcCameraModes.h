#pragma once
// The per-frame updates of the camera modes, called through gcCamera::s_Update, and what the follow modes do
// when their entity is teleported, called through gcCamera::s_EntitySnapped.

#include "core/system/cTimeValue.h"
#include "game/cinematic/gcCamera.h"

class gcCameraModes
{
public:
    // Mode 1: the state keeps the position and angles its creator set.
    static void UpdateLookFromPoint(gcCamera& camera, gcCamera::gcState& state, cTimeValue elapsed);
    // Mode 2: turns from a fixed point towards the entity's target point.
    static void UpdateLookFromPointAtEntity(gcCamera& camera, gcCamera::gcState& state, cTimeValue elapsed);
    // Mode 3: sits rigidly on the entity's node.
    static void UpdateLookFromEntityNode(gcCamera& camera, gcCamera::gcState& state, cTimeValue elapsed);
    // Mode 4: keeps its direction and follows the entity's position.
    static void UpdateFollowFixedDirection(gcCamera& camera, gcCamera::gcState& state, cTimeValue elapsed);
    // Mode 5: orbits the entity, pulled in at once by walls and easing back out.
    static void UpdateFollow(gcCamera& camera, gcCamera::gcState& state, cTimeValue elapsed);
    // Mode 6: orbits the entity, sliding around obstacles and turning towards the line of sight.
    static void UpdateFollowWithAvoidance(gcCamera& camera, gcCamera::gcState& state, cTimeValue elapsed);

    // Restart the follow at once after the entity was teleported.
    static void OnEntitySnappedFollow(gcCamera& camera, gcCamera::gcState& state);
    static void OnEntitySnappedFollowWithAvoidance(gcCamera& camera, gcCamera::gcState& state);
};
