#pragma once
// The return statement.

#include "core/objects/cBasePtr.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcValue.h"

// Ends the running frame with a value: every enclosing list and loop of the frame stops, and the
// frame's result is the value.
class gcDoReturn : public gcAction
{
    SNOW_TYPE(gcDoReturn)
public:
    // No value.
    explicit gcDoReturn(cBase* owner) : gcAction(owner), m_pValue(this) {}
    gcDoReturn(const gcDoReturn&) = delete;
    // The flag bits and a deep copy of the value.
    gcDoReturn& operator=(const gcDoReturn&) = default;

    // cBase: block version 1 exactly: the statement record, then the value object.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: itself, then the value.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: as operator=.
    void AssignCopy(const cBase* source) override;
    // gcExpression: the value (0.0 without one), stored as the frame's result with the return flag
    // set; 0.0, doing nothing, outside any run.
    float Evaluate() const override;

    gcValue* GetValue() const { return m_pValue; }
    // Deletes the value and takes value (built by code) in its place.
    void SetValue(gcValue* value);

private:
    cBasePtrT<gcValue> m_pValue;
};
