#pragma once
// A white texture and a sprite material for tests that draw through the pixel model: the sprite state (blending with its mode,
// no depth, unlit material colour x vertex colour) and the per-draw colour (tint x colour, alpha scaled by the
// opacity). It records what it was given.

#include "engine/render/material/eMaterialFamily.h"
#include "engine/render/texture/eTexture.h"
#include "engine/render/video/eVideoPlatform.h"
#include "math/mOCS.h"
#include "math/mVec3.h"

#include <cstring>

// A 16 x 16 texture of opaque white.
class tWhiteTexture : public eTexture
{
public:
    tWhiteTexture() : eTexture(nullptr)
    {
        std::memset(m_image, 0xFF, sizeof m_image);
        GXInitTexObj(&m_obj, m_image, 16, 16, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, GX_FALSE);
    }
    void AssignCopy(const cBase*) override {}
    void Apply(int stage, const eCamera*, const eWorld*) const override
    {
        eVideoPlatform::SetTevStages(stage, &m_obj, true);
    }
    unsigned char m_image[16 * 16 * 4];
    mutable GXTexObj m_obj;
};

class tSpriteMtl : public eSpriteMtl
{
public:
    explicit tSpriteMtl(cBase* owner = nullptr) : eSpriteMtl(owner) {}
    void AssignCopy(const cBase*) override {}
    void Apply(const eCamera* camera, const eWorld* world) const override
    {
        ++m_nApplies;
        eVideoPlatform::SetTextureMatrixType(0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
        eVideoPlatform::SetTextures(m_textures[0].Get(), nullptr, camera, world);
        eVideoPlatform::SetAlphaBlendEnable(true);
        eVideoPlatform::SetBlendMode(m_blendMode);
        eVideoPlatform::SetZMode(false, false, GX_LESS);
        eVideoPlatform::SetAlphaRef(false, 63);
        eVideoPlatform::SetAmbientColorVC(eColor(0));
        eVideoPlatform::EnableLighting(false);
        eVideoPlatform::SetCullMode(GX_CULL_NONE, false);
    }
    void Unapply() const override { ++m_nUnapplies; }
    void ApplyDynamic(const eCamera&, const mOCS& placement, eColor tint, float opacity) const override
    {
        ++m_nDynamic;
        eVideoPlatform::SetLocalToWorld(placement, mVec3(1.0f, 1.0f, 1.0f));
        m_lastTint = tint;
        m_fLastOpacity = opacity;
        const unsigned int r = tint.GetR() * m_color.GetR() / 255u;
        const unsigned int g = tint.GetG() * m_color.GetG() / 255u;
        const unsigned int b = tint.GetB() * m_color.GetB() / 255u;
        const unsigned int a0 = tint.GetA() * m_color.GetA() / 255u;
        const unsigned int a = static_cast<unsigned int>(static_cast<int>(255.0f * ((a0 * (1.0f / 255.0f)) * opacity)));
        eVideoPlatform::SetMaterialColor(eColor(((a & 0xFFu) << 24) | (r << 16) | (g << 8) | b));
    }

    mutable int m_nApplies = 0;
    mutable int m_nUnapplies = 0;
    mutable int m_nDynamic = 0;
    mutable eColor m_lastTint{0u};
    mutable float m_fLastOpacity = 0.0f;
};
