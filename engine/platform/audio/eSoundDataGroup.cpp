/*
 * Reads a group of sounds as a version 1 block around the cGroup part, and answers from
 * eSoundData's type flags whether sounds are external.
 */
#include "engine/platform/audio/eSoundDataGroup.h"

#include "core/files/cReadBlock.h"

SNOW_DEFINE_TYPE(eSoundDataGroup, cGroup, 39, nullptr, nullptr, cGroup::kGroupTypeFlags)

eSoundDataGroup::eSoundDataGroup(cBase* owner) : cGroupT<eSoundData>(owner) {}

bool eSoundDataGroup::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    return block.CheckVersion<cGroup>(this, pool, 1) && block.Finish();
}

bool eSoundDataGroup::IsManagedTypeExternalStatic()
{
    return (eSoundData::Type()->GetFlags() & cType::kFlagExternal) != 0;
}
