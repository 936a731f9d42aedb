// The render-state cache of eVideoPlatform: every setter compares with s_rstate and sends nothing when the
// value is unchanged (light, texture-matrix and object-matrix loads excepted).

#include "engine/render/video/eVideo.h"
#include "engine/render/video/eVideoPlatform.h"

#include "engine/render/texture/eTexture.h"
#include "math/mOCS.h"
#include "math/mVec3.h"

#include <cstring>
#include <initializer_list>

// Turns the engine's render settings into graphics-processor commands and remembers them in one
// shared record, so that repeated settings cost nothing. Texture stages are built differently from
// the rest: SetTextures clears the stage counters, each texture's Apply appends stages through
// SetTevStages, and the totals are sent at the end. Lights and object matrices are transformed by
// the view matrix in the record, which must therefore be current before they are set. SaveState
// and RestoreState bracket a pass that changes state, with room for one saved copy. ResetState has
// to send its defaults directly, because the setters would take the freshly cleared record for the
// hardware's state and skip them.
bool eVideoPlatform::s_bFlipBFCMode = false;
// Above zero while SetTextures is calling Apply. RestoreState and ResetState then leave the
// textures alone, since binding a pair would restart the stage counters in the middle of a build.
int eVideoPlatform::s_nInsideApplyTex = 0;
// Holds the requested values, not always the sent ones: the cull mode, for instance, is kept as
// asked for even when front and back are swapped on the way out.
eVideoPlatform::eRenderState eVideoPlatform::s_rstate{};
// One level deep: a second SaveState before the RestoreState overwrites the first copy.
eVideoPlatform::eRenderState eVideoPlatform::s_prevState{};

namespace {

// Loads m transposed (the engine's matrices act on row vectors, the processor's on column vectors).
void Transpose(const mMatrix4& m, Mtx out)
{
    // The translation in row 3 becomes column 3, so m[3][0] lands in out[0][3]. The fourth column
    // of m is dropped, because the hardware matrix has only three rows.
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            out[r][c] = m.m[c][r];
        }
    }
}

// Builds the row-vector matrix of a frame: three axes, then the origin as the translation row.
void FrameMatrix(const mOCS& frame, mMatrix4* out)
{
    const mVec3* rows[4] = {&frame.right, &frame.forward, &frame.up, &frame.origin};
    for (int r = 0; r < 4; ++r) {
        out->m[r][0] = rows[r]->x;
        out->m[r][1] = rows[r]->y;
        out->m[r][2] = rows[r]->z;
        // Axes get 0, so translation does not act on them; the origin gets 1.
        out->m[r][3] = r == 3 ? 1.0f : 0.0f;
    }
}

void SendBlend(eMaterial::eBlendMode mode)
{
    switch (mode) {
    case eMaterial::kBlendModeAlpha:
    case eMaterial::kBlendModeAlpha2:
        GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
        break;
    case eMaterial::kBlendModeAdditive:
        GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_ONE, GX_LO_NOOP);
        break;
    case eMaterial::kBlendModeSubtractive:
        // Destination minus source; the hardware ignores the factors.
        GXSetBlendMode(GX_BM_SUBTRACT, GX_BL_ONE, GX_BL_SRCALPHA, GX_LO_NOOP);
        break;
    default:
        GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
        break;
    }
}

void SendNoBlend()
{
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
}

// Colour channel 0 with lighting off: material x (vertex colour + light 0).
void SendUnlitChannel()
{
    // The channel stays enabled although the engine calls this unlit: light 0 is how the ambient
    // colour gets added to the vertex colour. With GX_DF_NONE and GX_AF_NONE only the light's
    // colour counts, not its position.
    GXSetChanCtrl(GX_COLOR0A0, GX_TRUE, GX_SRC_VTX, GX_SRC_REG, GX_LIGHT0, GX_DF_NONE, GX_AF_NONE);
}

