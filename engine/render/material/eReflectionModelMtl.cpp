#include "engine/render/material/eReflectionModelMtl.h"

#include "engine/render/material/eMaterialRead.h"
#include "engine/render/material/eModelMtlStages.h"
#include "engine/render/video/eVideo.h"
#include "engine/render/video/eVideoPlatform.h"
#include "engine/world/camera/eCamera.h"
#include "math/mMatrix4.h"
#include "math/mOCS.h"

SNOW_DEFINE_TYPE(eReflectionModelMtl, eModelMtl, 287)
SNOW_DEFINE_TYPE(eRefractionModelMtl, eModelMtl, 314)

namespace {

// Both kinds draw alike: the projected stage samples at the drawing camera's screen positions.
void ApplyScreenProjected(const eModelMtl& material, unsigned int projectedStage, unsigned int combineMode,
                          const eTexCoordGen& generator, eColor color2, const eCamera* camera, const eWorld* world)
{
    if (projectedStage == 0) {
        eVideoPlatform::SetTextureMatrixType(0, GX_TG_MTX3x4, GX_TG_POS, GX_TEXMTX0);
        eVideoPlatform::SetTextureMatrixType(1, GX_TG_MTX2x4, GX_TG_TEX0, GX_TEXMTX1);
    } else {
        eVideoPlatform::SetTextureMatrixType(0, GX_TG_MTX2x4, GX_TG_TEX0, GX_TEXMTX1);
        eVideoPlatform::SetTextureMatrixType(1, GX_TG_MTX3x4, GX_TG_POS, GX_TEXMTX0);
    }
    mMatrix4 animated = mMatrix4::Identity();
    generator.GetTextureMatrix(eVideo::s_engineTime, &animated);
    eVideoPlatform::SetTextureMatrix(1, animated, GX_TEXMTX1, GX_MTX2x4);
    // The camera is its own projector; without one the last projection stays.
    if (camera != nullptr) {
        mMatrix4 projection;
        mMatrix4 unused;
        eCamera::MakeTextureProjectionMatrix(&projection, &unused, camera->m_cameraToWorld, camera->m_cameraToWorld,
                                             camera->m_frustum, eCamera::IsOrtho(camera->m_frustum));
        eVideoPlatform::SetTextureProjectionMatrix(projection);
    }
    eApplyProjectedCombine(combineMode);
    eApplyModelDepth(material);
    eVideoPlatform::SetMaterialColor2(color2);
    eVideoPlatform::SetTextures(material.m_textures[0].Get(), material.m_textures[1].Get(), camera, world);
    eApplyModelCull(material);
}

// Per draw: the mesh's positions to screen coordinates, then the common set-up.
void ApplyScreenProjectedDynamic(const eModelMtl& material, const eDrawInfo& info, const mOCS& placement,
                                 float scale, unsigned int options, eColor colour)
{
    mMatrix4 scaled;
    eScaledFrameMatrix(placement, scale, &scaled);
    mMatrix4 t;
    t.Xform(scaled, eVideoPlatform::GetTextureProjectionMatrix());
    eVideoPlatform::SetTextureMatrix(0, t, GX_TEXMTX0, GX_MTX3x4);
    material.ApplyCommonDynamic(info, placement, scale, options, colour);
}

// The two kinds' shared block: textures, the generator, stage and combine mode; refraction is null for the
// reflection kind. The platform block follows.
template <class T> bool ReadProjectedKind(T& m, cReadBlock& block, cFile& file, cMemPool* pool, float* refraction)
{
    if (!m.eModelMtl::Read(file, pool)) {
        return false;
    }
    m.m_textures[0].Read(block, pool);
    m.m_textures[1].Read(block, pool);
    // A generator block the generator refuses leaves it as it was; the material reads on.
    m.m_texCoordGen.Read(file, pool);
    unsigned int colour = 0;
    if (!block.Read(m.m_nProjectedStage) || !block.Read(m.m_nCombineMode) ||
        (refraction != nullptr && !block.Read(*refraction)) || !block.Read(colour)) {
        return false;
    }
    m.m_color2 = eColor(colour);
    if (!m.PlatformRead(file, pool)) {
        return false;
    }
    m.CreateData();
    return true;
}

} // namespace

