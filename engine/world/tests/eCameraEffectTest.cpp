// Camera effects: their records and layers, the manager's cull into the draw bins (strength, order, layers
// and the lists it refuses), and the effect geometry's quad over the pixel model.

#include "core/objects/cManager.h"
#include "core/system/cByteOrder.h"
#include "engine/render/tests/RenderTestSupport.h"
#include "engine/render/tests/SpriteMtlDouble.h"
#include "engine/render/texture/eRenderTarget.h"
#include "engine/render/video/eDynamicVertChunk.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/camera/eCameraEffect.h"
#include "engine/world/scene/eCameraBins.h"
#include "engine/world/tests/WorldDataFixture.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using snowtools::ChunkFileWriter;
namespace gx = platform::gx;

namespace {

// A layer block: the draw layer, a null material handle, and in version 4 the screen-space flag.
void WriteLayer(ChunkFileWriter& w, uint32_t version, int32_t layer, bool screenSpace)
{
    // 43 is the type id of eCameraEffectLayer, by which the reader picks the class to create.
    w.BeginObject(43, version);
    w.S32(layer);
    w.S16(-1);
    w.S16(1);
    // Below version 4 the screenSpace argument has no effect, so a caller can ask for true and
    // expect the layer to read back false.
    if (version >= 4) {
        w.Bool(screenSpace);
    }
    w.EndBlock();
}

// A whole effect file whose layers are written by layers.
template <class F> ChunkFileWriter EffectFile(uint32_t version, F layers)
{
    ChunkFileWriter w;
    w.Header();
    w.BeginBlock(version);
    WriteObjectPart(w, "Blur");
    // The callback writes the whole layer array, the element count first and then one object per
    // element; nothing here checks that the two agree.
    layers(w);
    // The three flags are m_bMaterialOnly, m_bNeedsLayerContent and m_bMotionWeighted. Alternating
    // values make a swap of neighbours visible.
    w.Bool(true);
    w.Bool(false);
    w.Bool(true);
    // Minimum weight, maximum weight, full speed and full angular speed, in that order and all
    // different.
    w.F32(0.2f);
    w.F32(0.9f);
    w.F32(12.0f);
    w.F32(45.0f);
    w.EndBlock();
    // A marker behind the block. Reading it next proves that the reader left the file exactly at
    // the end of the effect, also after a failure.
    w.U32(0xC0FFEE00u);
    return w;
}

// Objects registered with the instance manager, so that handles reach them.
template <class T> T* Live(std::vector<std::unique_ptr<cBase>>& keep, T* object)
{
    EXPECT_TRUE(cManager::Add(object));
    // From here keep owns the object, and the returned pointer is good until keep is cleared.
    keep.emplace_back(object);
    return object;
}

// Gives each test a live effect with two layers: index 0 on draw layer 3 with a plain material,
// index 1 on draw layer 5 with an additive one. The expected flags, counts and sort orders below
// build on this pair. Objects made through Live belong to m_keep, and the static render flags are
// saved and put back because a test changes them.
class CameraEffectTest : public WorldDataTest
{
protected:
    void SetUp() override
    {
        WorldDataTest::SetUp();
        m_renderFlags = eCamera::s_nRenderFlags;
        m_effect = Live(m_keep, new eCameraEffect(nullptr));
        m_plain = Live(m_keep, new tSpriteMtl);
        m_additive = Live(m_keep, new tSpriteMtl);
        // The additive blend mode is what sets the 0x20 bit in the flags of this layer's draw
        // records.
        m_additive->m_blendMode = eMaterial::kBlendModeAdditive;
        AddLayer(m_effect, 3, m_plain);
        AddLayer(m_effect, 5, m_additive);
    }
    void TearDown() override
    {
        eCamera::s_nRenderFlags = m_renderFlags;
        // The static may still point at a material that m_keep is about to delete, so it is
        // cleared first.
        eMaterial::s_pLastMaterial = nullptr;
        m_keep.clear();
    }

