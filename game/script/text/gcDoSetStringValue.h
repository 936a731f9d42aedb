#pragma once
// The statement that assigns a text value's text to an assignable text value.

#include "core/objects/cBasePtr.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcRecordFrame.h"
#include "game/script/core/gcStringValue.h"

class gcDoSetStringValue : public gcRecordFrame<gcDoSetStringValue, gcAction>
{
    SNOW_TYPE(gcDoSetStringValue)
public:
    static constexpr unsigned int kVersion = 1;

    // No target, no source.
    explicit gcDoSetStringValue(cBase* owner) : gcRecordFrame(owner), m_pTarget(this), m_pSource(this) {}
    gcDoSetStringValue(const gcDoSetStringValue&) = delete;
    // The flag bits and deep copies of both texts.
    gcDoSetStringValue& operator=(const gcDoSetStringValue&) = default;

    // The record frame: the target and source objects directly in the own block; either may be -1.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The record frame: the target, then the source.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: stores the source's text (no source: the empty text) into the target; 0.0 without a
    // target, else 1.0.
    float Evaluate() const override;

    cBasePtrT<gcStringLValue> m_pTarget;
    cBasePtrT<gcStringValue> m_pSource;
};