// Light 0 as a colour with no position, direction or attenuation.
void LoadFlatLight0(eColor colour)
{
    GXLightObj light;
    GXInitLightColor(&light, eVideoPlatform::ToGXColor(colour));
    GXInitLightPos(&light, 0.0f, 0.0f, 0.0f);
    GXInitLightDir(&light, 0.0f, 0.0f, 0.0f);
    GXInitLightAttn(&light, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    GXLoadLightObjImm(&light, GX_LIGHT0);
}

// A stage after the modulate preset: bias zero, scale 1, clamped, into the previous-result register.
void StageOps(_GXTevStageID stage, _GXTevOp colourOp, _GXTevOp alphaOp)
{
    // Must follow BeginStage, whose preset would otherwise overwrite these operations. Each stage
    // computes d + (1 - c) x a + c x b from its four inputs, or d minus that mix with GX_TEV_SUB.
    GXSetTevColorOp(stage, colourOp, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetTevAlphaOp(stage, alphaOp, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
}

// The coordinate generator of one slot's stages; the coordinate and generator counts advance.
void AddTexGen(int slot)
{
    // Call this after the slot's stages are begun: BeginStage names the coordinate by curTexCoord,
    // and the increment here would point it at the next slot's coordinate.
    eVideoPlatform::eRenderState& rs = eVideoPlatform::s_rstate;
    GXSetTexCoordGen2(static_cast<_GXTexCoordID>(rs.curTexCoord), rs.texGenType[slot], rs.texGenSrc[slot],
                      rs.texGenMatrix[slot], GX_FALSE, GX_PTIDENTITY);
    ++rs.curTexCoord;
    ++rs.numTexGens;
}

// Loads a texture into the current map and advances it; returns the map.
_GXTexMapID LoadMap(GXTexObj* texture)
{
    eVideoPlatform::eRenderState& rs = eVideoPlatform::s_rstate;
    const _GXTexMapID map = static_cast<_GXTexMapID>(rs.curTexMap);
    GXLoadTexObj(texture, map);
    ++rs.curTexMap;
    return map;
}

// Starts the current stage: modulate preset, swap tables, order. Returns the stage.
_GXTevStageID BeginStage(_GXTexMapID map, _GXTevSwapSel texSwap, _GXChannelID channel)
{
    // The preset is a starting point; callers normally replace its inputs and then its operations.
    // The counter does not move until EndStage, so the returned stage remains the current one
    // while it is being set up.
    eVideoPlatform::eRenderState& rs = eVideoPlatform::s_rstate;
    const _GXTevStageID stage = static_cast<_GXTevStageID>(rs.curTevStage);
    GXSetTevOp(stage, GX_MODULATE);
    GXSetTevSwapMode(stage, GX_TEV_SWAP0, texSwap);
    GXSetTevOrder(stage, static_cast<_GXTexCoordID>(rs.curTexCoord), map, channel);
    return stage;
}

void EndStage()
{
    ++eVideoPlatform::s_rstate.curTevStage;
    ++eVideoPlatform::s_rstate.numTevStages;
}

} // namespace

void eVideoPlatform::SetAlphaBlendEnable(bool on)
{
    // The record keeps the blend mode while blending is off, so switching on again needs no new
    // SetBlendMode.
    if (s_rstate.blendEnable == on) {
        return;
    }
    s_rstate.blendEnable = on;
    if (on) {
        SendBlend(s_rstate.blendMode);
    } else {
        SendNoBlend();
    }
}

void eVideoPlatform::SetBlendMode(eMaterial::eBlendMode mode)
{
    if (s_rstate.blendMode == mode) {
        return;
    }
    s_rstate.blendMode = mode;
    // With blending off the new mode is only remembered and the hardware stays opaque;
    // SetAlphaBlendEnable(true) sends it later.
    if (s_rstate.blendEnable) {
        SendBlend(mode);
    } else {
        SendNoBlend();
    }
}

void eVideoPlatform::SetSecondPassBlendMode(eSecondPassBlendMode mode)
{
    // Only recorded. SetTevStages reads it while stages are being built, and SetTextures builds
    // none for a pair that is already bound.
    s_rstate.secondPassBlendMode = mode;
}

void eVideoPlatform::SetZMode(bool write, bool test, _GXCompare compare)
{
    if (s_rstate.zWrite == write && s_rstate.zTest == test && s_rstate.zCompare == compare) {
        return;
    }
    s_rstate.zWrite = write;
    s_rstate.zTest = test;
    s_rstate.zCompare = compare;
    GXSetZMode(test ? GX_TRUE : GX_FALSE, compare, write ? GX_TRUE : GX_FALSE);
}

void eVideoPlatform::SetAlphaRef(bool on, unsigned char ref)
{
    // The reference is compared even when the test is off, so a new ref alone sends the same off
    // state once more.
    if (s_rstate.alphaTest == on && s_rstate.alphaRef == ref) {
        return;
    }
    s_rstate.alphaTest = on;
    s_rstate.alphaRef = ref;
    if (on) {
        // With ref 128, alpha 128 to 255 passes and 0 to 127 is discarded; the second comparison
        // is always true and changes nothing.
        GXSetAlphaCompare(GX_GEQUAL, ref, GX_AOP_AND, GX_ALWAYS, 255);
        // Depth after texturing, so that discarded pixels write no depth.
        GXSetZCompLoc(GX_FALSE);
    } else {
        GXSetAlphaCompare(GX_ALWAYS, 255, GX_AOP_AND, GX_ALWAYS, 255);
        // Nothing is discarded by alpha now, so depth can be tested before texturing, which saves
        // work on hidden pixels.
        GXSetZCompLoc(GX_TRUE);
    }
}

void eVideoPlatform::EnableColorWrite(bool on)
{
    if (s_rstate.colorWrite == on) {
        return;
    }
    s_rstate.colorWrite = on;
    GXSetColorUpdate(on ? GX_TRUE : GX_FALSE);
}

void eVideoPlatform::EnableAlphaWrite(bool on)
{
    if (s_rstate.alphaWrite == on) {
        return;
    }
    s_rstate.alphaWrite = on;
    GXSetAlphaUpdate(on ? GX_TRUE : GX_FALSE);
}

void eVideoPlatform::SetCullMode(_GXCullMode mode, bool force)
{
    // The record holds the unswapped mode, so a change of s_bFlipBFCMode goes unnoticed here.
    // Whoever changes that flag needs force to get the same mode sent again.
    if (!force && s_rstate.cullMode == mode) {
        return;
    }
    s_rstate.cullMode = mode;
    switch (mode) {
    case GX_CULL_NONE:
        GXSetCullMode(GX_CULL_NONE);
        break;
    case GX_CULL_FRONT:
        GXSetCullMode(s_bFlipBFCMode ? GX_CULL_BACK : GX_CULL_FRONT);
        break;
    case GX_CULL_BACK:
        GXSetCullMode(s_bFlipBFCMode ? GX_CULL_FRONT : GX_CULL_BACK);
        break;
    default:
        // Culling every face is never sent.
        break;
    }
}

void eVideoPlatform::EnableLighting(bool on)
{
    if (s_rstate.lighting == on) {
        return;
    }
    s_rstate.lighting = on;
    if (on) {
        // Material x (ambient register + clamped diffuse of light 0); alpha straight from the register.
        GXSetChanCtrl(GX_COLOR0, GX_TRUE, GX_SRC_REG, GX_SRC_REG, GX_LIGHT0, GX_DF_CLAMP, GX_AF_NONE);
        // Colour and alpha are controlled separately so that light and ambient affect colour
        // alone. The unlit channel sets both at once.
        GXSetChanCtrl(GX_ALPHA0, GX_FALSE, GX_SRC_REG, GX_SRC_REG, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
    } else {
        SendUnlitChannel();
    }
}

void eVideoPlatform::SetDirectionalLight(const mVec3& direction, eColor colour)
{
    // Recorded because light 0 is shared with SetAmbientColorVC, which compares against this
    // colour before it loads anything.
    s_rstate.lightColor = colour;
    const mMatrix4& v = s_rstate.viewMatrix;
    // The direction into view space (row vector times the rotation), the light far behind it.
    float d[3];
    // The translation row is left out, since a direction does not move with the camera.
    for (int c = 0; c < 3; ++c) {
        d[c] = direction.x * v.m[0][c] + direction.y * v.m[1][c] + direction.z * v.m[2][c];
    }
    GXLightObj light;
    GXInitLightColor(&light, ToGXColor(colour));
    // A view-space direction of (0, 0, -1) puts the light at z = +100000. From so far away the
    // rays reach every vertex almost parallel, which makes a positional light act as a directional
    // one.
    GXInitLightPos(&light, d[0] * -100000.0f, d[1] * -100000.0f, d[2] * -100000.0f);
    GXInitLightDir(&light, 0.0f, 0.0f, 0.0f);
    GXInitLightAttn(&light, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    GXLoadLightObjImm(&light, GX_LIGHT0);
}

// The radius must not be zero, because the distance terms divide by it. The view matrix in the
// record must already be the current camera's.
void eVideoPlatform::SetPointLight(const mVec3& position, float radius, eColor colour)
{
    s_rstate.lightColor = colour;
    const mMatrix4& v = s_rstate.viewMatrix;
    float p[3];
    for (int c = 0; c < 3; ++c) {
        // Unlike a direction, a position also takes the translation row v.m[3].
        p[c] = position.x * v.m[0][c] + position.y * v.m[1][c] + position.z * v.m[2][c] + v.m[3][c];
    }
    GXLightObj light;
    GXInitLightColor(&light, ToGXColor(colour));
    GXInitLightSpot(&light, 0.0f, GX_SP_OFF);
    GXInitLightPos(&light, p[0], p[1], p[2]);
    GXInitLightDir(&light, 0.0f, 0.0f, 1.0f);
    GXInitLightAttnA(&light, 1.0f, 0.0f, 0.0f);
    // 1 / (1 + 4 d/r + 20 d^2/r^2): a 24th of the light at the radius.
    GXInitLightAttnK(&light, 0.0f, 4.0f / radius, 20.0f / (radius * radius));
    GXLoadLightObjImm(&light, GX_LIGHT0);
}

void eVideoPlatform::SetAmbientColorVC(eColor colour)
{
    // Comparing colour alone is enough for unlit drawing: a light loaded by SetDirectionalLight
    // with the same colour gives the same result, as the unlit channel ignores position. When a
    // load does happen, light 0 loses its position, so lit drawing has to set its light again.
    if (s_rstate.lightColor == colour) {
        return;
    }
    LoadFlatLight0(colour);
    s_rstate.lightColor = colour;
}

// Writes the ambient register, which only the lit channel reads; the unlit channel takes its
// ambient input from the vertices.
void eVideoPlatform::SetAmbientColorDL(eColor colour)
{
    if (s_rstate.ambientColor == colour) {
        return;
    }
    s_rstate.ambientColor = colour;
    GXSetChanAmbColor(GX_COLOR0A0, ToGXColor(colour));
}

void eVideoPlatform::SetMaterialColor(eColor colour)
{
    if (s_rstate.materialColor == colour) {
        return;
    }
    s_rstate.materialColor = colour;
    GXSetChanMatColor(GX_COLOR0A0, ToGXColor(colour));
}

// The add and subtract stages read this register as GX_CC_C2, so a new colour shows in the next
// draw without rebuilding any stage.
void eVideoPlatform::SetMaterialColor2(eColor colour)
{
    if (s_rstate.materialColor2 == colour) {
        return;
    }
    s_rstate.materialColor2 = colour;
    GXSetTevColor(GX_TEVREG2, ToGXColor(colour));
}

// Appends one stage for a texture that carries its own colour and alpha. It relies on the counters
// SetTextures has reset, and a null texture adds nothing, which can leave SetTextures to fall back
// on the untextured stage.
void eVideoPlatform::SetTevStages(int slot, GXTexObj* texture, bool useAlpha)
{
    if (texture == nullptr) {
        return;
    }
    const _GXTexMapID map = LoadMap(texture);
    const _GXTevStageID stage = BeginStage(map, GX_TEV_SWAP0, GX_COLOR0A0);
    _GXTevOp op = GX_TEV_ADD;
    if (slot == 0) {
        // a and d are zero, leaving b x c: rasterised colour times texture colour.
        GXSetTevColorIn(stage, GX_CC_ZERO, GX_CC_RASC, GX_CC_TEXC, GX_CC_ZERO);
        // Without useAlpha the rasterised alpha is multiplied by the stage's constant instead of
        // the texture's alpha.
        GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_RASA, useAlpha ? GX_CA_TEXA : GX_CA_KONST, GX_CA_ZERO);
    } else {
        switch (s_rstate.secondPassBlendMode) {
        case kSecondPassAdd:
            // Previous result plus register 2 times texture colour.
            GXSetTevColorIn(stage, GX_CC_ZERO, GX_CC_C2, GX_CC_TEXC, GX_CC_CPREV);
            break;
        case kSecondPassBlend:
            // Previous x (1 - alpha) + texture x alpha: at a texture alpha of 0.25, three quarters
            // of the first layer remain.
            GXSetTevColorIn(stage, GX_CC_CPREV, GX_CC_TEXC, GX_CC_TEXA, GX_CC_ZERO);
            break;
        default:
            // Every other mode subtracts, modulate included.
            GXSetTevColorIn(stage, GX_CC_ZERO, GX_CC_C2, GX_CC_TEXC, GX_CC_CPREV);
            op = GX_TEV_SUB;
            break;
        }
        // The mix is zero, so both add and subtract pass the previous alpha through: slot 1 never
        // alters alpha here.
        GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV);
    }
    StageOps(stage, op, op);
    EndStage();
    AddTexGen(slot);
}

// Handles a texture whose alpha lies in a second image. Slot 0 with both images takes two stages:
// the first gives raster colour x texture colour and passes raster alpha on, the second keeps that
// colour and multiplies the alpha by the second image's green channel. That uses two texture maps
// but a single coordinate.
void eVideoPlatform::SetTevStages(int slot, GXTexObj* colour, GXTexObj* alpha)
{
    if (colour == nullptr && alpha == nullptr) {
        return;
    }
    const eSecondPassBlendMode mode = s_rstate.secondPassBlendMode;

    if (colour != nullptr) {
        const _GXTexMapID map = LoadMap(colour);
        // The first stage reads the rasterised colour; later ones the previous stage's result.
        const bool first = s_rstate.curTevStage == 0;
        const _GXTevColorArg r = first ? GX_CC_RASC : GX_CC_CPREV;
        const _GXTevAlphaArg ra = first ? GX_CA_RASA : GX_CA_APREV;
        // Later stages take their input from the previous result and need no rasterised colour.
        const _GXTevStageID stage = BeginStage(map, GX_TEV_SWAP0, first ? GX_COLOR0A0 : GX_COLOR_NULL);
        _GXTevOp op = GX_TEV_ADD;
        if (slot == 0) {
            GXSetTevColorIn(stage, GX_CC_ZERO, r, GX_CC_TEXC, GX_CC_ZERO);
            // Alpha only passes through; the alpha image, if there is one, is multiplied in by the
            // next stage.
            GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, ra);
        } else if (mode >= kSecondPassAdd && mode <= kSecondPassModulate) {
            switch (mode) {
            case kSecondPassAdd:
                GXSetTevColorIn(stage, GX_CC_ZERO, GX_CC_C2, GX_CC_TEXC, GX_CC_CPREV);
                break;
            case kSecondPassBlend:
                GXSetTevColorIn(stage, GX_CC_CPREV, GX_CC_TEXC, GX_CC_TEXA, GX_CC_ZERO);
                break;
            case kSecondPassSubtract:
                GXSetTevColorIn(stage, GX_CC_ZERO, GX_CC_C2, GX_CC_TEXC, GX_CC_CPREV);
                op = GX_TEV_SUB;
                break;
            default:
                // Previous result times texture colour.
                GXSetTevColorIn(stage, GX_CC_ZERO, GX_CC_CPREV, GX_CC_TEXC, GX_CC_ZERO);
                break;
            }
            GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV);
        }
        StageOps(stage, op, op);
        EndStage();
    }

    if (alpha != nullptr) {
        const _GXTexMapID map = LoadMap(alpha);
        // False whenever the colour stage above was added, because EndStage has already advanced
        // the counter.
        const bool first = s_rstate.curTevStage == 0;
        const _GXTevColorArg r = first ? GX_CC_RASC : GX_CC_CPREV;
        const _GXTevAlphaArg ra = first ? GX_CA_RASA : GX_CA_APREV;
        // Texture swap table 1 reads the texture's green channel as its alpha.
        const _GXTevStageID stage = BeginStage(map, GX_TEV_SWAP1, first ? GX_COLOR0A0 : GX_COLOR_NULL);
        _GXTevOp op = GX_TEV_ADD;
        if (slot == 0) {
            // Only d is set, so the colour passes unchanged and the stage works on alpha alone.
            GXSetTevColorIn(stage, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, r);
            GXSetTevAlphaIn(stage, GX_CA_ZERO, ra, GX_CA_TEXA, GX_CA_ZERO);
        } else if (mode >= kSecondPassAdd && mode <= kSecondPassModulate) {
            GXSetTevColorIn(stage, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_CPREV);
            if (mode == kSecondPassModulate) {
                // Modulate is the one second-pass mode in which the alpha image changes the
                // result's alpha.
                GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_APREV, GX_CA_TEXA, GX_CA_ZERO);
            } else {
                GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV);
            }
            if (mode == kSecondPassSubtract) {
                // Harmless to the values: the subtracted mix is zero for colour and alpha alike,
                // so both previous results pass through.
                op = GX_TEV_SUB;
            }
        }
        StageOps(stage, op, op);
        EndStage();
    }

    // Both stages read one coordinate.
    AddTexGen(slot);
}

