/*
 * Builds the configuration record under the cConfigWii type and reads it as a version 1 block
 * wrapped round the cConfigGC block.
 */
#include "core/objects/cConfigWii.h"

#include "core/files/cReadBlock.h"

SNOW_DEFINE_TYPE_MEMBERS_(cConfigWii, cConfigGC, 658, &cConfigWii::New)

cBase* cConfigWii::New(cMemPool* pool, cBase* owner)
{
    cConfigWii* config = static_cast<cConfigWii*>(cNewObject<cConfigWii>(pool, owner));
    // A failed allocation leaves the previous live instance in place.
    if (config != nullptr) {
        s_pInstance = config;
    }
    return config;
}

bool cConfigWii::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (block.GetVersion() != 1 || !cConfigGC::Read(file, pool)) {
        block.Skip();
        return false;
    }
    return block.Finish();
}
