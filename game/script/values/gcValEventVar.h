#pragma once
// The data value that names a slot of the running script frame: an argument, a local, or the
// event's handled flag.

#include "game/script/values/gcValueFrame.h"

class gcValEventVar : public gcValueFrame<gcValEventVar, gcLValue>
{
    SNOW_TYPE(gcValEventVar)
public:
    static constexpr unsigned int kVersion = 1;

    // What the value names; stored in script data. Other kinds name nothing.
    enum eKind : int
    {
        kArgument = 0, // argument slot index (0 to 7)
        kLocal = 1,    // local slot index (0 to 7)
        kHandled = 2,  // the handled flag of the event's parameters; the index is not used
    };

    // Local slot 0.
    explicit gcValEventVar(cBase* owner) : gcValueFrame(owner) {}
    gcValEventVar(const gcValEventVar&) = delete;
    gcValEventVar& operator=(const gcValEventVar&) = default;

    // The data-value frame: kind, then index; the index of an argument or local is clamped to the
    // eight slots.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The named float of the running frame (the handled flag as 1.0 or 0.0); 0.0 outside a run, for
    // the flag of a run without parameters and for other kinds.
    float Compute() const;
    // gcLValue: stores value in the named float (the flag becomes value != 0.0, so NaN sets it);
    // nothing where Compute gives 0.0 for want of a target.
    void Set(float value) override;

    int m_nKind = kLocal;
    int m_nIndex = 0;

private:
    // The named float of the running frame, or null.
    float* GetSlot() const;
};
