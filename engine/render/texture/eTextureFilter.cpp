/*
 * Draws effects into render targets: a blur of a source texture, a sprite with a material, and a
 * water surface around the camera. Each Apply picks a target with ChooseTarget, selects it, checks
 * IsSelected because Select can refuse, draws, and calls Unselect to move the result into the
 * target's image. The shared video state, such as fog, must then be put back for the frame that
 * goes on; the sprite and water filters do this through RestoreCamera. Reading, copying and
 * visiting are layered, with the base's source and default target handled before a filter's own
 * fields.
 */
#include "engine/render/texture/eTextureFilter.h"
#include "math/mMath.h"

#include "core/files/cReadBlock.h"
#include "core/system/cSaturate.h"
#include "engine/render/text/eHandleVisit.h"
#include "engine/render/texture/eRenderTarget.h"
#include "engine/world/scene/eCameraBins.h"
#include "engine/render/video/eVideo.h"
#include "engine/render/video/eVideoPlatform.h"
#include "engine/render/material/eMaterialFamily.h"
#include "engine/render/material/eProjectedDynamicMtl.h"
#include "engine/render/texture/eReflectionTexture.h"
#include "engine/render/video/eDynamicVertChunk.h"
#include "engine/world/camera/eCamera.h"
#include "math/mFrustum.h"
#include "math/mMatrix4.h"
#include "math/mOCS.h"
#include "math/mVec4.h"

#include <algorithm>
#include <cmath>

SNOW_DEFINE_ABSTRACT_TYPE(eTextureFilter, cBase, 315)
SNOW_DEFINE_TYPE(eBlurFilter, eTextureFilter, 317)
SNOW_DEFINE_TYPE(eSpriteFilter, eTextureFilter, 99)
SNOW_DEFINE_TYPE(eWaterFilter, eTextureFilter, 585)

namespace {

float SinDegrees(float degrees)
{
    return std::sin(degrees * (mPI / 180.0f));
}

// The per-draw set-up of the material families that take a camera, a frame and two factors.
void ApplyEffectDynamic(const eMaterial* material, const eCamera& camera, float a, float b)
{
    // The families are tried in turn, and a material of another type gets no set-up here. The
    // placement is the identity because BuildGrid's vertices are already in world space.
    if (const eParticleSystemMtl* particle = dcast<const eParticleSystemMtl*>(material)) {
        particle->ApplyDynamic(camera, mOCS::Identity(), a, b);
    } else if (const eGeomTrailMtl* trail = dcast<const eGeomTrailMtl*>(material)) {
        trail->ApplyDynamic(camera, mOCS::Identity(), a, b);
    } else if (const eProjectedDynamicMtl* projected = dcast<const eProjectedDynamicMtl*>(material)) {
        projected->ApplyDynamic(camera, mOCS::Identity(), a, b);
    }
}

// What every filter that moves the camera leaves behind: the caller's camera and fog, and draw-bin items that
// set their state again.
void RestoreCamera(const eCamera& camera)
{
    eVideo::SetCamera(camera);
    eVideo::SetFogInfo(&camera);
    eCameraBins::s_nLastSortFlags = 0xFFFF;
    eCameraBins::s_pLastVertexShader = nullptr;
}

} // namespace

eTextureFilter& eTextureFilter::operator=(const eTextureFilter& other)
{
    m_source = other.m_source;
    m_defaultTarget = other.m_defaultTarget;
    return *this;
}

bool eTextureFilter::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion(1)) {
        return false;
    }
    // Each handle is emptied before it is read, so a read that stores nothing cannot leave the
    // texture of an earlier load in place.
    m_source = cHandleT<eTexture>();
    m_source.Read(block, pool);
    m_defaultTarget = cHandleT<eRenderTarget>();
    m_defaultTarget.Read(block, pool);
    return block.Finish();
}

void eTextureFilter::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                     unsigned int mode)
{
    // The filter reports itself first, with the caller as referrer, and then its handles with
    // itself as referrer. Derived filters call this before visiting their own handles, so the
    // filter is reported once. The handles are walked even when visit is null.
    if (visit != nullptr) {
        visit(referrer, this, context);
    }
    eVisitHandle(m_source, flags, this, visit, context, mode);
    eVisitHandle(m_defaultTarget, flags, this, visit, context, mode);
}