    // Appends one layer to the effect and returns it. A null material leaves the layer's handle at
    // its default, which gives a layer that Cull passes over.
    static eCameraEffectLayer* AddLayer(eCameraEffect* effect, int layer, const eMaterial* material)
    {
        const int n = effect->m_layers.GetSize();
        EXPECT_TRUE(effect->m_layers.SetSize(n + 1));
        // New returns a base pointer; the cast is valid because this factory creates a layer. The
        // effect is passed as owner, as it is when layers come from a file.
        auto* l = static_cast<eCameraEffectLayer*>(eCameraEffectLayer::New(nullptr, effect));
        l->m_nLayer = layer;
        if (material != nullptr) {
            l->m_material = cHandleT<eMaterial>(material);
        }
        effect->m_layers[n] = l;
        return l;
    }

    unsigned int m_renderFlags = 0;
    std::vector<std::unique_ptr<cBase>> m_keep;
    eCameraEffect* m_effect = nullptr;
    tSpriteMtl* m_plain = nullptr;
    tSpriteMtl* m_additive = nullptr;
};

} // namespace

TEST_F(CameraEffectTest, EffectAndLayerBlocksReadTheirVersions)
{
    // Three elements: an older layer that asks for the screen-space flag but cannot store it, an
    // empty slot, and a current layer. The empty one keeps its index, so the last must land at 2.
    ChunkFileWriter w = EffectFile(4, [](ChunkFileWriter& f) {
        f.U32(3);
        WriteLayer(f, 3, 6, true);
        f.NoObject();
        WriteLayer(f, 4, 1, true);
    });
    cFile file;
    Open(w, &file);
    eCameraEffect effect(nullptr);
    ASSERT_TRUE(effect.Read(file, nullptr));
    uint32_t marker = 0;
    ASSERT_TRUE(file.Read(marker));
    EXPECT_EQ(marker, 0xC0FFEE00u);
    ASSERT_EQ(effect.m_layers.GetSize(), 3);
    // A version-3 layer has no screen-space flag.
    EXPECT_EQ(effect.m_layers[0]->m_nLayer, 6);
    EXPECT_FALSE(effect.m_layers[0]->m_bScreenSpaceUV);
    EXPECT_EQ(effect.m_layers[1], nullptr);
    EXPECT_EQ(effect.m_layers[2]->m_nLayer, 1);
    EXPECT_TRUE(effect.m_layers[2]->m_bScreenSpaceUV);
    EXPECT_EQ(effect.m_layers[2]->GetOwner(), &effect);
    EXPECT_TRUE(effect.m_bMaterialOnly);
    EXPECT_FALSE(effect.m_bNeedsLayerContent);
    EXPECT_TRUE(effect.m_bMotionWeighted);
    EXPECT_EQ(effect.m_fMinWeight, 0.2f);
    EXPECT_EQ(effect.m_fMaxWeight, 0.9f);
    EXPECT_EQ(effect.m_fFullSpeed, 12.0f);
    EXPECT_EQ(effect.m_fFullAngularSpeed, 45.0f);
    EXPECT_EQ(effect.m_geom.GetOwner(), &effect);

    // Copies are deep.
    eCameraEffect copy(nullptr);
    copy.AssignCopy(&effect);
    ASSERT_EQ(copy.m_layers.GetSize(), 3);
    // With shared pointers two effects would hold the same layer, and the layer could name only
    // one of them as its owner.
    EXPECT_NE(copy.m_layers[2], effect.m_layers[2]);
    EXPECT_EQ(copy.m_layers[2]->GetOwner(), &copy);
    EXPECT_TRUE(copy.m_layers[2]->m_bScreenSpaceUV);
    EXPECT_EQ(copy.m_fFullAngularSpeed, 45.0f);

    // An effect of another version fails; a layer of another version costs only itself. Both leave the
    // file after their block.
    const struct
    {
        uint32_t effectVersion;
        uint32_t layerVersion;
    } bad[] = {{4, 5}, {4, 2}, {3, 4}, {5, 4}};
    // The rows with effect version 4 must succeed although their layer is refused; the rows with
    // effect versions 3 and 5 must fail although their layer is fine. The marker has to be
    // readable in all four.
    for (const auto& row : bad) {
        ChunkFileWriter b = EffectFile(row.effectVersion, [&](ChunkFileWriter& f) {
            f.U32(1);
            WriteLayer(f, row.layerVersion, 2, false);
        });
        cFile badFile;
        Open(b, &badFile);
        eCameraEffect failed(nullptr);
        EXPECT_EQ(failed.Read(badFile, nullptr), row.effectVersion == 4) << row.effectVersion << " " << row.layerVersion;
        ASSERT_TRUE(badFile.Read(marker));
        EXPECT_EQ(marker, 0xC0FFEE00u);
    }
    EXPECT_EQ(eCameraEffectLayer::Type()->GetTypeId(), 43u);
    EXPECT_EQ(eCameraEffectGeom::Type()->GetTypeId(), 441u);
    EXPECT_EQ(eCameraEffectGeom::Type()->GetParentType(), eGeom::Type());
}

