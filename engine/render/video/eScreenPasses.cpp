// Screen passes: whole-viewport and screen-space quads drawn outside any material (the 2D projection, screen
// quads, viewport clears, the restore of a saved frame copy, the blur taps and the stencil technique). Their
// quads are dynamic vertex chunks; every pass but DrawQuad and SetOrtho saves the render state first and
// restores it afterwards, so that the material pass it interrupts continues unchanged.

#include "engine/world/scene/eCameraBins.h"
#include "engine/render/video/eDynamicVertChunk.h"
#include "engine/render/video/eVideo.h"
#include "engine/render/video/eVideoPlatform.h"

#include "math/mOCS.h"
#include "math/mVec3.h"
#include "platform/gx/MTX.h"

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

// 0xAARRGGBB to the vertex stream's red, green, blue, alpha.
std::uint32_t ToRgba(eColor c)
{
    return (static_cast<std::uint32_t>(c.GetR()) << 24) | (static_cast<std::uint32_t>(c.GetG()) << 16) |
           (static_cast<std::uint32_t>(c.GetB()) << 8) | c.GetA();
}

// One quad: (x0, y0) with (s0, t1), (x1, y0) with (s1, t1), (x1, y1) with (s1, t0), (x0, y1) with (s0, t0).
void AddQuad(eDynamicVertChunk& chunk, float x0, float y0, float x1, float y1, const float st[4], std::uint32_t rgba)
{
    chunk.AddVertex(x0, 0.0f, y0, rgba, st[0], st[3]);
    chunk.AddVertex(x1, 0.0f, y0, rgba, st[2], st[3]);
    chunk.AddVertex(x1, 0.0f, y1, rgba, st[2], st[1]);
    chunk.AddVertex(x0, 0.0f, y1, rgba, st[0], st[1]);
}

// The full-viewport quad of SetOrtho(-1, 1, -1, 1), so that a texture copied from the frame buffer lands
// upright. False when the list has no room.
bool BuildViewportQuad(eDynamicVertChunk& chunk, std::uint32_t rgba)
{
    if (!chunk.Begin(GX_QUADS, 4)) {
        return false;
    }
    const float st[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    AddQuad(chunk, -1.0f, -1.0f, 1.0f, 1.0f, st, rgba);
    chunk.End(nullptr);
    return true;
}

// The embedded frame buffer's height in the current mode.
std::uint16_t FrameHeight()
{
    return eVideoPlatform::s_bPal60 ? 456 : 528;
}

// The unlit, untextured set-up the clear and the restore share; resendUnlit sends the unlit channel even
// when the cache already says lighting is off.
void PlainQuadState(bool resendUnlit)
{
    eVideoPlatform::SetAlphaRef(false, 0);
    if (resendUnlit) {
        eVideoPlatform::EnableLighting(true);
    }
    eVideoPlatform::EnableLighting(false);
    eVideoPlatform::SetMaterialColor(eColor(0xFFFFFFFFu));
    eVideoPlatform::SetAmbientColorVC(eColor(0));
    eVideoPlatform::SetTextureMatrixType(0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    eVideoPlatform::SetTextures(nullptr, nullptr, nullptr, nullptr);
}

// Copies the drawn mask into the stencil texture and puts the saved frame back.
void KeepStencilMask()
{
    const std::uint16_t h = FrameHeight();
    GXSetTexCopySrc(0, 0, 640, h);
    GXSetTexCopyDst(640, h, GX_TF_RGB565, GX_FALSE);
    GXCopyTex(eVideoPlatform::s_pStencil, GX_FALSE);
    GXPixModeSync();
    GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
    eVideoPlatform::SetCopyFilterNormal();
    eVideoPlatform::RestoreCopyBuffer(&eVideoPlatform::s_bufferCopyTexObj, nullptr);
}

} // namespace

void eVideoPlatform::SetOrtho(float top, float bottom, float left, float right)
{
    Mtx44 projection;
    C_MTXOrtho(projection, top, bottom, left, right, 0.0f, 1.0f);
    GXSetProjection(projection, GX_ORTHOGRAPHIC);
    GXGetProjectionv(s_rstate.projection);
    // View x = x, view y = -z, view z = y: the engine's z-up 2D plane facing the processor's camera.
    mMatrix4& v = s_rstate.viewMatrix;
    const float rows[4][4] = {{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {0, 0, 0, 1}};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            v.m[r][c] = rows[r][c];
        }
    }
    SetLocalToWorld(mOCS::Identity(), mVec3(1.0f, 1.0f, 1.0f));
}

