#pragma once
// An in-engine cinematic. For now only what playing and cutting it short need; its tracks and
// events grow here later.

#include "core/objects/cObject.h"

class gcCinematic : public cObject
{
    SNOW_TYPE(gcCinematic)
public:
    explicit gcCinematic(cBase* owner) : cObject(owner) {}
    ~gcCinematic() override;
    // cBase: the flag bytes.
    void AssignCopy(const cBase* source) override;

    // Whether a running copy may be cut short.
    bool IsStoppable() const { return m_flags[kStoppable] != 0; }
    void SetStoppable(bool stoppable) { m_flags[kStoppable] = stoppable ? 1 : 0; }

private:
    // The three flag bytes the cinematic reads; the second is the stoppable flag.
    static constexpr int kStoppable = 1;
    unsigned char m_flags[3] = {};
};
