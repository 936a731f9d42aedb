#pragma once
// Facts about the items a widget list shows, read from the list subscriber that feeds it: how many there
// are, which is selected, which is first visible, how many are visible at once, which item stands at a
// position and at which position an item stands. Not assignable.

#include "game/script/selectors/gcDesiredValue.h"
#include "game/script/ui/gcValUI.h"

class gcValUIListInfo : public gcValUIFrame<gcValUIListInfo, gcValue>
{
    SNOW_TYPE(gcValUIListInfo)
public:
    enum eQuery : int
    {
        kCount = 0,
        kSelection = 1,
        kFirstVisible = 2,
        kNumVisible = 3,
        kItemAt = 4,
        kIndexOf = 5,
    };

    explicit gcValUIListInfo(cBase* owner) : gcValUIFrame(owner), m_argument(this) {}
    gcValUIListInfo(const gcValUIListInfo&) = delete;
    // The selector, the query and a deep copy of the argument made in this value's pool.
    gcValUIListInfo& operator=(const gcValUIListInfo&) = default;

    // The query, then the argument's slot: a held argument of the record's class reads the record in place.
    bool ReadOwnFields(cReadBlock& block, cMemPool* pool);
    // The data-value frame: the selector's dialog, then the argument.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // 0.0 without a list, without a subscriber or for another query. Items are opaque 32-bit words: query
    // 4 gives the word's bits as the float's, query 5 takes the argument's bits as the word.
    float Compute() const;

    int m_nQuery = kSelection;
    // The position (query 4) or the item (query 5); empty counts as 0.0.
    gcDesiredValue m_argument;
};
