// The material base and the geometry material: the material switch, Flip, the rendering of virtual textures,
// the blocks with their versions, the two lists (storage kept for an equal count), copies, overrides and
// reference visiting.

#include "engine/render/tests/MaterialTestSupport.h"

#include "core/files/cReadBlock.h"
#include "core/tests/DataFileFixture.h"
#include "engine/render/material/eMaterialGroups.h"
#include "engine/world/scene/eCameraBins.h"
#include "engine/render/video/eVideo.h"
#include "engine/world/camera/eCamera.h"
#include "tools/testsupport/GroupWriter.h"

#include <utility>

using snowtools::ChunkFileWriter;
using Events = std::vector<std::string>;

namespace {

// All draws of a test go through one draw info. Objects come from Make, which also enters them in
// m_made, so a test that deletes an object itself has to take it out of that list first.
class MaterialTest : public RenderDataTest
{
protected:
    tModelMtl* MakeMaterial(const char* tag)
    {
        // The tag heads the material's entries in RenderEvents(), as in "A.apply", so materials
        // whose order is tested need different tags.
        tModelMtl* m = Make<tModelMtl>();
        m->m_tag = tag;
        return m;
    }
    tVirtualTexture* MakeVirtual(const char* tag)
    {
        tVirtualTexture* t = Make<tVirtualTexture>();
        t->m_tag = tag;
        return t;
    }
    // One draw with m: the switch, then the per-draw call.
    void DrawWith(const eModelMtl* m, const eCamera* camera)
    {
        // MakeCurrent does the work shared by a run of draws and skips it when m is already
        // current, while ApplyDynamic runs for each draw. Without the switch first, the draw would
        // use the state of the material before it.
        eMaterial::MakeCurrent(m, camera, nullptr);
        m->ApplyDynamic(m_info, mOCS::Identity(), 1.0f, 0, eColor(0xFFFFFFFF));
    }

    eDrawInfo m_info{};
};

using Visit = std::pair<cBase*, cBase*>;

void RecordVisit(cBase* referrer, cBase* object, void* context)
{
    // The context arrives untyped, so a caller of VisitReferences has to pass a std::vector<Visit>
    // with this function. Visits are appended, which keeps their order for the comparison.
    static_cast<std::vector<Visit>*>(context)->push_back(Visit(referrer, object));
}

// A geometry-material block: the material block, layer, flags and pass mask, in version 7 the culling byte,
// then the two lists as the body writes them.
template <class F>
void GeomBlock(ChunkFileWriter& w, uint32_t version, uint8_t cullMode, F lists, uint32_t materialVersion = 1)
{
    // The blocks are nested: the outer one carries the geometry version, the inner one the
    // material's own version, and the inner one ends after the blend mode. A reader can therefore
    // refuse either version on its own.
    w.BeginBlock(version);
    w.BeginBlock(materialVersion);
    rdata::ObjectPart(w, "Rock");
    // Read back as the blend mode; the version 6 case expects kBlendModeAdditive from it.
    w.S32(2);
    w.EndBlock();
    // The layer is a signed byte: 0xFD is 253, and 253 - 256 = -3.
    w.U8(0xFD); // layer -3
    w.U8(0x21);
    w.U8(0x09);
    // For other versions cullMode is ignored and the override count follows the pass mask
    // directly.
    if (version == 7) {
        w.U8(cullMode);
    }
    lists(w);
    w.EndBlock();
}

// Two lists of count empty references each.
void EmptyLists(ChunkFileWriter& w, uint32_t overrides, uint32_t passes)
{
    // Each list is a 32-bit count followed by that many references. A reference of -1 names no
    // object, so the handle read from it resolves to null.
    w.U32(overrides);
    for (uint32_t i = 0; i < overrides; ++i) {
        rdata::Ref(w, -1);
    }
    w.U32(passes);
    for (uint32_t i = 0; i < passes; ++i) {
        rdata::Ref(w, -1);
    }
}

} // namespace