// The effect geometry's record is a block of its own around the geometry's: both are read and the file
// is left after the outer one; another version is skipped whole.
TEST_F(CameraEffectTest, GeomRecordWrapsTheGeometryBlock)
{
    // Version 1 is accepted and version 2 refused, with the same nested blocks in both cases.
    for (const uint32_t version : {1u, 2u}) {
        ChunkFileWriter w;
        w.Header();
        w.BeginBlock(version);
        // The inner block is empty and has a version of its own, separate from the outer one.
        w.BeginBlock(1);
        w.EndBlock();
        w.EndBlock();
        w.U32(0xC0FFEE01u);
        cFile file;
        Open(w, &file);
        eCameraEffectGeom geom(nullptr);
        EXPECT_EQ(geom.Read(file, nullptr), version == 1) << version;
        uint32_t marker = 0;
        ASSERT_TRUE(file.Read(marker));
        EXPECT_EQ(marker, 0xC0FFEE01u) << version;
    }
}

// Data may put any class in a layer slot: such an element is deleted and the slot left empty, the
// layers around it kept.
TEST_F(CameraEffectTest, ALayerSlotHoldingAnotherClassIsEmptied)
{
    ChunkFileWriter w = EffectFile(4, [](ChunkFileWriter& f) {
        f.U32(3);
        WriteLayer(f, 4, 2, false);
        // A whole camera effect (no layers) where a layer belongs.
        f.BeginObject(97, 4);
        // The body has the same shape as in EffectFile: object part, layer count, three flags,
        // four floats. Being complete, it is turned away for its class and not for its content.
        WriteObjectPart(f, "Inner");
        f.U32(0);
        f.Bool(false);
        f.Bool(false);
        f.Bool(false);
        for (int i = 0; i < 4; ++i) {
            f.F32(1.0f);
        }
        f.EndBlock();
        WriteLayer(f, 4, 5, true);
    });
    cFile file;
    Open(w, &file);
    eCameraEffect effect(nullptr);
    ASSERT_TRUE(effect.Read(file, nullptr));
    ASSERT_EQ(effect.m_layers.GetSize(), 3);
    EXPECT_EQ(effect.m_layers[0]->m_nLayer, 2);
    EXPECT_EQ(effect.m_layers[1], nullptr);
    EXPECT_EQ(effect.m_layers[2]->m_nLayer, 5);
    // This is the last field of the outer effect, so a correct value shows that reading stayed in
    // step after the odd element.
    EXPECT_EQ(effect.m_fFullAngularSpeed, 45.0f);
}

