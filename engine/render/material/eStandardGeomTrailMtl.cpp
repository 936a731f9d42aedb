#include "engine/render/material/eStandardGeomTrailMtl.h"

#include "core/memory/cMemPool.h"
#include "engine/render/material/eMaterialRead.h"

SNOW_DEFINE_TYPE(eStandardGeomTrailMtl, eGeomTrailMtl, 55)

eStandardGeomTrailMtl::eStandardGeomTrailMtl(cBase* owner)
    : eGeomTrailMtl(owner), m_nTexCoordMode(0), m_pTexCoordGen(nullptr)
{
}

eStandardGeomTrailMtl::~eStandardGeomTrailMtl()
{
    delete m_pTexCoordGen;
    m_pTexCoordGen = nullptr;
    PlatformFree();
}

eStandardGeomTrailMtl& eStandardGeomTrailMtl::operator=(const eStandardGeomTrailMtl& other)
{
    if (this == &other) {
        return *this;
    }
    eColoredGeomMtl::operator=(other);
    m_nTexCoordMode = other.m_nTexCoordMode;
    eReplaceTexCoordGen(this, other.m_pTexCoordGen, &m_pTexCoordGen);
    return *this;
}

bool eStandardGeomTrailMtl::Read(cFile& file, cMemPool* pool)
{
    return eReadMaterialBlock(file, 2, [&](cReadBlock& block) {
        if (!eGeomTrailMtl::Read(file, pool)) {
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

void eStandardGeomTrailMtl::AssignCopy(const cBase* source)
{
    if (const eStandardGeomTrailMtl* other = dcast<const eStandardGeomTrailMtl*>(source)) {
        *this = *other;
    }
}

void eStandardGeomTrailMtl::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                            unsigned int mode)
{
    eGeomMtl::VisitReferences(flags, referrer, visit, context, mode);
    if (m_pTexCoordGen != nullptr) {
        m_pTexCoordGen->VisitReferences(flags, this, visit, context, mode);
    }
}

void eStandardGeomTrailMtl::Apply(const eCamera*, const eWorld*) const {}

void eStandardGeomTrailMtl::Unapply() const {}

void eStandardGeomTrailMtl::ApplyDynamic(const eCamera&, const mOCS&, float, float) const {}

bool eStandardGeomTrailMtl::PlatformRead(cFile& file, cMemPool* pool)
{
    return eReadMaterialPlatformBlock(file, pool) != cReadBlock::kBadVersion;
}

unsigned int eStandardGeomTrailMtl::GetTexCoordMode() const
{
    return eEffectiveTexCoordMode(m_nTexCoordMode, m_pTexCoordGen);
}
