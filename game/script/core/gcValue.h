#pragma once
// Script values: expressions that compute a float, and those that can also be assigned.

#include "game/script/core/gcExpression.h"

// A float value. Never part of a statement list: its link operations are the expression's.
class gcValue : public gcExpression
{
    SNOW_TYPE(gcValue)
public:
    explicit gcValue(cBase* owner) : gcExpression(owner) {}
    gcValue(const gcValue&) = delete;
    // Copies nothing.
    gcValue& operator=(const gcValue&) { return *this; }

    // cBase: block version 1 around the expression block.
    bool Read(cFile& file, cMemPool* pool) override;
    ~gcValue() override;
};

// A value that can be stored to.
class gcLValue : public gcValue
{
    SNOW_TYPE(gcLValue)
public:
    explicit gcLValue(cBase* owner) : gcValue(owner) {}
    gcLValue(const gcLValue&) = delete;
    // Copies nothing.
    gcLValue& operator=(const gcLValue&) { return *this; }

    // cBase: block version 1 around the value record.
    bool Read(cFile& file, cMemPool* pool) override;
    ~gcLValue() override;

    // Stores value.
    virtual void Set(float value) = 0;
};
