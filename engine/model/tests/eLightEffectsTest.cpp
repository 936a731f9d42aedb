// Shadows, projectors and dynamic lights: their template blocks, the refusals of their culls, and what their
// draws leave in the graphics state and ask of the world.

#include "EffectTestSupport.h"

#include "engine/model/eDynamicModel.h"
#include "engine/model/effects/eDynamicLight.h"
#include "engine/model/effects/eGeomCurve.h"
#include "engine/model/effects/eGeomTrail.h"
#include "engine/model/effects/eGeomWake.h"
#include "engine/model/effects/eProjector.h"
#include "engine/model/effects/eShadow.h"
#include "engine/render/texture/eRenderTarget.h"
#include "engine/render/video/eVideoPlatform.h"
#include "platform/gx/GXControl.h"
#include "tools/testsupport/LightEffectWriter.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gx = platform::gx;

namespace {

// A geometry that records every cull it gets.
class tRecorder : public eDynamicGeom
{
    SNOW_TYPE(tRecorder)
public:
    static constexpr int kTypeId = 741;
    struct Call
    {
        const eCamera* camera;
        bool fog;
        unsigned short binsMask;
        int overrideCount;
        const cHandleT<eMaterial>* overrides;
        float opacity;
        mFrustum frustum;
    };
    explicit tRecorder(cBase* owner) : eDynamicGeom(owner) { m_nCullFlags = 0xFF; }
    void Update(cTimeValue) override {}
    void AssignCopy(const cBase*) override {}
    void Draw(const eDrawInfo&) const override {}
    void Cull(unsigned int, const eCamera& camera, const mFrustum& frustum, eCameraBins* bins, unsigned int,
              int overrideCount, const cHandleT<eMaterial>* overrides, float opacity) const override
    {
        s_calls.push_back(Call{&camera, (camera.m_nFlags & eCamera::kFlagFog) != 0, bins->GetGeomCullFlags(),
                               overrideCount, overrides, opacity, frustum});
    }
    static std::vector<Call> s_calls;
};

// The same, as a second class: the caster pass must leave it out.
class tOtherRecorder : public tRecorder
{
    SNOW_TYPE(tOtherRecorder)
public:
    static constexpr int kTypeId = 740;
    explicit tOtherRecorder(cBase* owner) : tRecorder(owner) {}
};

std::vector<tRecorder::Call> tRecorder::s_calls;

} // namespace

SNOW_DEFINE_TYPE(tRecorder, eDynamicGeom, tRecorder::kTypeId)
SNOW_DEFINE_TYPE(tOtherRecorder, tRecorder, tOtherRecorder::kTypeId)

namespace {

class LightEffectsTest : public EffectFixture
{
protected:
    void SetUp() override
    {
        EffectFixture::SetUp();
        tRecorder::Type();
        tOtherRecorder::Type();
        tRecorder::s_calls.clear();
        m_savedFlags = eCamera::s_nRenderFlags;
        eCamera::s_nRenderFlags = 0xFFFF1FFFu;
        m_camera.m_pWorld = &m_world;
        m_camera.m_nFlags |= eCamera::kFlagFog;
    }
    void TearDown() override
    {
        for (tRecorder* r : m_recorders) {
            r->SetGeomFlagsOnOff(0, eGeom::kGeomActive);
        }
        eCamera::s_nRenderFlags = m_savedFlags;
        EffectFixture::TearDown();
        for (tRecorder* r : m_recorders) {
            delete r;
        }
    }

    template <class T, class D, class W> bool ReadBlock(const D& d, W write, T* t) { return ReadRecord(write, d, t); }

    // A recording geometry in the world (filed as unplaced) at the point with the radius.
    template <class R = tRecorder> R* Recorder(float x, float y, float z, float radius)
    {
        R* r = new R(nullptr);
        m_recorders.push_back(r);
        r->m_pTemplate = &m_anyTemplate;
        r->m_fRadius = radius;
        r->m_pWorld = &m_world;
        MoveTo(r, x, y, z);
        r->SetGeomFlagsOnOff(eGeom::kGeomActive, 0);
        return r;
    }

    // A draw record for the geometry as its cull would make it.
    eDrawInfo Info(const eGeom* geom, float opacity) const
    {
        eDrawInfo info{};
        info.m_pGeom = geom;
        info.m_pCamera = &m_camera;
        info.m_fOpacity = opacity;
        return info;
    }

