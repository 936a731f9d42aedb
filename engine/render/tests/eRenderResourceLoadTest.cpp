// Every resource class of the materials and textures loads from its own data file through a factory, and the
// references among them (skin to sets, sets to materials, materials to materials, textures to targets, filters
// to textures) resolve to the loaded objects. Only two files may be open at once, so the objects load from the
// leaves up and each reference finds its object already there.

#include "engine/render/tests/MaterialTestSupport.h"

#include "engine/render/material/eMaterialGroups.h"
#include "engine/render/material/eSkin.h"
#include "engine/render/texture/eBumpOffsetMap.h"
#include "engine/render/texture/eFilteredTexture.h"
#include "engine/render/texture/eReflectionTexture.h"

using snowtools::ChunkFileWriter;

namespace {

constexpr cGUID kSkin{0x5C10, 1};
constexpr cGUID kModelSet{0x5E70, 1};
constexpr cGUID kSpriteSet{0x5E70, 2};
constexpr cGUID kRock{0x3A70, 1};
constexpr cGUID kWater{0x3A70, 2};
constexpr cGUID kTarget{0x7E70, 1};
constexpr cGUID kMirror{0x7E70, 2};
constexpr cGUID kGlow{0x7E70, 3};
constexpr cGUID kCopy{0x7E70, 4};
constexpr cGUID kShadow{0x7E70, 5};
constexpr cGUID kBump{0x7E70, 6};
constexpr cGUID kSurfaces{0x5F70, 1};

class RenderResourceLoadTest : public RenderDataTest
{
protected:
    void SetUp() override
    {
        RenderDataTest::SetUp();
        m_factory = new (&m_pool) tRenderFactory(nullptr);
        ASSERT_NE(m_factory, nullptr);
        m_pool.SetOwner(m_factory);
    }
    void TearDown() override
    {
        delete m_factory;
        m_pool.SetOwner(nullptr);
        RenderDataTest::TearDown();
    }

    template <class F> void Put(const cType* type, const cGUID& guid, const std::string& name, F body)
    {
        PutResource(type, guid, rdata::File(name, body));
    }
    // Loads an object of class T from its own file; null when that fails.
    template <class T> T* Load(const cGUID& guid)
    {
        cObject* object = m_factory->LoadObject(T::Type(), guid, 0, nullptr, false);
        EXPECT_NE(object, nullptr);
        if (object == nullptr || object->HasFlags(cObject::kFlagNotLoaded)) {
            ADD_FAILURE() << T::Type()->GetTypeId() << " did not load";
            return nullptr;
        }
        return dcast<T*>(object);
    }
    template <class T> T* Find(const cGUID& guid) { return dcast<T*>(m_factory->FindObject(T::Type(), guid, false)); }

    // A geometry-material block naming textures through its test kind: version 7, then one override.
    static void Model(ChunkFileWriter& w, const std::string& name, const cGUID& override)
    {
        w.BeginBlock(7);
        rdata::Material(w, name, 1);
        w.U8(4);
        w.U8(0x01);
        w.U8(0x08);
        w.U8(1);
        w.U32(override.IsNull() ? 0 : 1);
        if (!override.IsNull()) {
            rdata::Ref(w, rdata::kModelMtlId, override, "Water");
        }
        w.U32(0);
        w.EndBlock();
    }

    tRenderFactory* m_factory = nullptr;
};

} // namespace

