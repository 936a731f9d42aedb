/*
 * Shows a text that comes from a string table entry when its table resolves, and otherwise from
 * the control's own fixed-size buffer; numbers and parameter texts go along with it to the font.
 * The SetText overloads end in OnTextChanged when they change something, which updates the tag
 * flag and marks the size dirty. The next measuring pass through GetAdditionalDrawSize then
 * refreshes m_textInfo, which OnDraw relies on. Measuring and drawing share FillRequest, so both
 * work from the same layout settings.
 */
#include "game/ui/controls/gcUITextControl.h"

#include "core/files/cReadBlock.h"
#include "core/text/cStringUtil.h"
#include "engine/render/text/eFont.h"
#include "engine/render/text/eFontDraw.h"
#include "engine/render/text/eSprite.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcExpression.h"
#include "game/script/core/gcStringValue.h"
#include "game/script/text/gcString.h"
#include "game/script/text/gcStringTable.h"

GC_DEFINE_GAME_TYPE(gcUITextControl, 512)

const char16_t gcUITextControl::kMissingText[] = u"???";

namespace {

bool IsEmpty(const char16_t* text)
{
    return text == nullptr || text[0] == 0;
}

// Text flags and the font request options they set.
struct FlagOption
{
    unsigned short flag;
    unsigned int option;
};
constexpr FlagOption kFlagOptions[] = {
    {gcUITextControl::kTextWrap, eFontDraw::kFlagWrap},
    {gcUITextControl::kTextShadow, eFontDraw::kFlagShadow},
    {gcUITextControl::kTextTruncate, eFontDraw::kFlagTruncate},
    {gcUITextControl::kTextPassword, eFontDraw::kFlagPassword},
    {gcUITextControl::kTextTags, eFontDraw::kFlagTags},
};

// Resizes buffer to capacity characters, keeping what fits; a buffer with storage always ends in a
// terminator, also when the text kept was cut.
bool ResizeText(cArray<char16_t>& buffer, int capacity)
{
    if (!buffer.SetSize(capacity, 0)) {
        return false;
    }
    if (buffer.GetSize() > 0) {
        buffer[buffer.GetSize() - 1] = 0;
    }
    return true;
}

// Puts value's text (empty without one) into buffer, which has room: through a scratch copy, since the
// value may read the very buffer it fills (a format of the control's own text) and must not meet its own
// output there. False, buffer unchanged, when no scratch copy of its size can be had.
bool FetchText(const gcStringValue* value, cArray<char16_t>& buffer)
{
    // Must be at least 1, because capacity - 1 is used as an index below; both calls in SetText
    // are reached only with a buffer that has storage.
    const int capacity = buffer.GetSize();
    char16_t local[gcStringLValue::kTransferSize];
    cArray<char16_t> large;
    char16_t* scratch = local;
    if (capacity > gcStringLValue::kTransferSize) {
        if (!large.SetSize(capacity, 0)) {
            return false;
        }
        scratch = large.GetData();
    }
    // Starts empty, so a null value, or one that writes nothing, yields an empty text rather than
    // leftover stack contents.
    scratch[0] = 0;
    if (value != nullptr) {
        value->Get(scratch, capacity);
    }
    // Ends the scratch text whatever the value wrote, so the copy below finds a terminator within
    // capacity.
    scratch[capacity - 1] = 0;
    // Asked again for the buffer: the value's scripts ran meanwhile.
    const int room = buffer.GetSize() < capacity ? buffer.GetSize() : capacity;
    if (room < 1) {
        return false;
    }
    cStrCopy(buffer.GetData(), scratch, room);
    buffer[room - 1] = 0;
    return true;
}

// The string offset entries after the one entry names; null when the table does not resolve or has none.
const gcString* EntryString(const gcUITextControl::TextRef& entry, int offset)
{
    const gcStringTable* table = entry.Get();
    return table != nullptr ? table->GetSubObject(entry.GetSubHandle(), offset) : nullptr;
}

} // namespace

gcUITextControl::gcUITextControl(cBase* owner) : gcUIControl(owner)
{
    m_ownSize = mVec2(32.0f, 4.0f);
}

gcUITextControl::~gcUITextControl() = default;

