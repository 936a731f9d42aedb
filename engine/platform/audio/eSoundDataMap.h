#pragma once
// The sound resource class that data files create.

#include "engine/platform/audio/eSoundData.h"

class eSoundDataMap : public eSoundData
{
    SNOW_TYPE(eSoundDataMap)
public:
    explicit eSoundDataMap(cBase* owner);
    ~eSoundDataMap() override;

    // cBase: one block of version 2 exactly, holding the sound data's block.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the object part and every field; the copy shares the sample record.
    void AssignCopy(const cBase* source) override;
};
