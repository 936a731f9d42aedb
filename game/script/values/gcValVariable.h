#pragma once
// The data values that read a stored number: a constant, a variable and an external variable, each
// named by a handle to its definition.

#include "core/objects/cHandle.h"
#include "game/script/values/gcValueFrame.h"

class gcConstant;
class gcVariable;
class gcExternalVariable;

// The value of a constant; 0.0 while the constant is missing.
class gcValConstant : public gcValueFrame<gcValConstant>
{
    SNOW_TYPE(gcValConstant)
public:
    static constexpr unsigned int kVersion = 1;

    // No constant.
    explicit gcValConstant(cBase* owner) : gcValueFrame(owner) {}
    gcValConstant(const gcValConstant&) = delete;
    gcValConstant& operator=(const gcValConstant&) = default;

    // The data-value frame: the constant's reference.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The data-value frame: the constant when it resolves.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // The constant's value, or 0.0.
    float Compute() const;

    cHandleT<gcConstant> m_hConstant;
};

// A variable read and set by scripts. Only the host (or a game without network) sets it: clients
// take its value from the host.
class gcValVariable : public gcValueFrame<gcValVariable, gcLValue>
{
    SNOW_TYPE(gcValVariable)
public:
    static constexpr unsigned int kVersion = 1;

    // No variable.
    explicit gcValVariable(cBase* owner) : gcValueFrame(owner) {}
    gcValVariable(const gcValVariable&) = delete;
    gcValVariable& operator=(const gcValVariable&) = default;

    // The data-value frame: the variable's reference.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The data-value frame: the variable when it resolves.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // The variable's value, or 0.0.
    float Compute() const;
    // gcLValue: stores value unless this peer is a network client or the variable is missing.
    void Set(float value) override;

    cHandleT<gcVariable> m_hVariable;
};

// An external variable: set on every peer, since it lives outside the shared game state.
class gcValExternalVariable : public gcValueFrame<gcValExternalVariable, gcLValue>
{
    SNOW_TYPE(gcValExternalVariable)
public:
    static constexpr unsigned int kVersion = 1;

    // No variable.
    explicit gcValExternalVariable(cBase* owner) : gcValueFrame(owner) {}
    gcValExternalVariable(const gcValExternalVariable&) = delete;
    gcValExternalVariable& operator=(const gcValExternalVariable&) = default;

    // The data-value frame: the variable's reference.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The data-value frame: the variable when it resolves.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // The variable's value, or 0.0.
    float Compute() const;
    // gcLValue: stores value unless the variable is missing.
    void Set(float value) override;

    cHandleT<gcExternalVariable> m_hVariable;
};
