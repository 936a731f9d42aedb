#pragma once
// The data value that tells a data table's row count, the size of its last query result, or the row
// index at a position of that result.

#include "game/script/selectors/gcDesiredObjectT.h"
#include "game/script/selectors/gcDesiredValue.h"
#include "game/script/values/gcValueFrame.h"

class gcValTableInfo : public gcValueFrame<gcValTableInfo>
{
    SNOW_TYPE(gcValTableInfo)
public:
    static constexpr unsigned int kLowestVersion = 1;
    static constexpr unsigned int kVersion = 2;

    // What the value tells; stored in script data.
    enum eKind : int
    {
        kRowCount = 0,
        kResultCount = 1,
        kResultRow = 2,
    };

    // The running event's initiator as the table, a result row, no index.
    explicit gcValTableInfo(cBase* owner) : gcValueFrame(owner), m_table(this), m_index(this) {}
    gcValTableInfo(const gcValTableInfo&) = delete;
    gcValTableInfo& operator=(const gcValTableInfo&) = default;

    // The data-value frame: the table (a handle in version 1, the selector in 2), the kind, the index.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The data-value frame: the selector, then the index.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // By kind; 0.0 without a table, for another kind, or for a position outside the result.
    float Compute() const;

    gcDesiredTableTemplate m_table;
    int m_nKind = kResultRow;
    gcDesiredValue m_index;
};