gcUITextControl& gcUITextControl::operator=(const gcUITextControl& source)
{
    if (&source == this) {
        return *this;
    }
    gcUIControl::operator=(source);
    m_entry = source.m_entry;
    m_text = source.m_text;
    m_numbers = source.m_numbers;
    m_textParams = source.m_textParams;
    // m_paramTexts holds raw pointers into the parameter buffers. Copying it from the source would
    // leave this control pointing at the source's storage, so it is rebuilt from the buffers just
    // copied.
    RebuildParamTexts();
    m_textAnchor = source.m_textAnchor;
    for (int i = 0; i < kNumMargins; ++i) {
        m_margins[i] = source.m_margins[i];
    }
    for (int i = 0; i < kNumColors; ++i) {
        m_colors[i] = source.m_colors[i];
    }
    m_font = source.m_font;
    m_wrapWidth = source.m_wrapWidth;
    m_nTextFlags = source.m_nTextFlags;
    m_textInfo = source.m_textInfo;
    return *this;
}

void gcUITextControl::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

bool gcUITextControl::SetCapacity(int capacity)
{
    // Zero is accepted and leaves the control without a buffer of its own; SetText then stores
    // entry references instead of copies.
    return capacity >= 0 && ResizeText(m_text, capacity);
}

// Has to run after any change to the number or storage of m_textParams, or the font would be given
// stale pointers. Writing characters into an existing buffer, as SetText does, needs no rebuild.
bool gcUITextControl::RebuildParamTexts()
{
    const int count = m_textParams.GetSize();
    if (!m_paramTexts.SetSize(count, nullptr)) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        m_paramTexts[i] = m_textParams[i].GetData();
    }
    return true;
}

bool gcUITextControl::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion<gcUIControl>(this, pool, 1)) {
        return false;
    }
    auto fail = [&block]() {
        block.Skip();
        return false;
    };
    m_entry.Read(block, pool);
    int capacity = 0;
    block.Read(capacity);
    if (!SetCapacity(capacity)) {
        return fail();
    }
    for (short& margin : m_margins) {
        block.Read(margin);
    }
    m_font = cHandleT<eFont>();
    m_font.Read(block, pool);
    block.Read(m_textAnchor);
    for (eColor& colour : m_colors) {
        unsigned int argb = 0;
        block.Read(argb);
        colour = eColor(argb);
    }
    block.Read(m_wrapWidth);
    block.Read(m_nTextFlags);
    int numbers = 0;
    if (!block.Read(numbers) || numbers < 0 || !m_numbers.SetSize(numbers, 0.0f)) {
        return fail();
    }
    // The block stores only how many numbers there are; the values start at zero, also when the
    // array held others before.
    for (int i = 0; i < numbers; ++i) {
        m_numbers[i] = 0.0f;
    }
    // Each parameter's capacity takes four bytes of the block: a count it cannot hold is damage.
    int texts = 0;
    if (!block.Read(texts) || texts < 0) {
        return fail();
    }
    const unsigned int position = file.GetCurrentPos();
    // With the position at 100 and the end at 120, room is 5 capacities. A position already past
    // the end gives 0, where the unsigned subtraction would wrap to a huge count.
    const unsigned int room = position <= block.GetEnd() ? (block.GetEnd() - position) / 4 : 0;
    if (static_cast<unsigned int>(texts) > room || !m_textParams.SetSize(texts, cArray<char16_t>())) {
        return fail();
    }
    for (int i = 0; i < texts; ++i) {
        int size = 0;
        block.Read(size);
        if (size < 0 || !ResizeText(m_textParams[i], size)) {
            return fail();
        }
        // The block holds no parameter text, and resizing keeps what fitted, so an earlier text
        // has to be emptied here.
        if (size > 0) {
            m_textParams[i][0] = 0;
        }
    }
    // The pointers are taken only now, when each parameter buffer has its final size.
    if (!RebuildParamTexts() || file.GetCurrentPos() > block.GetEnd()) {
        return fail();
    }
    // Needs the flags and the text in place: it sets or clears kTextTags by the characters found,
    // whatever bit was read. Being virtual, it also runs the reset of a derived control, such as
    // the marquee's return to home.
    OnTextChanged();
    return block.Finish();
}

