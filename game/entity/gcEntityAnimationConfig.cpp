#include "game/entity/gcEntityAnimationConfig.h"

#include "game/core/gcGameTypes.h"

// Registered through its row; data cannot create one until it reads its own record.
GC_DEFINE_GAME_TYPE(gcEntityAnimationConfig, 176)

void gcEntityAnimationConfig::AssignCopy(const cBase* source)
{
    const auto* other = dcast<const gcEntityAnimationConfig*>(source);
    if (other == nullptr) {
        return;
    }
    m_animation = other->m_animation;
    m_nFlags = other->m_nFlags;
}