TEST_F(MaterialTest, TheSwitchAppliesOncePerRunAndUnappliesBeforeTheNextMaterial)
{
    tModelMtl* a = MakeMaterial("A");
    tModelMtl* b = MakeMaterial("B");
    // A has its virtual texture in slot 0 and B in slot 1, so the switch is seen to look at both
    // slots.
    a->m_textures[0] = cHandleT<eTexture>(MakeVirtual("vA"));
    b->m_textures[1] = cHandleT<eTexture>(MakeVirtual("vB"));
    eCamera camera;

    for (int i = 0; i < 3; ++i) {
        DrawWith(a, &camera);
    }
    // The virtual texture renders before the material is applied. Rendering it leaves both texture
    // slots unbound, so the material's own set-up has to come afterwards.
    EXPECT_EQ(RenderEvents(), (Events{"vA.render", "A.apply", "A.dynamic", "A.dynamic", "A.dynamic"}));
    EXPECT_EQ(eMaterial::s_pLastMaterial, a);
    EXPECT_EQ(a->m_pAppliedCamera, &camera);

    RenderEvents().clear();
    DrawWith(b, &camera);
    // A is unapplied before B's virtual texture renders, so that rendering does not run under A's
    // state.
    EXPECT_EQ(RenderEvents(), (Events{"A.unapply", "vB.render", "B.apply", "B.dynamic"}));
    EXPECT_EQ(eMaterial::s_pLastMaterial, b);

    // Null draws with whatever is current.
    RenderEvents().clear();
    eMaterial::MakeCurrent(nullptr, &camera, nullptr);
    EXPECT_TRUE(RenderEvents().empty());
    EXPECT_EQ(eMaterial::s_pLastMaterial, b);
}

TEST_F(MaterialTest, FlipUnappliesTheLastMaterialSoItAppliesAgain)
{
    tModelMtl* a = MakeMaterial("A");
    // With no material current there is nothing to unapply, so this Flip records no event.
    eMaterial::Flip();
    EXPECT_TRUE(RenderEvents().empty());
    EXPECT_EQ(eMaterial::s_pLastMaterial, nullptr);

    DrawWith(a, nullptr);
    // Flip has to clear the current material as well as unapply it. If the pointer stayed at A,
    // the next MakeCurrent would see no change and skip the second A.apply.
    eMaterial::Flip();
    EXPECT_EQ(eMaterial::s_pLastMaterial, nullptr);
    DrawWith(a, nullptr);
    EXPECT_EQ(RenderEvents(), (Events{"A.apply", "A.dynamic", "A.unapply", "A.apply", "A.dynamic"}));

    // A new frame forgets the material without unapplying it.
    RenderEvents().clear();
    eVideo::BeginFrame();
    DrawWith(a, nullptr);
    EXPECT_EQ(RenderEvents(), (Events{"A.apply", "A.dynamic"}));
}

