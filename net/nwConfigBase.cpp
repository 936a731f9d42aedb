/*
 * Keeps the last configuration built as the live instance and copies the two memory sizes between
 * configurations. Read checks only the record's version and stores none of its fields.
 */
#include "net/nwConfigBase.h"

#include "core/files/cReadBlock.h"

SNOW_DEFINE_TYPE(nwConfigBase, cBase, 652)

nwConfigBase* nwConfigBase::s_pInstance = nullptr;

nwConfigBase::nwConfigBase(cBase* owner) : cBase(owner)
{
    s_pInstance = this;
}

nwConfigBase::~nwConfigBase()
{
    if (s_pInstance == this) {
        s_pInstance = nullptr;
    }
}

bool nwConfigBase::Read(cFile& file, cMemPool*)
{
    // The record is passed over whole, so that whatever follows it is read in step.
    cReadBlock block(file, 1);
    // Kept before the skip, so a record of another version is passed over too.
    const bool ok = block.GetVersion() == 1;
    block.Skip();
    return ok;
}

void nwConfigBase::AssignCopy(const cBase* source)
{
    if (const nwConfigBase* other = dcast<const nwConfigBase*>(source)) {
        m_nReliableBufferSize = other->m_nReliableBufferSize;
        m_nPlatformNetworkMemory = other->m_nPlatformNetworkMemory;
    }
}
