/*
 * Turns directions, keys and typed characters into edits of the inherited text buffer and blinks a
 * cursor sprite in it. Update passes input on to InsertString, DeleteString and SetCursorPos,
 * while UpdateUI drives the blink on its own. The edits work in place and never grow the buffer,
 * so its capacity limits the text. They report a change through the base OnTextChanged, because
 * the override here sends the cursor to the end.
 */
#include "game/ui/controls/gcUIEditBox.h"

#include "core/files/cReadBlock.h"
#include "engine/platform/input/eInputKeyboard.h"
#include "engine/render/text/eSprite.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcExpression.h"
#include "game/ui/dialogs/gcUIDialog.h"

#include <algorithm>
#include <cstring>

GC_DEFINE_GAME_TYPE(gcUIEditBox, 371)

namespace {

enum eKey : int
{
    kKeyBackspace = 53,
    kKeyTab = 54,
    kKeyShift = 62,
    kKeyHome = 79,
    kKeyDelete = 81,
    kKeyEnd = 82,
    kKeyLeft = 85,
    kKeyRight = 87,
};

const eInput::eButtonState& Key(int key)
{
    return eInputKeyboard::s_state.m_keys[key];
}

bool Pressed(int key)
{
    return Key(key).m_pressed || Key(key).m_repeated;
}

int Length(const char16_t* text)
{
    int n = 0;
    if (text != nullptr) {
        while (text[n] != 0) {
            ++n;
        }
    }
    return n;
}

} // namespace

gcUIEditBox::~gcUIEditBox() = default;

gcUIEditBox& gcUIEditBox::operator=(const gcUIEditBox& source)
{
    if (&source == this) {
        return *this;
    }
    gcUITextControl::operator=(source);
    m_nEditFlags = source.m_nEditFlags;
    m_cursorSprite = source.m_cursorSprite;
    m_blinkPeriod = source.m_blinkPeriod;
    // Copied directly, since SetCursorPos could change the shown flag and the timer. The position
    // stays within the text because the base copy has already taken the source's buffer.
    m_nCursor = source.m_nCursor;
    m_blinkTimer = source.m_blinkTimer;
    return *this;
}

void gcUIEditBox::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

bool gcUIEditBox::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 4);
    if (!block.CheckVersion<gcUITextControl>(this, pool, 4)) {
        return false;
    }
    int period = 0;
    block.Read(m_nEditFlags);
    block.Read(period);
    m_blinkPeriod = cTimeValue(period);
    // Room for one sprite: further references are read and dropped.
    if (!ReadSprites(block, pool, &m_cursorSprite, 1) || file.GetCurrentPos() > block.GetEnd()) {
        block.Skip();
        return false;
    }
    return block.Finish();
}

void gcUIEditBox::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                  unsigned int mode)
{
    gcUITextControl::VisitReferences(flags, referrer, visit, context, mode);
    gcVisitChild(m_cursorSprite.Get(), flags, this, visit, context, mode);
}

// ---- Editing ----

int gcUIEditBox::GetTextLength() const
{
    const cArray<char16_t>& buffer = GetTextBuffer();
    const int capacity = buffer.GetSize();
    int n = 0;
    while (n < capacity && buffer[n] != 0) {
        ++n;
    }
    return n;
}

void gcUIEditBox::SetCursorPos(int position)
{
    // In a text of 3 characters, 9 becomes 3 and -1 becomes 0. The upper limit is the place after
    // the last character, where typing appends.
    const int p = std::clamp(position, 0, GetTextLength());
    if (p == m_nCursor) {
        return;
    }
    m_nCursor = p;
    m_nEditFlags |= kEditCursorShown;
    // The cursor is part of the request the text is measured with, so a move calls for a new
    // measurement.
    SetSizeDirty();
    m_blinkTimer = m_blinkPeriod;
}

void gcUIEditBox::DeltaCursorPos(int delta)
{
    // Scripts give any delta: add without overflow before the clamp.
    const long long p = static_cast<long long>(m_nCursor) + delta;
    // From cursor 5, a delta of 2147483647 sums to 2147483652 and is cut to 0x7FFFFFFF;
    // SetCursorPos then clamps that to the text.
    SetCursorPos(static_cast<int>(std::clamp<long long>(p, -1, 0x7FFFFFFF)));
}

void gcUIEditBox::InsertString(const char16_t* text, int position)
{
    cArray<char16_t>& buffer = GetEditableText();
    const int count = Length(text);
    if (count == 0 || buffer.GetSize() < 1) {
        return;
    }
    const int length = GetTextLength();
    // The extra 1 is the terminator: a buffer of 8 holding 5 characters takes 2 more (5 + 2 + 1 =
    // 8) but refuses 3.
    if (static_cast<long long>(buffer.GetSize()) < static_cast<long long>(length) + count + 1) {
        return;
    }
    if (position < 0) {
        position = m_nCursor;
    }
    char16_t* data = buffer.GetData();
    const int at = std::min(position, length);
    // Opens the gap before it is filled, taking the terminator along: inserting at 1 into "abcd"
    // moves 4 - 1 + 1 = 4 characters. The ranges may overlap, hence memmove.
    std::memmove(data + at + count, data + at, static_cast<std::size_t>(length - at + 1) * sizeof(char16_t));
    std::memcpy(data + at, text, static_cast<std::size_t>(count) * sizeof(char16_t));
    // A cursor at or behind the insertion point travels with its text. This must follow the copy,
    // because SetCursorPos clamps to the length it finds in the buffer.
    if (m_nCursor >= position) {
        SetCursorPos(m_nCursor + count);
    }
    // The override would throw the cursor to the end after every insertion.
    gcUITextControl::OnTextChanged();
}