TEST_F(MaterialTest, ApplyVirtualRendersOnlyLiveVirtualTexturesInSlotOrder)
{
    tModelMtl* m = MakeMaterial("M");
    eCamera camera;
    // Empty, non-virtual, stale.
    tImageTexture* image = Make<tImageTexture>();
    tVirtualTexture* gone = MakeVirtual("gone");
    // The handle is taken while the texture still lives, so the delete below makes it stale rather
    // than empty.
    const cHandleT<eTexture> stale(gone);
    // The texture was made last, so pop_back removes exactly its entry. Making another object in
    // between would drop the wrong one.
    m_made.pop_back();
    delete gone;
    // The third case below tests a stale handle only if this one already resolves to null.
    ASSERT_EQ(stale.Get(), nullptr);
    const struct
    {
        cHandleT<eTexture> t0;
        cHandleT<eTexture> t1;
    } nothing[] = {{{}, {}}, {cHandleT<eTexture>(image), {}}, {stale, cHandleT<eTexture>(image)}};
    for (const auto& c : nothing) {
        m->m_textures[0] = c.t0;
        m->m_textures[1] = c.t1;
        // The camera's address serves as a non-null mark and is not used as a geometry. It must
        // survive the call, since ApplyVirtual renders nothing in these cases.
        eCameraBins::s_pLastDrawnGeom = reinterpret_cast<const eGeom*>(&camera);
        m->ApplyVirtual(&camera, nullptr);
        EXPECT_TRUE(RenderEvents().empty());
        EXPECT_EQ(eMaterial::s_pLastVirtualTextureCamera, nullptr);
        EXPECT_NE(eCameraBins::s_pLastDrawnGeom, nullptr);
    }

    // Texture 1 virtual, texture 0 not: only texture 1 renders, on stage 0, and the pair is unbound after.
    tVirtualTexture* v = MakeVirtual("v1");
    m->m_textures[0] = cHandleT<eTexture>(image);
    m->m_textures[1] = cHandleT<eTexture>(v);
    m->ApplyVirtual(&camera, nullptr);
    EXPECT_EQ(RenderEvents(), (Events{"v1.render"}));
    EXPECT_EQ(v->m_pCamera, &camera);
    EXPECT_EQ(eMaterial::s_pLastVirtualTextureCamera, &camera);
    // The loop above left this pointer non-null, so the null found here comes from the rendering.
    EXPECT_EQ(eCameraBins::s_pLastDrawnGeom, nullptr);
    EXPECT_EQ(eVideoPlatform::s_rstate.textures[0], nullptr);
    EXPECT_EQ(eVideoPlatform::s_rstate.textures[1], nullptr);

    // Both virtual: texture 0 first.
    RenderEvents().clear();
    // Slot 1 still holds v1, which was made before v0, so the expected order can come only from
    // the slots and not from the order of creation.
    m->m_textures[0] = cHandleT<eTexture>(MakeVirtual("v0"));
    m->ApplyVirtual(&camera, nullptr);
    EXPECT_EQ(RenderEvents(), (Events{"v0.render", "v1.render"}));
}

TEST_F(MaterialTest, GeometryBlocksOfVersionSixKeepTheCullingByte)
{
    {
        // Version 6: the byte after the pass mask is the override count's first.
        ChunkFileWriter w;
        w.Header();
        // The counts 1 and 2 expose a misread: taking a culling byte from this block would shift
        // each later field by one byte and spoil both sizes.
        GeomBlock(w, 6, 0, [](ChunkFileWriter& b) { EmptyLists(b, 1, 2); });
        cFile file;
        OpenMarked(w, &file);
        tModelMtl* m = MakeMaterial("six");
        // No block here holds a 5, so the value is still there afterwards only if Read leaves the
        // field alone.
        m->m_nCullMode = 5;
        ASSERT_TRUE(m->Read(file, &m_pool));
        EXPECT_EQ(m->m_nCullMode, 5);
        EXPECT_EQ(m->m_nLayer, -3);
        EXPECT_EQ(m->m_nFlags, 0x21);
        EXPECT_EQ(m->m_nPassMask, 0x09);
        EXPECT_EQ(m->m_blendMode, eMaterial::kBlendModeAdditive);
        EXPECT_STREQ(m->GetName().Get(), "Rock");
        EXPECT_EQ(m->m_overrideMaterials.GetSize(), 1);
        EXPECT_EQ(m->m_passMaterials.GetSize(), 2);
        // The marker follows the block in the file, so finding it shows that Read stopped exactly
        // at the block's end.
        ExpectMarker(file);
    }
    {
        ChunkFileWriter w;
        w.Header();
        GeomBlock(w, 7, 1, [](ChunkFileWriter& b) { EmptyLists(b, 0, 0); });
        cFile file;
        OpenMarked(w, &file);
        tModelMtl* m = MakeMaterial("seven");
        // These are the values of a new material. Checking them first shows that the culling value
        // 1 below comes from the block.
        EXPECT_EQ(m->m_nCullMode, 0);
        EXPECT_EQ(m->m_nPassMask, 1);
        EXPECT_EQ(m->m_nLayer, 2);
        ASSERT_TRUE(m->Read(file, &m_pool));
        EXPECT_EQ(m->m_nCullMode, 1);
        EXPECT_EQ(m->m_overrideMaterials.GetSize(), 0);
        // A list of count 0 has no storage at all, so its data pointer is null and must not be
        // read.
        EXPECT_EQ(m->m_overrideMaterials.GetData(), nullptr);
        ExpectMarker(file);
    }
}