eRenderTarget* eTextureFilter::ChooseTarget(const cHandleT<eTexture>& target) const
{
    // The handle may hold any kind of texture; an empty one or one that is not a render target
    // falls back to the default. A given target that is busy does not fall back: the result is
    // null and the caller draws nothing.
    eRenderTarget* chosen = dcast<eRenderTarget*>(static_cast<cBase*>(target.Get()));
    if (chosen == nullptr) {
        chosen = m_defaultTarget.Get();
    }
    // A target another pass is drawing into is not this filter's to select: its Unselect would end that
    // pass's selection and the rest of that pass would land in the frame.
    return chosen != nullptr && !chosen->IsSelected() ? chosen : nullptr;
}

eBlurFilter::eBlurFilter(cBase* owner)
    : eTextureFilter(owner), m_fSpread(0.5f), m_fStrength(1.0f), m_nValue(0xFFFFFFFFu)
{
}

bool eBlurFilter::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 3);
    // On a short block these three settings keep their old values, though the base part may
    // already be the new one.
    float spread = 0.0f;
    float strength = 0.0f;
    unsigned int value = 0;
    if (block.GetVersion() != 3 || !eTextureFilter::Read(file, pool) || !block.Read(spread) || !block.Read(strength) ||
        !block.Read(value)) {
        block.Skip();
        return false;
    }
    m_fSpread = spread;
    m_fStrength = strength;
    m_nValue = value;
    return block.Finish();
}

void eBlurFilter::AssignCopy(const cBase* source)
{
    if (const eBlurFilter* other = dcast<const eBlurFilter*>(source)) {
        eTextureFilter::operator=(*other);
        m_fSpread = other->m_fSpread;
        m_fStrength = other->m_fStrength;
        m_nValue = other->m_nValue;
    }
}

void eBlurFilter::Apply(cHandleT<eTexture> target, const eCamera* camera, const eWorld* world) const
{
    eRenderTarget* out = ChooseTarget(target);
    const eTexture* source = m_source.Get();
    if (out == nullptr || source == nullptr) {
        return;
    }
    // Fog would tint the blur sprites. From here on each way out has to set the camera's fog
    // again.
    eVideo::SetFogInfo(nullptr);
    // Strength 1 gives 63.75, a quarter of full brightness, and strength 4 reaches 255. The cut
    // below makes any larger strength look the same.
    float grey = 0.25f * m_fStrength * 255.0f;
    if (grey > 255.0f) {
        grey = 255.0f;
    }
    const unsigned int g = static_cast<unsigned int>(cSaturateCast<int>(grey)) & 0xFFu;
    // The grey byte is repeated in red, green and blue under full alpha: 0x40 becomes 0xFF404040.
    const eColor colour(0xFF000000u | (g << 16) | (g << 8) | g);
    // One pixel of the target in texture coordinates: a width of 256 gives 0.00390625.
    const float stepX = 1.0f / static_cast<float>(out->m_nWidth);
    const float stepY = 1.0f / static_cast<float>(out->m_nHeight);
    // Slot 0 takes texture coordinate 0 through the identity matrix.
    eVideoPlatform::SetTextureMatrixType(0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    // Binding a texture that is produced at run time can render it first. Doing that before Select
    // keeps such rendering out of this target.
    eVideoPlatform::SetTextures(source, nullptr, camera, world);
    out->Select(cHandleT<eTexture>(out), true, false, 0xFF000000u, nullptr);
    if (!out->IsSelected()) {
        // Refused (its saves do not fit): the blur would land in the frame itself.
        eVideo::SetFogInfo(camera);
        return;
    }
    // Selecting moved the frame around: the source is bound afresh.
    eVideoPlatform::SetTextures(nullptr, nullptr, camera, world);
    eVideoPlatform::SetTextures(source, nullptr, camera, world);
    GXSetDither(GX_FALSE);
    eVideoPlatform::DrawBlurSprites(colour, stepX, stepY, m_fSpread);
    GXSetDither(GX_TRUE);
    out->Unselect();
    eVideoPlatform::SetCopyFilterNormal();
    GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
    eVideoPlatform::SetCopyFilterNormal();
    eVideo::SetFogInfo(camera);
    // The same value as in RestoreCamera, so the next draw-bin item sets its state again and does
    // not rely on what the blur left.
    eCameraBins::s_nLastSortFlags = 0xFFFF;
}

eSpriteFilter::eSpriteFilter(cBase* owner)
    : eTextureFilter(owner), m_bFirstFlag(false), m_clearColor(0xFF000000u), m_bAlphaWrite(false)
{
}

bool eSpriteFilter::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 4);
    const unsigned int version = block.GetVersion();
    if (version < 1 || version > 4 || !eTextureFilter::Read(file, pool)) {
        block.Skip();
        return false;
    }
    m_material = cHandleT<eMaterial>();
    m_material.Read(block, pool);
    // Version 1 holds only the material; versions 2, 3 and 4 add the first flag, the alpha write
    // and the clear colour. What an older block lacks takes the constructor's default and not the
    // value of an earlier load.
    bool first = false;
    bool alphaWrite = false;
    unsigned int clear = 0xFF000000u;
    if ((version >= 2 && !block.Read(first)) || (version >= 3 && !block.Read(alphaWrite)) ||
        (version >= 4 && !block.Read(clear))) {
        block.Skip();
        return false;
    }
    m_bFirstFlag = first;
    m_bAlphaWrite = alphaWrite;
    m_clearColor = clear;
    return block.Finish();
}