void gcUITextControl::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                      unsigned int mode)
{
    gcUIControl::VisitReferences(flags, referrer, visit, context, mode);
    gcVisitChild(m_entry.Get(), flags, this, visit, context, mode);
    gcVisitChild(m_font.Get(), flags, this, visit, context, mode);
}

// ---- The text ----

const char16_t* gcUITextControl::GetText() const
{
    // A resolving table takes precedence over the own buffer, even when the entry is missing from
    // it, and then the placeholder is shown. With neither a table nor a buffer the result is null,
    // which callers have to expect.
    if (const gcStringTable* table = m_entry.Get()) {
        if (const gcString* string = table->GetSubObject(m_entry.GetSubHandle(), 0)) {
            return string->Get();
        }
        return kMissingText;
    }
    return m_text.GetSize() >= 1 ? m_text.GetData() : nullptr;
}

void gcUITextControl::SetText(const TextRef& entry, int offset, int target)
{
    const bool ownsText = m_text.GetSize() >= 1;
    // A parameter (target 0 or above) or an own buffer takes a copy of the characters. Otherwise
    // the control keeps the reference itself in m_entry, moved on by offset.
    if (ownsText || target >= 0) {
        const gcString* string = EntryString(entry, offset);
        if (string != nullptr) {
            SetText(string->Get(), target);
        } else if (ownsText) {
            // Only a control that references its entries keeps a parameter when the entry is missing.
            SetText(static_cast<const char16_t*>(nullptr), target);
        }
        return;
    }
    const gcStringTable* table = entry.Get();
    const TextRef moved = table != nullptr ? table->GetSubObjectHandle(entry.GetSubHandle(), offset) : TextRef();
    // Setting the same entry again changes nothing and so costs no new measurement.
    if (!(moved == m_entry)) {
        m_entry = moved;
        OnTextChanged();
    }
}

void gcUITextControl::SetText(const char16_t* text, int target)
{
    if (target >= m_textParams.GetSize()) {
        return;
    }
    cArray<char16_t>& buffer = target < 0 ? m_text : m_textParams[target];
    const int capacity = buffer.GetSize();
    if (capacity < 1) {
        return;
    }
    // An unchanged text stops here, before OnTextChanged and its overrides: setting the same text
    // again neither restarts a marquee nor moves an edit box's cursor.
    if (cStrCompare(buffer.GetData(), text) == 0) {
        return;
    }
    if (text == nullptr) {
        buffer[0] = 0;
    } else {
        cStrCopy(buffer.GetData(), text, capacity);
    }
    OnTextChanged();
}

void gcUITextControl::SetText(const gcStringValue* value, int target)
{
    if (target < 0) {
        TextRef entry;
        if (value != nullptr) {
            value->Get(&entry);
        }
        // A value that names an existing string is handled as an entry. So is any value given to a
        // control without a buffer, which has nowhere to put fetched characters.
        if (EntryString(entry, 0) != nullptr || m_text.GetSize() < 1) {
            SetText(entry, 0, -1);
            return;
        }
        // The old text is not compared here, so fetching an identical text still counts as a
        // change.
        if (FetchText(value, m_text)) {
            OnTextChanged();
        }
        return;
    }
    if (target >= m_textParams.GetSize() || m_textParams[target].GetSize() < 1) {
        return;
    }
    if (FetchText(value, m_textParams[target])) {
        OnTextChanged();
    }
}

void gcUITextControl::OnTextChanged()
{
    const char16_t* text = GetText();
    // Either character, '^' or '~', turns tag handling on for the font request. The empty test
    // comes first because GetText may return null.
    const bool tags = !IsEmpty(text) && (cStrChr(text, u'^') != nullptr || cStrChr(text, u'~') != nullptr);
    m_nTextFlags = static_cast<unsigned short>(tags ? (m_nTextFlags | kTextTags) : (m_nTextFlags & ~kTextTags));
    SetSizeDirty();
}

int gcUITextControl::GetCursor(cHandleT<eSprite>* sprite) const
{
    *sprite = cHandleT<eSprite>();
    return -1;
}

// ---- Measuring and drawing ----

