#include "engine/render/texture/eBumpOffsetMap.h"

#include "core/files/cReadBlock.h"
#include "core/memory/cMemAllocator.h"
#include "core/objects/cPlatform.h"
#include "core/text/cStr.h"

SNOW_DEFINE_TYPE(eBumpOffsetMap, eTexture, 483)

namespace {

// The dependency's directory and extension words, which this system never fixed.
constexpr const char* kDependencyWord = "???";
constexpr unsigned int kNoPlatform = 9;

} // namespace

eBumpOffsetMap::eBumpOffsetMap(cBase* owner) : eTexture(owner), m_bFlag(true), m_fValue(0.1f) {}

eBumpOffsetMap::~eBumpOffsetMap()
{
    PlatformFree();
}

bool eBumpOffsetMap::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 2);
    bool flag = false;
    float value = 0.0f;
    if (block.GetVersion() != 2 || !eTexture::Read(file, pool) || !block.Read(flag) || !block.Read(value)) {
        block.Skip();
        return false;
    }
    m_bFlag = flag;
    m_fValue = value;
    CreateData();
    PlatformRead(file, pool);
    return true;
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
    }
}

void eBumpOffsetMap::Apply(int, const eCamera*, const eWorld*) const {}

int eBumpOffsetMap::GetNumExternalDependencies() const
{
    return GetName().IsEmpty() ? 0 : 1;
}

void eBumpOffsetMap::GetExternalDependency(int, cFilename* out) const
{
    const int current = cLanguage::s_languages[0];
    const bool localised = HasFlags(kFlagDerived) && current >= 0 && current < cLanguage::kNumLanguages;
    const cLanguage::cLanguages language =
        localised ? static_cast<cLanguage::cLanguages>(current) : cLanguage::kNumLanguages;
    const unsigned int platform =
        HasFlags(kFlagPlatform) ? static_cast<unsigned int>(cGetCurrentPlatform()) : kNoPlatform;
    *out = GetRelativeFilename(platform, language);
}

cFilename eBumpOffsetMap::GetRelativeFilename(unsigned int platform, cLanguage::cLanguages language) const
{
    if (GetName().IsEmpty()) {
        return cFilename();
    }
    cStr path;
    path.Set("%ss/", kDependencyWord);
    if (language >= 0 && language < cLanguage::kNumLanguages) {
        path.Append("%s/", cLanguage::GetLanguageShortName(language));
    }
    if (platform < kNoPlatform) {
        path.Append("%s/", cObject::GetPlatformName(static_cast<int>(platform)));
    }
    path.Append("%s.%s", GetName().Get(), kDependencyWord);
    return cFilename("%s", path.c_str());
}
