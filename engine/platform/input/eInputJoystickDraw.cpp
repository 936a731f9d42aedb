// The remotes' pointer cursors.

#include "engine/platform/input/eInputJoystick.h"
#include "engine/render/text/eSprite.h"
#include "math/mOCS.h"
#include "math/mQuat.h"

void eInputJoystick::Draw(const eCamera& camera)
{
    for (int index = 0; index < kMaxControllers; ++index) {
        DrawPointer(index, camera);
    }
}

// Draws nothing for an absent controller, a pointer switched off or a sprite handle that yields no
// sprite, so callers need not test for these.
void eInputJoystick::DrawPointer(int index, const eCamera& camera)
{
    if (index < 0 || index >= kMaxControllers) {
        return;
    }
    const eInputState& state = s_state[index];
    if (!state.m_present || !state.m_pointerEnabled) {
        return;
    }
    const eSprite* sprite = state.m_pointerSprite.Get();
    if (sprite == nullptr) {
        return;
    }
    const mVec2& offset = sprite->m_offset;
    // The sprite's offset is taken off the pointer position and also passed, negated, as the
    // pivot; the two must stay in step or the cursor shifts as it turns.
    const mVec2 position(state.m_buttons[kPointerScreenX].m_value - offset.x,
                         state.m_buttons[kPointerScreenY].m_value - offset.y);
    const mVec2 pivot(-offset.x, -offset.y);
    mOCS transform;
    eSprite::CalcPivotTransform(position, sprite->m_size, 0.0f, 1.0f, &pivot, &transform);
    // The pointer's roll in radians, turned into degrees with this constant rather than full-precision pi.
    const float roll = 180.0f * state.m_buttons[kPointerRoll].m_value / 3.14159f;
    mQuat turn;
    turn.SetHPR(0.0f, 0.0f, roll);
    mVec3 still(0.0f, 0.0f, 0.0f);
    still.w = 0.0f;
    // The delta has no translation, so the roll turns the cursor without moving it from its place.
    transform.ApplyDelta(still, turn);
    sprite->Draw(camera, transform, nullptr, state.m_pointerAlpha, 1.0f);
}
