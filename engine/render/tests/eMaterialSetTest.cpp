// Material sets, the typed sets, skins and the material settings of the other console: their blocks and versions,
// the skin's copy with its storage rule, and the groups that hold them.

#include "engine/render/tests/MaterialTestSupport.h"

#include "engine/render/material/eMaterialGroups.h"
#include "engine/render/material/eMaterialXboxSettings.h"
#include "engine/render/texture/eTextureGroup.h"
#include "tools/testsupport/ObjectFinder.h"

using snowtools::ChunkFileWriter;

namespace {

// Exercises reading, copying, reference visiting and type registration for material sets, skins,
// the settings class and their groups. The read tests write a block stream with ChunkFileWriter,
// open it through OpenMarked and read it into a fresh object. ExpectMarker, or a plain word read,
// then checks where the file stands afterwards, on refused input as well as on good input. The
// copy and visit tests skip the file: they fill objects from the fixture's pool by hand and
// compare handles, list storage and visit order.
class MaterialSetTest : public RenderDataTest
{
};

// A material-set block: the object part, a count and that many empty references.
void SetBlock(ChunkFileWriter& w, uint32_t count, uint32_t version = 1)
{
    w.BeginBlock(version);
    rdata::ObjectPart(w, "Set");
    w.U32(count);
    // A count of zero writes no references, so the block then ends right after the count.
    for (uint32_t i = 0; i < count; ++i) {
        rdata::Ref(w, -1);
    }
    w.EndBlock();
}

// A skin block with m material-set and k surface-set references (empty).
void SkinBlock(ChunkFileWriter& w, uint32_t m, uint32_t k, uint32_t version = 1)
{
    w.BeginBlock(version);
    rdata::ObjectPart(w, "Skin");
    w.U32(m);
    for (uint32_t i = 0; i < m; ++i) {
        rdata::Ref(w, -1);
    }
    // The second count has no fixed place: it follows the m references directly, so a reader finds
    // it only after consuming exactly that many.
    w.U32(k);
    for (uint32_t i = 0; i < k; ++i) {
        rdata::Ref(w, -1);
    }
    w.EndBlock();
}

} // namespace

TEST_F(MaterialSetTest, TypedSetsWrapTheSetBlockOncePerLevel)
{
    // Each class with the number of version-1 blocks around the set block.
    const struct
    {
        cNewFunc make;
        // The number is the count of blocks opened outside the set block. A model set has one more
        // than a sprite set because its class derives from eGeomMtlSet, and each of the two levels
        // has its own block.
        int wrappers;
    } table[] = {{&eModelMtlSet::New, 2}, {&eSpriteMtlSet::New, 1}};
    for (const auto& t : table) {
        // Zero covers a set without references, three a list whose length can't be confused with
        // the one or two wrappers.
        for (const uint32_t count : {0u, 3u}) {
            ChunkFileWriter w;
            w.Header();
            for (int i = 0; i < t.wrappers; ++i) {
                w.BeginBlock(1);
            }
            SetBlock(w, count);
            for (int i = 0; i < t.wrappers; ++i) {
                w.EndBlock();
            }
            cFile file;
            OpenMarked(w, &file);
            eMaterialSet* set = static_cast<eMaterialSet*>(t.make(&m_pool, nullptr));
            // The failure message prints wrappers and count, which name the failing combination:
            // "2 3" is a model set with three references.
            ASSERT_TRUE(set->Read(file, &m_pool)) << t.wrappers << " " << count;
            EXPECT_EQ(set->m_materials.GetSize(), static_cast<int>(count));
            EXPECT_STREQ(set->GetName().Get(), "Set");
            ExpectMarker(file);
            delete set;
        }
    }
}