void eVideo::DrawQuad(float x0, float y0, float x1, float y1, const mVec4& st, unsigned int colour)
{
    eDynamicVertChunk chunk;
    if (!chunk.Begin(GX_QUADS, 4)) {
        return;
    }
    AddQuad(chunk, x0, y0, x1, y1, st.v, colour);
    chunk.End(nullptr);
    chunk.Draw();
}

void eVideoPlatform::ClearViewport(bool colour, bool depth, eColor c)
{
    SaveState();
    SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f);
    eDynamicVertChunk chunk;
    if (BuildViewportQuad(chunk, ToRgba(c))) {
        SetCullMode(GX_CULL_NONE, false);
        SetBlendMode(eMaterial::kBlendModeAlpha);
        SetAlphaBlendEnable(false);
        // Compare always: every pixel of the viewport is written.
        SetZMode(depth, true, GX_ALWAYS);
        PlainQuadState(true);
        EnableColorWrite(colour);
        // Alpha follows colour: a depth-only clear must leave the whole colour, alpha included, alone.
        EnableAlphaWrite(colour);
        chunk.Draw();
    }
    RestoreState();
    eCameraBins::s_nLastSortFlags = 0xFFFF;
}

void eVideoPlatform::RestoreCopyBuffer(GXTexObj* colour, GXTexObj* depth)
{
    SaveState();
    SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f);
    eDynamicVertChunk chunk;
    if (BuildViewportQuad(chunk, kWhite)) {
        SetAlphaBlendEnable(false);
        SetZMode(false, false, GX_ALWAYS);
        PlainQuadState(false);
        EnableColorWrite(true);
        EnableAlphaWrite(true);

        // The copy's colour and alpha straight from stage 0.
        s_rstate.numTevStages = 0;
        s_rstate.numTexGens = 0;
        s_rstate.curTevStage = 0;
        s_rstate.curTexMap = 0;
        s_rstate.curTexCoord = 0;
        SetTevStages(0, colour, true);

        if (depth != nullptr) {
            // The depth comes from the last stage's texture, which only works after texturing.
            GXSetZCompLoc(GX_FALSE);
            const _GXTexMapID map = static_cast<_GXTexMapID>(s_rstate.curTexMap);
            GXLoadTexObj(depth, map);
            GXSetZTexture(GX_ZT_REPLACE, GX_TF_Z24X8, 0);
            SetZMode(true, true, GX_ALWAYS);
            const _GXTevStageID stage = static_cast<_GXTevStageID>(s_rstate.curTevStage);
            GXSetTevOp(stage, GX_PASSCLR);
            GXSetTevOrder(stage, GX_TEXCOORD0, map, GX_COLOR_NULL);
            GXSetTevSwapMode(stage, GX_TEV_SWAP0, GX_TEV_SWAP0);
            ++s_rstate.curTexMap;
            ++s_rstate.curTevStage;
            ++s_rstate.numTevStages;
        }
        GXSetNumTevStages(static_cast<std::uint8_t>(s_rstate.numTevStages));
        GXSetNumTexGens(static_cast<std::uint8_t>(s_rstate.numTexGens));
        chunk.Draw();
        GXSetZTexture(GX_ZT_DISABLE, GX_TF_Z24X8, 0);
        // The copy's stage was built behind the bound-texture cache, which says nothing is bound. Outside a
        // texture's Apply, with an empty saved pair too, nothing would rebuild the stages, and every untextured
        // draw after the pass would read the copy: they go back to what the cache says.
        if (s_nInsideApplyTex <= 0) {
            SendUntexturedStage();
            GXSetNumTevStages(1);
            GXSetNumTexGens(0);
        }
    }
    RestoreState();
    eCameraBins::s_nLastSortFlags = 0xFFFF;
}

