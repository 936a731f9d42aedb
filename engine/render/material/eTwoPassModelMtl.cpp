#include "engine/render/material/eTwoPassModelMtl.h"

#include "engine/render/material/eMaterialRead.h"
#include "engine/render/material/eModelMtlStages.h"
#include "engine/render/video/eVideoPlatform.h"

SNOW_DEFINE_TYPE(eTwoPassModelMtl, eModelMtl, 73)

eTwoPassModelMtl::eTwoPassModelMtl(cBase* owner)
    : eModelMtl(owner), m_nTexCoordMode(0), m_nCombineMode(0), m_texCoordGen{eTexCoordGen(this), eTexCoordGen(this)},
      m_color2(0xFFFFFFFFu)
{
}

eTwoPassModelMtl::~eTwoPassModelMtl()
{
    PlatformFree();
}

eTwoPassModelMtl& eTwoPassModelMtl::operator=(const eTwoPassModelMtl& other)
{
    eModelMtl::operator=(other);
    m_nTexCoordMode = other.m_nTexCoordMode;
    m_nCombineMode = other.m_nCombineMode;
    m_texCoordGen[0] = other.m_texCoordGen[0];
    m_texCoordGen[1] = other.m_texCoordGen[1];
    m_color2 = other.m_color2;
    return *this;
}

bool eTwoPassModelMtl::Read(cFile& file, cMemPool* pool)
{
    return eReadMaterialBlock(file, 2, [&](cReadBlock& block) {
        if (!eModelMtl::Read(file, pool)) {
            return false;
        }
        m_textures[0].Read(block, pool);
        m_textures[1].Read(block, pool);
        // A generator block the generator refuses leaves it as it was; the material reads on.
        m_texCoordGen[0].Read(file, pool);
        m_texCoordGen[1].Read(file, pool);
        unsigned int colour = 0;
        if (!block.Read(m_nTexCoordMode) || !block.Read(m_nCombineMode) || !block.Read(colour)) {
            return false;
        }
        m_color2 = eColor(colour);
        if (!PlatformRead(file, pool)) {
            return false;
        }
        CreateData();
        return true;
    });
}

void eTwoPassModelMtl::AssignCopy(const cBase* source)
{
    if (const eTwoPassModelMtl* other = dcast<const eTwoPassModelMtl*>(source)) {
        *this = *other;
    }
}

void eTwoPassModelMtl::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                       unsigned int mode)
{
    eGeomMtl::VisitReferences(flags, referrer, visit, context, mode);
    m_texCoordGen[0].VisitReferences(flags, this, visit, context, mode);
    m_texCoordGen[1].VisitReferences(flags, this, visit, context, mode);
}

void eTwoPassModelMtl::Apply(const eCamera* camera, const eWorld* world) const
{
    switch (m_nTexCoordMode) {
    case 0:
        eApplyPlainTexCoords(0);
        eApplyAnimatedTexCoords(1, &m_texCoordGen[1]);
        break;
    case 1:
        eApplyAnimatedTexCoords(0, &m_texCoordGen[0]);
        eApplyPlainTexCoords(1);
        break;
    case 2:
        eApplyAnimatedTexCoords(0, &m_texCoordGen[0]);
        eApplyAnimatedTexCoords(1, &m_texCoordGen[1]);
        break;
    case 3:
        eApplyPlainTexCoords(0);
        eApplyEnvironmentTexCoords(1);
        break;
    default:
        eApplyPlainTexCoords(0);
        eApplyPlainTexCoords(1);
        break;
    }
    eApplyTwoPassCombine(m_nCombineMode);
    eApplyModelDepth(*this);
    eVideoPlatform::SetMaterialColor2(m_color2);
    eVideoPlatform::SetTextures(m_textures[0].Get(), m_textures[1].Get(), camera, world);
    eApplyModelCull(*this);
}

void eTwoPassModelMtl::Unapply() const {}

void eTwoPassModelMtl::ApplyDynamic(const eDrawInfo& info, const mOCS& placement, float scale, unsigned int options,
                                    eColor colour) const
{
    ApplyCommonDynamic(info, placement, scale, options, colour);
    // The environment map always goes through texture matrix 0, which stage 1 reads in this mode.
    if (m_nTexCoordMode == 3) {
        eLoadEnvironmentMatrix(info, placement);
    }
}

bool eTwoPassModelMtl::PlatformRead(cFile& file, cMemPool* pool)
{
    return eReadMaterialPlatformBlock(file, pool) != cReadBlock::kBadVersion;
}