// The stage is not counted in numTevStages; SetTextures makes up for that by sending at least one.
void eVideoPlatform::SendUntexturedStage()
{
    // No texture: stage 0 passes the rasterised colour and alpha.
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC);
    GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA);
    StageOps(GX_TEVSTAGE0, GX_TEV_ADD, GX_TEV_ADD);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_TEXMTX0, GX_FALSE, GX_PTIDENTITY);
}

// Slot 0 is applied before slot 1 because second-pass stages read the previous result. Apply may
// be given a null camera and world, as RestoreState does.
void eVideoPlatform::SetTextures(const eTexture* t0, const eTexture* t1, const eCamera* camera, const eWorld* world)
{
    // Compares addresses only: a texture whose settings change while it is bound is not applied
    // again until another pair has been bound in between.
    if (s_rstate.textures[0] == t0 && s_rstate.textures[1] == t1) {
        return;
    }
    ++s_nInsideApplyTex;
    s_rstate.numTevStages = 0;
    s_rstate.numTexGens = 0;
    s_rstate.curTevStage = 0;
    s_rstate.curTexMap = 0;
    s_rstate.curTexCoord = 0;
    if (t0 != nullptr) {
        t0->Apply(0, camera, world);
    }
    if (t1 != nullptr) {
        t1->Apply(1, camera, world);
    }
    if (s_rstate.numTevStages == 0) {
        SendUntexturedStage();
    }
    // At least one stage has to run even without textures, and then it is the one from
    // SendUntexturedStage.
    GXSetNumTevStages(static_cast<std::uint8_t>(s_rstate.numTevStages > 1 ? s_rstate.numTevStages : 1));
    GXSetNumTexGens(static_cast<std::uint8_t>(s_rstate.numTexGens));
    // Recorded after both Apply calls, so during the build the record still names the earlier
    // pair.
    s_rstate.textures[0] = t0;
    s_rstate.textures[1] = t1;
    --s_nInsideApplyTex;
}

