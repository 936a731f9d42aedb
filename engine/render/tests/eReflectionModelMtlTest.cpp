// Reflection and refraction materials over the recorder: the projected stage, the camera's own texture
// projection, the combine table, and the per-draw projection matrix.

#include "engine/render/tests/eModelMtlDrawSupport.h"

#include "engine/render/material/eReflectionModelMtl.h"

namespace gx = platform::gx;

namespace {

// Fixture with a perspective camera that is turned and moved away from the origin, so a step that
// drops the camera's frame cannot pass by chance. The tests compare what the material stores or
// loads with CameraProjection, which works from m_camera as it is at the time of the call; a test
// that changes the camera must therefore ask for the matrix again.
class ReflectionModelMtlTest : public ModelMtlDrawTest
{
protected:
    void SetUp() override
    {
        ModelMtlDrawTest::SetUp();
        m_camera.SetFOV(60.0f, 1.0f, 100.0f);
        mOCS frame = mOCS::Identity();
        frame.SetH(30.0f);
        frame.origin = mVec3(4.0f, -3.0f, 2.0f);
        m_camera.SetCameraToWorld(frame, true);
    }
    // The camera used as its own projector.
    mMatrix4 CameraProjection(bool ortho) const
    {
        mMatrix4 projection;
        // The call fills two matrices, and only the first is compared in these tests.
        mMatrix4 unused;
        eCamera::MakeTextureProjectionMatrix(&projection, &unused, m_camera.m_cameraToWorld,
                                             m_camera.m_cameraToWorld, m_camera.m_frustum, ortho);
        return projection;
    }
    // Compares exactly, without a tolerance. That is enough where both matrices come from the same
    // calculation on the same camera; results reached by different routes need EXPECT_NEAR, as in
    // the draw test below.
    static bool Same(const mMatrix4& a, const mMatrix4& b)
    {
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                if (a.m[r][c] != b.m[r][c]) {
                    return false;
                }
            }
        }
        return true;
    }
};

} // namespace

TEST_F(ReflectionModelMtlTest, TheProjectedStageTakesPositionsAndTheOtherTheGenerator)
{
    eReflectionModelMtl* m = MakeTextured<eReflectionModelMtl>();
    m->m_texCoordGen.m_nMode = eTexCoordGen::kModeWaves;
    m->m_texCoordGen.m_offsetV.base = 0.125f;
    // Stage 0 projects coordinate 0 and the other values project coordinate 1, even 5, which is
    // past both stages. The order 1, 0, 5 makes the projected coordinate change on each pass, so a
    // setting left from the pass before would be noticed.
    for (const unsigned int stage : {1u, 0u, 5u}) {
        SCOPED_TRACE(stage);
        m->m_nProjectedStage = stage;
        m->Apply(&m_camera, nullptr);
        const int projected = stage == 0 ? 0 : 1;
        // Only the coordinates trade places. The projection stays in GX_TEXMTX0 and the
        // generator's matrix in GX_TEXMTX1 for either stage, which is why the two checks on slot 1
        // below do not depend on it.
        ExpectTexGen(projected, GX_TG_MTX3x4, GX_TG_POS, GX_TEXMTX0);
        ExpectTexGen(1 - projected, GX_TG_MTX2x4, GX_TG_TEX0, GX_TEXMTX1);
        // Row 3 holds the translation and column 1 is V, so the generator's V offset of 0.125
        // lands here.
        EXPECT_EQ(eVideoPlatform::s_rstate.textureMatrix[1].m[3][1], 0.125f);
        EXPECT_EQ(eVideoPlatform::s_rstate.textureMatrixType[1], GX_MTX2x4);
    }
}

TEST_F(ReflectionModelMtlTest, ApplyStoresTheCameraProjectionAndANullCameraKeepsIt)
{
    eReflectionModelMtl* m = MakeTextured<eReflectionModelMtl>();
    m->Apply(&m_camera, nullptr);
    const mMatrix4 perspective = CameraProjection(false);
    EXPECT_TRUE(Same(eVideoPlatform::GetTextureProjectionMatrix(), perspective));

    // Opposite side planes: orthographic.
    m_camera.SetOrtho(10.0f);
    ASSERT_TRUE(m_camera.IsOrtho());
    m->Apply(&m_camera, nullptr);
    EXPECT_TRUE(Same(eVideoPlatform::GetTextureProjectionMatrix(), CameraProjection(true)));
    // Guards the check above: if both kinds of projection gave the same matrix, the test could not
    // tell which one Apply had chosen.
    EXPECT_FALSE(Same(CameraProjection(true), CameraProjection(false)));

    // Taken by value, so it still holds the old contents if the next Apply writes to the shared
    // matrix.
    const mMatrix4 kept = eVideoPlatform::GetTextureProjectionMatrix();
    m->Apply(nullptr, nullptr);
    EXPECT_TRUE(Same(eVideoPlatform::GetTextureProjectionMatrix(), kept));
}

