/*
 * Issues ordinary GX calls and then checks what a recording implementation kept of them, read back
 * through the gx namespace: current state, call log and per-frame counters. That record is shared
 * by the whole process rather than owned by a test, so the fixture resets it around its tests.
 * Most tests follow the same path of calls first, then queries. The matrix test stands outside the
 * fixture because it works on nothing but the matrices it fills.
 */
#include "platform/gx/GX.h"
#include "platform/gx/GXControl.h"
#include "platform/gx/MTX.h"

#include <gtest/gtest.h>

#include <cstring>

namespace gx = platform::gx;

class GXRecorder : public ::testing::Test
{
protected:
    // Resetting on both sides keeps a test independent of whatever ran before it, and drops what
    // it recorded about its own locals, such as the address of a texture object, once they are
    // gone.
    void SetUp() override { gx::Reset(); }
    void TearDown() override { gx::Reset(); }
};

TEST_F(GXRecorder, KeepsStateAndLogsEveryCallWithItsArguments)
{
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_ONE, GX_LO_NOOP);
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_FALSE);
    GXSetScissor(1, 2, 640, 456);
    GXSetTevColorIn(GX_TEVSTAGE1, GX_CC_ZERO, GX_CC_C2, GX_CC_TEXC, GX_CC_CPREV);
    GXSetTevSwapModeTable(GX_TEV_SWAP1, GX_CH_RED, GX_CH_GREEN, GX_CH_BLUE, GX_CH_GREEN);
    // The two sources differ on purpose: ambient comes from the vertex and material from the
    // register, so a recorder that swapped them would fail the ambSrc checks below.
    GXSetChanCtrl(GX_COLOR0A0, GX_TRUE, GX_SRC_VTX, GX_SRC_REG, GX_LIGHT0, GX_DF_NONE, GX_AF_NONE);

    const gx::State& s = gx::GetState();
    EXPECT_EQ(s.blendMode, GX_BM_BLEND);
    EXPECT_EQ(s.blendDst, GX_BL_ONE);
    EXPECT_TRUE(s.zCompare);
    EXPECT_FALSE(s.zUpdate);
    EXPECT_EQ(s.zFunc, GX_LEQUAL);
    EXPECT_EQ(s.scissor[3], 456u);
    EXPECT_EQ(s.tev[1].colorIn[1], GX_CC_C2);
    EXPECT_EQ(s.tev[1].colorIn[3], GX_CC_CPREV);
    EXPECT_EQ(s.swapTable[1][3], GX_CH_GREEN);
    // One call on the combined channel sets colour and alpha alike.
    EXPECT_EQ(s.color0.ambSrc, GX_SRC_VTX);
    EXPECT_EQ(s.alpha0.ambSrc, GX_SRC_VTX);
    EXPECT_EQ(s.alpha0.lightMask, static_cast<unsigned>(GX_LIGHT0));

    // ASSERT rather than EXPECT, since the lines below index the log and must not run on a shorter
    // one. The state queries above add no entries, so six GX calls give six.
    ASSERT_EQ(gx::Log().size(), 6u);
    EXPECT_STREQ(gx::Log()[0].name, "GXSetBlendMode");
    // Enum arguments are logged as their numbers: GX_BM_BLEND is 1, GX_BL_SRCALPHA 4, GX_BL_ONE 1
    // and GX_LO_NOOP 5.
    EXPECT_EQ(gx::Log()[0].args, "1, 4, 1, 5");
    EXPECT_EQ(gx::Log()[2].args, "1, 2, 640, 456");
    EXPECT_EQ(gx::CountCalls("GXSetZMode"), 1u);
    EXPECT_NE(gx::LogText().find("GXSetScissor(1, 2, 640, 456)\n"), std::string::npos);
}