void eVideoPlatform::SetTextureMatrix(int slot, const mMatrix4& m, unsigned int id, _GXTexMtxType type)
{
    Mtx t;
    Transpose(m, t);
    GXLoadTexMtxImm(t, id, type);
    // Matrices for any other slot are loaded but leave no trace in the record.
    if (slot == 0 || slot == 1) {
        s_rstate.textureMatrix[slot] = m;
        s_rstate.textureMatrixType[slot] = type;
    }
}

// Sends nothing itself. AddTexGen uses these values, so they must be set before the slot's
// SetTevStages call.
void eVideoPlatform::SetTextureMatrixType(int slot, _GXTexGenType type, _GXTexGenSrc source, unsigned int matrixId)
{
    if (slot != 0 && slot != 1) {
        return;
    }
    s_rstate.texGenType[slot] = type;
    s_rstate.texGenSrc[slot] = source;
    s_rstate.texGenMatrix[slot] = matrixId;
}

// Only kept for textures to read back; no command is sent.
void eVideoPlatform::SetTextureProjectionMatrix(const mMatrix4& m)
{
    s_rstate.textureProjectionMatrix = m;
}

void eVideoPlatform::SetTextureClipMatrix(const mMatrix4& m)
{
    s_rstate.textureClipMatrix = m;
}