void eSpriteFilter::AssignCopy(const cBase* source)
{
    if (const eSpriteFilter* other = dcast<const eSpriteFilter*>(source)) {
        eTextureFilter::operator=(*other);
        m_material = other->m_material;
        m_bFirstFlag = other->m_bFirstFlag;
        m_clearColor = other->m_clearColor;
        m_bAlphaWrite = other->m_bAlphaWrite;
    }
}

void eSpriteFilter::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                    unsigned int mode)
{
    eTextureFilter::VisitReferences(flags, referrer, visit, context, mode);
    eVisitHandle(m_material, flags, this, visit, context, mode);
}

void eSpriteFilter::Apply(cHandleT<eTexture> target, const eCamera* camera, const eWorld* world) const
{
    // RestoreCamera at the end needs a camera to go back to, so without one nothing is started.
    if (camera == nullptr) {
        return;
    }
    eRenderTarget* out = ChooseTarget(target);
    const eMaterial* material = m_material.Get();
    if (out == nullptr || material == nullptr) {
        return;
    }
    // The target is recorded as its own content's owner, so NeedsRefresh still answers true to any
    // other texture that shares it.
    out->Select(cHandleT<eTexture>(out), m_bFirstFlag, false, m_clearColor, nullptr);
    if (!out->IsSelected()) {
        // Refused (its saves do not fit): the sprite would land in the frame itself.
        return;
    }
    // The camera below works in target pixels with 0 at the centre: a 256 x 128 target spans -128
    // to 128 and -64 to 64. The quad uses the same half sizes and so covers the target exactly.
    const float w = static_cast<float>(out->m_nWidth);
    const float h = static_cast<float>(out->m_nHeight);
    mFrustum frustum;
    frustum.SetOrtho(0.0f, 1.0f, -w / 2.0f, w / 2.0f, h / 2.0f, -h / 2.0f);
    eCamera ortho;
    ortho.SetFrustum(frustum);
    eVideo::SetCamera(ortho);
    eVideo::SetFogInfo(nullptr);
    eMaterial::MakeCurrent(material, &ortho, world);
    if (const eSpriteMtl* sprite = dcast<const eSpriteMtl*>(material)) {
        sprite->ApplyDynamic(ortho, mOCS::Identity(), eColor(0xFFFFFFFFu), 1.0f);
    }
    eVideo::ApplyVertexShader(&ortho, material->m_pVertexShader);
    // Select turned alpha writes on for its clearing copy. The filter's own choice is set after
    // the material and the shader, so that it is the one in force for the quad.
    eVideo::SetAlphaWriteEnable(m_bAlphaWrite);
    // The whole image, kept when the material has no first texture to ask.
    mVec4 st{{0.0f, 0.0f, 1.0f, 1.0f}};
    if (const eTexture* texture = material->m_textures[0].Get()) {
        texture->GetFullTexCoords(&st);
    }
    eVideo::DrawQuad(-w / 2.0f, -h / 2.0f, w / 2.0f, h / 2.0f, st, 0xFFFFFFFFu);
    // Unselect comes before RestoreCamera, so the frame's pixels and viewport are back when the
    // caller's camera is set again.
    out->Unselect();
    RestoreCamera(*camera);
}

eWaterFilter::eWaterFilter(cBase* owner) : eTextureFilter(owner), m_fExponent(1.0f), m_fBias(0.0f), m_fOffset(0.0f) {}

bool eWaterFilter::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 4);
    const unsigned int version = block.GetVersion();
    if (version < 1 || version > 4 || !eTextureFilter::Read(file, pool)) {
        block.Skip();
        return false;
    }
    m_surface = cHandleT<eMaterial>();
    m_surface.Read(block, pool);
    m_overlay = cHandleT<eMaterial>();
    m_overlay.Read(block, pool);
    // Version 1 holds the two materials alone, and each later version adds one of these. The
    // defaults leave the fade plain: exponent 1 keeps it linear, and bias and offset 0 shift
    // nothing.
    float exponent = 1.0f;
    float bias = 0.0f;
    float offset = 0.0f;
    if ((version >= 2 && !block.Read(exponent)) || (version >= 3 && !block.Read(bias)) ||
        (version >= 4 && !block.Read(offset))) {
        block.Skip();
        return false;
    }
    m_fExponent = exponent;
    m_fBias = bias;
    m_fOffset = offset;
    return block.Finish();
}

