#pragma once
// The group of sound resources in a factory.

#include "core/objects/cGroup.h"
#include "engine/platform/audio/eSoundData.h"

class eSoundDataGroup : public cGroupT<eSoundData>
{
    SNOW_TYPE(eSoundDataGroup)
public:
    explicit eSoundDataGroup(cBase* owner);

    // cBase: one block of version 1 holding the group's references.
    bool Read(cFile& file, cMemPool* pool) override;
    // Whether sound data lives in its own files (it does); asked when the game's factories are built.
    static bool IsManagedTypeExternalStatic();
};