// The reference points into the live record, so a later set, restore or reset changes what it
// shows.
const mMatrix4& eVideoPlatform::GetTextureProjectionMatrix()
{
    return s_rstate.textureProjectionMatrix;
}

const mMatrix4& eVideoPlatform::GetTextureClipMatrix()
{
    return s_rstate.textureClipMatrix;
}

void eVideoPlatform::SetLocalToWorld(const mOCS& frame, const mVec3& scale)
{
    mMatrix4 local;
    FrameMatrix(frame, &local);
    mMatrix4 objectToView;
    // Row vectors apply the left matrix first: object to world, then world to view.
    objectToView.Xform(local, s_rstate.viewMatrix);
    Mtx t;
    // An exact comparison is enough: a scale that is merely close to 1 takes the longer path with
    // the right result.
    if (scale.x == 1.0f && scale.y == 1.0f && scale.z == 1.0f) {
        Transpose(objectToView, t);
        GXLoadPosMtxImm(t, GX_PNMTX0);
        GXLoadNrmMtxImm(t, GX_PNMTX0);
        return;
    }
    // Positions scaled; normals keep the unscaled frame so that they stay unit length.
    mMatrix4 scaled;
    scaled.Scale(local, scale.x, scale.y, scale.z);
    mMatrix4 positionToView;
    positionToView.Xform(scaled, s_rstate.viewMatrix);
    Transpose(positionToView, t);
    GXLoadPosMtxImm(t, GX_PNMTX0);
    // t is reused: the position matrix was handed over by the load just before.
    Transpose(objectToView, t);
    GXLoadNrmMtxImm(t, GX_PNMTX0);
}