void eVideoPlatform::DrawBlurSprites(eColor c, float dx, float dy, float scale)
{
    SaveState();
    SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f);
    eDynamicVertChunk chunk;
    if (chunk.Begin(GX_QUADS, 16)) {
        const std::uint32_t rgba = ToRgba(c);
        const float signs[4][2] = {{1.0f, 1.0f}, {-1.0f, 1.0f}, {1.0f, -1.0f}, {-1.0f, -1.0f}};
        for (const auto& sign : signs) {
            const float ox = 0.5f * scale * (sign[0] * dx);
            const float oy = 0.5f * scale * (sign[1] * dy);
            const float st[4] = {0.0f + ox, 0.0f + oy, 1.0f + ox, 1.0f + oy};
            AddQuad(chunk, -1.0f, -1.0f, 1.0f, 1.0f, st, rgba);
        }
        chunk.End(nullptr);

        SetAlphaBlendEnable(true);
        SetBlendMode(eMaterial::kBlendModeAdditive);
        SetZMode(false, false, GX_ALWAYS);
        SetAlphaRef(false, 0);
        EnableLighting(false);
        SetMaterialColor(eColor(0xFFFFFFFFu));
        SetAmbientColorVC(eColor(0));
        EnableColorWrite(true);
        EnableAlphaWrite(true);
        GXSetDstAlpha(GX_TRUE, 255);
        chunk.Draw();
        GXSetDstAlpha(GX_FALSE, 255);
    }
    RestoreState();
}

void eVideoPlatform::EnableStencil(bool on)
{
    // A pass already saving its mask (state 1) is left alone, even when asked to stop; so is a mask closed
    // unapplied (state 3), which only a new pass replaces.
    if (!((on && (s_nCurStencilState == 0 || s_nCurStencilState == 3)) || s_nCurStencilState == 2)) {
        return;
    }
    const std::uint16_t h = FrameHeight();
    GXSetCopyClear(ToGXColor(eVideo::s_nClearColor), 0xFFFFFF);
    GXSetTexCopySrc(0, 0, 640, h);
    GXSetTexCopyDst(640, h, GX_TF_RGBA8, GX_FALSE);
    SetZMode(false, false, GX_LESS);
    EnableAlphaWrite(true);
    SetCopyFilterNone();
    // Saves the frame and clears it for the mask.
    GXCopyTex(s_pBufferCopy, GX_TRUE);
    GXPixModeSync();
    GXSetPixelFmt(GX_PF_RGB8_Z24, GX_ZC_LINEAR);
    SetCopyFilterNone();
    s_nCurStencilState = 1;
}

void eVideoPlatform::ApplyStencilTexture(int slot)
{
    if (s_nCurStencilState == 0) {
        return;
    }
    if (s_nCurStencilState == 1) {
        KeepStencilMask();
        s_nCurStencilState = 2;
    }
    SetTevStages(slot, &s_stencilTexObj, true);
}

void eVideoPlatform::CloseStencil()
{
    // Nothing read the mask while its layers drew: without this the saved frame would never come back and the
    // frame would end as the bare mask.
    if (s_nCurStencilState == 1) {
        // The volumes' material is still applied: its face culling would drop the quad that puts the frame back.
        SetCullMode(GX_CULL_NONE, false);
        KeepStencilMask();
        s_nCurStencilState = 3;
    }
}

void eVideo::BeginStencil(int) {}

void eVideo::EndStencil()
{
    eVideoPlatform::CloseStencil();
}