TEST_F(CameraEffectTest, MotionWeightingTakesTheStrongerOfSpeedAndTurning)
{
    // The factor runs from the minimum to the maximum weight with the larger of speed / full speed
    // and turning / full turning, capped at 1. The rows fit full values of 10 and 30, which the
    // effect has without being told: speed 5 gives 0.2 + 0.8 x 0.5 = 0.6, and turning 15 gives the
    // same.
    m_effect->m_bMotionWeighted = true;
    m_effect->m_fMinWeight = 0.2f;
    m_effect->m_fMaxWeight = 1.0f;
    const struct
    {
        float speed;
        float angular;
        float factor;
    } rows[] = {{0.0f, 0.0f, 0.2f}, {5.0f, 0.0f, 0.6f}, {0.0f, 30.0f, 1.0f},
                {5.0f, 45.0f, 1.0f}, {20.0f, 0.0f, 1.0f}, {0.0f, 15.0f, 0.6f}};
    eCamera camera;
    for (const auto& row : rows) {
        // (0.6, 0, 0.8) has length 1, so the velocity's length is row.speed while no single
        // component equals it.
        camera.m_velocity.Set(row.speed * 0.6f, 0.0f, row.speed * 0.8f);
        camera.m_fAngularSpeed = row.angular;
        EXPECT_NEAR(eCameraEffectMgr::GetMotionFactor(*m_effect, camera), row.factor, 1e-6f)
            << row.speed << " " << row.angular;
    }
    // The camera still turns at the last row's 15, which would give 0.6; without motion weighting
    // the factor is 1.0.
    m_effect->m_bMotionWeighted = false;
    EXPECT_EQ(eCameraEffectMgr::GetMotionFactor(*m_effect, camera), 1.0f);
}

TEST_F(CameraEffectTest, CullAddsARecordPerLayerWithStrengthKeyAndTheBinCamera)
{
    eCamera camera;
    eCameraBins bins(0x81, nullptr);
    bins.m_nCurrentBin = 1;
    // The draw records must point to the camera returned here, not to the local one that Cull is
    // given.
    const eCamera* binCamera = bins.AddBinCamera(camera);
    camera.m_effects.EnableEffect(2, true, 0, cHandleT<eCameraEffect>(m_effect));
    // Strength is stored in a byte: 0.5 x 255 = 127.5 is cut to 127, while the permanent effect
    // gets the full 255.
    camera.m_effects.m_slots[2].m_fWeight = 0.5f;
    camera.m_effects.m_permanent[1] = cHandleT<eCameraEffect>(m_effect);
    // A slot whose effect is gone and a layer without a material are skipped.
    camera.m_effects.EnableEffect(6, true, 0, cHandleT<eCameraEffect>(cHandle(0x7FFF0001u)));
    // This third layer has no material, so each of the two live entries still yields two records,
    // four in all.
    AddLayer(m_effect, 2, nullptr);

    camera.m_effects.Cull(0, camera, &bins);
    ASSERT_EQ(bins.GetCount(), 4);
    // The flags hold 0x100, the draw layer from bit 9 up and 0x20 for additive blending: layer 3
    // gives 0x700, layer 5 gives 0xB20. The key has the effect's rank in its high byte and the
    // layer's index in the low one. Permanent effect 1 ranks as 1 and slot 2 as 6, four above its
    // number. Slots are added before permanent effects, so the rows start with rank 6.
    const struct
    {
        unsigned short flags;
        unsigned char intensity;
        unsigned short key;
        const tSpriteMtl* material;
    } expected[] = {{0x100 | 3 << 9, 127, (6 << 8) | 0, m_plain},
                    {0x100 | 5 << 9 | 0x20, 127, (6 << 8) | 1, m_additive},
                    {0x100 | 3 << 9, 255, (1 << 8) | 0, m_plain},
                    {0x100 | 5 << 9 | 0x20, 255, (1 << 8) | 1, m_additive}};
    for (int i = 0; i < 4; ++i) {
        const eDrawInfo& info = bins.GetDrawInfo(i);
        EXPECT_EQ(info.m_nFlags, expected[i].flags) << i;
        EXPECT_EQ(info.m_nIntensity, expected[i].intensity) << i;
        EXPECT_EQ(info.m_nTextureKey, expected[i].key) << i;
        EXPECT_EQ(info.m_pMaterial, expected[i].material) << i;
        // All layers of an effect share its one geometry; m_nSubObject tells it which layer to
        // draw.
        EXPECT_EQ(info.m_pGeom, &m_effect->m_geom) << i;
        EXPECT_EQ(info.m_pCamera, binCamera) << i;
        EXPECT_EQ(info.m_nSubObject, i % 2) << i;
        EXPECT_EQ(info.m_nBin, 1) << i;
        EXPECT_EQ(info.m_nSequence, i + 1) << i;
        EXPECT_EQ(info.m_nDepthKey, 0) << i;
        EXPECT_EQ(info.m_fOpacity, 1.0f) << i;
    }
    EXPECT_EQ(bins.GetBinCount(3, 1), 2);
    EXPECT_EQ(bins.GetBinCount(5, 1), 2);
    // Sorted, the permanent effect's layers come before the slot's, each effect in layer order.
    bins.Sort();
    // Draw layer outranks the key. The keys come out as 256, 1536, 257, 1537: both records of draw
    // layer 3 first, then both of layer 5, and the lower key first within each.
    EXPECT_EQ(bins.GetDrawInfo(0).m_nTextureKey, (1 << 8) | 0);
    EXPECT_EQ(bins.GetDrawInfo(1).m_nTextureKey, (6 << 8) | 0);
    EXPECT_EQ(bins.GetDrawInfo(2).m_nTextureKey, (1 << 8) | 1);
    EXPECT_EQ(bins.GetDrawInfo(3).m_nTextureKey, (6 << 8) | 1);
}

