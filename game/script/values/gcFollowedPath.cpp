/*
 * Resolves a selector to an entity, its shared controller state and the path that state follows,
 * and hands out all three as plain pointers.
 */
#include "game/script/values/gcFollowedPath.h"

#include "engine/world/navigation/ePath.h"
#include "game/core/gcMap.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/entity/core/gcEntity.h"
#include "game/script/selectors/gcDesiredEntity.h"
#include "math/mOCS.h"

bool gcFollowedPath::Find(const gcDesiredEntity& selector, gcFollowedPath* out)
{
    if (gcMap::Get() == nullptr) {
        return false;
    }
    gcEntity* entity = selector.Get(true);
    if (entity == nullptr || entity->GetPrimaryController() == nullptr) {
        return false;
    }
    const gcEntityControllerCommonState* common = entity->GetCommonControllerState();
    if (common == nullptr) {
        return false;
    }
    const ePath* path = common->m_pathController.m_path.Get();
    // The state keeps a handle to its path, which can come back null even when the state exists.
    if (path == nullptr) {
        return false;
    }
    out->entity = entity;
    out->common = common;
    out->path = path;
    return true;
}

mVec3 gcFollowedPath::GetModelPosition() const
{
    // Uses entity unchecked, so call it only after Find has returned true.
    return entity->GetModel().GetLocalToWorld().origin;
}
