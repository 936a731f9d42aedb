#pragma once
// The check box: a text control with a checked state. Checked, it draws from its own three sprites;
// a change of state is announced to its message handlers. Scripts set the state; the box never
// toggles itself.

#include "game/ui/controls/gcUITextControl.h"

class gcUICheckBox : public gcUITextControl
{
    SNOW_TYPE(gcUICheckBox)
public:
    static constexpr unsigned int kStateChecked = 0x1;
    // The system message of a change of state.
    static constexpr int kMessageCheckChanged = 30;

    explicit gcUICheckBox(cBase* owner) : gcUITextControl(owner) {}
    ~gcUICheckBox() override;
    gcUICheckBox(const gcUICheckBox&) = delete;
    // The text control's copy, then the state and the checked sprites.
    gcUICheckBox& operator=(const gcUICheckBox& source);

    // cBase: a block of version 3 around the text-control part: the checked sprites.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the text control's references, then the three checked sprites.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: operator= from a check box; other sources are ignored.
    void AssignCopy(const cBase* source) override;

    // gcUIControl: checked, a checked sprite for the state; else the control's choice.
    const eSprite* GetSpriteToDraw(unsigned int options) const override;
    // gcUIControl: the checked-and-highlighted sprite, else the control's.
    const eSprite* GetFocusedSpriteToDraw() const override;

    // Sets the state; a change marks the size stale and sends message 30 with argument 0 the new state.
    void Check(bool checked);
    bool IsChecked() const { return (m_nCheckState & kStateChecked) != 0; }

    unsigned int m_nCheckState = 0;
    // Checked, checked and disabled, checked and highlighted.
    cHandleT<eSprite> m_checkedSprites[kNumSprites];
};