TEST_F(CameraEffectTest, CullAddsNothingWhenEffectsAreOffOrTheListHasNoBinCameraForTheCamera)
{
    eCamera camera;
    eCamera other;
    camera.m_effects.m_permanent[0] = cHandleT<eCameraEffect>(m_effect);
    {
        eCameraBins bins(0x81, nullptr);
        // The list knows a different camera, so there is nothing the records could point to and
        // Cull adds none.
        bins.AddBinCamera(other);
        camera.m_effects.Cull(0, camera, &bins);
        EXPECT_EQ(bins.GetCount(), 0);
    }
    {
        eCameraBins bins(0x81, nullptr);
        bins.AddBinCamera(camera);
        // Clears just the camera-effect bit and leaves the other render flags alone.
        eCamera::s_nRenderFlags &= ~static_cast<unsigned int>(eCamera::kRenderCameraEffects);
        camera.m_effects.Cull(0, camera, &bins);
        EXPECT_EQ(bins.GetCount(), 0);
        eCamera::s_nRenderFlags |= eCamera::kRenderCameraEffects;
        // Same camera and same list as before: the two records that now appear show that the flag
        // alone held them back.
        camera.m_effects.Cull(0, camera, &bins);
        EXPECT_EQ(bins.GetCount(), 2);
    }
}

