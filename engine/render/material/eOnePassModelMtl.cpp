/*
 * Sets up drawing with a single texture in two steps: Apply sends the state shared by a run of
 * draws, and ApplyDynamic adds what changes with each draw. The texture-coordinate mode ties the
 * two together, because mode 2 only picks its coordinate source in Apply and gets its matrix in
 * ApplyDynamic. Unapply restores nothing, so the state set here stays until something else
 * replaces it.
 */
#include "engine/render/material/eOnePassModelMtl.h"

#include "engine/render/material/eMaterialRead.h"
#include "engine/render/material/eModelMtlStages.h"
#include "engine/render/video/eVideoPlatform.h"

SNOW_DEFINE_TYPE(eOnePassModelMtl, eModelMtl, 27)
SNOW_DEFINE_TYPE(eLightEmitModelMtl, eOnePassModelMtl, 83)

bool eOnePassModelMtl::Read(cFile& file, cMemPool* pool)
{
    return ReadTexCoordGenKind(file, pool, 5);
}

void eOnePassModelMtl::Apply(const eCamera* camera, const eWorld* world) const
{
    switch (GetTexCoordMode()) {
    case 1:
        eApplyAnimatedTexCoords(0, m_pTexCoordGen);
        break;
    case 2:
        eApplyEnvironmentTexCoords(0);
        break;
    default:
        eApplyPlainTexCoords(0);
        break;
    }
    eVideoPlatform::SetBlendMode(m_blendMode);
    eApplyModelDepth(*this);
    eVideoPlatform::SetTextures(m_textures[0].Get(), nullptr, camera, world);
    eApplyModelCull(*this);
}

void eOnePassModelMtl::Unapply() const {}

void eOnePassModelMtl::ApplyDynamic(const eDrawInfo& info, const mOCS& placement, float scale, unsigned int options,
                                    eColor colour) const
{
    ApplyCommonDynamic(info, placement, scale, options, colour);
    // This matrix depends on the placement and the draw's camera, so it can't be loaded once in
    // Apply. Mode 1 has to skip it, since Apply put the animated matrix into the same slot 0.
    if (m_nTexCoordMode == 2) {
        eLoadEnvironmentMatrix(info, placement);
    }
}

eLightEmitModelMtl::eLightEmitModelMtl(cBase* owner)
    : eOnePassModelMtl(owner), m_fEmission(1.0f), m_emissionColor(0xFFFFFFFFu)
{
}

eLightEmitModelMtl& eLightEmitModelMtl::operator=(const eLightEmitModelMtl& other)
{
    eOnePassModelMtl::operator=(other);
    m_fEmission = other.m_fEmission;
    m_emissionColor = other.m_emissionColor;
    return *this;
}

bool eLightEmitModelMtl::Read(cFile& file, cMemPool* pool)
{
    return eReadMaterialBlock(file, 3, [&](cReadBlock& block) {
        return eOnePassModelMtl::Read(file, pool) && block.Read(m_fEmission) && block.Read(m_emissionColor);
    });
}

void eLightEmitModelMtl::AssignCopy(const cBase* source)
{
    // A source of another type gives a null cast and leaves this material unchanged.
    if (const eLightEmitModelMtl* other = dcast<const eLightEmitModelMtl*>(source)) {
        *this = *other;
    }
}
