#include "engine/render/material/eStandardSpriteMtl.h"

#include "core/memory/cMemPool.h"
#include "engine/render/material/eMaterialRead.h"

SNOW_DEFINE_TYPE(eStandardSpriteMtl, eSpriteMtl, 66)

eStandardSpriteMtl::eStandardSpriteMtl(cBase* owner)
    : eSpriteMtl(owner), m_nTexCoordMode(0), m_pTexCoordGen(nullptr)
{
}

eStandardSpriteMtl::~eStandardSpriteMtl()
{
    delete m_pTexCoordGen;
    m_pTexCoordGen = nullptr;
    PlatformFree();
}

eStandardSpriteMtl& eStandardSpriteMtl::operator=(const eStandardSpriteMtl& other)
{
    if (this == &other) {
        return *this;
    }
    eSpriteMtl::operator=(other);
    m_nTexCoordMode = other.m_nTexCoordMode;
    eReplaceTexCoordGen(this, other.m_pTexCoordGen, &m_pTexCoordGen);
    return *this;
}

bool eStandardSpriteMtl::Read(cFile& file, cMemPool* pool)
{
    return eReadMaterialBlock(file, 2, [&](cReadBlock& block) {
        if (!eSpriteMtl::Read(file, pool)) {
            return false;
        }
        m_textures[0].Read(block, pool);
        if (!block.Read(m_nTexCoordMode)) {
            return false;
        }
        // A generator block the generator refuses leaves it with its defaults; the material reads on.
        block.ReadBase(pool, this, m_pTexCoordGen);
        if (!PlatformRead(file, pool)) {
            return false;
        }
        CreateData();
        return true;
    });
}

void eStandardSpriteMtl::AssignCopy(const cBase* source)
{
    if (const eStandardSpriteMtl* other = dcast<const eStandardSpriteMtl*>(source)) {
        *this = *other;
    }
}

void eStandardSpriteMtl::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                            unsigned int mode)
{
    eMaterial::VisitReferences(flags, referrer, visit, context, mode);
    if (m_pTexCoordGen != nullptr) {
        m_pTexCoordGen->VisitReferences(flags, this, visit, context, mode);
    }
}

void eStandardSpriteMtl::Apply(const eCamera*, const eWorld*) const {}

void eStandardSpriteMtl::Unapply() const {}

void eStandardSpriteMtl::ApplyDynamic(const eCamera&, const mOCS&, eColor, float) const {}

bool eStandardSpriteMtl::PlatformRead(cFile& file, cMemPool* pool)
{
    return eReadMaterialPlatformBlock(file, pool) != cReadBlock::kBadVersion;
}

unsigned int eStandardSpriteMtl::GetTexCoordMode() const
{
    return eEffectiveTexCoordMode(m_nTexCoordMode, m_pTexCoordGen);
}
