#pragma once
// The text control: a control that shows a line or block of text over its sprite. The text is either a
// reference to a string-table entry, looked up each time it is shown so that it follows the language,
// or text copied into a buffer of the control's own. The font lays the text out and draws it; the
// control measures it for its size and keeps the measure for drawing.

#include "core/containers/cArray.h"
#include "engine/render/text/eFontTextInfo.h"
#include "engine/render/video/eColor.h"
#include "game/ui/controls/gcUIControl.h"

class eFont;
struct eFontDraw;
class gcString;
class gcStringTable;
class gcStringValue;

class gcUITextControl : public gcUIControl
{
    SNOW_TYPE(gcUITextControl)
public:
    using TextRef = cHandlePairT<gcStringTable, gcString>;

    enum eTextFlags : unsigned short
    {
        kTextWrap = 0x0008,
        kTextShadow = 0x0010,
        kTextTruncate = 0x0020,
        kTextPassword = 0x0040,
        // Run time: the text holds tag characters for the font to expand.
        kTextTags = 0x8000,
    };
    enum eColorSlot : int
    {
        kColorNormal = 0,
        kColorHighlighted = 1,
        kColorDisabled = 2,
        kColorShadow = 3,
        kNumColors = 4,
    };
    enum eMargin : int
    {
        kMarginLeft = 0,
        kMarginTop = 1,
        kMarginRight = 2,
        kMarginBottom = 3,
        kNumMargins = 4,
    };
    // Shown for a reference whose table exists but whose entry is gone.
    static const char16_t kMissingText[];

    // The control's defaults with an own size of 32 x 4.
    explicit gcUITextControl(cBase* owner);
    // The text parameters, the numeric parameters and the text buffer go, then the control part.
    ~gcUITextControl() override;
    gcUITextControl(const gcUITextControl&) = delete;
    // The control's copy, then the text, its parameters, layout, colours, font and measure.
    gcUITextControl& operator=(const gcUITextControl& source);

    // cBase: a block of version 1 around the control part: entry, text capacity, margins, font, anchor,
    // colours, wrap width, text flags and the parameters' counts and capacities.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the control's references, then the string table and the font.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: operator= from a text control; other sources are ignored.
    void AssignCopy(const cBase* source) override;

    // gcUIControl: the measured text, measured again when asked (option 0x4) and stale.
    void GetAdditionalDrawSize(mVec2* out, unsigned int options) const override;
    // gcUIControl: the text in the state's colour.
    void OnDraw(const eCamera& camera, const mVec2& innerPos, const mVec2& content, float opacity, float scale,
                float angle, unsigned int options) override;

    // ---- The text control's own virtual operations, in slot order ----
    // Notes whether the text holds tags and marks the size stale.
    virtual void OnTextChanged();
    // The cursor's character index (-1 for none) and its sprite; a text control has none.
    virtual int GetCursor(cHandleT<eSprite>* sprite) const;

    // Target < 0 sets the text, target >= 0 the text parameter of that index. With a buffer the entry
    // offset places on is copied in; without one the control references it.
    void SetText(const TextRef& entry, int offset, int target);
    // Copies text (null empties) into the buffer, cut to its capacity and terminated.
    void SetText(const char16_t* text, int target);
    // The value's entry when it names one (or there is no buffer), else its text.
    void SetText(const gcStringValue* value, int target);
    // The text shown: the entry's (the empty text when it has none, "???" when it is gone), else the
    // own buffer; null when there is neither.
    const char16_t* GetText() const;
    bool IsPassword() const { return (m_nTextFlags & kTextPassword) != 0; }

    // The referenced entry (the empty pair when the control shows its own buffer or nothing).
    const TextRef& GetStringEntry() const { return m_entry; }
    const cArray<char16_t>& GetTextBuffer() const { return m_text; }
    const cArray<float>& GetNumbers() const { return m_numbers; }
    cArray<float>& GetNumbers() { return m_numbers; }
    int GetNumTextParams() const { return m_textParams.GetSize(); }
    const cArray<char16_t>& GetTextParam(int index) const { return m_textParams[index]; }
    // The measure the last sizing cached.
    const eFontTextInfo& GetTextInfo() const { return m_textInfo; }
    // Resizes the own buffer to capacity characters, keeping what fits and always terminated (0 leaves
    // no storage); false, unchanged, when storage cannot be had.
    bool SetCapacity(int capacity);
    // The font request options the text flags ask for.
    unsigned int GetFontOptions() const;

    int m_textAnchor = 4;
    short m_margins[kNumMargins] = {};
    eColor m_colors[kNumColors] = {eColor(0xFFFFFFFFu), eColor(0xFFFFFF00u), eColor(0xFF808080u), eColor(0xFF000000u)};
    cHandleT<eFont> m_font;
    short m_wrapWidth = 320;
    unsigned short m_nTextFlags = 0;

protected:
    // The own buffer, for controls that edit it in place; they announce their changes themselves.
    cArray<char16_t>& GetEditableText() { return m_text; }

private:
    // The request fields every print shares: text, layout, parameters and cursor.
    void FillRequest(eFontDraw* draw, const char16_t* text) const;
    // The parameter texts as the font reads them; remade whenever the parameter buffers change.
    bool RebuildParamTexts();

    TextRef m_entry;
    cArray<char16_t> m_text;
    cArray<float> m_numbers;
    cArray<cArray<char16_t>> m_textParams;
    // Points into m_textParams' buffers.
    cArray<const char16_t*> m_paramTexts;
    mutable eFontTextInfo m_textInfo = {};
};