    // The calls made with override materials (the receiver and light passes).
    static std::vector<tRecorder::Call> OverrideCalls()
    {
        std::vector<tRecorder::Call> out;
        for (const auto& c : tRecorder::s_calls) {
            if (c.overrideCount != 0) {
                out.push_back(c);
            }
        }
        return out;
    }

    unsigned int m_savedFlags = 0;
    eDynamicLightTemplate m_anyTemplate{nullptr};
    std::vector<tRecorder*> m_recorders;
};

TEST_F(LightEffectsTest, TypesAreCreatableUnderTheirIdsAndNameTheirInstances)
{
    const struct
    {
        int templateId;
        const cType* templateType;
        int instanceId;
        const cType* instanceType;
    } rows[] = {{87, eShadowTemplate::Type(), 86, eShadow::Type()},
                {89, eProjectorTemplate::Type(), 88, eProjector::Type()},
                {91, eDynamicLightTemplate::Type(), 90, eDynamicLight::Type()}};
    for (const auto& row : rows) {
        ASSERT_EQ(cType::FromId(row.templateId), row.templateType);
        ASSERT_EQ(cType::FromId(row.instanceId), row.instanceType);
        cBase* t = row.templateType->GetNewFunc()(nullptr, nullptr);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(static_cast<eGeomTemplate*>(t)->GetInstanceType(), row.instanceType);
        cBase* g = row.instanceType->GetNewFunc()(nullptr, nullptr);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->GetType(), row.instanceType);
        delete g;
        delete t;
    }
    EXPECT_EQ(eShadow(nullptr).GetDynamicGeomFlags(), eDynamicGeom::kDynMoved | eDynamicGeom::kDynPositionOnly);
    EXPECT_EQ(eProjector(nullptr).GetDynamicGeomFlags(), eDynamicGeom::kDynMoved);
    EXPECT_EQ(eDynamicLight(nullptr).GetDynamicGeomFlags(), eDynamicGeom::kDynMoved);
}

