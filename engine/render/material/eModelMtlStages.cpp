/*
 * Sets the graphics state that model materials have in common: depth, culling, texture
 * coordinates, pass blending, lighting channels and per-draw matrices. A texture stage works in
 * two halves, a matrix loaded into a slot and a coordinate source that names the slot, and both
 * must agree. GX_TEXMTX0 and GX_TEXMTX1 are shared by the animated, projected and environment
 * helpers, so a later load replaces an earlier one. The remaining helpers compute frames, scales
 * and faded colours for these calls.
 */
#include "engine/render/material/eModelMtlStages.h"

#include "core/system/cSaturate.h"
#include "engine/render/material/eGeomMtl.h"
#include "engine/render/texture/eTexCoordGen.h"
#include "engine/render/video/eVideo.h"
#include "engine/render/video/eVideoPlatform.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/geometry/eGeom.h"
#include "engine/world/scene/eCameraBins.h"
#include "math/mMatrix4.h"
#include "math/mOCS.h"
#include "math/mVec3.h"

#include <cstddef>

void eApplyDepthFlags(unsigned int flags, _GXCompare compare)
{
    // The flags switch things off, hence the negations: with neither bit set, depth is both tested
    // and written.
    eVideoPlatform::SetZMode((flags & eGeomMtl::kFlagNoDepthWrite) == 0, (flags & eGeomMtl::kFlagNoDepthTest) == 0,
                             compare);
}

void eApplyModelDepth(const eGeomMtl& material)
{
    eApplyDepthFlags(material.m_nFlags, GX_LEQUAL);
}

void eApplyModelCull(const eGeomMtl& material)
{
    // Only mode 1 draws both sides; every other value culls front faces.
    eVideoPlatform::SetCullMode(material.m_nCullMode == 1 ? GX_CULL_NONE : GX_CULL_FRONT, false);
}

