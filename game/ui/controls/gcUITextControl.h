#pragma once
// A control that shows one text of a string table. For now it keeps the text it was last given, so
// that the code that sets texts (cinematic subtitles) can be followed; layout and drawing grow here
// later.

#include "core/objects/cHandle.h"
#include "game/ui/widgets/gcUIWidget.h"

class gcString;
class gcStringTable;

class gcUITextControl : public gcUIWidget
{
    SNOW_TYPE(gcUITextControl)
public:
    using TextRef = cHandlePairT<gcStringTable, gcString>;

    explicit gcUITextControl(cBase* owner = nullptr) : gcUIWidget(owner) {}
    ~gcUITextControl() override;

    void AssignCopy(const cBase*) override {}
    // gcUIWidget: the text is drawn once text controls lay it out.
    void Draw(const eCamera&, const eRect&, const eRect&, float, float, float, unsigned int) override {}

    // Shows text (a null pair shows nothing) with a parameter and an index into a list text.
    void SetText(const TextRef& text, int param, int index);

    const TextRef& GetText() const { return m_text; }
    int GetTextParam() const { return m_nTextParam; }
    int GetTextIndex() const { return m_nTextIndex; }
    // How often SetText was called.
    int GetNumSetText() const { return m_nSetText; }

private:
    TextRef m_text;
    int m_nTextParam = 0;
    int m_nTextIndex = -1;
    int m_nSetText = 0;
};