void gcUIEditBox::DeleteString(int count, int position)
{
    cArray<char16_t>& buffer = GetEditableText();
    if (count <= 0 || buffer.GetSize() < 1) {
        return;
    }
    if (position < 0) {
        position = m_nCursor;
    }
    const int length = GetTextLength();
    if (position >= length) {
        return;
    }
    count = std::min(count, length - position);
    char16_t* data = buffer.GetData();
    // Closes the gap with the tail and its terminator. In "abcdef", 5 characters at 4 are limited
    // to 2, and 6 - 4 - 2 + 1 = 1 character moves, leaving "abcd".
    std::memmove(data + position, data + position + count,
                 static_cast<std::size_t>(length - position - count + 1) * sizeof(char16_t));
    if (m_nCursor > position) {
        SetCursorPos(std::max(m_nCursor - count, position));
    }
    gcUITextControl::OnTextChanged();
}

void gcUIEditBox::OnTextChanged()
{
    gcUITextControl::OnTextChanged();
    // SetCursorPos keeps the cursor inside the buffer's own text.
    SetCursorPos(Length(GetText()));
}

int gcUIEditBox::GetCursor(cHandleT<eSprite>* sprite) const
{
    // OnDraw reads -1 as no cursor and then skips an empty text; a shown cursor at 0 keeps an
    // empty box drawing.
    if (!IsCursorShown()) {
        *sprite = cHandleT<eSprite>();
        return -1;
    }
    *sprite = m_cursorSprite;
    return m_nCursor;
}

// ---- Updates ----

void gcUIEditBox::HandleBlink(cTimeValue dt)
{
    if (m_blinkTimer > 0) {
        m_blinkTimer = cTimeValue(m_blinkTimer - dt);
        if (m_blinkTimer <= 0) {
            m_nEditFlags ^= kEditCursorShown;
        }
    }
    // Overshoot is dropped: 10 left and a dt of 25 give -15, one flip and a full new period. With
    // a period of zero the timer rests at zero and nothing flips.
    if (m_blinkTimer <= 0) {
        m_blinkTimer = m_blinkPeriod;
    }
}

void gcUIEditBox::HandleKeyboard()
{
    if (Pressed(kKeyTab)) {
        if (gcUIDialog* dialog = GetDialog()) {
            const bool shift = Key(kKeyShift).m_value != 0.0f;
            dialog->FocusNextControl(shift ? kLeft : kRight, nullptr);
        }
    } else if (Pressed(kKeyBackspace)) {
        // At 0 the position would be -1, which DeleteString takes to mean the cursor, so the
        // character after it would be deleted.
        if (m_nCursor > 0) {
            DeleteString(1, m_nCursor - 1);
        }
    } else if (Pressed(kKeyDelete)) {
        DeleteString(1, m_nCursor);
    } else if (Key(kKeyLeft).m_repeated) {
        DeltaCursorPos(-1);
    } else if (Key(kKeyRight).m_repeated) {
        DeltaCursorPos(1);
    } else if (Pressed(kKeyHome)) {
        SetCursorPos(0);
    } else if (Pressed(kKeyEnd)) {
        SetCursorPos(GetTextLength());
    } else {
        // Values 8 and 9 are the ASCII backspace and tab, which have key cases above and must not
        // enter the text. The cast keeps characters above 127 from widening as negative numbers.
        const auto typed = static_cast<unsigned char>(eInputKeyboard::s_state.m_typedChar);
        if (typed != 0 && typed != 8 && typed != 9) {
            const char16_t text[2] = {static_cast<char16_t>(typed), 0};
            InsertString(text, -1);
        }
    }
}

void gcUIEditBox::Update(cTimeValue dt, const gcEventStackData& stack)
{
    gcUITextControl::Update(dt, stack);
    if (!GetWidgetFlag(kFlagFocused)) {
        return;
    }
    if (gcUIDialog* dialog = GetDialog()) {
        const int direction = dialog->CheckNextNeighbor();
        if (direction == kLeft) {
            DeltaCursorPos(-1);
        } else if (direction == kRight) {
            DeltaCursorPos(1);
        } else if (direction == kUp || direction == kDown) {
            dialog->FocusNextControl(direction, nullptr);
        }
    }
    HandleKeyboard();
}

void gcUIEditBox::UpdateUI(cTimeValue dt, const gcEventStackData& stack)
{
    gcUITextControl::UpdateUI(dt, stack);
    HandleBlink(dt);
}

void gcUIEditBox::Focus(bool focus, bool notify)
{
    gcUITextControl::Focus(focus, notify);
    if (focus) {
        CaptureFocus(true);
    } else {
        // Released also once unfocused, so no stale capture outlives the focus.
        SetWidgetFlag(kFlagCapturedFocus, false);
    }
}

bool gcUIEditBox::IsUpdateEmpty(bool ui, bool children) const
{
    if (ui && m_blinkPeriod > 0) {
        return false;
    }
    if (!ui && eInputKeyboard::s_state.m_present) {
        return false;
    }
    return gcUITextControl::IsUpdateEmpty(ui, children);
}
