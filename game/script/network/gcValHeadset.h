#pragma once
// The value that reads and sets the voice headset: whether one is there, its channel and whether voice is
// allowed.

#include "game/script/values/gcValueFrame.h"

class gcValHeadset : public gcValueFrame<gcValHeadset, gcLValue>
{
    SNOW_TYPE(gcValHeadset)
public:
    static constexpr unsigned int kVersion = 1;
    enum Query : int
    {
        kAvailable = 0,
        kChannel = 1,
        kVoiceAllowed = 2,
    };

    explicit gcValHeadset(cBase* owner) : gcValueFrame(owner) {}
    gcValHeadset(const gcValHeadset&) = delete;
    gcValHeadset& operator=(const gcValHeadset&) = default;

    // The record frame: the query.
    bool ReadFields(cReadBlock& block, cMemPool*) { return block.Read(m_nQuery); }
    // The query's answer; 0.0 for another query.
    float Compute() const;
    // gcLValue: sets the channel (query 1, v truncated) or allows voice (query 2, v not 0.0); other
    // queries do nothing.
    void Set(float v) override;

    int m_nQuery = kAvailable;
};