void eWaterFilter::AssignCopy(const cBase* source)
{
    if (const eWaterFilter* other = dcast<const eWaterFilter*>(source)) {
        eTextureFilter::operator=(*other);
        m_surface = other->m_surface;
        m_overlay = other->m_overlay;
        m_fExponent = other->m_fExponent;
        m_fBias = other->m_fBias;
        m_fOffset = other->m_fOffset;
    }
}

void eWaterFilter::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                   unsigned int mode)
{
    eTextureFilter::VisitReferences(flags, referrer, visit, context, mode);
    eVisitHandle(m_surface, flags, this, visit, context, mode);
    eVisitHandle(m_overlay, flags, this, visit, context, mode);
}

// Lays rings of vertices on a level plane around the eye. Each vertex is projected to get its
// texture coordinates, which then ripple with time, and gets an alpha from how steeply the camera
// looks down on it.
void eWaterFilter::BuildGrid(const eCamera& camera, Grid& grid) const
{
    mMatrix4 projection;
    mMatrix4 unused;
    eCamera::MakeTextureProjectionMatrix(&projection, &unused, camera.m_cameraToWorld, camera.m_cameraToWorld,
                                         camera.m_frustum, eCamera::IsOrtho(camera.m_frustum));
    // The world-to-camera matrix is kept between calls and may be out of date while this flag is
    // set, and it is used just below.
    if ((camera.m_nFlags & eCamera::kFlagMatricesDirty) != 0) {
        camera.UpdateWorldToProj();
    }
    mMatrix4 m;
    m.Xform(camera.m_worldToCamera, projection);

    // The water lies at world height 0 unless the surface material's first texture is a reflection
    // texture, whose distance is then used. The exact type test is what makes the static cast
    // valid.
    float height = 0.0f;
    if (const eMaterial* surface = m_surface.Get()) {
        const eTexture* texture = surface->m_textures[0].Get();
        if (texture != nullptr && texture->GetType() == eReflectionTexture::Type()) {
            height = static_cast<const eReflectionTexture*>(texture)->m_fDistance;
        }
    }
    const mVec3& eye = camera.m_cameraToWorld.origin;
    const mVec3 centre(eye.x, eye.y, height);
    const float farDist = -camera.m_frustum.planes[mFrustum::kFar].GetD();
    const float t = static_cast<float>(static_cast<int>(eVideo::s_engineTime)) * cTimeValue::SECONDS_PER_TICK;

    for (int s = 0; s < kSpokes; ++s) {
        // Spokes are 22.5 degrees apart and start along +y: spoke 4 is at 90 degrees, where dx is
        // 1 and dy is 0.
        const float angle = 22.5f * static_cast<float>(s);
        const float dx = SinDegrees(angle);
        const float dy = std::cos(angle * (mPI / 180.0f));
        for (int i = 0; i < kRings; ++i) {
            // Cubing the fraction crowds the rings near the eye: i = 10 gives 1/64 of the far
            // distance and i = 20 gives 1/8.
            const float f = static_cast<float>(i) / 40.0f;
            const float r = farDist * f * f * f;
            const mVec3 p(centre.x + r * dx, centre.y + r * dy, centre.z);
            mVec3 d(p.x - eye.x, p.y - eye.y, p.z - eye.z);
            // At ring 0 the point is straight above or below the eye. If the eye is also at water
            // height the vector is zero, and normalizing it would divide by zero.
            if (d.Dot(d) != 0.0f) {
                d.Normalize();
            }
            const float o0 = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0];
            const float o1 = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1];
            const float o2 = p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2];
            // The perspective divide uses the third output, which is why only three columns of the
            // matrix are multiplied out.
            float u = o0 / o2;
            float v = o1 / o2;
            const float along = centre.y - p.y;
            const float fade = 1.0f - f;
            // The ripple's phase grows with time and with the distance along y, so it is zero on
            // the eye's own line. The u swing fades outwards: 0.005 at the centre, 0.00125 at f =
            // 0.5. The v swing is 0.01 at any distance.
            u += 0.005f * fade * fade * SinDegrees(8.0f * t * along);
            v += 0.01f * SinDegrees(2.0f * t * along);
            // d is a unit vector, so with no bias x is 1 straight down and nears 0 towards the
            // horizon.
            float x = -d.z + m_fBias;
            // A negative base with a fractional exponent would make pow return something that is
            // not a number.
            if (x < 0.0f) {
                x = 0.0f;
            }
            // The offset is taken off after the power. For x 0.5, exponent 2 and offset 0.05, y is
            // 0.25 - 0.05 = 0.2, an alpha of about 51.
            const float y = std::clamp(std::pow(x, m_fExponent) - m_fOffset, 0.0f, 1.0f);
            // A bias, exponent or offset that is not a number leaves y one too: it saturates, not converts.
            const unsigned int alpha = static_cast<unsigned int>(cSaturateCast<int>(255.0f * y)) & 0xFFu;
            // Vertex colours carry alpha in the lowest byte, unlike the 0xAARRGGBB order of the
            // clear colours.
            grid[s][i] = eGridVertex{p.x, p.y, p.z, 0xFFFFFF00u | alpha, u, v};
        }
    }
    // The extra spoke repeats spoke 0 value for value, so Apply can join each spoke to the next
    // without wrapping the index, and the last sector closes without a gap.
    for (int i = 0; i < kRings; ++i) {
        grid[kSpokes][i] = grid[0][i];
    }
}

