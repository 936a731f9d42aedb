/*
 * Reads, copies and names a texture that never binds an image. Read takes the base texture part,
 * two settings and then a nested platform block whose content is passed over. The name alone
 * decides whether a file dependency is reported, and the file names are built by eTextureMap's
 * shared helpers.
 */
#include "engine/render/texture/eBumpOffsetMap.h"

#include "core/files/cReadBlock.h"
#include "core/memory/cMemAllocator.h"
#include "engine/render/texture/eTextureMap.h"

SNOW_DEFINE_TYPE(eBumpOffsetMap, eTexture, 483)

eBumpOffsetMap::eBumpOffsetMap(cBase* owner) : eTexture(owner), m_bFlag(true), m_fValue(0.1f), m_pPlatformData(nullptr)
{
}

eBumpOffsetMap::~eBumpOffsetMap()
{
    PlatformFree();
}

bool eBumpOffsetMap::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 2);
    // Both settings go into locals first, so a failed read leaves the old ones in place, though
    // the base part may already have changed.
    bool flag = false;
    float value = 0.0f;
    if (block.GetVersion() != 2 || !eTexture::Read(file, pool) || !block.Read(flag) || !block.Read(value)) {
        block.Skip();
        return false;
    }
    m_bFlag = flag;
    m_fValue = value;
    CreateData();
    // The platform block follows the value inside the outer block, so it must be consumed before
    // Finish.
    PlatformRead(file, pool);
    return block.Finish();
}

void eBumpOffsetMap::PlatformRead(cFile& file, cMemPool* pool)
{
    cMemBlockSuspend suspend(pool);
    cReadBlock block(file, 1);
    block.Skip();
}

void eBumpOffsetMap::AssignCopy(const cBase* source)
{
    if (const eBumpOffsetMap* other = dcast<const eBumpOffsetMap*>(source)) {
        eTexture::operator=(*other);
        m_bFlag = other->m_bFlag;
        m_fValue = other->m_fValue;
        // Always null on this console, so the copy never owns anything twice.
        m_pPlatformData = other->m_pPlatformData;
    }
}

void eBumpOffsetMap::Apply(int, const eCamera*, const eWorld*) const {}

int eBumpOffsetMap::GetNumExternalDependencies() const
{
    return GetName().IsEmpty() ? 0 : 1;
}

void eBumpOffsetMap::GetExternalDependency(int, cFilename* out) const
{
    eTextureMap::MakeExternalDependency(*this, out);
}

cFilename eBumpOffsetMap::GetRelativeFilename(unsigned int platform, cLanguage::cLanguages language) const
{
    return eTextureMap::MakeRelativeFilename(*this, platform, language);
}
