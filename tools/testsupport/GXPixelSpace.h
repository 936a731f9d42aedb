#pragma once
// The graphics stand-in set up for drawing in frame-buffer pixels, as the pixel model's tests and benchmark draw:
// an orthographic projection over the whole frame buffer (x right, y down, a vertex's depth d given as z = -d),
// the whole buffer as viewport and scissor, vertex format 2 with direct positions (three floats), colours (RGBA8)
// and texture coordinates (two floats), no culling, no depth test, and the vertex colour straight through one
// TEV stage with texture coordinate 0 generated from the vertex's.

#include "platform/gx/GX.h"
#include "platform/gx/GXControl.h"
#include "platform/gx/MTX.h"

namespace snowtools {

inline void SetUpPixelSpace()
{
    namespace gx = platform::gx;
    Mtx44 p;
    C_MTXOrtho(p, 0, gx::kEfbHeight, 0, gx::kEfbWidth, 0, 1);
    GXSetProjection(p, GX_ORTHOGRAPHIC);
    const Mtx identity = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    GXLoadPosMtxImm(identity, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
    GXSetViewport(0, 0, gx::kEfbWidth, gx::kEfbHeight, 0, 1);
    GXSetScissor(0, 0, gx::kEfbWidth, gx::kEfbHeight);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
    GXSetCullMode(GX_CULL_NONE);
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    GXSetNumChans(1);
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
    GXSetNumTexGens(1);
    GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY, GX_FALSE, GX_PTIDENTITY);
    GXSetNumTevStages(1);
    GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
}

} // namespace snowtools