void eWaterFilter::Apply(cHandleT<eTexture> target, const eCamera* camera, const eWorld* world) const
{
    eRenderTarget* out = ChooseTarget(target);
    const eMaterial* surface = m_surface.Get();
    const eMaterial* overlay = m_overlay.Get();
    // The grid is built around the camera: without one there is nothing to draw.
    if (out == nullptr || surface == nullptr || overlay == nullptr || camera == nullptr) {
        return;
    }
    Grid grid;
    BuildGrid(*camera, grid);
    const mVec3& eye = camera->m_cameraToWorld.origin;
    const float farDist = -camera->m_frustum.planes[mFrustum::kFar].GetD();

    eVideo::SetAlphaWriteEnable(true);
    out->Select(cHandleT<eTexture>(out), true, false, 0xFF000000u, nullptr);
    if (!out->IsSelected()) {
        // Refused (its saves do not fit): the water would land in the frame itself.
        return;
    }
    // Turned off only once the selection holds, so the refusal above has no fog to put back.
    eVideo::SetFogInfo(nullptr);

    eMaterial::MakeCurrent(surface, camera, world);
    ApplyEffectDynamic(surface, *camera, 1.0f, 1.0f);
    eVideo::ApplyVertexShader(camera, surface->m_pVertexShader);
    // The first pass is opaque, so the fade in the vertex alphas has no effect on the surface
    // itself. These calls follow MakeCurrent so that they override what the material set.
    eVideo::SetAlphaBlendEnable(false);
    eVideo::SetAlphaWriteEnable(false);

    eDynamicVertChunk chunk;
    // The loops add kSpokes x (kRings - 1) quads, so kQuads must cover that number if either count
    // changes.
    if (chunk.BeginQuads(kQuads, farDist, mVec3(eye.x, eye.y, grid[0][0].z))) {
        for (int s = 0; s < kSpokes; ++s) {
            for (int i = 0; i < kRings - 1; ++i) {
                // The corners go round the cell, so the quad does not cross itself. At ring 0 the
                // radius is 0 and the first two corners coincide, which makes the innermost quads
                // triangles.
                const eGridVertex* corners[4] = {&grid[s][i], &grid[s + 1][i], &grid[s + 1][i + 1], &grid[s][i + 1]};
                for (const eGridVertex* c : corners) {
                    chunk.AddVertex(c->x, c->y, c->z, c->rgba, c->u, c->v);
                }
            }
        }
        chunk.End(nullptr);
        chunk.Draw();

        eMaterial::MakeCurrent(overlay, camera, world);
        ApplyEffectDynamic(overlay, *camera, 1.0f, 1.0f);
        eVideo::ApplyVertexShader(camera, overlay->m_pVertexShader);
        // Set after the overlay's MakeCurrent for the same reason as in the first pass, this time
        // with blending on.
        eVideo::SetAlphaBlendEnable(true);
        eVideo::SetAlphaWriteEnable(false);
        // The vertex alphas now blend the overlay over the surface.
        chunk.Draw();
    }
    // Reached even when BeginQuads fails. Without it the frame would stay redirected and the saved
    // areas would stay on the stack.
    out->Unselect();
    RestoreCamera(*camera);
}