eReflectionModelMtl::eReflectionModelMtl(cBase* owner)
    : eModelMtl(owner), m_nProjectedStage(1), m_nCombineMode(0), m_texCoordGen(this), m_color2(0xFFFFFFFFu)
{
}

eReflectionModelMtl::~eReflectionModelMtl()
{
    PlatformFree();
}

eReflectionModelMtl& eReflectionModelMtl::operator=(const eReflectionModelMtl& other)
{
    eModelMtl::operator=(other);
    m_nProjectedStage = other.m_nProjectedStage;
    m_nCombineMode = other.m_nCombineMode;
    m_texCoordGen = other.m_texCoordGen;
    m_color2 = other.m_color2;
    return *this;
}

bool eReflectionModelMtl::Read(cFile& file, cMemPool* pool)
{
    return eReadMaterialBlock(file, 2,
                              [&](cReadBlock& block) { return ReadProjectedKind(*this, block, file, pool, nullptr); });
}

void eReflectionModelMtl::AssignCopy(const cBase* source)
{
    if (const eReflectionModelMtl* other = dcast<const eReflectionModelMtl*>(source)) {
        *this = *other;
    }
}

void eReflectionModelMtl::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                          unsigned int mode)
{
    eGeomMtl::VisitReferences(flags, referrer, visit, context, mode);
    m_texCoordGen.VisitReferences(flags, this, visit, context, mode);
}

void eReflectionModelMtl::Apply(const eCamera* camera, const eWorld* world) const
{
    ApplyScreenProjected(*this, m_nProjectedStage, m_nCombineMode, m_texCoordGen, m_color2, camera, world);
}

void eReflectionModelMtl::Unapply() const {}

void eReflectionModelMtl::ApplyDynamic(const eDrawInfo& info, const mOCS& placement, float scale, unsigned int options,
                                   eColor colour) const
{
    ApplyScreenProjectedDynamic(*this, info, placement, scale, options, colour);
}

bool eReflectionModelMtl::PlatformRead(cFile& file, cMemPool* pool)
{
    return eReadMaterialPlatformBlock(file, pool) != cReadBlock::kBadVersion;
}

eRefractionModelMtl::eRefractionModelMtl(cBase* owner)
    : eModelMtl(owner), m_nProjectedStage(1), m_nCombineMode(0), m_texCoordGen(this), m_fRefraction(0.75f),
      m_color2(0xFFFFFFFFu)
{
}

eRefractionModelMtl::~eRefractionModelMtl()
{
    PlatformFree();
}

eRefractionModelMtl& eRefractionModelMtl::operator=(const eRefractionModelMtl& other)
{
    eModelMtl::operator=(other);
    m_nProjectedStage = other.m_nProjectedStage;
    m_nCombineMode = other.m_nCombineMode;
    m_texCoordGen = other.m_texCoordGen;
    m_fRefraction = other.m_fRefraction;
    m_color2 = other.m_color2;
    return *this;
}

bool eRefractionModelMtl::Read(cFile& file, cMemPool* pool)
{
    return eReadMaterialBlock(
        file, 3, [&](cReadBlock& block) { return ReadProjectedKind(*this, block, file, pool, &m_fRefraction); });
}

void eRefractionModelMtl::AssignCopy(const cBase* source)
{
    if (const eRefractionModelMtl* other = dcast<const eRefractionModelMtl*>(source)) {
        *this = *other;
    }
}

void eRefractionModelMtl::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                          unsigned int mode)
{
    eGeomMtl::VisitReferences(flags, referrer, visit, context, mode);
    m_texCoordGen.VisitReferences(flags, this, visit, context, mode);
}

void eRefractionModelMtl::Apply(const eCamera* camera, const eWorld* world) const
{
    ApplyScreenProjected(*this, m_nProjectedStage, m_nCombineMode, m_texCoordGen, m_color2, camera, world);
}

void eRefractionModelMtl::Unapply() const {}

void eRefractionModelMtl::ApplyDynamic(const eDrawInfo& info, const mOCS& placement, float scale, unsigned int options,
                                   eColor colour) const
{
    ApplyScreenProjectedDynamic(*this, info, placement, scale, options, colour);
}

bool eRefractionModelMtl::PlatformRead(cFile& file, cMemPool* pool)
{
    return eReadMaterialPlatformBlock(file, pool) != cReadBlock::kBadVersion;
}
