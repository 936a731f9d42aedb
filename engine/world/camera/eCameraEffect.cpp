/*
 * Loads, copies and draws full-screen overlays made of material layers. An effect owns its layers
 * and one geometry that serves them all. A draw record names its layer by index in m_nSubObject,
 * and drawing gets from the geometry back to the effect through GetOwner, so the geometry has to
 * stay owned by its effect. Loading collects the scalar settings in locals and assigns them once
 * they have all been read, so a short block leaves the old settings in place.
 */
#include "engine/world/camera/eCameraEffect.h"

#include "core/files/cReadBlock.h"
#include "engine/render/material/eMaterialFamily.h"
#include "engine/render/text/eHandleVisit.h"
#include "engine/render/texture/eRenderTarget.h"
#include "engine/render/video/eVideo.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/scene/eCameraBins.h"
#include "math/mVec4.h"

#include <cmath>

SNOW_DEFINE_TYPE(eCameraEffect, cObject, 97, "CameraEffects", "cfx", 0x05)
SNOW_DEFINE_TYPE(eCameraEffectLayer, cBase, 43)
SNOW_DEFINE_TYPE(eCameraEffectGeom, eGeom, 441)

eCameraEffectLayer::eCameraEffectLayer(cBase* owner) : cBase(owner), m_bScreenSpaceUV(false), m_nLayer(3) {}

bool eCameraEffectLayer::Read(cFile& file, cMemPool* pool)
{
    // The reads below follow the stored order: draw layer, material, then the flag that version 4
    // added.
    cReadBlock block(file, 4);
    const unsigned int version = block.GetVersion();
    int layer = 0;
    if ((version != 3 && version != 4) || !block.Read(layer)) {
        block.Skip();
        return false;
    }
    cHandleT<eMaterial> material;
    material.Read(block, pool);
    bool screenSpace = false;
    // A version 3 block skips this read and keeps false, so its texture spans each viewport
    // separately.
    if (version >= 4 && !block.Read(screenSpace)) {
        block.Skip();
        return false;
    }
    m_nLayer = layer;
    m_material = material;
    m_bScreenSpaceUV = screenSpace;
    return block.Finish();
}

void eCameraEffectLayer::AssignCopy(const cBase* source)
{
    // A source of another type fails the cast and leaves this layer as it was.
    if (const eCameraEffectLayer* other = dcast<const eCameraEffectLayer*>(source)) {
        m_bScreenSpaceUV = other->m_bScreenSpaceUV;
        m_nLayer = other->m_nLayer;
        m_material = other->m_material;
    }
}

void eCameraEffectLayer::VisitReferences(unsigned int flags, cBase*, VisitFunc visit, void* context,
                                         unsigned int mode)
{
    // The layer passes itself on as the referrer of its material; the referrer handed in is not
    // used.
    eVisitHandle(m_material, flags, this, visit, context, mode);
}

bool eCameraEffectGeom::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    return block.CheckVersion<eGeom>(this, pool, 1) && block.Finish();
}

void eCameraEffectGeom::AssignCopy(const cBase* source)
{
    if (const eCameraEffectGeom* other = dcast<const eCameraEffectGeom*>(source)) {
        eGeom::operator=(*other);
    }
}

// Records that use this geometry are made by AddEffect in the effect manager, which points m_pGeom
// here. Adding some in this method as well would draw the layers again.
void eCameraEffectGeom::Cull(unsigned int, const eCamera&, const mFrustum&, eCameraBins*, unsigned int, int,
                             const cHandleT<eMaterial>*, float) const
{
}

