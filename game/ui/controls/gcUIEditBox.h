#pragma once
// The edit box: a text control whose own buffer the player edits. A blinking cursor sprite marks where
// typed characters go; directions and keys move it, Backspace and Delete remove characters. Scripts
// edit it through the same insert, delete and cursor operations.

#include "core/system/cTimeValue.h"
#include "game/ui/controls/gcUITextControl.h"

class gcUIEditBox : public gcUITextControl
{
    SNOW_TYPE(gcUIEditBox)
public:
    // The cursor is shown at this moment; the other bits are kept as read.
    static constexpr unsigned int kEditCursorShown = 0x80000000u;
    static constexpr unsigned int kDefaultEditFlags = 0x80000001u;

    explicit gcUIEditBox(cBase* owner) : gcUITextControl(owner) {}
    ~gcUIEditBox() override;
    gcUIEditBox(const gcUIEditBox&) = delete;
    // The text control's copy, then the flags, cursor sprite, blink period, cursor and timer.
    gcUIEditBox& operator=(const gcUIEditBox& source);

    // cBase: a block of version 4 around the text-control part: edit flags, blink period in ticks and
    // the cursor sprite (a counted list of which the first is kept).
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the text control's references, then the cursor sprite.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: operator= from an edit box; other sources are ignored.
    void AssignCopy(const cBase* source) override;

    // gcUIWidget: while focused, directions move the cursor (left, right) or the focus (up, down), then
    // the keyboard edits.
    void Update(cTimeValue dt, const gcEventStackData& stack) override;
    // gcUIWidget: the widget's own, then the blink.
    void UpdateUI(cTimeValue dt, const gcEventStackData& stack) override;
    // gcUIWidget: a focused edit box holds the focus; it moves it on itself.
    void Focus(bool focus, bool notify) override;
    // gcUIWidget: the blink needs the user-interface update, a keyboard the plain one.
    bool IsUpdateEmpty(bool ui, bool children) const override;

    // gcUITextControl: a text replaced from outside puts the cursor at its end.
    void OnTextChanged() override;
    // gcUITextControl: while shown, the cursor sprite and position; else none and -1.
    int GetCursor(cHandleT<eSprite>* sprite) const override;

    // Inserts text at position (negative: the cursor); refused whole when the buffer cannot hold it.
    void InsertString(const char16_t* text, int position);
    // Deletes up to count characters at position (negative: the cursor).
    void DeleteString(int count, int position);
    // Moves the cursor, clamped into the text; a move shows the cursor for a full period.
    void SetCursorPos(int position);
    void DeltaCursorPos(int delta);
    // Counts the blink timer down by dt; the shown flag flips at most once per call.
    void HandleBlink(cTimeValue dt);
    // The keyboard's part of a focused update: the first key case that applies acts.
    void HandleKeyboard();

    // Characters before the terminator; 0 without a buffer.
    int GetTextLength() const;
    int GetCursorPos() const { return m_nCursor; }
    bool IsCursorShown() const { return (m_nEditFlags & kEditCursorShown) != 0; }

    unsigned int m_nEditFlags = kDefaultEditFlags;
    cHandleT<eSprite> m_cursorSprite;
    cTimeValue m_blinkPeriod = cTimeValue(cTimeValue::TICKS_PER_SECOND);
    cTimeValue m_blinkTimer = cTimeValue(0);

private:
    int m_nCursor = 0;
};