void eApplyPlainTexCoords(int stage)
{
    eVideoPlatform::SetTextureMatrixType(stage, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
}

void eApplyAnimatedTexCoords(int stage, const eTexCoordGen* generator)
{
    if (generator == nullptr) {
        eApplyPlainTexCoords(stage);
        return;
    }
    // Stages 0 and 1 get separate slots and can animate independently; any higher stage would
    // share GX_TEXMTX1 with stage 1.
    const unsigned int id = stage == 0 ? GX_TEXMTX0 : GX_TEXMTX1;
    // Modes the generator does not know leave the identity.
    mMatrix4 m = mMatrix4::Identity();
    generator->GetTextureMatrix(eVideo::s_engineTime, &m);
    eVideoPlatform::SetTextureMatrix(stage, m, id, GX_MTX2x4);
    eVideoPlatform::SetTextureMatrixType(stage, GX_TG_MTX2x4, GX_TG_TEX0, id);
}

void eApplyGeneratedTexCoords(unsigned int mode, const eTexCoordGen* generator)
{
    if (mode == 1) {
        eApplyAnimatedTexCoords(0, generator);
    } else {
        eApplyPlainTexCoords(0);
    }
}

void eApplyEnvironmentTexCoords(int stage)
{
    // The coordinates come from the normal, through GX_TEXMTX0 whatever the stage, so
    // eLoadEnvironmentMatrix has to fill that slot for the draw.
    eVideoPlatform::SetTextureMatrixType(stage, GX_TG_MTX2x4, GX_TG_NRM, GX_TEXMTX0);
}

namespace {

// A combine mode's blend of the first pass and of the second.
struct tCombine
{
    eMaterial::eBlendMode blend;
    eVideoPlatform::eSecondPassBlendMode secondPass;
};

constexpr tCombine kAlphaAdd{eMaterial::kBlendModeAlpha, eVideoPlatform::kSecondPassAdd};
constexpr tCombine kAlphaBlend{eMaterial::kBlendModeAlpha, eVideoPlatform::kSecondPassBlend};
constexpr tCombine kAlphaSubtract{eMaterial::kBlendModeAlpha, eVideoPlatform::kSecondPassSubtract};
constexpr tCombine kAdditiveAdd{eMaterial::kBlendModeAdditive, eVideoPlatform::kSecondPassAdd};

// Sends the mode's entry of the table; a mode past it sends nothing.
template <std::size_t N> void SendCombine(const tCombine (&modes)[N], unsigned int combineMode)
{
    // With a mode past the table, the blend state set earlier stays in force.
    if (combineMode < N) {
        eVideoPlatform::SetBlendMode(modes[combineMode].blend);
        eVideoPlatform::SetSecondPassBlendMode(modes[combineMode].secondPass);
    }
}

} // namespace

void eApplyTwoPassCombine(unsigned int combineMode)
{
    // Mode 3 combines as mode 0 does.
    static constexpr tCombine kModes[] = {kAlphaAdd, kAlphaBlend, kAlphaSubtract, kAlphaAdd, kAdditiveAdd};
    SendCombine(kModes, combineMode);
}

void eApplyProjectedCombine(unsigned int combineMode)
{
    // The numbering differs from the two-pass table: additive is mode 3 here but mode 4 there, so
    // a mode value cannot be passed between the two.
    static constexpr tCombine kModes[] = {kAlphaAdd, kAlphaBlend, kAlphaSubtract, kAdditiveAdd};
    SendCombine(kModes, combineMode);
}

void eFrameToMatrix(const mOCS& frame, mMatrix4* m)
{
    // The axes become rows and the origin the fourth row, so vectors multiply from the left and in
    // a product the first matrix applies first.
    for (int row = 0; row < 3; ++row) {
        const mVec3& v = frame[row];
        m->m[row][0] = v.x;
        m->m[row][1] = v.y;
        m->m[row][2] = v.z;
        m->m[row][3] = 0.0f;
    }
    m->m[3][0] = frame.origin.x;
    m->m[3][1] = frame.origin.y;
    m->m[3][2] = frame.origin.z;
    m->m[3][3] = 1.0f;
}

void eGeomScaleVector(const eDrawInfo& info, float positionScale, mVec3* scale)
{
    const eGeom* geom = info.m_pGeom;
    const float s = geom != nullptr ? geom->m_fScale : 1.0f;
    const unsigned int flags = geom != nullptr ? geom->m_nGeomFlags : 0u;
    // Each axis takes the geometry's scale only if its flag is set, but positionScale regardless.
    // With a geometry scale of 2, a positionScale of 0.5 and only the X flag, the result is (1,
    // 0.5, 0.5).
    scale->Set(((flags & eGeom::kGeomScaleX) != 0 ? s : 1.0f) * positionScale,
               ((flags & eGeom::kGeomScaleY) != 0 ? s : 1.0f) * positionScale,
               ((flags & eGeom::kGeomScaleZ) != 0 ? s : 1.0f) * positionScale);
}

eColor eFadedColour(eColor colour, float opacity)
{
    eColor faded = colour;
    // Only alpha changes: 200 at opacity 0.25 comes out at about 50.
    faded.SetAlpha(static_cast<unsigned char>(
        cSaturateCast<unsigned int>(255.0f * (static_cast<float>(colour.GetA()) * (1.0f / 255.0f) * opacity))));
    return faded;
}

void eScaledFrameMatrix(const mOCS& frame, float positionScale, mMatrix4* m)
{
    mMatrix4 unscaled;
    eFrameToMatrix(frame, &unscaled);
    m->Scale(unscaled, positionScale, positionScale, positionScale);
}

void eLoadProjectorMatrices(const mOCS& frame, float positionScale)
{
    mMatrix4 scaled;
    eScaledFrameMatrix(frame, positionScale, &scaled);
    mMatrix4 projection;
    // Both products start from the same scaled frame, so the projected image and its clip
    // coordinates stay aligned on the mesh.
    projection.Xform(scaled, eVideoPlatform::GetTextureProjectionMatrix());
    mMatrix4 clip;
    clip.Xform(scaled, eVideoPlatform::GetTextureClipMatrix());
    // Loaded as 3x4 because a projected coordinate needs a third component to divide by.
    eVideoPlatform::SetTextureMatrix(0, projection, GX_TEXMTX0, GX_MTX3x4);
    eVideoPlatform::SetTextureMatrix(1, clip, GX_TEXMTX1, GX_MTX3x4);
}

void eApplyPointLightChannels()
{
    // The cached switch must read "on" first, or a later EnableLighting(true) would overwrite the channels.
    eVideoPlatform::EnableLighting(true);
    // Ambient and material both come from registers, so vertex colours play no part; only light 0
    // contributes.
    GXSetChanCtrl(GX_COLOR0, GX_TRUE, GX_SRC_REG, GX_SRC_REG, GX_LIGHT0, GX_DF_CLAMP, GX_AF_SPOT);
    // With lighting off, alpha is the material register's own, which lets the fade set by
    // eApplyFramedColour through unchanged.
    GXSetChanCtrl(GX_ALPHA0, GX_FALSE, GX_SRC_REG, GX_SRC_REG, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
    GXSetNumChans(1);
}

void eApplyFramedColour(const mOCS& frame, float scale, eColor colour, float opacity)
{
    // The scale is uniform here; the geometry's per-axis scale flags are not consulted.
    eVideoPlatform::SetLocalToWorld(frame, mVec3(scale, scale, scale));
    eVideoPlatform::SetMaterialColor(eFadedColour(colour, opacity));
}

void eLoadEnvironmentMatrix(const eDrawInfo& info, const mOCS& localToWorld)
{
    // World to camera: the transposed camera basis, and the negated origin through it.
    mOCS worldToCamera = mOCS::Identity();
    // Without a camera the identity stays, and the normals are mapped in world space.
    if (const eCamera* camera = info.m_pCamera) {
        const mBasis& b = camera->m_cameraToWorld;
        const mVec3& o = camera->m_cameraToWorld.origin;
        for (int i = 0; i < 3; ++i) {
            // Row i gathers component i of the three axes, giving camera space x right, y forward,
            // z up. A transpose inverts the basis only while its axes are orthonormal, so the
            // camera frame must carry no scale.
            worldToCamera[i].Set(b.right[i], b.forward[i], b.up[i]);
        }
        worldToCamera.origin.Set(-o.Dot(b.right), -o.Dot(b.forward), -o.Dot(b.up));
    }
    mOCS meshToCamera;
    meshToCamera.Xform(localToWorld, worldToCamera);

    // N: the rotation alone; S: x and z of the normal to the two coordinates.
    mMatrix4 n;
    eFrameToMatrix(meshToCamera, &n);
    // A normal is a direction, so the mesh's position must not shift it. The corner element stays
    // 1, which carries the 0.5 offsets of S through the product.
    n.m[3][0] = 0.0f;
    n.m[3][1] = 0.0f;
    n.m[3][2] = 0.0f;
    mMatrix4 s = mMatrix4::Identity();
    // This gives 0.5x + 0.5 and 0.5 - 0.5z, taking -1..1 to 0..1. A normal pointing right (1, 0,
    // 0) maps to (1, 0.5), one pointing up (0, 0, 1) to (0.5, 0), and one facing the camera (0,
    // -1, 0) to the centre.
    const float columns[4][2] = {{0.5f, 0.0f}, {0.0f, 0.0f}, {0.0f, -0.5f}, {0.5f, 0.5f}};
    for (int row = 0; row < 4; ++row) {
        s.m[row][0] = columns[row][0];
        s.m[row][1] = columns[row][1];
    }
    mMatrix4 t;
    t.Xform(n, s);
    eVideoPlatform::SetTextureMatrix(0, t, GX_TEXMTX0, GX_MTX2x4);
}