TEST_F(CameraEffectTest, LayersNeedingContentAndLayersOutsideTheTable)
{
    eCamera camera;
    camera.m_effects.m_permanent[0] = cHandleT<eCameraEffect>(m_effect);
    m_effect->m_bNeedsLayerContent = true;
    {
        // Layer 3 of bin 0 holds a record, layer 5 none: only the first layer is added.
        eCameraBins bins(0x81, nullptr);
        bins.AddBinCamera(camera);
        // Puts one record on draw layer 3 of bin 0, which is the content the first effect layer
        // needs.
        bins.AddLayerDrawInfo(3, 0);
        camera.m_effects.Cull(0, camera, &bins);
        // The seeded record plus one from the effect; the record at index 1 is the effect's layer
        // 0.
        ASSERT_EQ(bins.GetCount(), 2);
        EXPECT_EQ(bins.GetDrawInfo(1).m_nSubObject, 0);
        // In another bin layer 3 is empty.
        bins.m_nCurrentBin = 2;
        camera.m_effects.Cull(0, camera, &bins);
        EXPECT_EQ(bins.GetCount(), 2);
    }
    // Draw layers from data beyond the seven rows, and bins beyond the five columns, are neither read nor
    // counted: with content needed they are skipped, without they are drawn and counted nowhere.
    m_effect->m_layers[0]->m_nLayer = 9;
    m_effect->m_layers[1]->m_nLayer = -1;
    for (const bool needsContent : {true, false}) {
        m_effect->m_bNeedsLayerContent = needsContent;
        // Bin 0 is a valid column and 7 is not, so the bad layer numbers are tried with a good and
        // with a bad bin.
        for (const unsigned char bin : {0, 7}) {
            eCameraBins bins(0x81, nullptr);
            bins.AddBinCamera(camera);
            bins.m_nCurrentBin = bin;
            camera.m_effects.Cull(0, camera, &bins);
            EXPECT_EQ(bins.GetCount(), needsContent ? 0 : 2) << int(bin);
            // The whole table is summed, so a count that landed in the wrong cell would be found
            // as well.
            int counted = 0;
            for (int layer = 0; layer < eCameraBins::kNumLayers; ++layer) {
                for (int column = 0; column < eCameraBins::kNumBins; ++column) {
                    counted += bins.GetBinCount(layer, column);
                }
            }
            EXPECT_EQ(counted, 0) << int(bin);
            EXPECT_EQ(bins.GetBinCount(9, bin), 0);
            EXPECT_EQ(bins.GetBinCount(-1, bin), 0);
            if (!needsContent) {
                // The flags keep seven bits of the draw layer: 9 gives 0x1300, while -1 becomes
                // 0x7F and, with the additive bit, gives 0xFF20.
                EXPECT_EQ(bins.GetDrawInfo(0).m_nFlags, 0x100 | (9 & 0x7F) << 9);
                EXPECT_EQ(bins.GetDrawInfo(1).m_nFlags, (0x100 | 0x7F << 9 | 0x20) & 0xFFFF);
            }
        }
    }
    // A full list takes no more.
    m_effect->m_bNeedsLayerContent = false;
    auto bins = std::make_unique<eCameraBins>(0x81, nullptr);
    bins->AddBinCamera(camera);
    // Fills the list until one place is free. The effect has two layers, so its first takes the
    // last place and its second must be dropped.
    while (bins->GetCount() < eCameraBins::kMaxDrawInfos - 1) {
        bins->AddLayerDrawInfo(2, 0);
    }
    camera.m_effects.Cull(0, camera, bins.get());
    EXPECT_EQ(bins->GetCount(), eCameraBins::kMaxDrawInfos);
    EXPECT_EQ(bins->GetDrawInfo(eCameraBins::kMaxDrawInfos - 1).m_pGeom, &m_effect->m_geom);
}

namespace {

// A started device with display lists; the frame black; the virtual screen 640 x 480.
class CameraEffectDrawTest : public CameraEffectTest
{
protected:
    void SetUp() override
    {
        CameraEffectTest::SetUp();
        m_device = std::make_unique<ScopedVideoDevice>(4000);
        ASSERT_TRUE(m_device->Ok());
        // Viewport and scissor are statics that outlive a test, so they are emptied before the
        // full-screen viewport is set from the screen size.
        eVideoPlatform::s_viewport = eViewport{};
        eVideoPlatform::s_scissor = eViewport{};
        eVideo::SetViewport(nullptr);
        int w = 0;
        int h = 0;
        eVideo::GetMaxWidthHeight(&w, &h);
        eVideo::SetFullscreenViewport(eViewport{0, 0, w, h});
        m_camera.Reset();
        gx::FillColor(0, 0, gx::kEfbWidth, gx::kEfbHeight, GXColor{0, 0, 0, 255});
        gx::ClearLog();
    }
    void TearDown() override
    {
        // The device goes first, while the materials, textures and effects in m_keep still exist;
        // the base class deletes those afterwards.
        m_device.reset();
        CameraEffectTest::TearDown();
    }

