// The mouse cursor and the drag-selection box.

#include "engine/platform/input/eInputMouse.h"
#include "engine/render/material/eMaterialFamily.h"
#include "engine/render/text/eSprite.h"
#include "engine/render/video/eDynamicVertChunk.h"
#include "math/mOCS.h"

// The cursor image is placed by its offset: with the cursor at (100, 50) and an offset of (8, 8),
// position is (92, 42) and pivot (-8, -8).
void eInputMouse::DrawCursor(const eCamera& camera)
{
    if (!s_state.m_present || s_state.m_hideCount > 0) {
        return;
    }
    const eSprite* sprite = s_state.m_cursorSprite.Get();
    if (sprite == nullptr) {
        return;
    }
    const mVec2& offset = sprite->m_offset;
    // The stored position is whole units; it becomes float before the offset comes off, so a
    // fractional offset is kept.
    const mVec2 position(static_cast<float>(s_state.m_posX) - offset.x, static_cast<float>(s_state.m_posY) - offset.y);
    const mVec2 pivot(-offset.x, -offset.y);
    mOCS transform;
    eSprite::CalcPivotTransform(position, sprite->m_size, 0.0f, 1.0f, &pivot, &transform);
    sprite->Draw(camera, transform, nullptr, 1.0f, 1.0f);
}

void eInputMouse::DrawDragBox(const eCamera& camera)
{
    if (!s_state.m_dragging) {
        return;
    }
    const eMaterial* material = s_state.m_dragMaterial.Get();
    if (material == nullptr) {
        return;
    }
    eMaterial::MakeCurrent(material, &camera, nullptr);
    // Only a sprite material takes the drag colour; with another kind the box is drawn without it,
    // since the vertices below are plain white.
    if (const eSpriteMtl* sprite = dcast<const eSpriteMtl*>(material)) {
        sprite->ApplyDynamic(camera, mOCS::Identity(), s_state.m_dragColour, 1.0f);
    }

    mVec3 centre(0.0f, 0.0f, 0.0f);
    centre.w = 0.0f;
    eDynamicVertChunk chunk;
    if (!chunk.BeginLineList(4, 0.0f, centre)) {
        return;
    }
    // The box's four edges in the x-z plane: screen y goes into z.
    const mVec2& a = s_state.m_dragStart;
    const mVec2& b = s_state.m_dragEnd;
    const float corners[5][2] = {{a.x, a.y}, {a.x, b.y}, {b.x, b.y}, {b.x, a.y}, {a.x, a.y}};
    // Edge n joins corners n and n + 1, so four edges send eight vertices. The fifth corner
    // repeats the first, which lets edge 3 close the box without a wrap.
    for (int edge = 0; edge < 4; ++edge) {
        for (int end = 0; end < 2; ++end) {
            const float* corner = corners[edge + end];
            chunk.AddVertex(corner[0], 0.0f, corner[1], 0xFFFFFFFFu, 0.0f, 0.0f);
        }
    }
    chunk.End(nullptr);
    chunk.Draw();
}