TEST_F(GXRecorder, CountsCommandsAndVerticesPerFrame)
{
    GXBegin(GX_QUADS, GX_VTXFMT2, 8);
    for (int i = 0; i < 8; ++i) {
        GXPosition3f32(0, 0, 0);
        GXColor4u8(1, 2, 3, 4);
        GXTexCoord2f32(0, 0);
    }
    GXEnd();
    // No vertices follow this begin, yet its three are counted: the frame total uses the count
    // given to GXBegin, 8 + 3 = 11. A primitive here is one begin, so the two quads of the first
    // block count once.
    GXBegin(GX_TRIANGLES, GX_VTXFMT2, 3);
    GXEnd();
    EXPECT_EQ(gx::CurrentFrame().vertices, 11u);
    EXPECT_EQ(gx::CurrentFrame().primitives, 2u);
    EXPECT_EQ(gx::GetState().verticesWritten, 0u);

    // The copy ends the frame: the running counters move to LastFrame and start again from zero.
    GXCopyDisp(nullptr, GX_TRUE);
    EXPECT_EQ(gx::FrameCount(), 1u);
    EXPECT_EQ(gx::LastFrame().vertices, 11u);
    // Four primitive calls and the copy; vertex data is streamed, not commanded.
    EXPECT_EQ(gx::LastFrame().commands, 5u);
    EXPECT_EQ(gx::CurrentFrame().commands, 0u);
    EXPECT_EQ(gx::CurrentFrame().vertices, 0u);
}

