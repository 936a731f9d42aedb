/*
 * Supplies what the material families share: copying and reading their colour, the run set-up of
 * effects and the per-tile set-up of terrain. ApplyEffectRun sets state that holds for many draws
 * and so depends on the material, not on opacity or placement. ApplyCommonDynamic takes those per
 * tile and combines them with the camera's ambient colour.
 */
#include "engine/render/material/eMaterialFamily.h"

#include "engine/render/material/eMaterialRead.h"
#include "engine/render/material/eModelMtlStages.h"
#include "core/system/cSaturate.h"
#include "engine/render/video/eVideoPlatform.h"
#include "engine/world/camera/eCamera.h"
#include "math/mVec3.h"

SNOW_DEFINE_ABSTRACT_TYPE(eHeightmapMtl, eGeomMtl, 81)
SNOW_DEFINE_ABSTRACT_TYPE(eParticleSystemMtl, eGeomMtl, 50)
SNOW_DEFINE_ABSTRACT_TYPE(eGeomTrailMtl, eGeomMtl, 54)
SNOW_DEFINE_ABSTRACT_TYPE(eWeatherEffectMtl, eGeomMtl, 403)
SNOW_DEFINE_ABSTRACT_TYPE(eSpriteMtl, eMaterial, 63)

eColoredGeomMtl& eColoredGeomMtl::operator=(const eColoredGeomMtl& other)
{
    eGeomMtl::operator=(other);
    m_color = other.m_color;
    return *this;
}

bool eColoredGeomMtl::Read(cFile& file, cMemPool* pool)
{
    return eReadMaterialBlock(file, 1, [&](cReadBlock& block) {
        unsigned int colour = 0;
        // The base block has to be read first, as it precedes the colour. The local keeps m_color
        // unchanged when either read fails.
        if (!eGeomMtl::Read(file, pool) || !block.Read(colour)) {
            return false;
        }
        m_color = eColor(colour);
        return true;
    });
}

// Loads neither a transform nor a material colour; both are left to the set-up of each draw.
void eColoredGeomMtl::ApplyEffectRun(const eCamera* camera, const eWorld* world, bool bothFaces) const
{
    eVideoPlatform::SetBlendMode(m_blendMode);
    // Unlit: material colour times vertex colour.
    eVideoPlatform::EnableLighting(false);
    eVideoPlatform::SetAmbientColorVC(eColor(0u));
    // Effects fade through their colour, not through the test: the reference stays 63.
    eVideoPlatform::SetAlphaRef((m_nFlags & kFlagAlphaTest) != 0, 63);
    eApplyModelDepth(*this);
    eVideoPlatform::SetTextures(m_textures[0].Get(), nullptr, camera, world);
    if (bothFaces) {
        eVideoPlatform::SetCullMode(GX_CULL_NONE, false);
    } else {
        eApplyModelCull(*this);
    }
}

void eHeightmapMtl::ApplyCommonDynamic(const eCamera& camera, const mOCS& localToWorld, float positionScale,
                                       float opacity, const mVec3& lightColor, float, int, unsigned int flags) const
{
    if ((m_nFlags & kFlagAlphaTest) != 0) {
        // The reference shrinks with the opacity because the drawn alpha does too. At opacity 0.5
        // an alpha of 100 becomes 50, which still passes a reference of about 31 but would fail
        // against 63, cutting holes in a fading tile.
        eVideoPlatform::SetAlphaRef(true, static_cast<unsigned char>(cSaturateCast<unsigned int>(63.0f * opacity)));
    } else {
        eVideoPlatform::SetAlphaRef(false, 0);
    }
    if ((flags & kDynamicTransform) != 0) {
        eVideoPlatform::SetLocalToWorld(localToWorld, mVec3(positionScale, positionScale, positionScale));
    }
    float ambient[3] = {camera.m_ambientColor.x, camera.m_ambientColor.y, camera.m_ambientColor.z};
    const bool lit = (flags & kDynamicLit) != 0;
    if (lit) {
        ambient[0] += 0.6f * lightColor.x;
        ambient[1] += 0.6f * lightColor.y;
        ambient[2] += 0.6f * lightColor.z;
    }
    // Set for every tile, in both directions, since a lit tile may follow an unlit one under the
    // same applied material.
    eVideoPlatform::EnableLighting(lit);
    eColor ambientColor(0u);
    const auto channel = [](float value) {
        // The cap at 1 is needed before narrowing to a byte: ambient 0.5 plus 0.6 of a full light
        // is 1.1, and about 280 would wrap round to 24 instead of stopping at 255.
        return static_cast<unsigned char>(cSaturateCast<unsigned int>(255.0f * (value > 1.0f ? 1.0f : value)));
    };
    ambientColor.SetR(channel(ambient[0]));
    ambientColor.SetG(channel(ambient[1]));
    ambientColor.SetB(channel(ambient[2]));
    if (lit) {
        eVideoPlatform::SetAmbientColorDL(ambientColor);
    } else {
        // Unlit tiles carry vertex colours; the ambient is added to them.
        eVideoPlatform::SetAmbientColorVC(ambientColor);
    }
    eVideoPlatform::SetMaterialColor(eFadedColour(m_color, opacity));
}

eSpriteMtl& eSpriteMtl::operator=(const eSpriteMtl& other)
{
    eMaterial::operator=(other);
    m_nFlags = other.m_nFlags;
    m_color = other.m_color;
    return *this;
}

bool eSpriteMtl::Read(cFile& file, cMemPool* pool)
{
    return eReadMaterialBlock(file, 2, [&](cReadBlock& block) {
        unsigned int colour = 0;
        // The flags go straight into their field and the colour through a local, so when only the
        // colour fails to read, the new flags are already in place.
        if (!eMaterial::Read(file, pool) || !block.Read(m_nFlags) || !block.Read(colour)) {
            return false;
        }
        m_color = eColor(colour);
        return true;
    });
}
