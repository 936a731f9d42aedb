#pragma once
// What the path values read first: the entity, the state its movement controllers share and the path that
// state follows.

#include "math/mVec3.h"

class ePath;
class gcDesiredEntity;
class gcEntity;
class gcEntityControllerCommonState;

struct gcFollowedPath
{
    // False, out unchanged, without a current map, an entity, a primary controller, the shared controller state
    // or a path the state's handle still names.
    static bool Find(const gcDesiredEntity& selector, gcFollowedPath* out);

    // Row 3 of the entity model's world frame.
    mVec3 GetModelPosition() const;

    gcEntity* entity = nullptr;
    const gcEntityControllerCommonState* common = nullptr;
    const ePath* path = nullptr;
};
