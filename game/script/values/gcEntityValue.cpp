/*
 * Asks the entity's model for the index of the named node, then returns the origin of that node's
 * world frame.
 */
#include "game/script/values/gcEntityValue.h"

#include "engine/model/eDynamicModel.h"
#include "game/entity/core/gcEntity.h"
#include "math/mOCS.h"

mVec3 gcEntityNodePosition(const gcEntity& entity, const cName& node)
{
    const eDynamicModel& model = entity.GetModel();
    mOCS frame;
    model.GetSubObjectToWorld(model.GetSubObjectIndex(node, 0), &frame);
    return frame.origin;
}