void eVideoPlatform::SetVertexDescriptors(eVertexFormat format)
{
    // Descriptors persist between draws, so without the clear a colour or normal from the former
    // format would still be expected in the vertex data.
    GXClearVtxDesc();
    switch (format) {
    case kVertexFormatIndexed:
        GXSetVtxDesc(GX_VA_POS, GX_INDEX16);
        GXSetVtxDesc(GX_VA_NRM, GX_INDEX16);
        GXSetVtxDesc(GX_VA_TEX0, GX_INDEX16);
        break;
    case kVertexFormatWorld:
        GXSetVtxDesc(GX_VA_POS, GX_INDEX16);
        GXSetVtxDesc(GX_VA_NRM, GX_INDEX8);
        GXSetVtxDesc(GX_VA_CLR0, GX_INDEX16);
        GXSetVtxDesc(GX_VA_TEX0, GX_INDEX16);
        break;
    case kVertexFormatDynamic:
        GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
        GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
        GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
        break;
    case kVertexFormatIndexedColor:
        GXSetVtxDesc(GX_VA_POS, GX_INDEX16);
        GXSetVtxDesc(GX_VA_CLR0, GX_INDEX16);
        GXSetVtxDesc(GX_VA_TEX0, GX_INDEX16);
        break;
    case kVertexFormatScreen:
    case kVertexFormatScreenInt:
        GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
        GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
        break;
    default:
        break;
    }
}

