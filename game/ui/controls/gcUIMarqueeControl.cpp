/*
 * Scrolls a text wider than the control by changing one horizontal offset over time. UpdateUI
 * compares the last measured text width with the control's own width and advances the offset once
 * the rest is over; OnDraw adds it to the text's position under a scissor. A changed text resets
 * both offset and elapsed time.
 */
#include "game/ui/controls/gcUIMarqueeControl.h"

#include "core/files/cReadBlock.h"
#include "core/system/cSaturate.h"
#include "engine/render/video/eRect.h"
#include "engine/render/video/eVideo.h"
#include "engine/render/video/eViewport.h"
#include "game/core/gcGameTypes.h"

#include <cstdint>

GC_DEFINE_GAME_TYPE(gcUIMarqueeControl, 191)

gcUIMarqueeControl::~gcUIMarqueeControl() = default;

gcUIMarqueeControl& gcUIMarqueeControl::operator=(const gcUIMarqueeControl& source)
{
    if (&source == this) {
        return *this;
    }
    gcUITextControl::operator=(source);
    m_nMarqueeFlags = source.m_nMarqueeFlags;
    m_pause = source.m_pause;
    m_elapsed = source.m_elapsed;
    m_speed = source.m_speed;
    m_offset = source.m_offset;
    return *this;
}

void gcUIMarqueeControl::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

bool gcUIMarqueeControl::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion<gcUITextControl>(this, pool, 1)) {
        return false;
    }
    int pause = 0;
    block.Read(m_nMarqueeFlags);
    block.Read(pause);
    block.Read(m_speed);
    m_pause = cTimeValue(pause);
    if (file.GetCurrentPos() > block.GetEnd()) {
        block.Skip();
        return false;
    }
    return block.Finish();
}

void gcUIMarqueeControl::Update(cTimeValue dt, const gcEventStackData& stack)
{
    gcUIWidget::Update(dt, stack);
}

void gcUIMarqueeControl::UpdateUI(cTimeValue dt, const gcEventStackData& stack)
{
    gcUITextControl::UpdateUI(dt, stack);
    if (dt == 0) {
        return;
    }
    const float textWidth = GetTextInfo().m_fWidth;
    const float width = m_ownSize.x;
    if (textWidth <= width) {
        m_offset = 0.0f;
        return;
    }
    m_elapsed += dt;
    // The elapsed time stays above the pause while the text scrolls, so there is no further rest
    // until it is set back to zero at home.
    if (m_elapsed <= m_pause) {
        return;
    }
    // Dividing by 600 turns ticks into seconds: a speed of 32 and a dt of 60 move the text 3.2
    // units left.
    const float offset = m_offset - static_cast<float>(m_speed) * (static_cast<float>(static_cast<int>(dt)) / 600.0f);
    // Only an arrival from the right counts: 2 minus a step of 3.2 gives -1.2, which snaps to 0.
    // Without the first test, leaving home would end in another rest at once.
    if (m_offset > 0.0f && offset <= 0.0f) {
        // Home: rest again.
        m_offset = 0.0f;
        m_elapsed = cTimeValue(0);
    } else if (m_offset < 0.0f && offset < -textWidth) {
        // Gone on the left: re-enter at the right edge.
        m_offset = width;
    } else {
        // Also the way out of home, since an offset of exactly 0 matches neither case above.
        m_offset = offset;
    }
}

bool gcUIMarqueeControl::IsUpdateEmpty(bool ui, bool children) const
{
    return ui ? false : gcUITextControl::IsUpdateEmpty(ui, children);
}

void gcUIMarqueeControl::GetAdditionalDrawSize(mVec2* out, unsigned int options) const
{
    gcUITextControl::GetAdditionalDrawSize(out, options);
    out->x = 0.0f;
}

void gcUIMarqueeControl::OnDraw(const eCamera& camera, const mVec2& innerPos, const mVec2& content, float opacity,
                                float scale, float angle, unsigned int options)
{
    eRect screen;
    // The clip rectangle leaves out the offset, so it stays on the control while the text moves
    // through it.
    GetScissor(camera, eRect(innerPos.x, innerPos.y, content.x, content.y), &screen);
    const eViewport scissor{cSaturateCast<std::int32_t>(screen.x), cSaturateCast<std::int32_t>(screen.y),
                            cSaturateCast<std::int32_t>(screen.width), cSaturateCast<std::int32_t>(screen.height)};
    eViewport saved{0, 0, 0, 0};
    eVideo::GetScissor(&saved);
    eVideo::SetScissor(&scissor);
    gcUITextControl::OnDraw(camera, mVec2(innerPos.x + m_offset, innerPos.y), content, opacity, scale, angle, options);
    // Put back so that whatever is drawn next is clipped as it was before this control.
    eVideo::SetScissor(&saved);
}

void gcUIMarqueeControl::OnTextChanged()
{
    gcUITextControl::OnTextChanged();
    m_offset = 0.0f;
    m_elapsed = cTimeValue(0);
}