TEST_F(MaterialSetTest, ATypedSetFailsWhenItsSetBlockRanPastTheWrapper)
{
    // The set block claims eight bytes more than its wrapper holds: the typed set fails and the file stands
    // after its own wrapper, where the next record begins; a wrapper longer than the set block is left whole.
    const cNewFunc makes[] = {&eModelMtlSet::New, &eSpriteMtlSet::New};
    for (const cNewFunc make : makes) {
        for (const bool runsPast : {true, false}) {
            ChunkFileWriter w;
            w.Header();
            const bool model = make == &eModelMtlSet::New;
            // Both classes get this wrapper; the model set gets a second one inside it, so the set
            // block always sits in the innermost wrapper its class expects.
            w.BeginBlock(1);
            if (model) {
                w.BeginBlock(1);
            }
            if (runsPast) {
                snowtools::WriteClaimingMore(
                    w, [](ChunkFileWriter& out) { SetBlock(out, 1); }, 8);
            } else {
                SetBlock(w, 1);
                // This word belongs to the wrapper but not to the set block. A reader that stopped
                // at the end of the set block would return 0xDEADBEEF below instead of 0x11111111.
                w.U32(0xDEADBEEFu);
            }
            if (model) {
                w.EndBlock();
            }
            w.EndBlock();
            // Two distinct words follow the record, so a reader that moved on too far gets a value
            // other than the first one.
            w.U32(0x11111111u);
            w.U32(0x22222222u);
            cFile file;
            OpenMarked(w, &file);
            eMaterialSet* set = static_cast<eMaterialSet*>(make(&m_pool, nullptr));
            EXPECT_EQ(set->Read(file, &m_pool), !runsPast) << model << runsPast;
            // Starting from zero means that a read which delivers nothing can't pass as the
            // expected word.
            unsigned int next = 0;
            file.Read(next);
            EXPECT_EQ(next, 0x11111111u) << model << runsPast;
            delete set;
        }
    }
}

TEST_F(MaterialSetTest, VersionTwoOfASetASkinOrTheSettingsIsSkipped)
{
    // Sets: the outer block, an inner wrapper, then the set block itself of version 2.
    for (const int level : {0, 1, 2}) {
        ChunkFileWriter w;
        w.Header();
        // One level at a time gets version 2, counted from the outside: level 0 writes versions 2,
        // 1, 1, level 1 writes 1, 2, 1 and level 2 writes 1, 1, 2.
        w.BeginBlock(level == 0 ? 2 : 1);
        w.BeginBlock(level == 1 ? 2 : 1);
        SetBlock(w, 1, level == 2 ? 2 : 1);
        w.EndBlock();
        w.EndBlock();
        cFile file;
        OpenMarked(w, &file);
        eModelMtlSet set(nullptr);
        EXPECT_FALSE(set.Read(file, &m_pool)) << level;
        // The block holds one reference, so a list size of zero shows that nothing was taken from
        // a refused record, even when the two outer levels were accepted.
        EXPECT_EQ(set.m_materials.GetSize(), 0);
        ExpectMarker(file);
    }
    {
        ChunkFileWriter w;
        w.Header();
        SkinBlock(w, 2, 1, 2);
        cFile file;
        OpenMarked(w, &file);
        eSkin skin(nullptr);
        EXPECT_FALSE(skin.Read(file, &m_pool));
        EXPECT_EQ(skin.m_materialSets.GetSize(), 0);
        ExpectMarker(file);
    }
    // Version 0 is refused like version 2, so the check is for exactly 1 and not for an upper
    // limit.
    for (const uint32_t version : {1u, 2u, 0u}) {
        ChunkFileWriter w;
        w.Header();
        w.BeginBlock(version);
        w.EndBlock();
        cFile file;
        OpenMarked(w, &file);
        eMaterialXboxSettings settings(nullptr);
        EXPECT_EQ(settings.Read(file, &m_pool), version == 1) << version;
        // Validity does not depend on the read: the object is expected to be valid for the refused
        // versions too.
        EXPECT_TRUE(settings.IsValid());
        ExpectMarker(file);
    }
}

TEST_F(MaterialSetTest, SkinListsAreReadApart)
{
    const struct
    {
        uint32_t materialSets;
        // Unequal counts such as 2 and 0 or 0 and 3 show up swapped lists, and a zero in either
        // place checks that the other list is still read from the right position.
        uint32_t surfaceSets;
    } table[] = {{2, 0}, {0, 3}, {1, 1}, {0, 0}};
    for (const auto& t : table) {
        ChunkFileWriter w;
        w.Header();
        SkinBlock(w, t.materialSets, t.surfaceSets);
        cFile file;
        OpenMarked(w, &file);
        eSkin* skin = static_cast<eSkin*>(eSkin::New(&m_pool, nullptr));
        ASSERT_TRUE(skin->Read(file, &m_pool));
        EXPECT_EQ(skin->m_materialSets.GetSize(), static_cast<int>(t.materialSets));
        EXPECT_EQ(skin->m_surfaceSets.GetSize(), static_cast<int>(t.surfaceSets));
        ExpectMarker(file);
        delete skin;
    }
}