TEST_F(MaterialTest, RefusedGeometryBlocksLeaveTheFileAfterThem)
{
    // The first two rows have a geometry version outside 6 and 7, the last two a material version
    // other than 1. A refusal in the nested block thus has to fail the whole read and still skip
    // the outer block.
    const struct
    {
        uint32_t version;
        uint32_t materialVersion;
    } refused[] = {{5, 1}, {8, 1}, {7, 2}, {6, 0}};
    for (const auto& r : refused) {
        ChunkFileWriter w;
        w.Header();
        GeomBlock(
            w, r.version, 1, [](ChunkFileWriter& b) { EmptyLists(b, 0, 0); }, r.materialVersion);
        cFile file;
        OpenMarked(w, &file);
        tModelMtl* m = MakeMaterial("refused");
        EXPECT_FALSE(m->Read(file, &m_pool)) << r.version << " " << r.materialVersion;
        // The block carries a pass mask of 0x09, so the initial 1 shows that nothing of it was
        // taken over.
        EXPECT_EQ(m->m_nPassMask, 1);
        ExpectMarker(file);
    }
    // A count the block cannot hold fails without allocating.
    ChunkFileWriter w;
    w.Header();
    GeomBlock(w, 7, 0, [](ChunkFileWriter& b) {
        // This claims 268435456 references, while just the four bytes of the second count are
        // written after it.
        b.U32(0x10000000);
        b.U32(0);
    });
    cFile file;
    OpenMarked(w, &file);
    tModelMtl* m = MakeMaterial("huge");
    EXPECT_FALSE(m->Read(file, &m_pool));
    EXPECT_EQ(m->m_overrideMaterials.GetSize(), 0);
    ExpectMarker(file);
}

TEST_F(MaterialTest, ReadingAListAgainKeepsItsStorageOnlyForTheSameCount)
{
    tModelMtl* m = MakeMaterial("lists");
    // Each call writes a new block and reads it into the same material, so it acts on the list
    // that the call before left behind.
    auto read = [&](uint32_t overrides) {
        ChunkFileWriter w;
        w.Header();
        GeomBlock(w, 7, 0, [&](ChunkFileWriter& b) { EmptyLists(b, overrides, 0); });
        cFile file;
        Open(w, &file);
        EXPECT_TRUE(m->Read(file, &m_pool));
    };
    read(2);
    const cHandleT<eMaterial>* first = m->m_overrideMaterials.GetData();
    ASSERT_NE(first, nullptr);
    // List storage comes from the pool handed to Read, so that pool has to outlive the material's
    // lists.
    EXPECT_EQ(cMemPool::GetPoolFromPtr(first), &m_pool);
    // Every element is read afresh, even into kept storage.
    m->m_overrideMaterials[1] = cHandleT<eMaterial>(MakeMaterial("old"));
    read(2);
    EXPECT_EQ(m->m_overrideMaterials.GetData(), first);
    EXPECT_EQ(m->m_overrideMaterials[1].Get(), nullptr);
    read(3);
    EXPECT_EQ(m->m_overrideMaterials.GetSize(), 3);
    // From the changed count on, the old pointer is only compared. Its storage has been replaced,
    // so reading through it would no longer be valid.
    EXPECT_NE(m->m_overrideMaterials.GetData(), first);
    read(0);
    EXPECT_EQ(m->m_overrideMaterials.GetData(), nullptr);
}