TEST_F(LightEffectsTest, TemplatesReadTheirBlocksAndSkipOtherVersions)
{
    // Templates live in the pool their references load into, as the factories make them.
    eShadowTemplate& shadow = *new (&m_pool) eShadowTemplate(nullptr);
    m_owned.push_back(&shadow);
    EXPECT_TRUE(shadow.m_bRenderCaster);
    EXPECT_FLOAT_EQ(shadow.m_fFadeDistance, 20.0f);
    EXPECT_FLOAT_EQ(shadow.m_fFar, 4.0f);
    snowtools::ShadowTemplateData sd;
    sd.renderCaster = false;
    sd.casterMaterial = Ref(tTrailMtl::kTypeId, 300);
    sd.receivers = {Ref(tTrailMtl::kTypeId, 300), snowtools::RefData{}};
    sd.nearDist = 0.5f;
    sd.farDist = 6.0f;
    sd.sizeScale = 1.5f;
    ASSERT_TRUE(ReadBlock(sd, snowtools::WriteShadowTemplate, &shadow));
    EXPECT_FALSE(shadow.m_bRenderCaster);
    EXPECT_EQ(shadow.m_casterMaterial.Get(), &m_material);
    ASSERT_EQ(shadow.m_receiverMaterials.GetSize(), 2);
    EXPECT_EQ(shadow.m_receiverMaterials[0].Get(), &m_material);
    EXPECT_EQ(shadow.GetRenderTarget(), nullptr);
    EXPECT_FLOAT_EQ(shadow.m_fNear, 0.5f);
    EXPECT_FLOAT_EQ(shadow.m_fFar, 6.0f);
    EXPECT_FLOAT_EQ(shadow.m_fSizeScale, 1.5f);
    // Version 4 is not read: skipped whole, the template as it was.
    eShadowTemplate old(nullptr);
    sd.version = 4;
    EXPECT_FALSE(ReadBlock(sd, snowtools::WriteShadowTemplate, &old));
    EXPECT_TRUE(old.m_bRenderCaster);
    EXPECT_FLOAT_EQ(old.m_fFar, 4.0f);

    eProjectorTemplate projector(nullptr);
    EXPECT_FLOAT_EQ(projector.m_fFadeDistance, 20.0f);
    EXPECT_FLOAT_EQ(projector.m_fFieldOfView, 45.0f);
    snowtools::ProjectorTemplateData pd;
    pd.materials = {Ref(tTrailMtl::kTypeId, 300)};
    pd.orthographic = true;
    pd.fieldOfView = 30.0f;
    pd.width = 2.0f;
    pd.height = 3.0f;
    pd.nearDist = 0.25f;
    pd.farDist = 8.0f;
    ASSERT_TRUE(ReadBlock(pd, snowtools::WriteProjectorTemplate, &projector));
    ASSERT_EQ(projector.m_materials.GetSize(), 1);
    EXPECT_TRUE(projector.m_bOrthographic);
    EXPECT_FLOAT_EQ(projector.m_fFieldOfView, 30.0f);
    EXPECT_FLOAT_EQ(projector.m_fWidth, 2.0f);
    EXPECT_FLOAT_EQ(projector.m_fHeight, 3.0f);
    EXPECT_FLOAT_EQ(projector.m_fNear, 0.25f);
    EXPECT_FLOAT_EQ(projector.m_fFar, 8.0f);
    pd.version = 2;
    eProjectorTemplate refused(nullptr);
    EXPECT_FALSE(ReadBlock(pd, snowtools::WriteProjectorTemplate, &refused));

    eDynamicLightTemplate light(nullptr);
    EXPECT_FLOAT_EQ(light.m_fFadeDistance, 50.0f);
    snowtools::DynamicLightTemplateData ld;
    ld.materials = {Ref(tTrailMtl::kTypeId, 300), Ref(tTrailMtl::kTypeId, 300)};
    ld.radius = 5.0f;
    ASSERT_TRUE(ReadBlock(ld, snowtools::WriteDynamicLightTemplate, &light));
    EXPECT_EQ(light.m_materials.GetSize(), 2);
    EXPECT_FLOAT_EQ(light.m_fRadius, 5.0f);
    // A count larger than the block can hold is damage, not an allocation.
    snowtools::ChunkFileWriter w;
    w.Header();
    w.BeginBlock(1);
    snowtools::WriteDynamicGeomTemplatePart(w, ld.base);
    w.S32(0x10000000);
    w.EndBlock();
    w.U32(kMarker);
    cFile file;
    Open(w, &file);
    eDynamicLightTemplate damaged(nullptr);
    EXPECT_FALSE(damaged.Read(file, &m_pool));
    uint32_t marker = 0;
    EXPECT_TRUE(file.Read(marker));
    EXPECT_EQ(marker, kMarker);

    // A block that ends before its radius: the radius is not taken from what follows.
    snowtools::ChunkFileWriter cut;
    cut.Header();
    cut.BeginBlock(1);
    snowtools::WriteDynamicGeomTemplatePart(cut, ld.base);
    cut.S32(0);
    cut.EndBlock();
    cut.U32(kMarker);
    cut.F32(7.0f);
    cFile cutFile;
    Open(cut, &cutFile);
    eDynamicLightTemplate short_(nullptr);
    EXPECT_FALSE(short_.Read(cutFile, &m_pool));
    EXPECT_FLOAT_EQ(short_.m_fRadius, 1.0f);
    EXPECT_TRUE(cutFile.Read(marker));
    EXPECT_EQ(marker, kMarker);
}

