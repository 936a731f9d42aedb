/*
 * Turns a sprite selector into a handle and checks sprite slot numbers, giving the interface
 * statements that change sprites one shared rule for each.
 */
#include "game/script/ui/gcUIAction.h"

#include "engine/render/text/eSprite.h"
#include "game/script/selectors/gcDesiredObjectT.h"
#include "game/ui/controls/gcUIControl.h"

namespace gcUIAction {

cHandleT<eSprite> GetSprite(const gcDesiredSprite& selector)
{
    eSprite* sprite = selector.Get(true);
    return sprite != nullptr ? cHandleT<eSprite>(sprite) : cHandleT<eSprite>();
}

bool IsSpriteSlot(int slot)
{
    return slot >= 0 && slot < gcUIControl::kNumSprites;
}

} // namespace gcUIAction