TEST_F(MaterialTest, AssignmentCopiesEveryFieldAndReallocatesAListOnlyWhenItsCountDiffers)
{
    tModelMtl* source = MakeMaterial("src");
    source->SetName("Source");
    source->m_blendMode = eMaterial::kBlendModeSubtractive;
    source->m_textures[1] = cHandleT<eTexture>(Make<tImageTexture>());
    // Pass mask 0x40, culling 1 and layer 5 differ from a new material's 1, 0 and 2, so a field
    // that the copy forgets shows up.
    source->m_nFlags = 0x88;
    source->m_nPassMask = 0x40;
    source->m_nCullMode = 1;
    source->m_nLayer = 5;
    tModelMtl* o1 = MakeMaterial("o1");
    tModelMtl* o2 = MakeMaterial("o2");
    ASSERT_TRUE(source->m_overrideMaterials.SetSize(2, cHandleT<eMaterial>()));
    source->m_overrideMaterials[0] = cHandleT<eMaterial>(o1);
    source->m_overrideMaterials[1] = cHandleT<eMaterial>(o2);
    ASSERT_TRUE(source->m_passMaterials.SetSize(1, cHandleT<eMaterial>(o2)));

    tModelMtl* same = MakeMaterial("same");
    // The override count equals the source's 2 and the extra-pass count of 6 differs from its 1,
    // so one assignment covers both kept and replaced storage.
    ASSERT_TRUE(same->m_overrideMaterials.SetSize(2, cHandleT<eMaterial>()));
    ASSERT_TRUE(same->m_passMaterials.SetSize(6, cHandleT<eMaterial>()));
    const auto* kept = same->m_overrideMaterials.GetData();
    // At this point the target has room for two and six handles. After the copy it needs two and
    // one, so the used size has to fall.
    const unsigned int used = m_pool.GetAllocator()->GetUsedSize();
    same->AssignCopy(source);
    EXPECT_EQ(same->m_overrideMaterials.GetData(), kept);
    // The extra-pass list shrank to storage for one handle.
    EXPECT_LT(m_pool.GetAllocator()->GetUsedSize(), used);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(same->m_passMaterials.GetData()), &m_pool);
    EXPECT_STREQ(same->GetName().Get(), "Source");
    EXPECT_EQ(same->m_blendMode, eMaterial::kBlendModeSubtractive);
    // Comparing the words shows that the very handle was copied; two different stale handles would
    // also both resolve to null.
    EXPECT_EQ(same->m_textures[1].GetWord(), source->m_textures[1].GetWord());
    EXPECT_EQ(same->m_nFlags, 0x88);
    EXPECT_EQ(same->m_nPassMask, 0x40);
    EXPECT_EQ(same->m_nCullMode, 1);
    EXPECT_EQ(same->m_nLayer, 5);
    ASSERT_EQ(same->m_overrideMaterials.GetSize(), 2);
    EXPECT_EQ(same->m_overrideMaterials[1].Get(), o2);
    ASSERT_EQ(same->m_passMaterials.GetSize(), 1);
    EXPECT_EQ(same->m_passMaterials[0].Get(), o2);
    // The lists are the copy's own.
    EXPECT_NE(same->m_overrideMaterials.GetData(), source->m_overrideMaterials.GetData());
}

TEST_F(MaterialTest, OverrideMaterialsComeByIndexUnlessOverriddenExplicitly)
{
    tModelMtl* m = MakeMaterial("m");
    tModelMtl* first = MakeMaterial("first");
    tModelMtl* gone = MakeMaterial("gone");
    ASSERT_TRUE(m->m_overrideMaterials.SetSize(2, cHandleT<eMaterial>()));
    m->m_overrideMaterials[0] = cHandleT<eMaterial>(first);
    // Index 1 will hold a stale handle, so it is within the list and yet has no material.
    m->m_overrideMaterials[1] = cHandleT<eMaterial>(gone);
    m_made.pop_back();
    delete gone;

    const cType* type = eModelMtl::Type();
    EXPECT_EQ(eGeomMtl::GetOverrideMaterial(type, 0, m, nullptr), first);
    // The type may be null; the index alone then finds the same material.
    EXPECT_EQ(eGeomMtl::GetOverrideMaterial(nullptr, 0, m, nullptr), first);
    // With an explicit override in the last argument the answer is null, not that override, so the
    // caller has to use its explicit material itself.
    EXPECT_EQ(eGeomMtl::GetOverrideMaterial(type, 0, m, first), nullptr);
    // Index -1 lies below the list, 1 is stale and 2 equals the size. All three give null, so a
    // caller need not check the range but must check the result.
    EXPECT_EQ(eGeomMtl::GetOverrideMaterial(type, -1, m, nullptr), nullptr);
    EXPECT_EQ(eGeomMtl::GetOverrideMaterial(type, 1, m, nullptr), nullptr);
    EXPECT_EQ(eGeomMtl::GetOverrideMaterial(type, 2, m, nullptr), nullptr);
}

