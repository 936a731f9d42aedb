#pragma once
// The value through which scripts ask about the save storage and the result of its last operation.

#include "game/script/values/gcValueFrame.h"

class gcValMemCardStatus : public gcValueFrame<gcValMemCardStatus>
{
    SNOW_TYPE(gcValMemCardStatus)
public:
    static constexpr unsigned int kVersion = 2;

    enum eQuery : int
    {
        kStatusIs = 0,
        kCardPresent = 1,
        kCardChanged = 2,
        kFreeBlocks = 3,
        kClusterSize = 4,
        kCardDifferent = 5,
        kNumQueries = 6,
    };

    // Query 0 against code 0.
    explicit gcValMemCardStatus(cBase* owner) : gcValueFrame(owner) {}
    gcValMemCardStatus(const gcValMemCardStatus&) = delete;
    gcValMemCardStatus& operator=(const gcValMemCardStatus&) = default;

    // The value frame: the query, then the code.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The query's answer; queries 1 to 5 set eMemCard::s_status themselves. 0.0 for an unknown query.
    float Compute() const;

    // The last answer to each query and how often it was asked, for the program's report.
    static inline float s_fLastAnswers[kNumQueries] = {};
    static inline int s_nAnswers[kNumQueries] = {};

    int m_nQuery = kStatusIs;
    // The status query 0 compares with.
    int m_nCode = 0;

private:
    float Answer() const;
};
