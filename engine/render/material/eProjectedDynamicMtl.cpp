/*
 * Lays a texture over surfaces already drawn by passing only pixels whose depth equals the stored
 * one, unless flag 0x10 turns the depth test off. Apply sends the state common to a run, then
 * ApplyDynamic gives each draw its frame and colour. Read fills in the texture and colour that
 * these steps use.
 */
#include "engine/render/material/eProjectedDynamicMtl.h"

#include "engine/render/material/eMaterialRead.h"
#include "engine/render/material/eModelMtlStages.h"
#include "engine/render/video/eVideoPlatform.h"

SNOW_DEFINE_TYPE(eProjectedDynamicMtl, eGeomMtl, 588)

eProjectedDynamicMtl::eProjectedDynamicMtl(cBase* owner) : eMaterialKindT(owner), m_color(0xFFFFFFFFu) {}

eProjectedDynamicMtl& eProjectedDynamicMtl::operator=(const eProjectedDynamicMtl& other)
{
    eGeomMtl::operator=(other);
    m_color = other.m_color;
    return *this;
}

bool eProjectedDynamicMtl::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 2);
    const unsigned int version = block.GetVersion();
    if ((version != 1 && version != 2) || !eGeomMtl::Read(file, pool)) {
        block.Skip();
        return false;
    }
    m_textures[0].Read(block, pool);
    // A version 1 block holds no colour, so m_color keeps its earlier value, which is opaque white
    // on a newly built material.
    if (version == 2) {
        unsigned int colour = 0;
        if (!block.Read(colour)) {
            block.Skip();
            return false;
        }
        m_color = eColor(colour);
    }
    if (!PlatformRead(file, pool)) {
        block.Skip();
        return false;
    }
    CreateData();
    return block.Finish();
}

void eProjectedDynamicMtl::Apply(const eCamera* camera, const eWorld* world) const
{
    eVideoPlatform::SetBlendMode(m_blendMode);
    // Only where the depth already in the frame matches: the surface being projected onto.
    eApplyDepthFlags(m_nFlags, GX_EQUAL);
    // Texture 0 is bound with the generation the previous material recorded; the identity recorded after it
    // serves the bindings that follow.
    eVideoPlatform::SetTextures(m_textures[0].Get(), nullptr, camera, world);
    eApplyModelCull(*this);
    eApplyPlainTexCoords(0);
}

void eProjectedDynamicMtl::Unapply() const {}

void eProjectedDynamicMtl::ApplyDynamic(const eCamera&, const mOCS& placement, float scale, float opacity) const
{
    // With a colour alpha of 255 and an opacity of 0.5, the alpha sent is 127: 127.5, truncated.
    eApplyFramedColour(placement, scale, m_color, opacity);
}