TEST_F(RenderResourceLoadTest, EveryClassLoadsFromItsOwnFileAndItsReferencesResolve)
{
    // Textures: a target, a mirror and a filtered texture on it, a frame-buffer copy, a shadow mask, a bump map.
    Put(eRenderTarget::Type(), kTarget, "Target",
        [](ChunkFileWriter& w) { rdata::RenderTarget(w, "Target", 128, 64, false, true); });
    Put(eReflectionTexture::Type(), kMirror, "Mirror", [](ChunkFileWriter& w) {
        w.BeginBlock(2);
        rdata::VirtualTexture(w, "Mirror", 13, kTarget, "Target");
        w.Vec3(0.0f, 0.0f, 1.0f);
        w.F32(3.0f);
        w.U32(0xFF000000u);
        w.EndBlock();
    });
    Put(eFrameBufferTexture::Type(), kCopy, "Copy", [](ChunkFileWriter& w) {
        w.BeginBlock(2);
        rdata::VirtualTexture(w, "Copy", 13, kTarget, "Target");
        w.Bool(true);
        w.EndBlock();
    });
    Put(eFilteredTexture::Type(), kGlow, "Glow", [](ChunkFileWriter& w) {
        w.BeginBlock(1);
        rdata::VirtualTexture(w, "Glow", 13, kTarget, "Target");
        w.U32(1);
        w.BeginObject(317, 3);
        w.BeginBlock(1);
        rdata::Ref(w, 313, kCopy, "Copy");
        rdata::Ref(w, 13, kTarget, "Target");
        w.EndBlock();
        w.F32(1.5f);
        w.F32(2.0f);
        w.U32(0);
        w.EndBlock();
        w.EndBlock();
    });
    Put(eShadowVolumeTexture::Type(), kShadow, "Shadow", [](ChunkFileWriter& w) {
        w.BeginBlock(1);
        rdata::VirtualTexture(w, "Shadow", -1, cGUID(), "");
        w.EndBlock();
    });
    Put(eBumpOffsetMap::Type(), kBump, "Bump", [](ChunkFileWriter& w) {
        w.BeginBlock(2);
        rdata::Texture(w, "Bump", 32, 32);
        w.Bool(true);
        w.F32(0.5f);
        w.BeginBlock(1);
        w.EndBlock();
        w.EndBlock();
    });

    // Materials: the rock names the mirror and the glow, with the water as its override; the water the rest.
    // The test kind reads only the geometry block, so its textures are set below from the loaded objects.
    Put(tModelMtl::Type(), kRock, "Rock", [](ChunkFileWriter& w) { Model(w, "Rock", kWater); });
    Put(tModelMtl::Type(), kWater, "Water", [](ChunkFileWriter& w) { Model(w, "Water", cGUID()); });

    // Sets, surfaces and the skin.
    Put(eModelMtlSet::Type(), kModelSet, "Models", [](ChunkFileWriter& w) {
        w.BeginBlock(1);
        w.BeginBlock(1);
        w.BeginBlock(1);
        rdata::ObjectPart(w, "Models");
        w.U32(2);
        rdata::Ref(w, rdata::kModelMtlId, kRock, "Rock");
        rdata::Ref(w, rdata::kModelMtlId, kWater, "Water");
        w.EndBlock();
        w.EndBlock();
        w.EndBlock();
    });
    Put(eSpriteMtlSet::Type(), kSpriteSet, "Sprites", [](ChunkFileWriter& w) {
        w.BeginBlock(1);
        w.BeginBlock(1);
        rdata::ObjectPart(w, "Sprites");
        w.U32(1);
        rdata::Ref(w, -1);
        w.EndBlock();
        w.EndBlock();
    });
    Put(tSurfaceSet::Type(), kSurfaces, "Surfaces", [](ChunkFileWriter& w) {
        w.BeginBlock(1);
        rdata::ObjectPart(w, "Surfaces");
        w.EndBlock();
    });
    Put(eSkin::Type(), kSkin, "Coat", [](ChunkFileWriter& w) {
        w.BeginBlock(1);
        rdata::ObjectPart(w, "Coat");
        w.U32(2);
        rdata::Ref(w, 37, kModelSet, "Models");
        rdata::Ref(w, 41, kSpriteSet, "Sprites");
        w.U32(2);
        rdata::Ref(w, rdata::kSurfaceSetId, kSurfaces, "Surfaces");
        // A surface-set slot naming a material set reads as empty.
        rdata::Ref(w, 37, kModelSet, "Models");
        w.EndBlock();
    });

    eRenderTarget* target = Load<eRenderTarget>(kTarget);
    eReflectionTexture* mirror = Load<eReflectionTexture>(kMirror);
    eFrameBufferTexture* copy = Load<eFrameBufferTexture>(kCopy);
    eFilteredTexture* glow = Load<eFilteredTexture>(kGlow);
    eShadowVolumeTexture* shadow = Load<eShadowVolumeTexture>(kShadow);
    eBumpOffsetMap* bump = Load<eBumpOffsetMap>(kBump);
    tModelMtl* water = Load<tModelMtl>(kWater);
    tModelMtl* rock = Load<tModelMtl>(kRock);
    eModelMtlSet* models = Load<eModelMtlSet>(kModelSet);
    eSpriteMtlSet* sprites = Load<eSpriteMtlSet>(kSpriteSet);
    tSurfaceSet* surfaces = Load<tSurfaceSet>(kSurfaces);
    eSkin* skin = Load<eSkin>(kSkin);
    for (const cBase* object : std::initializer_list<const cBase*>{target, mirror, copy, glow, shadow, bump, water,
                                                                   rock, models, sprites, surfaces, skin}) {
        ASSERT_NE(object, nullptr);
    }

    EXPECT_STREQ(skin->GetName().Get(), "Coat");
    ASSERT_EQ(skin->m_materialSets.GetSize(), 2);
    EXPECT_EQ(skin->m_materialSets[0].Get(), models);
    EXPECT_EQ(skin->m_materialSets[1].Get(), sprites);
    ASSERT_EQ(skin->m_surfaceSets.GetSize(), 2);
    EXPECT_EQ(static_cast<const cHandle&>(skin->m_surfaceSets[0]).Get(), surfaces);
    EXPECT_EQ(static_cast<const cHandle&>(skin->m_surfaceSets[1]).Get(), nullptr);

    ASSERT_EQ(models->m_materials.GetSize(), 2);
    EXPECT_EQ(models->m_materials[0].Get(), rock);
    EXPECT_EQ(models->m_materials[1].Get(), water);
    EXPECT_EQ(sprites->m_materials.GetSize(), 1);
    EXPECT_EQ(rock->m_nLayer, 4);
    EXPECT_EQ(rock->m_blendMode, eMaterial::kBlendModeAlpha2);
    EXPECT_EQ(eGeomMtl::GetOverrideMaterial(eModelMtl::Type(), 0, rock, nullptr), water);

    EXPECT_TRUE(target->m_bAlpha);
    EXPECT_NE(target->m_pData, nullptr);
    EXPECT_EQ(mirror->m_target.Get(), target);
    EXPECT_EQ(mirror->m_fDistance, 3.0f);
    EXPECT_EQ(glow->m_nWidth, 128);
    EXPECT_EQ(glow->m_nHeight, 64);
    ASSERT_EQ(glow->m_filters.GetSize(), 1);
    const eTextureFilter* blur = glow->m_filters[0];
    ASSERT_NE(blur, nullptr);
    EXPECT_EQ(blur->m_source.Get(), copy);
    EXPECT_EQ(blur->m_defaultTarget.Get(), target);
    EXPECT_EQ(copy->m_nWidth, 128);
    EXPECT_EQ(shadow->m_target.Get(), nullptr);
    EXPECT_EQ(bump->m_fValue, 0.5f);

    // A material holding the virtual textures renders them before it applies; the copy lands in the group.
    rock->m_textures[0] = cHandleT<eTexture>(mirror);
    rock->m_textures[1] = cHandleT<eTexture>(glow);
    eMaterial::MakeCurrent(rock, nullptr, nullptr);
    EXPECT_EQ(target->m_owner.Get(), glow);
    cBase* rockCopy = rock->Copy(&m_pool, nullptr);
    ASSERT_NE(rockCopy, nullptr);
    EXPECT_EQ(rockCopy->GetOwner(), rock->GetOwner());
    EXPECT_EQ(static_cast<tModelMtl*>(rockCopy)->m_overrideMaterials[0].Get(), water);
    cBase* skinCopy = skin->Copy(&m_pool, nullptr);
    ASSERT_NE(skinCopy, nullptr);
    EXPECT_EQ(static_cast<eSkin*>(skinCopy)->m_materialSets[0].Get(), models);
}
