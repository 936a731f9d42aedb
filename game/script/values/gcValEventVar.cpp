#include "game/script/values/gcValEventVar.h"

#include "game/core/gcGameTypes.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcExpressionFrame.h"

#include <algorithm>

GC_DEFINE_GAME_TYPE(gcValEventVar, 159)

static_assert(gcEventStackData::kNumArgs == gcEventStackData::kNumVars, "one index range for both slot kinds");

bool gcValEventVar::ReadFields(cReadBlock& block, cMemPool*)
{
    const bool ok = block.Read(m_nKind) && block.Read(m_nIndex);
    // Also after a short read: an index left from another kind must not reach past the slots.
    if (m_nKind == kArgument || m_nKind == kLocal) {
        m_nIndex = std::clamp(m_nIndex, 0, gcEventStackData::kNumVars - 1);
    }
    return ok;
}

float* gcValEventVar::GetSlot() const
{
    gcEventStackData* data = gcEvent::GetCurStackData();
    // The index was clamped when read; a value set up by code is tested here.
    if (data == nullptr || !gcExpressionFrame::InRange(m_nIndex, gcEventStackData::kNumArgs)) {
        return nullptr;
    }
    switch (m_nKind) {
    case kArgument:
        return &data->fArg[m_nIndex];
    case kLocal:
        return &data->fVar[m_nIndex];
    default:
        return nullptr;
    }
}

float gcValEventVar::Compute() const
{
    if (m_nKind == kHandled) {
        const gcEventParams* params = gcEvent::GetCurParams();
        return params != nullptr && params->bHandled ? 1.0f : 0.0f;
    }
    const float* slot = GetSlot();
    return slot != nullptr ? *slot : 0.0f;
}

void gcValEventVar::Set(float value)
{
    if (m_nKind == kHandled) {
        if (gcEventParams* params = gcEvent::GetCurParams()) {
            params->bHandled = value != 0.0f;
        }
        return;
    }
    if (float* slot = GetSlot()) {
        *slot = value;
    }
}
