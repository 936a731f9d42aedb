#include "game/ui/controls/gcUITextControl.h"

#include "game/core/gcGameTypes.h"

GC_DEFINE_ABSTRACT_GAME_TYPE(gcUITextControl, 512)

gcUITextControl::~gcUITextControl() = default;

void gcUITextControl::SetText(const TextRef& text, int param, int index)
{
    m_text = text;
    m_nTextParam = param;
    m_nTextIndex = index;
    ++m_nSetText;
}
