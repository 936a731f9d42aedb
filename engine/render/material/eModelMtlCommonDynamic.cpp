// The per-draw set-up most model materials run before their own: alpha test from the draw's opacity, the
// mesh's transform, the ambient and directional lighting, and the material colour faded by the opacity.

#include "engine/render/material/eModelMtl.h"

#include "core/system/cSaturate.h"
#include "engine/render/video/eVideoPlatform.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/geometry/eGeom.h"
#include "engine/world/scene/eCameraBins.h"
#include "math/mOCS.h"
#include "math/mVec3.h"

namespace {

// A 0-1 channel as a byte: limited to 1.0 first, truncated.
unsigned char ChannelByte(float value)
{
    return cSaturateCast<unsigned char>(255.0f * (value > 1.0f ? 1.0f : value));
}

} // namespace

void eModelMtl::ApplyCommonDynamic(const eDrawInfo& drawInfo, const mOCS& localToWorld, float positionScale,
                                   unsigned int flags, eColor lightColor) const
{
    const float opacity = drawInfo.m_fOpacity;
    const eCamera* camera = drawInfo.m_pCamera;

    // 1. Alpha test: an opaque draw passes alpha from 63 up.
    if ((m_nFlags & kFlagAlphaTest) != 0) {
        eVideoPlatform::SetAlphaRef(true, static_cast<unsigned char>(cSaturateCast<unsigned int>(63.0f * opacity)));
    } else {
        eVideoPlatform::SetAlphaRef(false, 0);
    }

    // 2. Transform; without bit 0x01 the previous draw's stays loaded.
    if ((flags & kDynamicTransform) != 0) {
        const eGeom* geom = drawInfo.m_pGeom;
        const float s = geom != nullptr ? geom->m_fScale : 1.0f;
        const unsigned int geomFlags = geom != nullptr ? geom->m_nGeomFlags : 0u;
        const mVec3 scale(((geomFlags & eGeom::kGeomScaleX) != 0 ? s : 1.0f) * positionScale,
                          ((geomFlags & eGeom::kGeomScaleY) != 0 ? s : 1.0f) * positionScale,
                          ((geomFlags & eGeom::kGeomScaleZ) != 0 ? s : 1.0f) * positionScale);
        mOCS frame = localToWorld;
        // Camera-centred geometry (a sky) keeps its turn but sits at the eye.
        if ((geomFlags & eGeom::kGeomCameraCentred) != 0 && camera != nullptr) {
            frame.origin = camera->m_cameraToWorld.origin;
        }
        eVideoPlatform::SetLocalToWorld(frame, scale);
    }

    // 3. Ambient base: the camera's, plus the material's own.
    float ambient[3] = {0.0f, 0.0f, 0.0f};
    if (camera != nullptr) {
        ambient[0] = camera->m_ambientColor.x;
        ambient[1] = camera->m_ambientColor.y;
        ambient[2] = camera->m_ambientColor.z;
    }
    ambient[0] += static_cast<float>(m_ambientColor.GetR()) / 255.0f;
    ambient[1] += static_cast<float>(m_ambientColor.GetG()) / 255.0f;
    ambient[2] += static_cast<float>(m_ambientColor.GetB()) / 255.0f;

    // 4. Lighting: the object's light falls 40% as the directional light and 60% into the ambient.
    const bool lit = (flags & kDynamicLighting) != 0;
    eColor directional(0xFF000000u);
    if (lit) {
        unsigned char bytes[3];
        const unsigned char light[3] = {lightColor.GetR(), lightColor.GetG(), lightColor.GetB()};
        for (int c = 0; c < 3; ++c) {
            const float value = static_cast<float>(light[c]);
            bytes[c] = cSaturateCast<unsigned char>(255.0f * (0.4f * value / 255.0f));
            ambient[c] += 0.6f * value / 255.0f;
        }
        directional.SetR(bytes[0]);
        directional.SetG(bytes[1]);
        directional.SetB(bytes[2]);
    }
    eVideoPlatform::EnableLighting(lit);
    eColor ambientColor(0u);
    ambientColor.SetR(ChannelByte(ambient[0]));
    ambientColor.SetG(ChannelByte(ambient[1]));
    ambientColor.SetB(ChannelByte(ambient[2]));
    if (lit) {
        eVideoPlatform::SetAmbientColorDL(ambientColor);
        // A fixed light from above and behind; -0.7071 as the single-precision constant it is.
        eVideoPlatform::SetDirectionalLight(mVec3(0.0f, -0.7071f, -0.7071f), directional);
    } else {
        // Unlit meshes carry vertex colours; the ambient is added to them.
        eVideoPlatform::SetAmbientColorVC(ambientColor);
    }

    // 5. Material colour, its alpha faded by the draw's opacity.
    eColor colour = m_color;
    colour.SetAlpha(static_cast<unsigned char>(
        cSaturateCast<unsigned int>(255.0f * (static_cast<float>(m_color.GetA()) * (1.0f / 255.0f) * opacity))));
    eVideoPlatform::SetMaterialColor(colour);
}
