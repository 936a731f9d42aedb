#include "engine/world/scene/eWorld.h"

eRoom* eWorld::GetRoomFromPos(const eRoom*, const mVec3&) const
{
    return nullptr;
}
