/*
 * Reads and assigns one corner coordinate of a control's sprite. Both directions go through
 * FindSprite for the slot and Coordinate for the field, and either one returning null ends the
 * access.
 */
#include "game/script/ui/gcValUITexCoord.h"

#include "engine/render/text/eSprite.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcExpressionFrame.h"
#include "game/ui/controls/gcUIControl.h"

GC_DEFINE_GAME_TYPE(gcValUITexCoord, 150)

bool gcValUITexCoord::ReadOwnFields(cReadBlock& block, cMemPool*)
{
    return block.Read(m_nState) && block.Read(m_nCoordinate) && block.Read(m_bSmoothing) && block.Read(m_fSmoothing);
}

eSprite* gcValUITexCoord::FindSprite() const
{
    const gcUIControl* control = Target<gcUIControl>();
    // The control has three slots; data naming another reaches no sprite.
    if (control == nullptr || !gcExpressionFrame::InRange(m_nState, gcUIControl::kNumSprites)) {
        return nullptr;
    }
    // The slot itself may yield null, so callers test the result even when the state is in range.
    return control->m_sprites[m_nState].Get();
}

float* gcValUITexCoord::Coordinate(eSprite& sprite) const
{
    switch (m_nCoordinate) {
    case kU1:
        return &sprite.m_texCoord1.x;
    case kV1:
        return &sprite.m_texCoord1.y;
    case kU2:
        return &sprite.m_texCoord2.x;
    case kV2:
        return &sprite.m_texCoord2.y;
    default:
        return nullptr;
    }
}

float gcValUITexCoord::Compute() const
{
    eSprite* sprite = FindSprite();
    const float* coordinate = sprite != nullptr ? Coordinate(*sprite) : nullptr;
    return coordinate != nullptr ? *coordinate : 0.0f;
}

void gcValUITexCoord::Set(float value)
{
    eSprite* sprite = FindSprite();
    if (sprite == nullptr) {
        return;
    }
    if (m_bSmoothing) {
        // Compute resolves the sprite again to get the present value. With factor 0.85, a present
        // 0.2 and a goal of 1.0 store 0.17 + 0.15 = 0.32.
        value = gcValUI::Ease(m_fSmoothing, Compute(), value);
    }
    if (float* coordinate = Coordinate(*sprite)) {
        *coordinate = value;
    }
}