// A template block that ends before its settings: they are not taken from the bytes after it, and the template
// keeps what it had.
TEST_F(LightEffectsTest, TemplatesCutShortKeepTheirSettings)
{
    const auto nullHandle = [](snowtools::ChunkFileWriter& w) {
        w.S16(-1);
        w.S16(0);
    };
    const struct
    {
        const char* what;
        unsigned int version;
        // What the block holds after the dynamic template part.
        std::function<void(snowtools::ChunkFileWriter&)> held;
        // A fresh template and the setting to watch.
        std::function<cBase*()> make;
        std::function<float(const cBase*)> setting;
    } rows[] = {
        {"trail", 2, nullHandle, [] { return new eGeomTrailTemplate(nullptr); },
         [](const cBase* t) { return static_cast<const eGeomTrailTemplate*>(t)->m_fWidth; }},
        {"wake", 2,
         [&](snowtools::ChunkFileWriter& w) {
             w.S32(8);
             nullHandle(w);
         },
         [] { return new eGeomWakeTemplate(nullptr); },
         [](const cBase* t) { return static_cast<const eGeomWakeTemplate*>(t)->m_fStartWidth; }},
        {"curve", 3, nullHandle, [] { return new eGeomCurveTemplate(nullptr); },
         [](const cBase* t) { return static_cast<const eGeomCurveTemplate*>(t)->m_fWidth; }},
        {"projector", 1, [](snowtools::ChunkFileWriter& w) { w.S32(0); },
         [] { return new eProjectorTemplate(nullptr); },
         [](const cBase* t) { return static_cast<const eProjectorTemplate*>(t)->m_fFieldOfView; }},
        {"shadow", 5,
         [&](snowtools::ChunkFileWriter& w) {
             w.U8(1);
             nullHandle(w);
             nullHandle(w);
             w.S32(0);
         },
         [] { return new eShadowTemplate(nullptr); },
         [](const cBase* t) { return static_cast<const eShadowTemplate*>(t)->m_fNear; }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        snowtools::ChunkFileWriter w;
        w.Header();
        w.BeginBlock(row.version);
        snowtools::WriteDynamicGeomTemplatePart(w, snowtools::DynamicGeomTemplatePart());
        row.held(w);
        w.EndBlock();
        // What a reader running past the block would take for the missing settings.
        for (int i = 0; i < 24; ++i) {
            w.F32(3.0f);
        }
        cFile file;
        Open(w, &file);
        std::unique_ptr<cBase> fresh(row.make());
        std::unique_ptr<cBase> read(row.make());
        EXPECT_FALSE(read->Read(file, &m_pool));
        EXPECT_FLOAT_EQ(row.setting(read.get()), row.setting(fresh.get()));
    }
}

TEST_F(LightEffectsTest, ShadowCullsOnlyWhenEveryTestPasses)
{
    eShadowTemplate t(nullptr);
    t.m_fFar = 7.0f;
    eShadow* shadow = Make<eShadow>(&t);
    EXPECT_EQ(shadow->m_nCullFlags, 1);
    EXPECT_FLOAT_EQ(shadow->m_fRadius, 7.0f);
    // Without a parent nothing is culled.
    EXPECT_EQ(CullCount(shadow), 0);

    tRecorder* parent = Recorder(0, 0, 0, 1.0f);
    ASSERT_TRUE(parent->AddChild(shadow, -1));
    auto bins = std::make_unique<eCameraBins>(0x01, &m_world);
    shadow->Cull(m_nextCullId++, m_camera, m_camera.m_frustum, bins.get(), 0, 0, nullptr, 1.0f);
    ASSERT_EQ(bins->GetCount(), 1);
    const eDrawInfo& info = bins->GetDrawInfo(0);
    EXPECT_EQ(info.m_pMaterial, nullptr);
    EXPECT_EQ(info.m_pGeom, shadow);
    EXPECT_EQ(info.m_nFlags & 0x6FF, 0x620);
    EXPECT_EQ(info.GetLayer(), 3);

    // The refusals, each alone.
    EXPECT_EQ(CullCount(shadow, 1.0f, 1), 0);
    eCamera::s_nRenderFlags &= ~static_cast<unsigned int>(eCamera::kRenderShadows);
    EXPECT_EQ(CullCount(shadow), 0);
    eCamera::s_nRenderFlags |= eCamera::kRenderShadows;
    auto shadowPass = std::make_unique<eCameraBins>(0x09, &m_world);
    shadow->Cull(m_nextCullId++, m_camera, m_camera.m_frustum, shadowPass.get(), 0, 0, nullptr, 1.0f);
    EXPECT_EQ(shadowPass->GetCount(), 0);
    shadow->m_fOpacity = 0.0f;
    EXPECT_EQ(CullCount(shadow), 0);
    shadow->m_fOpacity = 1.0f;
    parent->SetDynamicGeomFlagsOnOff(eDynamicGeom::kDynNoCullAttached, 0);
    EXPECT_EQ(CullCount(shadow), 0);
    parent->SetDynamicGeomFlagsOnOff(0, eDynamicGeom::kDynNoCullAttached);
    EXPECT_EQ(CullCount(shadow), 1);

    // A parent carried by a model is drawn by the model's own shadow, unless the model keeps out of that.
    eDynamicModel model(nullptr);
    ASSERT_TRUE(model.AddChild(parent, -1));
    EXPECT_EQ(CullCount(shadow), 0);
    model.SetDynamicGeomFlagsOnOff(eDynamicGeom::kDynNoCullAttached, 0);
    EXPECT_EQ(CullCount(shadow), 1);
    parent->Detach();
    shadow->Detach();

    // Without a template: no extent and nothing culled.
    shadow->m_pTemplate = nullptr;
    shadow->Reset(&m_pool, false);
    EXPECT_FLOAT_EQ(shadow->m_fRadius, -1.0f);
}

TEST_F(LightEffectsTest, ShadowCasterPassRendersTheParentsTreeIntoTheInsetTarget)
{
    // A target with back-end data and a save stack to select it into.
    std::vector<unsigned char> image(32 * 32 * 4);
    std::vector<unsigned char> stack(eRenderTargetData::kSaveStackSize);
    void* const savedStencil = eVideoPlatform::s_pStencil;
    eVideoPlatform::s_pStencil = stack.data();
    eRenderTargetData::s_nOffset = 0;
    eRenderTarget target(nullptr);
    eRenderTargetData data;
    data.m_pImage = image.data();
    data.m_texObj.width = 32;
    data.m_texObj.height = 32;
    target.m_pData = &data;
    target.m_nWidth = 32;
    target.m_nHeight = 32;
    Register(&target, 301);

    eShadowTemplate t(nullptr);
    t.m_renderTarget = cHandle(&target);
    t.m_casterMaterial = m_materialHandle;
    t.m_receiverMaterials.SetSize(1, m_materialHandle);
    t.m_fFar = 6.0f;
    eShadow* shadow = Make<eShadow>(&t);
    shadow->m_pWorld = &m_world;
    tRecorder* parent = Recorder(0, 0, 0, 1.5f);
    parent->m_fScale = 2.0f;
    tRecorder* child = Recorder(0, 0, 1, 0.5f);
    tOtherRecorder* other = Recorder<tOtherRecorder>(0, 0, -1, 0.5f);
    tRecorder* excluded = Recorder(1, 0, 0, 0.5f);
    ASSERT_TRUE(parent->AddChild(shadow, -1));
    ASSERT_TRUE(parent->AddChild(child, -1));
    ASSERT_TRUE(parent->AddChild(other, -1));
    ASSERT_TRUE(parent->AddChild(excluded, -1));
    excluded->SetDynamicGeomFlagsOnOff(eDynamicGeom::kDynNoCullAttached, 0);
    MoveTo(shadow, 0.0f, 0.0f, 3.0f);
    EXPECT_FLOAT_EQ(shadow->GetHalfSize(), 3.0f);

    // The view's camera is perspective; the caster's is orthographic.
    eVideo::SetCamera(m_camera);
    ASSERT_EQ(gx::GetState().projectionType, GX_PERSPECTIVE);
    gx::ClearLog();
    tRecorder::s_calls.clear();
    shadow->Draw(Info(shadow, 0.5f));
    EXPECT_FALSE(target.IsSelected());
    EXPECT_NE(gx::LogText().find("GXSetViewport(1, 1, 30, 30"), std::string::npos) << gx::LogText().substr(0, 2000);
    // The caster pass: the parent and its child of the same class, with the caster material, opacity 1.
    std::vector<tRecorder::Call> caster;
    for (const auto& c : tRecorder::s_calls) {
        if (c.overrides == &t.m_casterMaterial) {
            caster.push_back(c);
        }
    }
    ASSERT_EQ(caster.size(), 2u);
    EXPECT_EQ(caster[0].overrideCount, 1);
    EXPECT_EQ(caster[0].opacity, 1.0f);
    EXPECT_EQ(caster[0].binsMask, 1);
    // The receivers: every recorder in the world, with the receiver list and the record's opacity.
    int receivers = 0;
    for (const auto& c : tRecorder::s_calls) {
        if (c.overrides == t.m_receiverMaterials.GetData()) {
            ++receivers;
            EXPECT_EQ(c.camera, &m_camera);
            EXPECT_EQ(c.opacity, 0.5f);
            EXPECT_EQ(c.binsMask, 0x82);
        }
    }
    EXPECT_GT(receivers, 0);
    // The view's camera is current again, and the texture generation is set for the receivers.
    EXPECT_EQ(gx::GetState().projectionType, GX_PERSPECTIVE);
    EXPECT_EQ(eVideoPlatform::s_rstate.texGenMatrix[0], static_cast<unsigned int>(GX_TEXMTX0));
    EXPECT_EQ(eVideoPlatform::s_rstate.texGenMatrix[1], static_cast<unsigned int>(GX_TEXMTX1));
    EXPECT_EQ(eVideoPlatform::s_rstate.texGenType[0], GX_TG_MTX3x4);
    EXPECT_EQ(eVideoPlatform::s_rstate.texGenSrc[1], GX_TG_POS);

    // Without the caster pass the target is left alone and the volume is size scale times the radius.
    t.m_bRenderCaster = false;
    t.m_fSizeScale = 0.5f;
    EXPECT_FLOAT_EQ(shadow->GetHalfSize(), 1.5f);
    gx::ClearLog();
    tRecorder::s_calls.clear();
    const unsigned int stamp = target.m_nStamp;
    target.m_nStamp = stamp + 1;
    shadow->Draw(Info(shadow, 1.0f));
    EXPECT_EQ(target.m_nStamp, stamp + 1);
    EXPECT_EQ(gx::LogText().find("GXSetViewport(1, 1"), std::string::npos);
    for (const auto& c : tRecorder::s_calls) {
        EXPECT_NE(c.overrides, &t.m_casterMaterial);
    }
    EXPECT_FALSE(OverrideCalls().empty());

    // An unresolved target skips the caster pass; the receivers are still drawn.
    t.m_bRenderCaster = true;
    t.m_renderTarget = cHandle();
    tRecorder::s_calls.clear();
    shadow->Draw(Info(shadow, 1.0f));
    for (const auto& c : tRecorder::s_calls) {
        EXPECT_NE(c.overrides, &t.m_casterMaterial);
    }
    EXPECT_FALSE(OverrideCalls().empty());

    // A target that cannot be selected (its saves do not fit the save stack, or another pass holds it)
    // skips the caster pass: nothing is drawn into the frame in its place, and another holder keeps it.
    t.m_renderTarget = cHandle(&target);
    const unsigned int full = eRenderTargetData::kSaveStackSize - 16;
    for (const bool heldElsewhere : {false, true}) {
        eRenderTargetData::s_nOffset = heldElsewhere ? 0 : full;
        if (heldElsewhere) {
            target.Select(cHandleT<eTexture>(), true, false, 0, nullptr);
            ASSERT_TRUE(target.IsSelected());
        }
        const unsigned int offset = eRenderTargetData::s_nOffset;
        eVideo::SetCamera(m_camera);
        gx::ClearLog();
        tRecorder::s_calls.clear();
        shadow->Draw(Info(shadow, 1.0f));
        for (const auto& c : tRecorder::s_calls) {
            EXPECT_NE(c.overrides, &t.m_casterMaterial) << heldElsewhere;
        }
        EXPECT_EQ(gx::LogText().find("GXSetViewport(1, 1"), std::string::npos) << heldElsewhere;
        EXPECT_FALSE(OverrideCalls().empty()) << heldElsewhere;
        EXPECT_EQ(target.IsSelected(), heldElsewhere);
        EXPECT_EQ(eRenderTargetData::s_nOffset, offset) << heldElsewhere;
        if (heldElsewhere) {
            target.Unselect();
        }
    }
    eRenderTargetData::s_nOffset = 0;

    // A parent without extent draws nothing.
    parent->m_fRadius = 0.0f;
    tRecorder::s_calls.clear();
    shadow->Draw(Info(shadow, 1.0f));
    EXPECT_TRUE(tRecorder::s_calls.empty());

    for (tRecorder* r : m_recorders) {
        r->DetachChildren();
    }
    shadow->Detach();
    target.m_pData = nullptr;
    eVideoPlatform::s_pStencil = savedStencil;
    eRenderTargetData::s_nOffset = 0;
}

TEST_F(LightEffectsTest, ProjectorCullsAndDrawsWithItsOwnOpacity)
{
    eProjectorTemplate t(nullptr);
    t.m_fFar = 9.0f;
    t.m_fFieldOfView = 60.0f;
    eProjector* projector = Make<eProjector>(&t);
    EXPECT_FLOAT_EQ(projector->m_fRadius, 9.0f);
    projector->m_pWorld = &m_world;
    MoveTo(projector, 0.0f, 0.0f, 0.0f);

    // No materials: a record, but its draw does nothing.
    auto bins = std::make_unique<eCameraBins>(0x01, &m_world);
    projector->Cull(m_nextCullId++, m_camera, m_camera.m_frustum, bins.get(), 0, 0, nullptr, 1.0f);
    ASSERT_EQ(bins->GetCount(), 1);
    EXPECT_EQ(bins->GetDrawInfo(0).m_nFlags & 0x40, 0x40);
    Recorder(0, 3, 0, 0.5f);
    tRecorder::s_calls.clear();
    projector->Draw(bins->GetDrawInfo(0));
    EXPECT_TRUE(tRecorder::s_calls.empty());

    eCamera::s_nRenderFlags &= ~static_cast<unsigned int>(eCamera::kRenderProjectors);
    EXPECT_EQ(CullCount(projector), 0);
    eCamera::s_nRenderFlags |= eCamera::kRenderProjectors;
    EXPECT_EQ(CullCount(projector, 1.0f, 1), 0);

    // The receivers take the projector's own opacity, not the faded one of the record.
    t.m_materials.SetSize(1, m_materialHandle);
    projector->m_fOpacity = 0.75f;
    tRecorder::s_calls.clear();
    projector->Draw(Info(projector, 0.25f));
    const auto calls = OverrideCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].opacity, 0.75f);
    EXPECT_EQ(calls[0].binsMask, 0x84);
    EXPECT_EQ(calls[0].overrides, t.m_materials.GetData());
    // The volume is square: its side planes make the same angle both ways.
    mFrustum volume;
    t.GetVolume(&volume);
    float h = 0.0f;
    float v = 0.0f;
    volume.GetFOV(&h, &v);
    EXPECT_NEAR(h, 60.0f, 1e-3f);
    EXPECT_NEAR(v, 60.0f, 1e-3f);
    EXPECT_EQ(eVideoPlatform::s_rstate.texGenMatrix[0], static_cast<unsigned int>(GX_TEXMTX0));
    EXPECT_EQ(eVideoPlatform::s_rstate.texGenMatrix[1], static_cast<unsigned int>(GX_TEXMTX1));
}

