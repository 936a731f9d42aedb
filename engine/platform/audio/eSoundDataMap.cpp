/*
 * Wraps the eSoundData block in a version 2 block of its own, and copies sounds so that the
 * samples are shared, not duplicated.
 */
#include "engine/platform/audio/eSoundDataMap.h"

#include "core/files/cReadBlock.h"

SNOW_DEFINE_TYPE(eSoundDataMap, eSoundData, 42, "Sounds", "snd", cType::kFlagExternal)

eSoundDataMap::eSoundDataMap(cBase* owner) : eSoundData(owner) {}

eSoundDataMap::~eSoundDataMap()
{
    // The base destructor calls this again and finds the pointer already null.
    PlatformFree();
}

bool eSoundDataMap::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 2);
    return block.CheckVersion<eSoundData>(this, pool, 2) && block.Finish();
}

void eSoundDataMap::AssignCopy(const cBase* source)
{
    const eSoundData* other = dcast<const eSoundData*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    cObject::operator=(*other);
    CopySoundFields(*other);
}
