/*
 * Draws sprites as unlit, blended, double-sided quads whose colour is the material's tint times
 * the caller's. Apply sends the whole state of a run, and ApplyDynamic works out the tint and
 * loads it with the frame for each sprite.
 */
#include "engine/render/material/eStandardSpriteMtl.h"

#include "engine/render/material/eModelMtlStages.h"
#include "engine/render/video/eVideoPlatform.h"

SNOW_DEFINE_TYPE(eStandardSpriteMtl, eSpriteMtl, 66)

bool eStandardSpriteMtl::Read(cFile& file, cMemPool* pool)
{
    return ReadTexCoordGenKind(file, pool, 2);
}

void eStandardSpriteMtl::Apply(const eCamera* camera, const eWorld* world) const
{
    eApplyGeneratedTexCoords(m_nTexCoordMode, m_pTexCoordGen);
    eVideoPlatform::SetTextures(m_textures[0].Get(), nullptr, camera, world);
    // Sprites always blend.
    eVideoPlatform::SetAlphaBlendEnable(true);
    eVideoPlatform::SetBlendMode(m_blendMode);
    // GX_LESS is strict: when depth is tested, a sprite at exactly the stored depth is not drawn.
    eApplyDepthFlags(m_nFlags, GX_LESS);
    // The flag only switches the test; the reference of 63 is passed either way.
    eVideoPlatform::SetAlphaRef((m_nFlags & kFlagAlphaTest) != 0, 63);
    // Unlit: material colour times vertex colour.
    eVideoPlatform::SetAmbientColorVC(eColor(0u));
    eVideoPlatform::EnableLighting(false);
    eVideoPlatform::SetCullMode(GX_CULL_NONE, false);
}

void eStandardSpriteMtl::Unapply() const {}

void eStandardSpriteMtl::ApplyDynamic(const eCamera&, const mOCS& placement, eColor colour, float opacity) const
{
    // The tint in integers, channel by channel; only the opacity goes through floats.
    const auto product = [](unsigned int a, unsigned int b) { return static_cast<unsigned char>(a * b / 255u); };
    // The products truncate: 128 times 128 gives 16384 / 255 = 64, while 255 on one side leaves
    // the other value unchanged. The largest, 255 times 255, divides back to 255, so the cast
    // loses nothing.
    eColor tinted(0u);
    tinted.SetR(product(colour.GetR(), m_color.GetR()));
    tinted.SetG(product(colour.GetG(), m_color.GetG()));
    tinted.SetB(product(colour.GetB(), m_color.GetB()));
    tinted.SetAlpha(product(colour.GetA(), m_color.GetA()));
    eApplyFramedColour(placement, 1.0f, tinted, opacity);
}