void eVideoPlatform::SetVertexFormat(eVertexFormat format)
{
    if (s_rstate.vertexFormat == format) {
        return;
    }
    s_rstate.vertexFormat = format;
    SetVertexDescriptors(format);
}

// The hardware format number equals the eVertexFormat value, and draws must name the one that
// matches the descriptors in force.
void eVideoPlatform::ConfigureVertexFormats()
{
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_S16, 0);
    // Six fraction bits: a stored 64 means 1.0.
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_NRM, GX_NRM_XYZ, GX_S8, 6);
    // Ten fraction bits: 1024 means 1.0, and coordinates reach from -32 to just under 32.
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_S16, 10);

    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_POS, GX_POS_XYZ, GX_S16, 0);
    // World normals are full floats, yet cost one byte per vertex because they are fetched through
    // an 8-bit index.
    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_NRM, GX_NRM_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_CLR0, GX_CLR_RGB, GX_RGB565, 0);
    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_TEX0, GX_TEX_ST, GX_S16, 10);

    for (_GXVtxFmt f : {GX_VTXFMT2, GX_VTXFMT3}) {
        GXSetVtxAttrFmt(f, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
        GXSetVtxAttrFmt(f, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
        GXSetVtxAttrFmt(f, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    }

    // Four fraction bits place screen vertices to a sixteenth of a unit: a stored 24 means 1.5.
    GXSetVtxAttrFmt(GX_VTXFMT4, GX_VA_POS, GX_POS_XYZ, GX_S16, 4);
    GXSetVtxAttrFmt(GX_VTXFMT4, GX_VA_TEX0, GX_TEX_ST, GX_S16, 0);

    GXSetVtxAttrFmt(GX_VTXFMT5, GX_VA_POS, GX_POS_XYZ, GX_S16, 0);
    GXSetVtxAttrFmt(GX_VTXFMT5, GX_VA_TEX0, GX_TEX_ST, GX_S16, 0);
}

void eVideoPlatform::SaveState()
{
    s_prevState = s_rstate;
}

void eVideoPlatform::RestoreState()
{
    // Setters write s_rstate only, so the saved record stays as it was while it is re-applied.
    const eRenderState& saved = s_prevState;
    // The order of these two does not matter for the outcome: if blending comes on with the old
    // mode, SetBlendMode replaces it straight away.
    SetAlphaBlendEnable(saved.blendEnable);
    SetBlendMode(saved.blendMode);
    SetVertexFormat(saved.vertexFormat);
    SetZMode(saved.zWrite, saved.zTest, saved.zCompare);
    SetMaterialColor(saved.materialColor);
    SetMaterialColor2(saved.materialColor2);
    SetAmbientColorVC(saved.lightColor);
    SetAmbientColorDL(saved.ambientColor);
    SetAlphaRef(saved.alphaTest, static_cast<unsigned char>(saved.alphaRef));
    EnableLighting(saved.lighting);
    EnableColorWrite(saved.colorWrite);
    EnableAlphaWrite(saved.alphaWrite);
    SetCullMode(saved.cullMode, false);
    // Inside an Apply, rebinding would re-enter SetTextures and reset the counters of the build in
    // progress.
    if (s_nInsideApplyTex <= 0) {
        SetTextureMatrixType(0, saved.texGenType[0], saved.texGenSrc[0], GX_IDENTITY);
        SetTextureMatrixType(1, saved.texGenType[1], saved.texGenSrc[1], GX_IDENTITY);
        SetTextures(saved.textures[0], saved.textures[1], nullptr, nullptr);
    }
    eVideo::SetFogInfo(saved.fogCamera);
    // Sent every time, without a comparison.
    GXSetProjectionv(saved.projection);
    // Matrices are not re-sent: the caller reloads its camera and object matrices.
    s_rstate = s_prevState;
}

void eVideoPlatform::ResetState()
{
    // Reads the buffer width and the mode record, so start-up calls this after the television mode
    // is chosen.
    GXSetDispCopySrc(0, 0, static_cast<std::uint16_t>(s_nBufferWidth),
                     s_pRenderMode != nullptr ? s_pRenderMode->efbHeight : static_cast<std::uint16_t>(0));
    GXSetDispCopyGamma(GX_GM_1_0);
    SetCopyFilterNormal();
    SetPixelFormatAndFieldMode();

    GXSetTevSwapModeTable(GX_TEV_SWAP0, GX_CH_RED, GX_CH_GREEN, GX_CH_BLUE, GX_CH_ALPHA);
    // Feeds green into alpha for the separate alpha images; SetTevStages depends on this table
    // staying in place.
    GXSetTevSwapModeTable(GX_TEV_SWAP1, GX_CH_RED, GX_CH_GREEN, GX_CH_BLUE, GX_CH_GREEN);

    s_rstate = eRenderState{};
    s_prevState = eRenderState{};

    if (s_nInsideApplyTex <= 0) {
        SetTextureMatrixType(0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
        SetTextureMatrixType(1, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
        SetTextures(nullptr, nullptr, nullptr, nullptr);
    }

    // Called directly because the cleared record already says format 0, so SetVertexFormat would
    // return without sending.
    SetVertexDescriptors(kVertexFormatIndexed);

    SendNoBlend();
    // Depth test and writes off, matching the zeros in the cleared record; the first SetZMode that
    // asks for anything else gets sent.
    GXSetZMode(GX_FALSE, GX_NEVER, GX_FALSE);
    GXSetAlphaCompare(GX_ALWAYS, 255, GX_AOP_AND, GX_ALWAYS, 255);
    GXSetZCompLoc(GX_TRUE);
    GXSetCullMode(GX_CULL_NONE);

    const GXColor black = {0, 0, 0, 0};
    GXSetChanMatColor(GX_COLOR0A0, black);
    GXSetTevColor(GX_TEVREG0, black);
    GXSetTevColor(GX_TEVREG1, black);
    GXSetChanAmbColor(GX_COLOR0A0, black);
    // Agrees with the cleared lighting flag, so EnableLighting(true) will be seen as a change.
    SendUnlitChannel();
    LoadFlatLight0(eColor(0));

    GXSetColorUpdate(GX_TRUE);
    GXSetAlphaUpdate(GX_TRUE);
    // The clear left both write flags false while the hardware now writes; without these two lines
    // the next EnableColorWrite(false) or EnableAlphaWrite(false) would be skipped.
    s_rstate.colorWrite = true;
    s_rstate.alphaWrite = true;

    // Gives the first four stages zero inputs and no texture, so that nothing from earlier drawing
    // lingers in them; stage 0 is set again below.
    for (int i = 0; i < 4; ++i) {
        const _GXTevStageID stage = static_cast<_GXTevStageID>(i);
        GXSetTevColorIn(stage, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO);
        GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO);
        GXSetTevColorOp(stage, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_FALSE, GX_TEVPREV);
        GXSetTevAlphaOp(stage, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_FALSE, GX_TEVPREV);
        GXSetTevOrder(stage, GX_TEXCOORD0, GX_TEXMAP_NULL, GX_COLOR_NULL);
    }

    // One channel suffices, since the lit and unlit set-ups both use colour and alpha channel 0.
    GXSetNumChans(1);
    GXSetNumTexGens(0);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    // Register 0 x rasterised colour; alpha register 0 x constant.
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_C0, GX_CC_RASC, GX_CC_ZERO);
    GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_A0, GX_CA_KONST, GX_CA_ZERO);
    StageOps(GX_TEVSTAGE0, GX_TEV_ADD, GX_TEV_ADD);
}