TEST_F(LightEffectsTest, DynamicLightLoadsAWhitePointLightAndDrawsWithoutFog)
{
    eDynamicLightTemplate t(nullptr);
    t.m_fRadius = 2.0f;
    eDynamicLight* light = Make<eDynamicLight>(&t);
    EXPECT_FLOAT_EQ(light->m_fRadius, 2.0f);
    light->m_pWorld = &m_world;
    light->m_fScale = 1.5f;
    MoveTo(light, 1.0f, 2.0f, 3.0f);

    EXPECT_EQ(CullCount(light), 1);
    eCamera::s_nRenderFlags &= ~static_cast<unsigned int>(eCamera::kRenderDynamicLights);
    EXPECT_EQ(CullCount(light), 0);
    eCamera::s_nRenderFlags |= eCamera::kRenderDynamicLights;
    light->m_fOpacity = 0.0f;
    EXPECT_EQ(CullCount(light), 0);
    light->m_fOpacity = 1.0f;

    Recorder(1, 2, 4, 0.5f);
    Recorder(1, 2, 30, 0.5f);
    tRecorder::s_calls.clear();
    eVideoPlatform::s_rstate.lightColor = eColor(0xFF000000u);
    light->Draw(Info(light, 1.0f));
    EXPECT_TRUE(tRecorder::s_calls.empty());
    EXPECT_EQ(eVideoPlatform::s_rstate.lightColor, eColor(0xFF000000u));

    t.m_materials.SetSize(1, m_materialHandle);
    eVideoPlatform::s_rstate.viewMatrix = mMatrix4::Identity();
    light->Draw(Info(light, 0.5f));
    EXPECT_EQ(eVideoPlatform::s_rstate.lightColor, eColor(0xFFFFFFFFu));
    const GXLightObj& l = gx::GetState().lights[0];
    EXPECT_FLOAT_EQ(l.pos[0], 1.0f);
    EXPECT_FLOAT_EQ(l.pos[1], 2.0f);
    EXPECT_FLOAT_EQ(l.pos[2], 3.0f);
    // Attenuation 4 / r over the radius times the scale.
    EXPECT_FLOAT_EQ(l.k[1], 4.0f / 3.0f);
    // Only what lies inside the cube, drawn through a copy of the camera without fog.
    const auto calls = OverrideCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].camera, &m_camera);
    EXPECT_FALSE(calls[0].fog);
    EXPECT_EQ(calls[0].opacity, 0.5f);
    EXPECT_EQ(calls[0].binsMask, 0x91);
    EXPECT_NE(m_camera.m_nFlags & eCamera::kFlagFog, 0u);
}

} // namespace