TEST_F(MaterialSetTest, ASkinStopsAtASurfaceSetEntryThatRanPastItsBlock)
{
    tSurfaceSet* surface = Make<tSurfaceSet>();
    snowtools::ObjectFinder finder;
    finder.Install(&m_pool);
    // The two numbers are the same pair as in cGUID(7, 9) below, so the reference written after
    // the skin can really be resolved. Without this, an entry wrongly taken from there could stay
    // null and the test would pass for the wrong reason.
    finder.Register(surface, 7, 9);
    // The first entry loads an object whose data block claims to end past the skin; the reference after the
    // skin names the surface set and must not be taken as the second entry.
    ChunkFileWriter w;
    w.Header();
    w.BeginBlock(1);
    rdata::ObjectPart(w, "Skin");
    w.U32(0);
    // Two entries are announced, so the reader has a reason to go on after the first one has moved
    // the file past the skin.
    w.U32(2);
    rdata::Ref(w, static_cast<int16_t>(eMaterialXboxSettings::Type()->GetTypeId()), cGUID(1, 2), "Lost", true);
    w.BeginBlock(1);
    w.EndBlock();
    // The position of the inner block is kept because its end can be patched only once the bytes
    // after the skin have been laid out.
    const std::size_t inner = w.ClosedBlock(0);
    rdata::Ref(w, -1);
    w.EndBlock();
    // Zero bytes bring the position to a multiple of four; from 61, for example, three are written
    // to reach 64. This has to come before the patch, which stores the resulting position.
    while (w.Position() % 4 != 0) {
        w.U8(0);
    }
    // The word four bytes into the block takes an absolute file position as the block's end. It
    // now points behind the skin, just before the zero word and the reference to the surface set.
    w.PatchU32(inner + 4, static_cast<uint32_t>(w.Position()));
    w.U32(0);
    rdata::Ref(w, static_cast<int16_t>(tSurfaceSet::Type()->GetTypeId()), cGUID(7, 9), "Surface", false);
    cFile file;
    OpenMarked(w, &file);
    eSkin* skin = Make<eSkin>();
    EXPECT_FALSE(skin->Read(file, &m_pool));
    // The length of the list after the failure is left open; what counts is that no entry in it
    // holds the registered surface set.
    for (int i = 0; i < skin->m_surfaceSets.GetSize(); ++i) {
        EXPECT_TRUE(static_cast<const cHandle&>(skin->m_surfaceSets[i]).IsNull()) << i;
    }
    // The finder is a local object, so it is taken out of use before the test returns.
    finder.Uninstall();
}

TEST_F(MaterialSetTest, ASkinRefusesASurfaceSetCountWithTheTopBitSet)
{
    ChunkFileWriter w;
    w.Header();
    w.BeginBlock(1);
    rdata::ObjectPart(w, "Skin");
    w.U32(0);
    // 0x80000000 is 2147483648, one more than a 32-bit signed integer can hold. List sizes are
    // signed here, so the count would turn negative if it were converted without a check.
    w.U32(0x80000000u);
    w.EndBlock();
    cFile file;
    OpenMarked(w, &file);
    eSkin* skin = Make<eSkin>();
    EXPECT_FALSE(skin->Read(file, &m_pool));
    // Refusing the count still leaves the file behind the skin's block, so the next record can be
    // read.
    ExpectMarker(file);
}