unsigned int gcUITextControl::GetFontOptions() const
{
    unsigned int options = 0;
    for (const FlagOption& pair : kFlagOptions) {
        if ((m_nTextFlags & pair.flag) != 0) {
            options |= pair.option;
        }
    }
    return options;
}

// The request points at the text, the numbers and the parameter pointers rather than owning them,
// so it must be printed before any of these change; both users do so within the same call.
void gcUITextControl::FillRequest(eFontDraw* draw, const char16_t* text) const
{
    draw->m_pText = text;
    draw->m_nOrigin = m_textAnchor;
    draw->m_fWrapWidth = m_wrapWidth;
    for (int i = 0; i < kNumMargins; ++i) {
        draw->m_fPadding[i] = m_margins[i];
    }
    draw->m_pNumbers = &m_numbers;
    draw->m_pStrings = &m_paramTexts;
    draw->m_nCursorIndex = GetCursor(&draw->m_cursorSprite);
}

void gcUITextControl::GetAdditionalDrawSize(mVec2* out, unsigned int options) const
{
    // The cached size is returned when no measuring is asked for, and also when it is asked for on
    // a clean widget without kLayoutIgnoreRunTime. With kLayoutMeasureText set, a dirty size or
    // that option leads on to the font.
    if ((options & kLayoutMeasureText) == 0 ||
        (!GetWidgetFlag(kFlagSizeDirty) && (options & kLayoutIgnoreRunTime) == 0)) {
        *out = mVec2(m_textInfo.m_fWidth, m_textInfo.m_fHeight);
        return;
    }
    // Cleared first, so that a missing font or an empty text leaves a size of zero instead of the
    // previous text's.
    m_textInfo = eFontTextInfo{};
    *out = mVec2(0.0f, 0.0f);
    const eFont* font = m_font.Get();
    const char16_t* text = GetText();
    if (font == nullptr || IsEmpty(text)) {
        return;
    }
    eFontDraw draw;
    draw.m_nFlags = eFontDraw::kFlagMeasure | GetFontOptions();
    draw.m_textColor = eColor(0xFFFFFFFFu);
    draw.m_shadowColor = eColor(0xFF000000u);
    FillRequest(&draw, text);
    font->PrintEx(nullptr, &draw);
    m_textInfo = draw.m_textInfo;
    *out = mVec2(m_textInfo.m_fWidth, m_textInfo.m_fHeight);
}

void gcUITextControl::OnDraw(const eCamera& camera, const mVec2& innerPos, const mVec2& content, float opacity,
                             float scale, float angle, unsigned int options)
{
    const eFont* font = m_font.Get();
    if (font == nullptr) {
        return;
    }
    eFontDraw draw;
    const char16_t* text = GetText();
    FillRequest(&draw, text);
    // Tested after FillRequest, which supplies the cursor index: an empty text is still drawn when
    // there is a cursor to show.
    if (IsEmpty(text) && draw.m_nCursorIndex < 0) {
        return;
    }
    if (m_angle == 0.0f) {
        draw.m_rect = eRect(innerPos.x, innerPos.y, content.x, content.y);
    } else {
        // Turned, the text keeps its measured box, centred in the content.
        const float w = m_textInfo.m_fWidth;
        const float h = m_textInfo.m_fHeight;
        // For content of 100 by 20 at (10, 10) and a text of 40 by 10, the box starts at x = 10 +
        // 50 - 20 = 40 and y = 10 + 10 - 5 = 15.
        draw.m_rect = eRect(innerPos.x + content.x / 2.0f - w / 2.0f, innerPos.y + content.y / 2.0f - h / 2.0f, w, h);
    }
    int colour = kColorNormal;
    // Disabled is tested first and wins over highlighted.
    if (!IsEnabledFor(options)) {
        colour = kColorDisabled;
    } else if (IsHighlightedControl()) {
        colour = kColorHighlighted;
    }
    draw.m_nFlags = GetFontOptions();
    draw.m_textColor = m_colors[colour];
    draw.m_shadowColor = m_colors[kColorShadow];
    draw.m_fOpacity = opacity;
    draw.m_fScale = scale;
    draw.m_fRotation = angle;
    // Hands over the result of the last measurement, so layout has to measure a changed text
    // before it is drawn.
    draw.m_textInfo = m_textInfo;
    font->PrintEx(&camera, &draw);
}
