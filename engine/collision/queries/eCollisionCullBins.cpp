/*
 * Files query results in one flat array, where dynamic record 3 sits at 1 * 500 + 3 = 503.
 */
#include "engine/collision/queries/eCollisionCullBins.h"

bool eCollisionCullBins::Add(const eCollisionInfo& info, bool isStatic)
{
    const int bin = isStatic ? kStatic : kDynamic;
    int& count = m_nCounts[bin];
    if (count < 0 || count >= kBinSize) {
        return false;
    }
    m_records[bin * kBinSize + count] = info;
    ++count;
    return true;
}
