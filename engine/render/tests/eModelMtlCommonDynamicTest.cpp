// The per-draw set-up that model materials share: what reaches the render state for each option bit, opacity,
// light colour and camera.

#include "engine/render/tests/MaterialTestSupport.h"

#include "engine/world/camera/eCamera.h"
#include "engine/world/geometry/eGeom.h"
#include "engine/world/scene/eCameraBins.h"

namespace gx = platform::gx;

namespace {

// A geometry that can be instantiated but does nothing; the tests need just the scale and the
// flags that eGeom itself carries.
class tPlacedGeom : public eGeom
{
public:
    tPlacedGeom() : eGeom(nullptr) {}
    void AssignCopy(const cBase*) override {}
    void Cull(unsigned int, const eCamera&, const mFrustum&, eCameraBins*, unsigned int, int,
              const cHandleT<eMaterial>*, float) const override
    {
    }
    void Draw(const eDrawInfo&) const override {}
};

class ModelMtlCommonDynamicTest : public RenderDataTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, so that the view matrix and the log set below are not
        // disturbed by it.
        RenderDataTest::SetUp();
        m_material = Make<tModelMtl>();
        // Light directions and transforms are checked in world space.
        eVideoPlatform::s_rstate.viewMatrix = mMatrix4::Identity();
        // The draw info points at members of this fixture, so a test can change the camera or
        // geometry between calls and the next Apply sees it.
        m_info.m_pCamera = &m_camera;
        m_info.m_pGeom = &m_geom;
        m_info.m_fOpacity = 1.0f;
        m_frame = mOCS::Identity();
        // Cleared last, so that the call counts cover only what the test itself does.
        gx::ClearLog();
    }
    // The defaults are a white light and a scale of 1, so a test names just what it varies.
    // Opacity is not a parameter: it is read from m_info.
    void Apply(unsigned int flags, eColor light = eColor(0xFFFFFFFFu), float positionScale = 1.0f)
    {
        m_material->ApplyCommonDynamic(m_info, m_frame, positionScale, flags, light);
    }

    tModelMtl* m_material = nullptr;
    eCamera m_camera;
    tPlacedGeom m_geom;
    eDrawInfo m_info{};
    mOCS m_frame;
};

} // namespace

TEST_F(ModelMtlCommonDynamicTest, AlphaReferenceFollowsTheOpacityOnlyForAlphaTestedMaterials)
{
    // The expected reference is 63 times the opacity, cut to a whole number: 0.5 gives 31.5 and so
    // 31, 0.25 gives 15.75 and so 15. It has to sink with the opacity, or a fading surface would
    // fail the alpha test and vanish early.
    const struct
    {
        unsigned char materialFlags;
        float opacity;
        bool test;
        unsigned int ref;
    } cases[] = {
        {eGeomMtl::kFlagAlphaTest, 1.0f, true, 63},
        {eGeomMtl::kFlagAlphaTest, 0.5f, true, 31},
        {eGeomMtl::kFlagAlphaTest, 0.25f, true, 15},
        {eGeomMtl::kFlagAlphaTest, 0.0f, true, 0},
        {0, 1.0f, false, 0},
        {eGeomMtl::kFlagAlphaWrite, 0.5f, false, 0},
    };
    for (const auto& c : cases) {
        m_material->m_nFlags = c.materialFlags;
        m_info.m_fOpacity = c.opacity;
        Apply(0);
        // Without kFlagAlphaTest the test is off and the reference 0 at either opacity tried;
        // kFlagAlphaWrite does not turn it on.
        EXPECT_EQ(eVideoPlatform::s_rstate.alphaTest, c.test) << int(c.materialFlags) << " " << c.opacity;
        EXPECT_EQ(eVideoPlatform::s_rstate.alphaRef, c.ref) << int(c.materialFlags) << " " << c.opacity;
    }
}

TEST_F(ModelMtlCommonDynamicTest, WithoutOptionsNothingIsLoadedAndTheAmbientGoesToTheVertexColours)
{
    // Switched on beforehand, so that finding it off later shows that Apply did it.
    eVideoPlatform::EnableLighting(true);
    const eColor ambientBefore = eVideoPlatform::s_rstate.ambientColor;
    // Green is 0.4 * 255 = 102, or 0x66, and blue 0.6 * 255 = 153, or 0x99. Red gets the
    // material's 1.0 on top and is cut to 0xFF.
    m_camera.m_ambientColor = mVec3(0.2f, 0.4f, 0.6f);
    m_material->m_ambientColor = eColor(0xFFFF0000u); // its alpha is not used
    gx::ClearLog();
    Apply(0);
    EXPECT_EQ(gx::CountCalls("GXLoadPosMtxImm"), 0u);
    EXPECT_FALSE(eVideoPlatform::s_rstate.lighting);
    // (1.2, 0.4, 0.6) limited to 1.0, alpha 0.
    EXPECT_EQ(eVideoPlatform::s_rstate.lightColor.GetColor(), 0x00FF6699u);
    // With lighting off the sum goes to the light colour alone, so the earlier ambient colour has
    // to survive.
    EXPECT_EQ(eVideoPlatform::s_rstate.ambientColor, ambientBefore);
}