TEST_F(MaterialSetTest, CopyingASkinKeepsStorageForEqualCountsAndReallocatesForOthers)
{
    eModelMtlSet* sets[3] = {Make<eModelMtlSet>(), Make<eModelMtlSet>(), Make<eModelMtlSet>()};
    tSurfaceSet* surface = Make<tSurfaceSet>();
    eSkin* source = Make<eSkin>();
    source->SetName("Coat");
    ASSERT_TRUE(source->m_materialSets.SetSize(3, cHandleT<eMaterialSet>()));
    for (int i = 0; i < 3; ++i) {
        source->m_materialSets[i] = cHandleT<eMaterialSet>(sets[i]);
    }
    ASSERT_TRUE(source->m_surfaceSets.SetSize(1, cHandleT<eSurfaceSet>(cHandle(surface))));

    // Onto a skin of three: the same storage, the handles overwritten.
    eSkin* three = Make<eSkin>();
    ASSERT_TRUE(three->m_materialSets.SetSize(3, cHandleT<eMaterialSet>()));
    // The address is taken before the copy, since comparing it afterwards is what shows that the
    // list was not reallocated.
    const auto* storage = three->m_materialSets.GetData();
    three->AssignCopy(source);
    EXPECT_EQ(three->m_materialSets.GetData(), storage);
    EXPECT_STREQ(three->GetName().Get(), "Coat");

    // Onto a skin of two: storage for three from the skin's pool.
    eSkin* two = Make<eSkin>();
    ASSERT_TRUE(two->m_materialSets.SetSize(2, cHandleT<eMaterialSet>()));
    // Measured after the list of two has been allocated, so any growth seen below comes from the
    // copy alone.
    const unsigned int used = m_pool.GetAllocator()->GetUsedSize();
    two->AssignCopy(source);
    EXPECT_GT(m_pool.GetAllocator()->GetUsedSize(), used);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(two->m_materialSets.GetData()), &m_pool);

    // Both ways of copying must end alike: the handles refer to the same sets and surface as the
    // source, but each skin keeps its list in storage of its own.
    for (eSkin* copy : {three, two}) {
        ASSERT_EQ(copy->m_materialSets.GetSize(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(copy->m_materialSets[i].Get(), sets[i]);
        }
        ASSERT_EQ(copy->m_surfaceSets.GetSize(), 1);
        EXPECT_EQ(static_cast<const cHandle&>(copy->m_surfaceSets[0]).Get(), surface);
        EXPECT_NE(copy->m_materialSets.GetData(), source->m_materialSets.GetData());
    }
    // Another class is not copied.
    eSkin* untouched = Make<eSkin>();
    // The argument is a model set, so the skin's list has to stay empty.
    untouched->AssignCopy(sets[0]);
    EXPECT_EQ(untouched->m_materialSets.GetSize(), 0);
}

TEST_F(MaterialSetTest, VisitingASkinReportsMaterialSetsThenSurfaceSets)
{
    eModelMtlSet* set = Make<eModelMtlSet>();
    tModelMtl* material = Make<tModelMtl>();
    ASSERT_TRUE(set->m_materials.SetSize(1, cHandleT<eMaterial>(material)));
    tSurfaceSet* surface = Make<tSurfaceSet>();
    eSkin* skin = Make<eSkin>();
    ASSERT_TRUE(skin->m_materialSets.SetSize(1, cHandleT<eMaterialSet>(set)));
    ASSERT_TRUE(skin->m_surfaceSets.SetSize(1, cHandleT<eSurfaceSet>(cHandle(surface))));
    std::vector<std::pair<cBase*, cBase*>> visits;
    skin->VisitReferences(
        0x0400, nullptr,
        [](cBase* referrer, cBase* object, void* context) {
            // The lambda captures nothing, so the vector reaches it through the context pointer
            // passed as &visits.
            static_cast<std::vector<std::pair<cBase*, cBase*>>*>(context)->emplace_back(referrer, object);
        },
        &visits, 0);
    // The order is depth first: the set's material is reported before the skin's surface set. The
    // skin itself comes first, with a null referrer.
    const std::vector<std::pair<cBase*, cBase*>> expected = {
        {nullptr, skin}, {skin, set}, {set, material}, {skin, surface}};
    EXPECT_EQ(visits, expected);
}

