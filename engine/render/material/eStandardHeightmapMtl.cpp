/*
 * Draws terrain tiles in three ways: with one texture, with two projected textures multiplied, or
 * as an untextured pass that adds a point light. In each kind Apply sends the state shared by a
 * run of tiles and ApplyDynamic what changes per tile. The first two hand the tile to
 * ApplyCommonDynamic, while the light pass sets its own transform and colours. Only the light pass
 * has state to undo in Unapply, because it turns lighting on.
 */
#include "engine/render/material/eStandardHeightmapMtl.h"

#include "engine/render/material/eModelMtlStages.h"
#include "engine/render/video/eVideoPlatform.h"
#include "math/mVec3.h"

SNOW_DEFINE_TYPE(eStandardHeightmapMtl, eHeightmapMtl, 82)
SNOW_DEFINE_TYPE(eProjectedHeightmapMtl, eHeightmapMtl, 95)
SNOW_DEFINE_TYPE(eDynamicLightHeightmapMtl, eHeightmapMtl, 9)

bool eStandardHeightmapMtl::Read(cFile& file, cMemPool* pool)
{
    // Block version 2 with one texture; the projected kind below takes version 1 with two, and the
    // light pass version 1 with none.
    return ReadKind(file, pool, 2, 1);
}

void eStandardHeightmapMtl::Apply(const eCamera* camera, const eWorld* world) const
{
    eApplyPlainTexCoords(0);
    eVideoPlatform::SetBlendMode(m_blendMode);
    eApplyModelDepth(*this);
    eVideoPlatform::SetTextures(m_textures[0].Get(), nullptr, camera, world);
    eApplyModelCull(*this);
}

void eStandardHeightmapMtl::Unapply() const {}

void eStandardHeightmapMtl::ApplyDynamic(const eCamera& camera, const eWorld*, const mOCS& localToWorld,
                                         float positionScale, float opacity, const mVec3& lightColor, float f, int i,
                                         const eTexture*, unsigned int flags) const
{
    ApplyCommonDynamic(camera, localToWorld, positionScale, opacity, lightColor, f, i, flags);
}

bool eProjectedHeightmapMtl::Read(cFile& file, cMemPool* pool)
{
    return ReadKind(file, pool, 1, 2);
}

void eProjectedHeightmapMtl::Apply(const eCamera* camera, const eWorld* world) const
{
    // The projector has set up both coordinate generations; texture 1 modulates what texture 0 gives.
    eVideoPlatform::SetBlendMode(m_blendMode);
    // Has to be sent along with the first blend mode, since this kind binds a second texture that
    // needs its own combine.
    eVideoPlatform::SetSecondPassBlendMode(eVideoPlatform::kSecondPassModulate);
    eApplyModelDepth(*this);
    eVideoPlatform::SetTextures(m_textures[0].Get(), m_textures[1].Get(), camera, world);
    eApplyModelCull(*this);
}

void eProjectedHeightmapMtl::Unapply() const {}

void eProjectedHeightmapMtl::ApplyDynamic(const eCamera& camera, const eWorld*, const mOCS& localToWorld,
                                          float positionScale, float opacity, const mVec3& lightColor, float f, int i,
                                          const eTexture*, unsigned int flags) const
{
    // The generation reads untransformed vertex positions, so the matrices are built on every tile, whatever
    // the transform bit says.
    eLoadProjectorMatrices(localToWorld, positionScale);
    ApplyCommonDynamic(camera, localToWorld, positionScale, opacity, lightColor, f, i, flags);
}

eDynamicLightHeightmapMtl::eDynamicLightHeightmapMtl(cBase* owner) : eMaterialKindT(owner)
{
    // An additive pass leaves the terrain's depth alone: it brightens pixels the terrain has
    // already drawn, so it has no surface of its own to record.
    m_blendMode = kBlendModeAdditive;
    m_nFlags = kFlagNoDepthWrite;
}

bool eDynamicLightHeightmapMtl::Read(cFile& file, cMemPool* pool)
{
    return ReadKind(file, pool, 1, 0);
}

void eDynamicLightHeightmapMtl::Apply(const eCamera* camera, const eWorld* world) const
{
    eVideoPlatform::SetBlendMode(m_blendMode);
    eApplyModelDepth(*this);
    eApplyPlainTexCoords(0);
    // Both stages are cleared, so no texture from an earlier run shows up in the light.
    eVideoPlatform::SetTextures(nullptr, nullptr, camera, world);
    eApplyModelCull(*this);
    // Turns on the lit channels with the point light's falloff; Unapply is the counterpart and has
    // to follow the run.
    eApplyPointLightChannels();
}

void eDynamicLightHeightmapMtl::Unapply() const
{
    // Sends the unlit channels, which also drops the falloff.
    eVideoPlatform::EnableLighting(false);
}

void eDynamicLightHeightmapMtl::ApplyDynamic(const eCamera&, const eWorld*, const mOCS& localToWorld,
                                             float positionScale, float opacity, const mVec3&, float, int,
                                             const eTexture*, unsigned int flags) const
{
    // Without the bit, the transform loaded earlier stays in force. The scale is uniform, one
    // factor for all three axes.
    if ((flags & kDynamicTransform) != 0) {
        eVideoPlatform::SetLocalToWorld(localToWorld, mVec3(positionScale, positionScale, positionScale));
    }
    // The light's strength follows the opacity through the material colour; the caller's light
    // colour is ignored here.
    eVideoPlatform::SetMaterialColor(eFadedColour(m_color, opacity));
    // Black ambient: only the light adds.
    eVideoPlatform::SetAmbientColorDL(eColor(0xFF000000u));
}
