/*
 * Marks the stencil mask with untextured shadow volumes, testing depth without writing it. Apply
 * turns the stencil on for a run, ApplyDynamic places and colours each volume, and Unapply must
 * follow so that later draws don't go through the stencil set-up. Read overrides the stored flags
 * and bin, keeping loaded materials in the right pass.
 */
#include "engine/render/material/eShadowVolumeModelMtl.h"

#include "engine/render/material/eMaterialRead.h"
#include "engine/render/material/eModelMtlStages.h"
#include "engine/render/video/eVideoPlatform.h"
#include "engine/world/scene/eCameraBins.h"
#include "math/mVec3.h"

SNOW_DEFINE_TYPE(eShadowVolumeModelMtl, eModelMtl, 531)
SNOW_DEFINE_TYPE(eExtrudedShadowVolumeModelMtl, eShadowVolumeModelMtl, 92)

eShadowVolumeModelMtl::eShadowVolumeModelMtl(cBase* owner)
    : eMaterialKindT(owner), m_bCullFront(true), m_bFirstLayer(true)
{
    // Bit 0x08 within kFlags is the one that turns depth writes off. Bin 4 agrees with
    // m_bFirstLayer starting as true.
    m_nFlags = kFlags;
    m_nLayer = 4;
}

eShadowVolumeModelMtl& eShadowVolumeModelMtl::operator=(const eShadowVolumeModelMtl& other)
{
    eMaterialKindT::operator=(other);
    m_bCullFront = other.m_bCullFront;
    m_bFirstLayer = other.m_bFirstLayer;
    return *this;
}

bool eShadowVolumeModelMtl::Read(cFile& file, cMemPool* pool)
{
    return ReadKind(file, pool, 2, 0, [&](cReadBlock& block) {
        if (!block.Read(m_bCullFront) || !block.Read(m_bFirstLayer)) {
            return false;
        }
        // The stencil pass depends on these, not on what the geometry block held.
        m_nFlags = kFlags;
        // The OR keeps the passes already in the mask, so 0x01 would become 0x41.
        m_nPassMask = static_cast<unsigned char>(m_nPassMask | kPassShadowVolume);
        m_nLayer = m_bFirstLayer ? 4 : 5;
        return true;
    });
}

void eShadowVolumeModelMtl::Apply(const eCamera* camera, const eWorld* world) const
{
    eVideoPlatform::EnableStencil(true);
    eVideoPlatform::SetBlendMode(m_blendMode);
    // Only the parts of the volume behind what is already drawn mark the mask.
    eVideoPlatform::SetZMode(false, true, GX_GREATER);
    eVideoPlatform::SetCullMode(m_bCullFront ? GX_CULL_FRONT : GX_CULL_BACK, false);
    eVideoPlatform::SetTextures(nullptr, nullptr, camera, world);
    eVideoPlatform::EnableLighting(false);
    eVideoPlatform::SetAmbientColorVC(eColor(0xFFFFFFFFu));
}

void eShadowVolumeModelMtl::Unapply() const
{
    eVideoPlatform::EnableStencil(false);
    // The culling mode from before Apply isn't remembered; both faces are drawn until another mode
    // is set.
    eVideoPlatform::SetCullMode(GX_CULL_NONE, false);
}

void eShadowVolumeModelMtl::ApplyDynamic(const eDrawInfo& info, const mOCS& placement, float scale,
                                         unsigned int options, eColor) const
{
    // Volumes need only their place and colour: no lighting or alpha test per draw.
    if ((options & kDynamicTransform) != 0) {
        // Without kDynamicTransform this is skipped and the transform loaded earlier stays in use.
        mVec3 axes;
        eGeomScaleVector(info, scale, &axes);
        eVideoPlatform::SetLocalToWorld(placement, axes);
    }
    // The colour argument is ignored and m_color is faded instead: an alpha of 255 at opacity 0.25
    // is sent as 63.
    eVideoPlatform::SetMaterialColor(eFadedColour(m_color, info.m_fOpacity));
}

bool eExtrudedShadowVolumeModelMtl::Read(cFile& file, cMemPool* pool)
{
    return eReadMaterialBlock(file, 1, [&](cReadBlock&) { return eShadowVolumeModelMtl::Read(file, pool); });
}

void eExtrudedShadowVolumeModelMtl::AssignCopy(const cBase* source)
{
    if (const eExtrudedShadowVolumeModelMtl* other = dcast<const eExtrudedShadowVolumeModelMtl*>(source)) {
        // The parent's assignment is enough because this class adds no fields.
        eShadowVolumeModelMtl::operator=(*other);
    }
}