TEST_F(ReflectionModelMtlTest, CombineModesNumberAdditiveAsThree)
{
    eReflectionModelMtl* m = MakeTextured<eReflectionModelMtl>();
    // These two values appear in none of the rows for modes 0 to 3, so a mode that failed to set
    // its state would be caught. Mode 4 is outside the table and must leave both as they were.
    const auto kKept = eMaterial::kBlendModeAlpha2;
    const auto kKeptPass = eVideoPlatform::kSecondPassModulate;
    const struct
    {
        unsigned int combine;
        eMaterial::eBlendMode blend;
        eVideoPlatform::eSecondPassBlendMode pass;
    } cases[] = {
        {0, eMaterial::kBlendModeAlpha, eVideoPlatform::kSecondPassAdd},
        {1, eMaterial::kBlendModeAlpha, eVideoPlatform::kSecondPassBlend},
        {2, eMaterial::kBlendModeAlpha, eVideoPlatform::kSecondPassSubtract},
        {3, eMaterial::kBlendModeAdditive, eVideoPlatform::kSecondPassAdd},
        {4, kKept, kKeptPass},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.combine);
        eVideoPlatform::SetBlendMode(kKept);
        eVideoPlatform::SetSecondPassBlendMode(kKeptPass);
        m->m_nCombineMode = c.combine;
        m->Apply(&m_camera, nullptr);
        EXPECT_EQ(eVideoPlatform::s_rstate.blendMode, c.blend);
        EXPECT_EQ(eVideoPlatform::s_rstate.secondPassBlendMode, c.pass);
    }
}

TEST_F(ReflectionModelMtlTest, EveryDrawLoadsTheScaledFrameThroughTheProjection)
{
    eReflectionModelMtl* m = MakeTextured<eReflectionModelMtl>();
    // One Apply serves all the draws below: it stores the camera's projection, and each draw then
    // combines that with the model's frame.
    m->Apply(&m_camera, nullptr);
    m_frame.SetH(45.0f);
    m_frame.origin = mVec3(1.0f, 8.0f, -2.0f);
    m_geom.m_fScale = 3.0f; // the geometry's own scale is not part of the projection
    m_geom.m_nGeomFlags = eGeom::kGeomScaleX | eGeom::kGeomScaleY | eGeom::kGeomScaleZ;
    for (const unsigned int flags : {0u, 1u, 4u, 5u}) {
        SCOPED_TRACE(flags);
        gx::ClearLog();
        Draw(*m, flags, eColor(0xFFFFFFFFu), 2.0f);
        // The matrix depends on the model's frame, so it has to be loaded once in every draw, even
        // with flags 0; otherwise a model would be drawn with the projection of the one before it.
        EXPECT_EQ(gx::CountCalls("GXLoadTexMtxImm"), 1u);
        EXPECT_EQ(eVideoPlatform::s_rstate.textureMatrixType[0], GX_MTX3x4);
        // A mesh point p lands where the world point p x 2 (then placed) projects.
        const mVec3 p(0.5f, -1.0f, 2.0f);
        const mOCS& f = m_frame;
        mVec3 world;
        for (int c = 0; c < 3; ++c) {
            // With the scale of 2 the point lies 1 along right, -2 along forward and 4 along up;
            // the origin (1, 8, -2) is then added without scaling.
            world[c] = 2.0f * (p.x * f.right[c] + p.y * f.forward[c] + p.z * f.up[c]) + f.origin[c];
        }
        const mMatrix4& t = eVideoPlatform::s_rstate.textureMatrix[0];
        const mMatrix4 proj = CameraProjection(false);
        // Points are row vectors here, so row 3 is added as the translation, and the three columns
        // are the three outputs of a 3x4 texture matrix. The two routes multiply in a different
        // order and round differently, hence the tolerance.
        for (int c = 0; c < 3; ++c) {
            const float viaDraw = p.x * t.m[0][c] + p.y * t.m[1][c] + p.z * t.m[2][c] + t.m[3][c];
            const float viaWorld =
                world.x * proj.m[0][c] + world.y * proj.m[1][c] + world.z * proj.m[2][c] + proj.m[3][c];
            EXPECT_NEAR(viaDraw, viaWorld, 1e-3f) << c;
        }
    }
}

TEST_F(ReflectionModelMtlTest, RefractionDrawsAsReflectionWhateverItsRefraction)
{
    // Takes either material class and returns its calls as text. The settings move away from plain
    // drawing on purpose, so that a difference in how the classes treat stages, blending, depth,
    // culling or texture coordinates would reach the log.
    auto record = [&](auto* m) {
        m->m_nProjectedStage = 0;
        m->m_nCombineMode = 2;
        m->m_color2 = eColor(0x80402010u);
        m->m_nFlags = eGeomMtl::kFlagNoDepthTest | eGeomMtl::kFlagAlphaTest;
        m->m_nCullMode = 1;
        m->m_texCoordGen.m_nMode = eTexCoordGen::kModeWaves;
        m->m_texCoordGen.m_scaleU.base = 2.0f;
        platform::gx::Reset();
        eVideoPlatform::ResetState();
        eVideoPlatform::s_rstate.viewMatrix = mMatrix4::Identity();
        RenderEvents().clear();
        // Cleared after the resets, so the text holds only what Apply and Draw send.
        gx::ClearLog();
        m->Apply(&m_camera, nullptr);
        Draw(*m, eModelMtl::kDynamicTransform | eModelMtl::kDynamicLighting, eColor(0xFF808080u), 1.5f);
        return gx::LogText() + "|" + std::to_string(RenderEvents().size());
    };
    const std::string reflection = record(MakeTextured<eReflectionModelMtl>());
    // A fraction, zero and a negative value must all give the same calls as the reflection. A new
    // material is made for each, so nothing carries over between them.
    for (const float refraction : {0.75f, 0.0f, -4.0f}) {
        eRefractionModelMtl* m = MakeTextured<eRefractionModelMtl>();
        m->m_fRefraction = refraction;
        EXPECT_EQ(record(m), reflection) << refraction;
    }
}
