#include "game/script/values/gcValStringCompare.h"

#include "core/text/cStringUtil.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcExpression.h"
#include "game/script/core/gcExpressionFrame.h"

GC_DEFINE_GAME_TYPE(gcValStringCompare, 492)

namespace {

// text's characters narrowed into out (kNarrowSize), through wide (kWideSize).
void Fetch(const gcStringValue* text, char16_t* wide, char* out)
{
    out[0] = 0;
    if (text == nullptr) {
        return;
    }
    wide[0] = 0;
    text->Get(wide, gcValStringCompare::kWideSize);
    cStrCopy(out, wide, gcValStringCompare::kNarrowSize);
}

} // namespace

bool gcValStringCompare::ReadFields(cReadBlock& block, cMemPool*)
{
    if (!gcExpressionFrame::ReadSlot(block, m_pFirst) || !gcExpressionFrame::ReadSlot(block, m_pSecond) ||
        !block.Read(m_bIgnoreCase)) {
        return false;
    }
    return block.GetVersion() < 2 || block.Read(m_bEquality);
}

void gcValStringCompare::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    gcVisitChild(static_cast<gcStringValue*>(m_pFirst), flags, this, visit, context, mode);
    gcVisitChild(static_cast<gcStringValue*>(m_pSecond), flags, this, visit, context, mode);
}

float gcValStringCompare::Compute() const
{
    char16_t wide[kWideSize];
    char first[kNarrowSize];
    char second[kNarrowSize];
    Fetch(m_pFirst, wide, first);
    Fetch(m_pSecond, wide, second);
    const int result = cStrCompare(first, second, m_bIgnoreCase);
    if (m_bEquality) {
        return result == 0 ? 1.0f : 0.0f;
    }
    return static_cast<float>(result);
}