TEST_F(ModelMtlCommonDynamicTest, LightingSplitsTheLightBetweenTheFixedLightAndTheAmbient)
{
    m_camera.m_ambientColor = mVec3(0.5f, 0.5f, 0.5f);
    // The fixed light gets 0.4 * 255 = 102, which is 0x66 in each colour channel.
    Apply(eModelMtl::kDynamicLighting, eColor(0xFFFFFFFFu));
    EXPECT_TRUE(eVideoPlatform::s_rstate.lighting);
    // 40% of white is the light; 0.5 + 60% = 1.1 is limited to full ambient.
    EXPECT_EQ(eVideoPlatform::s_rstate.lightColor.GetColor(), 0xFF666666u);
    EXPECT_EQ(eVideoPlatform::s_rstate.ambientColor.GetColor(), 0x00FFFFFFu);
    // Light 0 shines along (0, -0.7071, -0.7071) from far away: its position lies far up the opposite way.
    const GXLightObj& light = gx::GetState().lights[0];
    EXPECT_EQ(light.pos[0], 0.0f);
    // The hardware light has a position, so a direction is imitated by distance: -0.7071 * -100000
    // = 70710. The identity view leaves these numbers as they are.
    EXPECT_EQ(light.pos[1], -0.7071f * -100000.0f);
    EXPECT_EQ(light.pos[2], -0.7071f * -100000.0f);

    // A black light leaves the camera's ambient alone.
    Apply(eModelMtl::kDynamicLighting, eColor(0xFF000000u));
    EXPECT_EQ(eVideoPlatform::s_rstate.lightColor.GetColor(), 0xFF000000u);
    // The camera's 0.5 * 255 = 127.5 is cut to 127, or 0x7F.
    EXPECT_EQ(eVideoPlatform::s_rstate.ambientColor.GetColor(), 0x007F7F7Fu);
}

TEST_F(ModelMtlCommonDynamicTest, TheTransformScalesTheAxesTheGeometryAsksForAndCentresOnTheCamera)
{
    m_frame.origin = mVec3(1.0f, 2.0f, 3.0f);
    // An axis whose flag is set gets 0.5 * 2 = 1; the others get the position scale of 0.5 alone.
    m_geom.m_fScale = 2.0f;
    // None of these values occurs in the frame's origin, so the result tells which of the two
    // places was used.
    m_camera.m_cameraToWorld.origin = mVec3(10.0f, 20.0f, 30.0f);
    const struct
    {
        unsigned char geomFlags;
        float scale[3];
        float origin[3];
    } cases[] = {
        {eGeom::kGeomScaleX | eGeom::kGeomScaleY | eGeom::kGeomScaleZ, {1.0f, 1.0f, 1.0f}, {1.0f, 2.0f, 3.0f}},
        {eGeom::kGeomScaleX | eGeom::kGeomScaleY, {1.0f, 1.0f, 0.5f}, {1.0f, 2.0f, 3.0f}},
        {eGeom::kGeomCameraCentred | eGeom::kGeomScaleZ, {0.5f, 0.5f, 1.0f}, {10.0f, 20.0f, 30.0f}},
    };
    for (const auto& c : cases) {
        m_geom.m_nGeomFlags = c.geomFlags;
        Apply(eModelMtl::kDynamicTransform, eColor(0xFFFFFFFFu), 0.5f);
        // View and rotation are the identity, so the scales stand on the diagonal and the origin
        // in the last column.
        const gx::Matrix& m = gx::GetState().posMtx[0];
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_EQ(m.m[axis][axis], c.scale[axis]) << int(c.geomFlags) << " axis " << axis;
            EXPECT_EQ(m.m[axis][3], c.origin[axis]) << int(c.geomFlags) << " axis " << axis;
        }
    }
    // The log is not cleared between the cases, so this is one load for each.
    EXPECT_EQ(gx::CountCalls("GXLoadPosMtxImm"), 3u);
}

TEST_F(ModelMtlCommonDynamicTest, TheMaterialColourFadesWithTheOpacity)
{
    // Only the alpha is scaled, and the result is cut: 255 * 0.25 = 63.75 gives 0x3F, and 128 *
    // 0.5 = 64 gives 0x40.
    const struct
    {
        unsigned int colour;
        float opacity;
        unsigned int want;
    } cases[] = {
        {0xFFFFFFFFu, 0.25f, 0x3FFFFFFFu},
        {0xFF102030u, 1.0f, 0xFF102030u},
        {0x80102030u, 0.5f, 0x40102030u},
        {0xFF102030u, 0.0f, 0x00102030u},
    };
    for (const auto& c : cases) {
        m_material->m_color = eColor(c.colour);
        m_info.m_fOpacity = c.opacity;
        // No option bit is set, so the fade does not depend on one.
        Apply(0);
        EXPECT_EQ(eVideoPlatform::s_rstate.materialColor.GetColor(), c.want) << std::hex << c.colour;
    }
}
