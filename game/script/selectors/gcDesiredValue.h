#pragma once
// An optional owned value expression that selectors and statements embed.

#include "core/objects/cBasePtr.h"
#include "game/script/core/gcValue.h"

class cReadBlock;

// Not a cBase: embedded by value. Empty, the slot remembers the owner given at construction, and
// new expressions are made with it as their owner.
class gcDesiredValue
{
public:
    // An empty slot of owner.
    explicit gcDesiredValue(cBase* owner) : m_pValue(owner) {}
    gcDesiredValue(const gcDesiredValue&) = delete;
    // Deletes the held expression (cBasePtr).
    ~gcDesiredValue() = default;

    // Deep copy: the held expression is deleted, then a copy of source's is made in the pool that
    // holds this slot, with this slot's owner. An empty source leaves this slot empty.
    gcDesiredValue& operator=(const gcDesiredValue& source);

    // Reads the nested block (its version is not checked) holding one polymorphic value, made in
    // the pool that holds this slot: one of the held class is read over, another replaces it,
    // "none" empties the slot.
    void Read(cReadBlock& enclosing);
    // Appends "0" when the slot is empty, nothing when it holds an expression; buffer holds size
    // characters in all, terminator included.
    void GetText(char* buffer, int size) const;
    // The child visit of the held expression, with holder as its referrer.
    void VisitReferences(unsigned int flags, cBase* holder, cBase::VisitFunc visit, void* context,
                         unsigned int mode) const;

    // The held expression, or null.
    gcValue* Get() const { return m_pValue; }
    // The held expression's value as an integer argument (gcTruncateToInt); 0 when empty.
    int EvaluateToInt() const;
    // Deletes the held expression and takes value (built by code) in its place.
    void Set(gcValue* value);
    // The held expression's owner, or the remembered owner when empty.
    cBase* GetOwner() const { return m_pValue.GetOwner(); }

private:
    cBasePtrT<gcValue> m_pValue;
};