TEST_F(GXRecorder, TexturesLightsAndMatricesAreKeptByValue)
{
    GXTexObj tex;
    GXInitTexObj(&tex, nullptr, 64, 32, GX_TF_RGBA8, GX_CLAMP, GX_REPEAT, GX_FALSE);
    GXInitTexObjLOD(&tex, GX_NEAR, GX_LINEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXLoadTexObj(&tex, GX_TEXMAP1);
    tex.width = 1; // changing the object after the load does not change the loaded map
    // The map keeps both the address of the object, which tells which one was loaded, and a copy
    // of its contents, which still has the width of 64.
    EXPECT_EQ(gx::GetState().texMaps[1].object, &tex);
    EXPECT_EQ(gx::GetState().texMaps[1].contents.width, 64);
    EXPECT_EQ(gx::GetState().texMaps[1].contents.magFilter, GX_LINEAR);

    GXLightObj light;
    GXInitLightColor(&light, GXColor{1, 2, 3, 4});
    GXInitLightPos(&light, 5, 6, 7);
    GXInitLightDir(&light, 0, 0, 1);
    GXInitLightAttn(&light, 1, 0, 0, 0, 2, 3);
    GXLoadLightObjImm(&light, GX_LIGHT0);
    EXPECT_EQ(gx::GetState().lightsLoaded, 1);
    EXPECT_EQ(gx::GetState().lights[0].pos[2], 7.0f);
    EXPECT_EQ(gx::GetState().lights[0].k[2], 3.0f);

    Mtx m = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
    // The matrix ids become slot numbers, so GX_TEXMTX1 lands in texMtx[1]. The third row is
    // stored even for a 2x4 load, which is why m[2][3] can be read back as 12.
    GXLoadTexMtxImm(m, GX_TEXMTX1, GX_MTX2x4);
    GXLoadPosMtxImm(m, GX_PNMTX0);
    EXPECT_TRUE(gx::GetState().texMtx[1].loaded);
    EXPECT_EQ(gx::GetState().texMtx[1].type, GX_MTX2x4);
    EXPECT_EQ(gx::GetState().texMtx[1].m[2][3], 12.0f);
    EXPECT_EQ(gx::GetState().posMtx[0].m[1][0], 5.0f);
}

TEST_F(GXRecorder, DrawDoneTokensFireWhenTheProcessorReachesTheirFifo)
{
    // Static because the callback is a plain function pointer, so its lambda cannot capture a
    // local. It is zeroed by hand as a static keeps its value when the test is repeated in one
    // process.
    static int s_fired;
    s_fired = 0;
    unsigned char bufferA[64];
    unsigned char bufferB[64];
    GXInit(bufferA, sizeof bufferA);
    GXSetDrawDoneCallback([] { ++s_fired; });

    // One shared FIFO: a token runs at the flush.
    GXSetDrawDone();
    EXPECT_EQ(s_fired, 0);
    GXFlush();
    EXPECT_EQ(s_fired, 1);

    // Split FIFOs: the token waits until its FIFO is handed to the processor.
    GXFifoObj a;
    GXFifoObj b;
    GXInitFifoBase(&a, bufferA, sizeof bufferA);
    GXInitFifoBase(&b, bufferB, sizeof bufferB);
    // The CPU now writes into a while the processor reads b, so the flush below cannot reach the
    // token. Handing a to the processor fires it at once, without another flush.
    GXSetCPUFifo(&a);
    GXSetGPFifo(&b);
    GXSetDrawDone();
    GXFlush();
    EXPECT_EQ(s_fired, 1);
    GXSetGPFifo(&a);
    EXPECT_EQ(s_fired, 2);
    EXPECT_EQ(gx::GetState().drawDoneTokens, 2u);
}

TEST_F(GXRecorder, ProjectionRoundTripsThroughTheVector)
{
    Mtx44 m;
    // The arguments run top, bottom, left, right: the x scale is 2 / (320 + 320) and the y scale 2
    // / (240 + 240), found in v[1] and v[3].
    C_MTXOrtho(m, 240, -240, -320, 320, 0, 1);
    GXSetProjection(m, GX_ORTHOGRAPHIC);
    float v[7];
    GXGetProjectionv(v);
    EXPECT_EQ(v[0], static_cast<float>(GX_ORTHOGRAPHIC));
    EXPECT_FLOAT_EQ(v[1], 2.0f / 640.0f);
    EXPECT_FLOAT_EQ(v[3], 2.0f / 480.0f);

    // Overwrites the projection with a different type and scale, so the checks pass only if
    // GXSetProjectionv restores both from v.
    C_MTXFrustum(m, 1, -1, -1, 1, 1, 100);
    GXSetProjection(m, GX_PERSPECTIVE);
    GXSetProjectionv(v);
    EXPECT_EQ(gx::GetState().projectionType, GX_ORTHOGRAPHIC);
    EXPECT_FLOAT_EQ(gx::GetState().projection[0], 2.0f / 640.0f);
}

// Projections map the near plane to depth 0 and the far plane to depth 1 (camera looks along -z).
TEST(MTX, ProjectionsMapNearToZeroAndFarToOne)
{
    auto depth = [](const Mtx44 m, float z) {
        // For a point on the view axis x and y are 0, so just the z and w columns of the last two
        // rows count. Dividing by W lets one helper serve both the perspective and the
        // orthographic matrix.
        const float clipZ = m[2][2] * z + m[2][3];
        const float clipW = m[3][2] * z + m[3][3];
        return clipZ / clipW;
    };
    Mtx44 p;
    C_MTXFrustum(p, 1, -1, -1, 1, 0.5f, 100.0f);
    EXPECT_NEAR(depth(p, -0.5f), 0.0f, 1e-6f);
    EXPECT_NEAR(depth(p, -100.0f), 1.0f, 1e-6f);
    Mtx44 o;
    C_MTXOrtho(o, 1, -1, -1, 1, 0.0f, 500.0f);
    EXPECT_NEAR(depth(o, 0.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(depth(o, -500.0f), 1.0f, 1e-6f);
}

TEST_F(GXRecorder, LogKeepsAFixedNumberOfCallsAndCountsTheRest)
{
    // Ten calls more than the log holds: the surplus shows up in DroppedCalls, while TotalCommands
    // counts kept and dropped calls together.
    for (std::size_t i = 0; i < gx::kLogCapacity + 10; ++i) {
        GXSetCullMode(GX_CULL_NONE);
    }
    EXPECT_EQ(gx::Log().size(), gx::kLogCapacity);
    EXPECT_EQ(gx::DroppedCalls(), 10u);
    EXPECT_EQ(gx::TotalCommands(), gx::kLogCapacity + 10);
    gx::SetLogging(false);
    // The log is still full from the loop, so it has to be emptied before the next call can show
    // that nothing is added. State is recorded even with logging off.
    gx::ClearLog();
    GXSetCullMode(GX_CULL_BACK);
    EXPECT_TRUE(gx::Log().empty());
    EXPECT_EQ(gx::GetState().cullMode, GX_CULL_BACK);
}
