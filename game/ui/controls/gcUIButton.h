#pragma once
// The button: a text control that shows a pressed look while a pointer holds it down. What a press
// does belongs to the button's message handlers; the button adds only the pressed state and its two
// sprites.

#include "game/ui/controls/gcUITextControl.h"

class gcUIButton : public gcUITextControl
{
    SNOW_TYPE(gcUIButton)
public:
    static constexpr unsigned int kStatePressed = 0x80000000u;
    enum ePressedSlot : int
    {
        kSpritePressed = 0,
        // Also the button's focus sprite.
        kSpritePressedHighlighted = 1,
        kNumPressedSprites = 2,
    };

    explicit gcUIButton(cBase* owner) : gcUITextControl(owner) {}
    ~gcUIButton() override;
    gcUIButton(const gcUIButton&) = delete;
    // The text control's copy, then the state and both pressed sprites.
    gcUIButton& operator=(const gcUIButton& source);

    // cBase: a block of version 1 around the text-control part: the pressed sprites.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the text control's references, then the two pressed sprites.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: operator= from a button; other sources are ignored.
    void AssignCopy(const cBase* source) override;

    // gcUIWidget: the widget's update, then whether a pointer holds the button down.
    void UpdateUI(cTimeValue dt, const gcEventStackData& stack) override;
    // gcUIWidget: a focusable button always needs its user-interface update.
    bool IsUpdateEmpty(bool ui, bool children) const override;
    // gcUIControl: the pressed sprite while enabled and pressed, else the control's choice.
    const eSprite* GetSpriteToDraw(unsigned int options) const override;
    // gcUIControl: the highlighted pressed sprite, else the control's.
    const eSprite* GetFocusedSpriteToDraw() const override;

    bool IsPressed() const { return (m_nButtonState & kStatePressed) != 0; }

    unsigned int m_nButtonState = 0;
    cHandleT<eSprite> m_pressedSprites[kNumPressedSprites];

private:
    // Whether a usable pointer went down on the button and holds its primary button.
    bool IsHeldDown() const;
};