TEST_F(MaterialSetTest, GroupsAnswerFromTheirManagedTypes)
{
    const struct
    {
        const cType* group;
        unsigned int groupId;
        const cType* managed;
        unsigned int managedId;
        const char* directory;
        const char* extension;
        // Tells whether the managed type has a creation function. Only eSkin does; the other three
        // managed types leave it null.
        bool creatable;
    } table[] = {
        {eTextureGroup::Type(), 11, eTexture::Type(), 10, "Textures", "txr", false},
        {eMaterialGroup::Type(), 17, eMaterial::Type(), 16, "Materials", "mtl", false},
        {eMaterialSetGroup::Type(), 40, eMaterialSet::Type(), 35, "MaterialSets", "ms", false},
        {eSkinGroup::Type(), 70, eSkin::Type(), 69, "Skins", "skn", true},
    };
    for (const auto& t : table) {
        EXPECT_EQ(t.group->GetTypeId(), t.groupId);
        EXPECT_EQ(t.group->GetParentType(), cGroup::Type());
        EXPECT_EQ(t.group->GetFlags(), 8u);
        EXPECT_NE(t.group->GetNewFunc(), nullptr);
        EXPECT_EQ(t.managed->GetTypeId(), t.managedId);
        EXPECT_EQ(t.managed->GetParentType(), cObject::Type());
        EXPECT_EQ(t.managed->GetFlags(), 5u);
        EXPECT_EQ(t.managed->GetNewFunc() != nullptr, t.creatable) << t.managedId;

        // The group is created through its registered function, so the checks below also cover
        // that function and not just the type data.
        cGroup* group = static_cast<cGroup*>(t.group->GetNewFunc()(&m_pool, nullptr));
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->GetManagedType(), t.managed);
        EXPECT_STREQ(group->GetDataDirectory(), t.directory);
        EXPECT_STREQ(group->GetFileExtension(), t.extension);
        EXPECT_TRUE(group->IsManagedTypeExternal());
        EXPECT_FALSE(group->IsEmbedded());
        delete group;
    }
    EXPECT_TRUE(eSkinGroup::IsManagedTypeExternalStatic());
    const cType* settings = eMaterialXboxSettings::Type();
    EXPECT_EQ(settings->GetTypeId(), 486u);
    EXPECT_EQ(settings->GetParentType(), cBase::Type());
    EXPECT_EQ(settings->GetNewFunc(), nullptr);
    EXPECT_EQ(settings->GetFlags(), 0u);
    const cType* sets[] = {eGeomMtlSet::Type(), eModelMtlSet::Type(), eSpriteMtlSet::Type()};
    // The middle class of the model set's chain can't be created itself; it serves as the parent
    // of eModelMtlSet.
    EXPECT_EQ(sets[0]->GetNewFunc(), nullptr);
    EXPECT_EQ(sets[1]->GetTypeId(), 37u);
    EXPECT_EQ(sets[1]->GetParentType(), sets[0]);
    EXPECT_EQ(sets[2]->GetTypeId(), 41u);
    EXPECT_STREQ(sets[2]->GetDataDirectory(), "MaterialSets");
}

TEST_F(MaterialSetTest, GroupRecordsAreVersionOneBlocksAroundTheBaseRecord)
{
    for (const uint32_t version : {1u, 2u}) {
        ChunkFileWriter w;
        w.Header();
        w.BeginBlock(version);
        // The inner block carries version 2 in both runs and the read succeeds when the outer one
        // is 1, so the two versions are judged separately.
        w.BeginBlock(2);
        w.U8(0);
        w.EndBlock();
        w.EndBlock();
        cFile file;
        OpenMarked(w, &file);
        eSkinGroup group(nullptr);
        EXPECT_EQ(group.Read(file, &m_pool), version == 1) << version;
        ExpectMarker(file);
    }
}

TEST_F(MaterialSetTest, AModelSetCopiesItsSlotsFromAnotherModelSetOnly)
{
    tModelMtl* a = Make<tModelMtl>();
    tModelMtl* b = Make<tModelMtl>();
    eModelMtlSet* source = Make<eModelMtlSet>();
    source->SetName("Hull");
    // Both slots start out as a and the second is then replaced by b, so a copy that repeated one
    // slot or swapped the two would be noticed.
    ASSERT_TRUE(source->m_materials.SetSize(2, cHandleT<eMaterial>(a)));
    source->m_materials[1] = cHandleT<eMaterial>(b);

    eModelMtlSet* copy = Make<eModelMtlSet>();
    EXPECT_EQ(copy->m_materials.GetSize(), 0);
    copy->AssignCopy(source);
    EXPECT_STREQ(copy->GetName().Get(), "Hull");
    ASSERT_EQ(copy->m_materials.GetSize(), 2);
    EXPECT_EQ(copy->m_materials[0].Get(), a);
    EXPECT_EQ(copy->m_materials[1].Get(), b);
    EXPECT_NE(copy->m_materials.GetData(), source->m_materials.GetData());
    EXPECT_EQ(cMemPool::GetPoolFromPtr(copy->m_materials.GetData()), &m_pool);

    // A sprite set is not a model set: nothing is copied.
    eSpriteMtlSet* sprites = Make<eSpriteMtlSet>();
    // The sprite set has one slot against the copy's two, so a size that stays at 2 shows that the
    // list was not taken over.
    ASSERT_TRUE(sprites->m_materials.SetSize(1, cHandleT<eMaterial>(a)));
    copy->AssignCopy(sprites);
    EXPECT_EQ(copy->m_materials.GetSize(), 2);
}
