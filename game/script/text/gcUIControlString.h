#pragma once
// The assignable text value whose text lives in a text control of the interface: reading gives the text the
// control shows or one of its text parameters, assigning hands the control a new text. The control is found
// afresh through the widget selector on every call; the value keeps no state between calls.

#include "game/script/core/gcStringValueFrame.h"
#include "game/script/selectors/gcDesiredUIWidget.h"

class gcUITextControl;

class gcUIControlString : public gcStringValueFrame<gcUIControlString, gcStringLValue>
{
    SNOW_TYPE(gcUIControlString)
public:
    static constexpr unsigned int kVersion = 2;
    // The text part that names a text parameter; any other names the main text.
    static constexpr int kPartParameter = 1;

    explicit gcUIControlString(cBase* owner) : gcStringValueFrame(owner) {}
    gcUIControlString(const gcUIControlString&) = delete;
    // The selector's three words, the text part and the parameter index.
    gcUIControlString& operator=(const gcUIControlString&) = default;

    // The text-value frame: the selector's block, the text part and the parameter index.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The text-value frame: the selector's dialog.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);

    // gcStringValue: the parameter (text part 1) or the text shown, cut to capacity; the empty text
    // without a control or such a parameter.
    void Get(char16_t* buffer, int capacity) const override;
    // gcStringValue: the control's reference when it names a live entry, else the empty one.
    void Get(gcStringEntry* out) const override;
    // gcStringLValue: the text into the parameter (text part 1) or the main text.
    void Set(const char16_t* text) const override;
    // gcStringLValue: the value itself to the control, which takes its entry or its text.
    void Set(const gcStringValue* value) const override;

    // The selected widget when it is a text control; null otherwise.
    gcUITextControl* GetControl() const;

    gcDesiredUIWidgetHelper m_widget;
    int m_nTextPart = 0;
    int m_nParamIndex = 0;

private:
    // The target SetText takes: the parameter index for text part 1, else the main text.
    int GetTarget() const { return m_nTextPart == kPartParameter ? m_nParamIndex : -1; }
};