    // The last block written to the current display list, seen as count vertices.
    static const unsigned char* LastVertices(int count)
    {
        const eDisplayList* list = eDisplayList::GetCurrent();
        // m_pCurrent stands just behind the block, so going back by its size finds its start, and
        // the vertices begin 4 bytes in. This holds as long as count is the number of vertices
        // last written.
        return list->m_pCurrent - eDynamicVertChunk::GetBlockSize(count) + 4;
    }

    std::unique_ptr<ScopedVideoDevice> m_device;
    eCamera m_camera;
};

} // namespace

TEST_F(CameraEffectDrawTest, AnAlphaBlendedWhiteLayerAtHalfWeightDrawsMidGreyOverBlack)
{
    // Blend mode 1 blends by alpha and makes the bins draw the record with blending on.
    tSpriteMtl* white = Live(m_keep, new tSpriteMtl);
    white->m_blendMode = eMaterial::kBlendModeAlpha2;
    // With a white texture the colour on screen depends on the tint and the blending alone.
    white->m_textures[0] = cHandleT<eTexture>(Live(m_keep, new tWhiteTexture));
    eCameraEffect* effect = Live(m_keep, new eCameraEffect(nullptr));
    AddLayer(effect, 3, white);
    m_camera.m_effects.EnableEffect(0, true, 0, cHandleT<eCameraEffect>(effect));
    // Half weight becomes intensity 127, or 0x7F, which reaches the material as the alpha byte of
    // an otherwise white tint.
    m_camera.m_effects.m_slots[0].m_fWeight = 0.5f;
    const unsigned int stamp = eRenderTarget::s_nMagicNum;

    eCameraBins bins(0x81, nullptr);
    bins.AddBinCamera(m_camera);
    m_camera.m_effects.Cull(0, m_camera, &bins);
    ASSERT_EQ(bins.GetCount(), 1);
    bins.Draw(true);
    EXPECT_EQ(white->m_lastTint, eColor(0x7FFFFFFFu));
    EXPECT_EQ(white->m_fLastOpacity, 1.0f);
    // The first and last points lie near opposite corners, so the quad has to cover the screen and
    // not just its middle.
    for (const auto& p : {std::pair{0, 0}, std::pair{320, 200}, std::pair{639, 447}}) {
        const GXColor c = gx::ReadColor(p.first, p.second);
        // White at alpha 127 / 255 over black gives 127; one step is allowed for rounding in the
        // blend.
        EXPECT_NEAR(c.r, 127, 1) << p.first << ", " << p.second;
        EXPECT_NEAR(c.g, 127, 1);
        EXPECT_NEAR(c.b, 127, 1);
    }
    // After the quad: frame-buffer copies are stale and the material is forgotten.
    EXPECT_EQ(eRenderTarget::s_nMagicNum, stamp + 1);
    EXPECT_EQ(eMaterial::s_pLastMaterial, nullptr);
    EXPECT_EQ(white->m_nUnapplies, 1);
}