TEST_F(MaterialTest, VisitingReportsTexturesThenOverridesThenExtraPasses)
{
    tModelMtl* m = MakeMaterial("m");
    tImageTexture* t0 = Make<tImageTexture>();
    tImageTexture* t1 = Make<tImageTexture>();
    tModelMtl* o = MakeMaterial("o");
    tModelMtl* p = MakeMaterial("p");
    m->m_textures[0] = cHandleT<eTexture>(t0);
    m->m_textures[1] = cHandleT<eTexture>(t1);
    // SetSize fills both entries with the same handle, which gives the repeated reference.
    ASSERT_TRUE(m->m_overrideMaterials.SetSize(2, cHandleT<eMaterial>(o)));
    ASSERT_TRUE(m->m_passMaterials.SetSize(1, cHandleT<eMaterial>(p)));
    std::vector<Visit> visits;
    // The starting material is reported as well, with a null referrer, before the objects it
    // refers to.
    m->VisitReferences(0x0200, nullptr, &RecordVisit, &visits, 0);
    // The second override is the same material, already visited: reported to the holder only.
    const std::vector<Visit> expected = {{nullptr, m}, {m, t0}, {m, t1}, {m, o}, {m, o}, {m, p}};
    EXPECT_EQ(visits, expected);
}

TEST_F(MaterialTest, FamilyTypeRecordsDescendFromTheMaterialWithItsFiles)
{
    // The parent is the direct one. The sprite material hangs under eMaterial, so code that needs
    // the lists and flags of a geometry material cannot take it.
    const struct
    {
        const cType* type;
        unsigned int id;
        const cType* parent;
    } table[] = {
        {eMaterial::Type(), 16, cObject::Type()},           {eGeomMtl::Type(), 18, eMaterial::Type()},
        {eModelMtl::Type(), 19, eGeomMtl::Type()},          {eHeightmapMtl::Type(), 81, eGeomMtl::Type()},
        {eParticleSystemMtl::Type(), 50, eGeomMtl::Type()}, {eGeomTrailMtl::Type(), 54, eGeomMtl::Type()},
        {eWeatherEffectMtl::Type(), 403, eGeomMtl::Type()}, {eSpriteMtl::Type(), 63, eMaterial::Type()},
    };
    for (const auto& t : table) {
        EXPECT_EQ(t.type->GetTypeId(), t.id);
        EXPECT_EQ(t.type->GetParentType(), t.parent) << t.id;
        // There is no creation function, so none of these types can be made from its type record
        // alone.
        EXPECT_EQ(t.type->GetNewFunc(), nullptr) << t.id;
        EXPECT_STREQ(t.type->GetDataDirectory(), "Materials");
        EXPECT_STREQ(t.type->GetFileExtension(), "mtl");
        EXPECT_EQ(t.type->GetFlags(), 5u);
        // The id has to lead back to the same record; if two types shared an id, this would fail
        // for one of them.
        EXPECT_EQ(cType::FromId(static_cast<int>(t.id)), t.type);
    }
}

// Adds nothing to DataFileTest and only gives the test a suite name of its own.
class eResourceGroupReadTest : public DataFileTest
{
};

TEST_F(eResourceGroupReadTest, AGroupWhoseObjectDataRunsPastItsRecordFailsAtItsEnd)
{
    // The listed object's data claims an end past the group's record, up to the end of the file:
    // the group fails and leaves the file at its own end.
    snowtools::ChunkFileWriter w;
    snowtools::WriteGroupRunningPastItsRecord(w);
    // Declared before the group so that it is destroyed after it, and whatever the group has read
    // into the pool keeps its storage until then.
    cDynamicMemPool pool("Material group", 0x8000, 0);
    eMaterialGroup group(nullptr);
    EXPECT_FALSE(ReadMarked(group, w, &pool, false));
}