// Expects the record's camera to be the bins' screen-space copy, whose origin is the viewport
// centre, because the quad is placed symmetrically around zero. The material is applied first,
// then the viewport is set and the quad drawn.
void eCameraEffectGeom::Draw(const eDrawInfo& info) const
{
    const eCameraEffect* effect = dcast<const eCameraEffect*>(GetOwner());
    const eCamera* camera = info.m_pCamera;
    if (effect == nullptr || camera == nullptr) {
        return;
    }
    const eMaterial* material = info.m_pMaterial;
    // The intensity fills the top byte over white, so a fade changes that byte and leaves the
    // colour alone: intensity 0x80 gives 0x80FFFFFF.
    const eColor colour((static_cast<unsigned int>(info.m_nIntensity) << 24) | 0x00FFFFFFu);
    // Only a sprite material takes the faded colour; with another kind the record's intensity has
    // no influence here.
    if (const eSpriteMtl* sprite = dcast<const eSpriteMtl*>(material)) {
        sprite->ApplyDynamic(*camera, mOCS::Identity(), colour, info.m_fOpacity);
    }
    // Cleared first, so that the viewport is sent again whatever the cache holds.
    eVideo::SetViewport(nullptr);
    eVideo::SetViewport(&camera->m_viewport);
    if (!effect->m_bMaterialOnly) {
        float n;
        float f;
        float l;
        float r;
        float t;
        float b;
        // Only the size of the orthographic window is used. A window of 1280 by 720 gives a quad
        // from (-640, -360) to (640, 360).
        camera->m_frustum.GetOrtho(&n, &f, &l, &r, &t, &b);
        const float w = std::fabs(r - l);
        const float h = std::fabs(t - b);
        // The unit square serves when there is no material or its first texture does not resolve.
        mVec4 st{{0.0f, 0.0f, 1.0f, 1.0f}};
        if (material != nullptr) {
            if (const eTexture* texture = material->m_textures[0].Get()) {
                texture->GetFullTexCoords(&st);
            }
        }
        // The index was stored when the record was made, so it is checked against the present
        // list. Without a layer the quad is still drawn, with the texture stretched over the
        // viewport.
        const int index = info.m_nSubObject;
        const eCameraEffectLayer* layer = index < effect->m_layers.GetSize() ? effect->m_layers[index] : nullptr;
        if (layer != nullptr && layer->m_bScreenSpaceUV) {
            const eViewport* full = eVideo::GetFullscreenViewport();
            int maxW = 0;
            int maxH = 0;
            eVideo::GetMaxWidthHeight(&maxW, &maxH);
            const float fw = static_cast<float>(full->width);
            const float fh = static_cast<float>(full->height);
            const float mw = static_cast<float>(maxW);
            const float mh = static_cast<float>(maxH);
            const eViewport& v = camera->m_viewport;
            const float x = static_cast<float>(v.x);
            const float y = static_cast<float>(v.y);
            const float vw = static_cast<float>(v.width);
            const float vh = static_cast<float>(v.height);
            // Start and span are saved before st is overwritten, since both ends of each axis are
            // computed from them.
            const float u0 = st.v[0];
            const float v0 = st.v[1];
            const float du = st.v[2] - u0;
            const float dv = st.v[3] - v0;
            // The viewport's share of the screen, scaled by the part of the maximum size the
            // screen fills. With u from 0 to 1, a screen 1280 wide, a maximum of 2560 and a
            // viewport at x 640 of width 640, u runs from 0.5 * 0.5 = 0.25 to 0.5 * 1 = 0.5.
            st.v[0] = u0 + du * (fw / mw) * (x / fw);
            st.v[2] = u0 + du * (fw / mw) * ((x + vw) / fw);
            st.v[1] = v0 + dv * (fh / mh) * (y / fh);
            st.v[3] = v0 + dv * (fh / mh) * ((y + vh) / fh);
        }
        eVideo::DrawQuad(-w / 2.0f, -h / 2.0f, w / 2.0f, h / 2.0f, st, 0xFFFFFFFFu);
    }
    // Both calls also run for a material-only effect, which has applied its material without
    // drawing a quad.
    eRenderTarget::Flip();
    eMaterial::Flip();
}

// The layer list and the geometry both get this effect as owner; Draw depends on that for the
// geometry. Motion weighting starts off, so the weight and speed defaults have no influence until
// it is switched on.
eCameraEffect::eCameraEffect(cBase* owner)
    : cObject(owner), m_layers(this), m_bMaterialOnly(false), m_bNeedsLayerContent(false), m_bMotionWeighted(false),
      m_fMinWeight(0.0f), m_fMaxWeight(1.0f), m_fFullSpeed(10.0f), m_fFullAngularSpeed(30.0f), m_geom(this)
{
}

bool eCameraEffect::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 4);
    if (!block.CheckVersion<cObject>(this, pool, 4)) {
        return false;
    }
    // A refused layer costs only itself; a count the block cannot hold fails.
    const bool layersRead = m_layers.ReadEach(block);
    bool materialOnly = false;
    bool needsContent = false;
    bool motion = false;
    float values[4] = {};
    // The tests stop at the first failure, so nothing is read after a bad layer list. The four
    // values are, in order, minimum weight, maximum weight, full speed and full angular speed.
    if (!layersRead || !block.Read(materialOnly) || !block.Read(needsContent) || !block.Read(motion) ||
        !block.Read(values[0]) || !block.Read(values[1]) || !block.Read(values[2]) || !block.Read(values[3])) {
        block.Skip();
        return false;
    }
    m_bMaterialOnly = materialOnly;
    m_bNeedsLayerContent = needsContent;
    m_bMotionWeighted = motion;
    m_fMinWeight = values[0];
    m_fMaxWeight = values[1];
    m_fFullSpeed = values[2];
    m_fFullAngularSpeed = values[3];
    return block.Finish();
}

// The geometry is not copied: each effect keeps its own, whose owner must remain the effect that
// holds it.
void eCameraEffect::AssignCopy(const cBase* source)
{
    if (const eCameraEffect* other = dcast<const eCameraEffect*>(source)) {
        cObject::operator=(*other);
        m_layers = other->m_layers;
        m_bMaterialOnly = other->m_bMaterialOnly;
        m_bNeedsLayerContent = other->m_bNeedsLayerContent;
        m_bMotionWeighted = other->m_bMotionWeighted;
        m_fMinWeight = other->m_fMinWeight;
        m_fMaxWeight = other->m_fMaxWeight;
        m_fFullSpeed = other->m_fFullSpeed;
        m_fFullAngularSpeed = other->m_fFullAngularSpeed;
    }
}

void eCameraEffect::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                    unsigned int mode)
{
    cObject::VisitReferences(flags, referrer, visit, context, mode);
    // The object part above gets the caller's referrer, while the layers get this effect. Empty
    // entries in the list are passed over.
    for (int i = 0; i < m_layers.GetSize(); ++i) {
        if (eCameraEffectLayer* layer = m_layers[i]) {
            layer->VisitReferences(flags, this, visit, context, mode);
        }
    }
}
