#pragma once
// The marquee: a text control for a text that may be wider than the control. A text that does not
// fit rests at home, scrolls out to the left at a steady speed, comes back in from the right edge and
// rests again at home; it is drawn clipped to the control.

#include "core/system/cTimeValue.h"
#include "game/ui/controls/gcUITextControl.h"

class gcUIMarqueeControl : public gcUITextControl
{
    SNOW_TYPE(gcUIMarqueeControl)
public:
    explicit gcUIMarqueeControl(cBase* owner) : gcUITextControl(owner) {}
    ~gcUIMarqueeControl() override;
    gcUIMarqueeControl(const gcUIMarqueeControl&) = delete;
    // The text control's copy, then flags, pause, elapsed time, speed and offset.
    gcUIMarqueeControl& operator=(const gcUIMarqueeControl& source);

    // cBase: a block of version 1 around the text-control part: flags, pause in ticks, speed.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: operator= from a marquee; other sources are ignored.
    void AssignCopy(const cBase* source) override;

    // gcUIWidget: the widget's own update only.
    void Update(cTimeValue dt, const gcEventStackData& stack) override;
    // gcUIWidget: the own update, then the scrolling step.
    void UpdateUI(cTimeValue dt, const gcEventStackData& stack) override;
    // gcUIWidget: the scrolling needs every user-interface update.
    bool IsUpdateEmpty(bool ui, bool children) const override;

    // gcUIControl: the text's height only; the text never widens the control.
    void GetAdditionalDrawSize(mVec2* out, unsigned int options) const override;
    // gcUIControl: the text moved by the offset, clipped to the control; the scissor comes back.
    void OnDraw(const eCamera& camera, const mVec2& innerPos, const mVec2& content, float opacity, float scale,
                float angle, unsigned int options) override;
    // gcUITextControl: a new text starts at home and rests first.
    void OnTextChanged() override;

    unsigned int m_nMarqueeFlags = 0;
    cTimeValue m_pause = cTimeValue(cTimeValue::TICKS_PER_SECOND);
    cTimeValue m_elapsed = cTimeValue(0);
    // Drawing units a second.
    int m_speed = 32;
    // How far right of home the text is drawn.
    float m_offset = 0.0f;
};
