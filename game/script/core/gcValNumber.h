#pragma once
// A constant number in a script.

#include "game/script/core/gcValue.h"

class gcValNumber : public gcValue
{
    SNOW_TYPE(gcValNumber)
public:
    // 0.0.
    explicit gcValNumber(cBase* owner) : gcValue(owner), m_fValue(0.0f) {}
    ~gcValNumber() override;

    // cBase: block version 1 with the value record and the number.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: copies the number.
    void AssignCopy(const cBase* source) override;
    // gcExpression: the number.
    float Evaluate() const override;

    float GetValue() const { return m_fValue; }
    void SetValue(float value) { m_fValue = value; }

private:
    float m_fValue;
};
