#pragma once
// One text per entry of an enumeration. For now the values and their copy; the reader grows here
// later.

#include "core/text/cStrW.h"
#include "game/script/definitions/gcNamedSet.h"

class gcStringSet : public gcNamedSet
{
    SNOW_TYPE(gcStringSet)
public:
    explicit gcStringSet(cBase* owner) : gcNamedSet(owner) {}

    // cBase: the enumeration and the values of another string set.
    void AssignCopy(const cBase* source) override;
    void SetSize(int n) override { values.SetSize(n, cStrW()); }
    int GetSize() const override { return values.GetSize(); }

    cArray<cStrW> values;
};