TEST_F(CameraEffectDrawTest, TheQuadCoversTheViewportAndScreenSpaceLayersTakeTheirPartOfTheTexture)
{
    // The left half of the screen.
    int w = 0;
    int h = 0;
    eVideo::GetMaxWidthHeight(&w, &h);
    const eViewport half{0, 0, w / 2, h};
    m_camera.SetViewport(&half, true);
    // The right camera starts as a copy of the left one, so the two differ by their viewport.
    eCamera right = m_camera;
    const eViewport rightHalf{w / 2, 0, w / 2, h};
    right.SetViewport(&rightHalf, true);
    eCameraBins bins(0x81, nullptr);
    const eCamera* binCamera = bins.AddBinCamera(m_camera);
    const eCamera* rightCamera = bins.AddBinCamera(right);

    // st holds s0, t0, s1, t1. A plain layer stretches the whole texture over the viewport. A
    // screen-space layer takes the part that lies under it: s from 0 to 0.5 for the left half,
    // from 0.5 to 1 for the right, and all of t because both are full height.
    const struct
    {
        const eCamera* camera;
        bool screenSpace;
        float st[4];
    } rows[] = {{binCamera, false, {0.0f, 0.0f, 1.0f, 1.0f}},
                {binCamera, true, {0.0f, 0.0f, 0.5f, 1.0f}},
                {rightCamera, true, {0.5f, 0.0f, 1.0f, 1.0f}}};
    for (const auto& row : rows) {
        m_effect->m_layers[0]->m_bScreenSpaceUV = row.screenSpace;
        // The record is filled by hand instead of through Cull, so the geometry is drawn alone
        // with known values. Sub-object 0 selects the layer whose flag was just set.
        eDrawInfo info{};
        info.m_pMaterial = m_plain;
        info.m_pCamera = row.camera;
        info.m_nIntensity = 255;
        info.m_fOpacity = 1.0f;
        info.m_nSubObject = 0;
        gx::ClearLog();
        m_effect->m_geom.Draw(info);
        EXPECT_EQ(eVideoPlatform::s_viewport, row.camera->m_viewport);
        ASSERT_EQ(gx::CountCalls("GXCallDisplayList"), 1u);
        // (x0, y0) with (s0, t1), (x1, y0) with (s1, t1), (x1, y1) with (s1, t0), (x0, y1) with (s0, t0).
        const unsigned char* v = LastVertices(4);
        // Half of the viewport's width, which is itself half the screen: 640 gives 320 and then
        // 160. The height is the full one, so 480 gives 240.
        const float hw = static_cast<float>(w / 2) / 2.0f;
        const float hh = static_cast<float>(h) / 2.0f;
        const float corners[4][4] = {{-hw, -hh, row.st[0], row.st[3]},
                                     {hw, -hh, row.st[2], row.st[3]},
                                     {hw, hh, row.st[2], row.st[1]},
                                     {-hw, hh, row.st[0], row.st[1]}};
        for (int i = 0; i < 4; ++i) {
            // A vertex takes 24 bytes, stored big-endian: three position floats with the
            // horizontal at 0 and the vertical at 8, four colour bytes from 12, then s at 16 and t
            // at 20.
            const unsigned char* p = v + 24 * i;
            EXPECT_FLOAT_EQ(cLoadBEFloat(p), corners[i][0]) << i;
            EXPECT_FLOAT_EQ(cLoadBEFloat(p + 8), corners[i][1]) << i;
            EXPECT_FLOAT_EQ(cLoadBEFloat(p + 16), corners[i][2]) << i << " " << row.screenSpace;
            EXPECT_FLOAT_EQ(cLoadBEFloat(p + 20), corners[i][3]) << i << " " << row.screenSpace;
            EXPECT_EQ(p[12], 0xFF);
        }
    }
    // A material-only effect applies its material but draws no quad.
    m_effect->m_bMaterialOnly = true;
    eDrawInfo info{};
    info.m_pMaterial = m_plain;
    info.m_pCamera = binCamera;
    // Intensity and opacity travel separately: 200 turns up as the alpha 0xC8 of the tint, and 0.5
    // is handed to the material unchanged.
    info.m_nIntensity = 200;
    info.m_fOpacity = 0.5f;
    gx::ClearLog();
    // The counter is compared with its earlier value because the draws above have already raised
    // it.
    const int before = m_plain->m_nDynamic;
    m_effect->m_geom.Draw(info);
    EXPECT_EQ(gx::CountCalls("GXCallDisplayList"), 0u);
    EXPECT_EQ(m_plain->m_nDynamic, before + 1);
    EXPECT_EQ(m_plain->m_lastTint, eColor(0xC8FFFFFFu));
    EXPECT_EQ(m_plain->m_fLastOpacity, 0.5f);
}
