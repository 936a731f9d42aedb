#pragma once
// The value that answers questions about the network: the game mode, the session role, the interface,
// the connection to the server and the connection counts, errors and connection quality.

#include "game/script/selectors/gcDesiredValue.h"
#include "game/script/values/gcValueFrame.h"

class gcValNetworkState : public gcValueFrame<gcValNetworkState>
{
    SNOW_TYPE(gcValNetworkState)
public:
    static constexpr unsigned int kVersion = 2;

    explicit gcValNetworkState(cBase* owner) : gcValueFrame(owner), m_value(this) {}
    gcValNetworkState(const gcValNetworkState&) = delete;
    gcValNetworkState& operator=(const gcValNetworkState&) = default;

    // The record frame: the code, then the value (nested).
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // Only the value itself is visited.
    void VisitFields(unsigned int, VisitFunc, void*, unsigned int) {}
    // The code's answer; yes and no as 1.0 and 0.0, 0.0 for another code.
    float Compute() const;

    int m_nCode = 0;
    gcDesiredValue m_value;
};
