// Factories and groups: finding groups and objects through the factory chain, creating and loading
// objects, reading group records and localisation files, and cleaning up unreferenced objects.

#include "core/files/cCRC.h"
#include "core/objects/cFactory.h"
#include "core/objects/cFactoryLoad.h"
#include "core/files/cFile.h"
#include "core/objects/cGroup.h"
#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/text/cLanguage.h"
#include "core/text/cStr.h"
#include "core/tests/DataFileFixture.h"
#include "core/tests/FactoryTestClasses.h"
#include "core/tests/ObjectTestClasses.h"

#include <string>
#include <vector>

using snowtools::ChunkFileWriter;
using tdata::Reference;

namespace {

// The factory's GUID names both its .fac file and its .loc file, and each mesh GUID names that
// mesh's .msh file. A test that writes a file under one GUID and loads under another finds
// nothing.
constexpr cGUID kFactoryGuid{0xFAC70000, 0x00000001};
constexpr cGUID kMeshA{0x0E500000, 0x0000000A};
constexpr cGUID kMeshB{0x0E500000, 0x0000000B};
constexpr cGUID kPartGuid{0x0BA70000, 0x00000001};

// The text is built in a local buffer and returned as a std::string, so the caller holds its own
// copy once the buffer is gone.
std::string GuidText(const cGUID& guid)
{
    char text[cGUID::kTextSize];
    guid.GetText(text);
    return text;
}

// Each test gets one pool with one factory in it, then usually writes files with the Put helpers
// and calls Load or LoadObject. The helpers must run before the load that reads their files. The
// language slot and the two hooks are static state outside the fixture, so TearDown puts them back
// for the next test.
class cFactoryTest : public DataFileTest
{
protected:
    void SetUp() override
    {
        DataFileTest::SetUp();
        // The language slot is shared by the whole program, so its old value is kept for TearDown.
        // English is fixed here because the localisation tests write their files under "eng".
        m_language = cLanguage::s_languages[0];
        cLanguage::s_languages[0] = cLanguage::kEnglish;
        m_factory = MakeFactory(nullptr);
        m_factory->SetGUID(kFactoryGuid);
        m_pool.SetOwner(m_factory);
    }
    void TearDown() override
    {
        // Later factories may have earlier ones as their owner, as a region has m_factory, so the
        // inner ones must go first. This also has to happen before the fixture's members are
        // destroyed, since the factories live in m_pool.
        for (int i = m_made - 1; i >= 0; --i) {
            delete m_factories[i];
        }
        cLanguage::s_languages[0] = m_language;
        // Both hooks are plain static pointers. Left set, they would still be called during later
        // tests, with counters and a watched factory that belong to this one.
        cGroup::s_CleanNotify = nullptr;
        cFactoryLoad::s_pOnEnded = nullptr;
        // The count is taken only after the factories, and with them their groups and objects,
        // have been deleted. A mesh still alive at this point was dropped from its group without
        // being destroyed.
        EXPECT_EQ(tMesh::s_live, 0);
    }

    // A factory in the test's pool; the fixture deletes it, the latest first.
    tFactory* MakeFactory(cBase* owner)
    {
        tFactory* factory = new (&m_pool) tFactory(owner);
        m_factories[m_made++] = factory;
        return factory;
    }

    // A mesh's own file.
    void PutMesh(const cGUID& guid, const std::string& name, uint32_t value)
    {
        // The value written here comes back as m_value and the name as the object's name, which is
        // how tests tell data read from this file from data carried inside a factory file.
        Put("Meshes/" + GuidText(guid) + ".msh",
            tdata::File(name, [&](ChunkFileWriter& w) { tdata::Mesh(w, name, value); }));
    }

    // A group's data: the references (and embedded data) that body writes, then the end byte.
    template <class F> static void Group(ChunkFileWriter& w, int32_t groupId, F body)
    {
        // A record starts with byte 1 when it has data, while a lone 0 byte stands for an empty
        // record. Then come the group id and a version 2 block, in which each entry is introduced
        // by its own byte 1.
        w.U8(1);
        w.S32(groupId);
        w.BeginBlock(2);
        body(w);
        // This zero stands where the next entry's leading 1 would be, so the reader stops. It must
        // be inside the block, before EndBlock.
        w.U8(0);
        w.EndBlock();
    }

    // The factory's own file: header, factory block and the group records body writes.
    template <class F> void PutFactory(uint32_t records, F body, bool packed = false)
    {
        // The record count is written before the records and is not checked against them, so the
        // caller must pass the number that body really writes, counting an empty record as one.
        // EndBlock closes the block that BeginFactory left open, which is why body runs between
        // the two.
        ChunkFileWriter w;
        w.BeginFile(packed);
        tdata::Header(w, "Harbour");
        tdata::BeginFactory(w, "Harbour");
        w.U32(records);
        body(w);
        w.EndBlock();
        w.EndFile();
        Put("Factories/" + GuidText(kFactoryGuid) + ".fac", w);
    }

    // A packed factory file holding one mesh whose data (value 8) is carried in the file.
    void PutPackedLamp()
    {
        // The mesh's data follows its reference directly, so the tests using this file need no
        // .msh file for kMeshA. The value 8 differs from the 5 used for mesh files, which shows
        // where a loaded mesh came from.
        PutFactory(
            1,
            [](ChunkFileWriter& w) {
                Group(w, tdata::kMeshGroupId, [](ChunkFileWriter& g) {
                    g.U8(1);
                    tdata::Ref(g, Reference{tdata::kMeshId, 1, kMeshA, 0x200, "", true}, true);
                    tdata::Mesh(g, "Lamp", 8);
                });
            },
            true);
    }

    // A reference to mesh guid that loads it.
    static void LoadMesh(ChunkFileWriter& w, const cGUID& guid, const std::string& name)
    {
        // Byte 1 announces an entry to the group's reader. The data itself stays in the mesh's own
        // file, so a test that wants the value must also call PutMesh.
        w.U8(1);
        tdata::Ref(w, Reference{tdata::kMeshId, 1, guid, 0, name, true}, false);
    }

    // A part kept in the factory's data, referencing mesh (without loading it).
    static void EmbeddedPart(ChunkFileWriter& w, const cGUID& guid, const cGUID& mesh, uint32_t value)
    {
        // The part's data follows its reference even in an ordinary file. The mesh reference
        // inside it only names a mesh, so tests that expect m_mesh to resolve put the mesh group's
        // record ahead of the part group's.
        w.U8(1);
        tdata::Ref(w, Reference{tdata::kPartId, 1, guid, 0, "Pier", true}, false);
        tdata::Part(w, "Pier", Reference{tdata::kMeshId, 1, mesh, 0, "Lamp", false}, value, false);
    }

    // The result is null when the mesh is absent, since casting a null pointer keeps it null. The
    // last argument is false, so a mesh held only by a parent factory is not reported.
    tMesh* Mesh(const cGUID& guid) { return static_cast<tMesh*>(m_factory->FindObject(tMesh::Type(), guid, false)); }

    cDynamicMemPool m_pool{"Factory test", 0x40000, 0};
    tFactory* m_factory = nullptr;
    // The array holds at most eight factories for one test, counting the one SetUp makes. The
    // entries are in order of creation, which TearDown relies on.
    tFactory* m_factories[8] = {};
    int m_made = 0;
    int m_language = 0;
};

TEST_F(cFactoryTest, FindGroupMatchesAncestorsAndClimbsOnlyWithParentCreation)
{
    EXPECT_EQ(m_factory->FindGroup(tMesh::Type()), m_factory->Meshes());
    // A skinned mesh has no group of its own here and falls to the mesh group through its ancestor
    // type. A type with no managed ancestor, and a null type, both give null.
    EXPECT_EQ(m_factory->FindGroup(tSkinnedMesh::Type()), m_factory->Meshes());
    EXPECT_EQ(m_factory->FindGroup(tPart::Type()), m_factory->Parts());
    EXPECT_EQ(m_factory->FindGroup(tStray::Type()), nullptr);
    EXPECT_EQ(m_factory->FindGroup(nullptr), nullptr);

    // A region inside the factory whose own groups do not manage meshes.
    tFactory* region = MakeFactory(m_factory);
    // The slot must be set to null as well as the group deleted, or later searches and the
    // factory's own deletion would follow a pointer to freed memory.
    delete region->m_groups[tFactory::kMeshSlot];
    region->m_groups[tFactory::kMeshSlot] = nullptr;
    EXPECT_EQ(region->GetParentFactory(), m_factory);
    EXPECT_EQ(region->FindGroup(tMesh::Type()), nullptr);
    EXPECT_EQ(region->CreateObject(tMesh::Type(), kMeshA, false, 0, false), nullptr);
    region->m_allowParentCreate = true;
    EXPECT_EQ(region->FindGroup(tSkinnedMesh::Type()), m_factory->Meshes());
    // Climbing happens only for types the region cannot manage: it still has a part group, so that
    // one wins over the parent's.
    EXPECT_EQ(region->FindGroup(tPart::Type()), region->Parts());
    cObject* made = region->CreateObject(tMesh::Type(), kMeshA, false, 0, false);
    ASSERT_NE(made, nullptr);
    // The object is created through the region but belongs to the parent's mesh group, so it lives
    // and dies with that group.
    EXPECT_EQ(made->GetOwner(), m_factory->Meshes());
}

TEST_F(cFactoryTest, FindObjectSearchesTheParentsOnlyWhenAskedOrThroughParentCreation)
{
    cObject* mesh = m_factory->CreateObject(tMesh::Type(), kMeshA, false, 0, false);
    ASSERT_NE(mesh, nullptr);
    // A map between the factory and a region; neither manages meshes itself.
    tFactory* map = MakeFactory(m_factory);
    tFactory* region = MakeFactory(map);
    for (tFactory* f : {map, region}) {
        delete f->m_groups[tFactory::kMeshSlot];
        f->m_groups[tFactory::kMeshSlot] = nullptr;
    }
    // Having a parent is not enough for the search to climb. The caller must ask for it with the
    // last argument, or each factory on the way must allow parent creation.
    EXPECT_EQ(region->FindObject(tMesh::Type(), kMeshA, false), nullptr);
    EXPECT_EQ(region->FindObject(tMesh::Type(), kMeshA, true), mesh);

    // Parent creation lets the region use its map's group, but that group does not climb on.
    region->m_allowParentCreate = true;
    // The region passes the request to the map, which has no mesh group and may not climb yet, so
    // the search ends there. Once the map's flag is set too, the chain region, map, factory is
    // complete and the mesh is found.
    EXPECT_EQ(region->FindObject(tMesh::Type(), kMeshA, false), nullptr);
    map->m_allowParentCreate = true;
    EXPECT_EQ(region->FindObject(tMesh::Type(), kMeshA, false), mesh);
    EXPECT_EQ(region->FindObject(tMesh::Type(), kMeshB, true), nullptr);
}

TEST_F(cFactoryTest, CreatedObjectsJoinTheirGroupWithHandleGuidAndOptionFlags)
{
    struct Case
    {
        const cType* type;
        bool platform;
        bool embedded;
        unsigned int flags;
    };
    const Case cases[] = {
        {tMesh::Type(), false, false, 0},
        {tSkinnedMesh::Type(), true, false, cObject::kFlagPlatform},
        {tMesh::Type(), false, true, cObject::kFlagEmbedded},
        {tPart::Type(), false, false, cObject::kFlagEmbedded}, // the part group is embedded
    };
    // Each case takes the next number, 1 to 4, so the four GUIDs differ and FindObject cannot
    // return an object from an earlier case.
    unsigned int low = 1;
    for (const Case& c : cases) {
        const cGUID guid(0x11, low++);
        cObject* object = m_factory->CreateObject(c.type, guid, c.platform, 0x100, c.embedded);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetType(), c.type);
        EXPECT_EQ(object->GetGUID(), guid);
        // The flags are compared as a whole, so a created object must also lack the loaded flag.
        // The part is created with embedded false and still gets kFlagEmbedded, because its group
        // adds it.
        EXPECT_EQ(object->GetFlags(), c.flags);
        EXPECT_EQ(cHandle(object).Get(), object);
        EXPECT_EQ(m_factory->FindObject(c.type, guid, false), object);
        EXPECT_EQ(cMemPool::GetPoolFromPtr(object), &m_pool);
    }
    EXPECT_FALSE(m_factory->Meshes()->IsEmbedded());
    EXPECT_TRUE(m_factory->Parts()->IsEmbedded());
    // Three of the four cases land here: the two plain meshes and the skinned one.
    EXPECT_EQ(m_factory->Meshes()->GetNumObjects(), 3);
    EXPECT_EQ(m_factory->CreateObject(tStray::Type(), cGUID(1, 1), false, 0, false), nullptr);
    EXPECT_EQ(m_factory->LoadObject(tStray::Type(), cGUID(1, 1), 0, nullptr, false), nullptr);
}

TEST_F(cFactoryTest, CreationFailsCleanlyWhenTheInstanceTableIsFull)
{
    cObject* kept = m_factory->CreateObject(tMesh::Type(), kMeshA, false, 0, false);
    ASSERT_NE(kept, nullptr);
    {
        // The filler objects hold their places in the instance table until this block ends. That
        // is what lets the creation after the block succeed again.
        tObjectScope filler;
        for (;;) {
            tObject* object = filler.Make(cGUID(0x77, 1));
            ASSERT_NE(object, nullptr);
            // An object that finds the table full is still constructed but has a null handle, so
            // this is the sign to stop filling.
            if (object->GetHandle().IsNull()) {
                break;
            }
        }
        // The count is read after the table is full. If it is unchanged after the failed creation,
        // a mesh that was constructed on the way has also been destroyed.
        const int live = tMesh::s_live;
        EXPECT_EQ(m_factory->CreateObject(tMesh::Type(), kMeshB, false, 0, false), nullptr);
        EXPECT_EQ(tMesh::s_live, live);
        // The failed object left no trace in the group's list.
        EXPECT_EQ(m_factory->Meshes()->GetNumObjects(), 1);
        // The group's list is circular, so a sole member is its own next. A leftover link to the
        // failed object would show here even if the count were right.
        EXPECT_EQ(kept->GetNextInGroup(), kept);
        EXPECT_EQ(m_factory->FindObject(tMesh::Type(), kMeshB, false), nullptr);
    }
    EXPECT_NE(m_factory->CreateObject(tMesh::Type(), kMeshB, false, 0, false), nullptr);
}

TEST_F(cFactoryTest, LoadObjectReadsItsOwnFileOrMarksItNotLoaded)
{
    PutMesh(kMeshA, "Lamp", 5);
    cObject* loaded = m_factory->LoadObject(tMesh::Type(), kMeshA, 0x400, nullptr, false);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(static_cast<tMesh*>(loaded)->m_value, 5u);
    EXPECT_STREQ(loaded->GetName().Get(), "Lamp");
    // The exact comparison also rules out kFlagNotLoaded and kFlagEmbedded for an object that was
    // loaded by itself from its own file.
    EXPECT_EQ(loaded->GetFlags(), unsigned(cObject::kFlagLoaded));
    // The object came from the block reserved for it and recorded what it used.
    EXPECT_GT(loaded->GetMemorySize(), 0u);
    EXPECT_LE(loaded->GetMemorySize(), 0x400u);

    cObject* missing = m_factory->LoadObject(tMesh::Type(), kMeshB, 0, nullptr, false);
    ASSERT_NE(missing, nullptr);
    // A missing file does not make the call return null. The object is created, kept in its group
    // and given both flags, so callers must test kFlagNotLoaded rather than the pointer.
    EXPECT_EQ(missing->GetFlags(), unsigned(cObject::kFlagLoaded | cObject::kFlagNotLoaded));
    EXPECT_EQ(m_factory->Meshes()->GetNumObjects(), 2);
}

TEST_F(cFactoryTest, AMemorySizeBeyondThePoolReservesNothing)
{
    PutMesh(kMeshA, "Lamp", 5);
    // The first two sizes lie just under the 32-bit limit, where rounding up or adding a header
    // can wrap: 0xFFFFFFF4 plus 12 is 0. The third turns negative if it is treated as a signed
    // 32-bit number. The load must still succeed without the reserved block.
    for (unsigned int size : {0xFFFFFFFFu, 0xFFFFFFF4u, 0x80000000u}) {
        cObject* loaded = m_factory->LoadObject(tMesh::Type(), kMeshA, size, nullptr, false);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(static_cast<tMesh*>(loaded)->m_value, 5u);
        // The next pass loads the same GUID again, so this object has to go first for that pass to
        // create a new one.
        cGroup::DeleteObject(loaded);
    }
}

TEST_F(cFactoryTest, AnObjectPartRunningPastTheFactoryBlockFailsTheLoad)
{
    // With 0 extra bytes the file is well formed and must load, so the failure with 8 comes from
    // the overlong claim alone and not from the hand-built layout.
    for (const uint32_t extra : {0u, 8u}) {
        SCOPED_TRACE(extra);
        ChunkFileWriter w;
        w.BeginFile();
        tdata::Header(w, "Harbour");
        w.BeginBlock(1);
        w.BeginBlock(1);
        // The object part claims extra bytes beyond its own: the factory block's trailer and the
        // holder's record count.
        snowtools::WriteClaimingMore(
            w, [](ChunkFileWriter& o) { tdata::ObjectPart(o, "Harbour"); }, extra);
        w.EndBlock();
        w.U32(0);
        // What a reader out of step would take for the record count.
        w.U32(0);
        // The zeros matter: a reader that followed the false length would find an empty record
        // list and report success. The expected failure therefore has to come from checking the
        // claim against the enclosing block.
        w.U32(0);
        w.EndBlock();
        w.EndFile();
        Put("Factories/" + GuidText(kFactoryGuid) + ".fac", w);
        EXPECT_EQ(m_factory->Load(), extra == 0);
    }
}

TEST_F(cFactoryTest, LoadReadsTheGroupsAndLoadsReferencedObjectsFromTheirFiles)
{
    PutMesh(kMeshA, "Lamp", 5);
    PutMesh(kMeshB, "Crane", 6);
    PutFactory(2, [](ChunkFileWriter& w) {
        Group(w, tdata::kMeshGroupId, [](ChunkFileWriter& g) {
            LoadMesh(g, kMeshA, "Lamp");
            LoadMesh(g, kMeshB, "Crane");
        });
        Group(w, tdata::kPartGroupId, [](ChunkFileWriter& g) { EmbeddedPart(g, kPartGuid, kMeshB, 9); });
    });
    ASSERT_TRUE(m_factory->Load());
    EXPECT_STREQ(m_factory->GetName().Get(), "Harbour");
    EXPECT_TRUE(m_factory->HasFlags(cObject::kFlagLoaded));
    // The factory's name became its pool's.
    EXPECT_STREQ(m_pool.GetName(), "Harbour");
    // The 7 is the length of "Harbour" without its terminating zero, so the hash covers only the
    // letters.
    EXPECT_EQ(m_pool.GetNameHash(), cCRC::CalcBytes("Harbour", 7));

    ASSERT_NE(Mesh(kMeshA), nullptr);
    ASSERT_NE(Mesh(kMeshB), nullptr);
    EXPECT_EQ(Mesh(kMeshA)->m_value, 5u);
    EXPECT_EQ(Mesh(kMeshB)->m_value, 6u);
    // Listed by a group record: stored in the factory's data.
    EXPECT_TRUE(Mesh(kMeshA)->HasFlags(cObject::kFlagEmbedded | cObject::kFlagLoaded));
    const tPart* part = static_cast<tPart*>(m_factory->FindObject(tPart::Type(), kPartGuid, false));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->m_value, 9u);
    EXPECT_EQ(part->m_mesh.Get(), Mesh(kMeshB));
}

namespace {

// What the load-end hook saw each time it ran.
struct tLoadEnd
{
    int meshes;
    bool running;
};
// The hook takes no arguments, so what it sees and the factory it looks at pass through these
// variables. The test must set s_pWatched before a load can end and empty the vector before it
// counts.
std::vector<tLoadEnd> s_loadEnds;
tFactory* s_pWatched = nullptr;

void NoteLoadEnd()
{
    s_loadEnds.push_back({s_pWatched->Meshes()->GetNumObjects(), cFactoryLoad::IsRunning()});
}

} // namespace

TEST_F(cFactoryTest, TheLoadEndHookRunsOnceWhenTheOutermostLoadEnds)
{
    PutMesh(kMeshA, "Lamp", 5);
    PutMesh(kMeshB, "Crane", 6);
    PutFactory(1, [](ChunkFileWriter& w) {
        Group(w, tdata::kMeshGroupId, [](ChunkFileWriter& g) {
            LoadMesh(g, kMeshA, "Lamp");
            LoadMesh(g, kMeshB, "Crane");
        });
    });
    cFactoryLoad::s_pOnEnded = &NoteLoadEnd;
    s_pWatched = m_factory;
    s_loadEnds.clear();
    // The meshes load inside the factory's load: one end, once both are in.
    EXPECT_FALSE(cFactoryLoad::IsRunning());
    ASSERT_TRUE(m_factory->Load());
    ASSERT_EQ(s_loadEnds.size(), 1u);
    EXPECT_EQ(s_loadEnds[0].meshes, 2);
    // The load no longer counts as running when the hook is called, so code in the hook sees a
    // finished load with its objects in place.
    EXPECT_FALSE(s_loadEnds[0].running);
    // An object loaded on its own ends a load of its own, whether or not its file is there.
    const cGUID buoy{0x0E500000, 0x0C};
    PutMesh(buoy, "Buoy", 7);
    EXPECT_NE(m_factory->LoadObject(tMesh::Type(), buoy, 0, nullptr, false), nullptr);
    EXPECT_NE(m_factory->LoadObject(tMesh::Type(), cGUID(0x0E500000, 0x0D), 0, nullptr, false), nullptr);
    ASSERT_EQ(s_loadEnds.size(), 3u);
    EXPECT_EQ(s_loadEnds[1].meshes, 3);
    // The second lone load has no file, yet the count rises from 3 to 4 because the object marked
    // as not loaded still joins the group.
    EXPECT_EQ(s_loadEnds[2].meshes, 4);
    // A type no group manages loads nothing and ends nothing.
    EXPECT_EQ(m_factory->LoadObject(tStray::Type(), kMeshA, 0, nullptr, false), nullptr);
    EXPECT_EQ(s_loadEnds.size(), 3u);
    EXPECT_FALSE(cFactoryLoad::IsRunning());
}

TEST_F(cFactoryTest, ATypedReferenceToAnObjectOfAnotherClassReadsAsNull)
{
    // The second part's mesh reference names the first part.
    PutFactory(2, [](ChunkFileWriter& w) {
        // The empty record takes the mesh slot, so the part record that follows meets the part
        // slot. It counts towards the 2 records.
        w.U8(0);
        Group(w, tdata::kPartGroupId, [](ChunkFileWriter& g) {
            EmbeddedPart(g, kPartGuid, kMeshA, 1);
            g.U8(1);
            tdata::Ref(g, Reference{tdata::kPartId, 1, cGUID(0x0BA7, 2), 0, "Quay", true}, false);
            // The first part is already in its group when this reference is read. The null handle
            // therefore comes from the class mismatch and not from a target that does not exist.
            tdata::Part(g, "Quay", Reference{tdata::kPartId, 1, kPartGuid, 0, "Pier", false}, 2, false);
        });
    });
    ASSERT_TRUE(m_factory->Load());
    const tPart* quay = static_cast<tPart*>(m_factory->FindObject(tPart::Type(), cGUID(0x0BA7, 2), false));
    ASSERT_NE(quay, nullptr);
    // The mismatch costs only the reference: the part's own value still arrives, so the reader has
    // stayed in step with the data.
    EXPECT_EQ(quay->m_value, 2u);
    EXPECT_TRUE(quay->m_mesh.IsNull());
    EXPECT_EQ(quay->m_mesh.Get(), nullptr);

    // The stream form: a key naming the part is no mesh either.
    unsigned char buffer[16] = {};
    cOutStream out(buffer, sizeof(buffer));
    cHandle(m_factory->FindObject(tPart::Type(), kPartGuid, false)).Write(out);
    // The input stream is limited to the bytes the handle really wrote, not to the whole 16-byte
    // buffer.
    cInStream in(buffer, out.GetByteSize());
    cHandleT<tMesh> mesh;
    mesh.Read(in);
    EXPECT_TRUE(mesh.IsNull());
}

TEST_F(cFactoryTest, GroupRecordsAreMatchedToSlotsInOrderAndSkippedWhenTheyMatchNone)
{
    PutMesh(kMeshA, "Lamp", 5);
    // A record for a group the factory lacks, the mesh group, a stray record again, the part group.
    PutFactory(4, [](ChunkFileWriter& w) {
        // A record that matches no slot is skipped by its block and uses up no slot, so the mesh
        // record after it still meets the mesh slot and the last record the part slot.
        Group(w, tdata::kStrayGroupId, [](ChunkFileWriter& g) { LoadMesh(g, kMeshB, "Crane"); });
        Group(w, tdata::kMeshGroupId, [](ChunkFileWriter& g) { LoadMesh(g, kMeshA, "Lamp"); });
        Group(w, tdata::kStrayGroupId, [](ChunkFileWriter&) {});
        Group(w, tdata::kPartGroupId, [](ChunkFileWriter& g) { EmbeddedPart(g, kPartGuid, kMeshA, 3); });
    });
    ASSERT_TRUE(m_factory->Load());
    EXPECT_EQ(m_factory->Meshes()->GetNumObjects(), 1);
    EXPECT_NE(Mesh(kMeshA), nullptr);
    // No file exists for this mesh, but a failed load would leave an object marked as not loaded.
    // Null shows that the stray record was not read at all.
    EXPECT_EQ(Mesh(kMeshB), nullptr);
    EXPECT_EQ(m_factory->Parts()->GetNumObjects(), 1);
}

TEST_F(cFactoryTest, AnEmptyRecordLeavesItsSlotAndABadGroupBlockDoesNotStopTheRest)
{
    PutMesh(kMeshA, "Lamp", 5);
    PutFactory(2, [](ChunkFileWriter& w) {
        w.U8(0); // the mesh slot has no data
        Group(w, tdata::kPartGroupId, [](ChunkFileWriter& g) { EmbeddedPart(g, kPartGuid, kMeshA, 3); });
    });
    ASSERT_TRUE(m_factory->Load());
    EXPECT_EQ(m_factory->Meshes()->GetNumObjects(), 0);
    EXPECT_EQ(m_factory->Parts()->GetNumObjects(), 1);

    PutFactory(2, [](ChunkFileWriter& w) {
        w.U8(1);
        w.S32(tdata::kMeshGroupId);
        w.BeginBlock(3); // a group block of another version
        LoadMesh(w, kMeshA, "Lamp");
        w.U8(0);
        w.EndBlock();
        Group(w, tdata::kPartGroupId, [](ChunkFileWriter& g) { EmbeddedPart(g, kPartGuid, kMeshA, 4); });
    });
    // An ordinary file empties the groups before reading them again.
    ASSERT_TRUE(m_factory->Load());
    EXPECT_EQ(m_factory->Meshes()->GetNumObjects(), 0);
    ASSERT_EQ(m_factory->Parts()->GetNumObjects(), 1);
    // The first load left a part with value 3. Finding one part with value 4 shows both that the
    // old one was removed and that the record after the refused block was read from the right
    // position.
    EXPECT_EQ(static_cast<tPart*>(m_factory->Parts()->GetFirstObject())->m_value, 4u);
}

TEST_F(cFactoryTest, APackedFileKeepsWhatTheGroupsHoldAndCarriesTheObjectsData)
{
    cObject* earlier = m_factory->CreateObject(tMesh::Type(), kMeshB, false, 0, false);
    ASSERT_NE(earlier, nullptr);
    PutPackedLamp();
    ASSERT_TRUE(m_factory->Load());
    // The pointer is compared, not just the GUID: the earlier mesh must be the same object and not
    // one made again.
    EXPECT_EQ(Mesh(kMeshB), earlier);
    ASSERT_NE(Mesh(kMeshA), nullptr);
    EXPECT_EQ(Mesh(kMeshA)->m_value, 8u);
    EXPECT_TRUE(Mesh(kMeshA)->HasFlags(cObject::kFlagPacked));
}

TEST_F(cFactoryTest, AnObjectWhoseDataInThisFileIsRefusedIsMarkedNotLoaded)
{
    // A packed mesh and an embedded part, each with a block version their readers refuse.
    PutFactory(
        2,
        [](ChunkFileWriter& w) {
            Group(w, tdata::kMeshGroupId, [](ChunkFileWriter& g) {
                g.U8(1);
                tdata::Ref(g, Reference{tdata::kMeshId, 1, kMeshA, 0x200, "", true}, true);
                // The last argument replaces the block version with one the mesh reader refuses.
                // The block's length still lets the group's reader pass over it and reach the
                // records that follow.
                tdata::Mesh(g, "Lamp", 8, 7);
            });
            Group(w, tdata::kPartGroupId, [](ChunkFileWriter& g) {
                g.U8(1);
                tdata::Ref(g, Reference{tdata::kPartId, 1, kPartGuid, 0x200, "", true}, true);
                g.BeginBlock(9);
                g.EndBlock();
            });
        },
        true);
    // One object's refused data does not fail the factory: Load succeeds, and the trouble shows
    // only in that object's flags and its "*" name.
    ASSERT_TRUE(m_factory->Load());
    tMesh* mesh = Mesh(kMeshA);
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(mesh->HasFlags(cObject::kFlagNotLoaded));
    EXPECT_STREQ(mesh->GetName().Get(), "*");
    cObject* part = m_factory->FindObject(tPart::Type(), kPartGuid, false);
    ASSERT_NE(part, nullptr);
    EXPECT_TRUE(part->HasFlags(cObject::kFlagNotLoaded));

    // A good record in the same kind of file stays an ordinary loaded object.
    cGroup::DeleteObject(mesh);
    PutPackedLamp();
    ASSERT_TRUE(m_factory->Load());
    ASSERT_NE(Mesh(kMeshA), nullptr);
    EXPECT_FALSE(Mesh(kMeshA)->HasFlags(cObject::kFlagNotLoaded));
    EXPECT_EQ(Mesh(kMeshA)->m_value, 8u);
}

TEST_F(cFactoryTest, ATruncatedFileWithAHugeRecordCountEndsTheRecords)
{
    ChunkFileWriter w;
    w.BeginFile();
    tdata::Header(w, "Harbour");
    tdata::BeginFactory(w, "Harbour");
    w.U32(0xFFFFFFFFu);
    w.U8(0);
    // The file is cut right after the first empty record, while the count promises 4294967295 of
    // them. The blocks are still closed before the cut so that the writer can finish normally.
    const std::size_t cut = w.Position();
    w.EndBlock();
    w.EndFile();
    w.Truncate(cut);
    Put("Factories/" + GuidText(kFactoryGuid) + ".fac", w);
    EXPECT_FALSE(m_factory->Load());
    // A failed load still leaves the loaded flag set, so the return value and not the flag tells
    // whether the file was read through.
    EXPECT_TRUE(m_factory->HasFlags(cObject::kFlagLoaded));
}

TEST_F(cFactoryTest, TheLocalisationFileMarksItsObjectsBeforeTheFactoryIsRead)
{
    // The English localisation file carries the localised mesh's data.
    ChunkFileWriter loc;
    // This layout has no header, record count or group id. Byte 1 introduces the mesh group's
    // block directly, and that block has version 1 where a factory file's group has version 2.
    loc.BeginFile(true);
    loc.U8(1);
    loc.BeginBlock(1);
    loc.U8(1);
    tdata::Ref(loc, Reference{tdata::kMeshId, 1, kMeshA, 0x200, "", true}, true);
    tdata::Mesh(loc, "Hello", 1);
    loc.U8(0);
    loc.EndBlock();
    loc.U8(0);
    loc.EndFile();
    Put("Factories/eng/" + GuidText(kFactoryGuid) + ".loc", loc);
    // The packed factory file carries the default data of both meshes.
    PutFactory(
        1,
        [](ChunkFileWriter& w) {
            Group(w, tdata::kMeshGroupId, [](ChunkFileWriter& g) {
                g.U8(1);
                tdata::Ref(g, Reference{tdata::kMeshId, 1, kMeshA, 0x200, "", true}, true);
                tdata::Mesh(g, "Default", 2);
                g.U8(1);
                tdata::Ref(g, Reference{tdata::kMeshId, 1, kMeshB, 0x200, "", true}, true);
                tdata::Mesh(g, "Crane", 6);
            });
        },
        true);

    ASSERT_TRUE(m_factory->Load());
    ASSERT_NE(Mesh(kMeshA), nullptr);
    // Both files carry data for this mesh, with values 1 and 2. The localisation file is read
    // first and its object stays, while the default data is passed over so that the next mesh
    // still reads its 6.
    EXPECT_EQ(Mesh(kMeshA)->m_value, 1u);
    EXPECT_STREQ(Mesh(kMeshA)->GetName().Get(), "Hello");
    EXPECT_TRUE(Mesh(kMeshA)->HasFlags(cObject::kFlagLocalized));
    ASSERT_NE(Mesh(kMeshB), nullptr);
    EXPECT_EQ(Mesh(kMeshB)->m_value, 6u);
    EXPECT_FALSE(Mesh(kMeshB)->HasFlags(cObject::kFlagLocalized));
    cStr path;
    Mesh(kMeshA)->GetFilename(&path);
    EXPECT_EQ(std::string(path.c_str()), "/Meshes/eng/" + GuidText(kMeshA) + ".msh");

    // A language without a localisation file gets the default data.
    m_factory->MakeGroups();
    cLanguage::s_languages[0] = cLanguage::kFrench;
    ASSERT_TRUE(m_factory->Load());
    ASSERT_NE(Mesh(kMeshA), nullptr);
    EXPECT_EQ(Mesh(kMeshA)->m_value, 2u);
    EXPECT_FALSE(Mesh(kMeshA)->HasFlags(cObject::kFlagLocalized));
}

TEST_F(cFactoryTest, AnOrdinaryFactoryFileStartsItsGroupsAfreshAfterTheLocalisationFile)
{
    // Localised objects survive only a packed factory file: an ordinary one empties the groups.
    ChunkFileWriter loc;
    loc.BeginFile(true);
    loc.U8(1);
    loc.BeginBlock(1);
    loc.U8(1);
    tdata::Ref(loc, Reference{tdata::kMeshId, 1, kMeshA, 0x200, "", true}, true);
    tdata::Mesh(loc, "Hello", 1);
    loc.U8(0);
    loc.EndBlock();
    loc.U8(0);
    loc.EndFile();
    Put("Factories/eng/" + GuidText(kFactoryGuid) + ".loc", loc);
    PutMesh(kMeshA, "Default", 2);
    PutFactory(1, [](ChunkFileWriter& w) {
        Group(w, tdata::kMeshGroupId, [](ChunkFileWriter& g) { LoadMesh(g, kMeshA, "Default"); });
    });
    ASSERT_TRUE(m_factory->Load());
    ASSERT_NE(Mesh(kMeshA), nullptr);
    EXPECT_EQ(Mesh(kMeshA)->m_value, 2u);
    // One mesh with value 2 means that the localised object was removed and not merely joined by a
    // second one with the same GUID.
    EXPECT_EQ(m_factory->Meshes()->GetNumObjects(), 1);
}

TEST_F(cFactoryTest, CleanDeletesUnreferencedExternalObjectsAndKeepsEmbeddedOnes)
{
    PutMesh(kMeshA, "Lamp", 5);
    PutMesh(kMeshB, "Crane", 6);
    PutFactory(2, [](ChunkFileWriter& w) {
        Group(w, tdata::kMeshGroupId, [](ChunkFileWriter& g) {
            LoadMesh(g, kMeshA, "Lamp");
            LoadMesh(g, kMeshB, "Crane");
        });
        Group(w, tdata::kPartGroupId, [](ChunkFileWriter& g) { EmbeddedPart(g, kPartGuid, kMeshA, 1); });
    });
    ASSERT_TRUE(m_factory->Load());
    // A mesh made later, outside the factory's data.
    cObject* loose = m_factory->CreateObject(tMesh::Type(), cGUID(0x0E5, 0xC), false, 0, false);
    ASSERT_NE(loose, nullptr);
    // These handles show whether an object was deleted without touching its memory. They do not
    // keep it alive: only a reference held by an object, such as the part's m_mesh, does that.
    const cHandle crane(Mesh(kMeshB));
    const cHandle looseHandle(loose);

    EXPECT_TRUE(m_factory->Clean(false));
    EXPECT_NE(Mesh(kMeshA), nullptr); // referenced by the part
    EXPECT_EQ(crane.Get(), nullptr);
    EXPECT_EQ(looseHandle.Get(), nullptr);
    // Nothing refers to the part, yet it stays because its group is embedded, and through its
    // reference it keeps kMeshA. Of the three meshes only that one remains.
    EXPECT_EQ(m_factory->Parts()->GetNumObjects(), 1);
    EXPECT_EQ(m_factory->Meshes()->GetNumObjects(), 1);
}

TEST_F(cFactoryTest, CheckOnlyCleaningSparesTheOwnGroupsButCleansContainedFactories)
{
    cObject* ownMesh = m_factory->CreateObject(tMesh::Type(), kMeshA, false, 0, false);
    cObject* referenced = m_factory->CreateObject(tMesh::Type(), kMeshB, false, 0, false);
    tPart* part = static_cast<tPart*>(m_factory->CreateObject(tPart::Type(), kPartGuid, false, 0, false));
    ASSERT_TRUE(ownMesh != nullptr && referenced != nullptr && part != nullptr);
    part->m_mesh = cHandleT<tMesh>(static_cast<tMesh*>(referenced));
    ownMesh->AddFlags(0x0400); // a stale mark from another pass

    tFactory* contained = MakeFactory(m_factory);
    // The entry and the count belong together, since the count tells how much of the array is in
    // use. Clean reaches the inner factory through them.
    m_factory->m_contained[0] = contained;
    m_factory->m_numContained = 1;
    const cHandle inner(contained->CreateObject(tMesh::Type(), cGUID(0xC, 1), false, 0, false));
    ASSERT_NE(inner.Get(), nullptr);

    EXPECT_TRUE(m_factory->Clean(true));
    EXPECT_EQ(m_factory->Meshes()->GetNumObjects(), 2);
    // The check leaves its result in the visit bits: none on the unreferenced mesh, and 0x2000 on
    // the part and on the mesh it refers to. The old mark must not survive, or it could be taken
    // for a result of this pass.
    EXPECT_EQ(ownMesh->GetFlags() & cObject::kVisitMask, 0u);
    EXPECT_EQ(referenced->GetFlags() & cObject::kVisitMask, 0x2000u);
    EXPECT_EQ(part->GetFlags() & cObject::kVisitMask, 0x2000u);
    EXPECT_EQ(inner.Get(), nullptr);

    // This pass deletes ownMesh, so its pointer must not be used afterwards. The check looks only
    // at the mesh that remains.
    EXPECT_TRUE(m_factory->Clean(false));
    EXPECT_EQ(m_factory->Meshes()->GetNumObjects(), 1);
    EXPECT_EQ(m_factory->Meshes()->GetFirstObject(), referenced);
}

TEST_F(cFactoryTest, TheCleanNotificationCanStopTheCleanUp)
{
    const cHandle a(m_factory->CreateObject(tMesh::Type(), kMeshA, false, 0, false));
    const cHandle b(m_factory->CreateObject(tMesh::Type(), kMeshB, false, 0, false));
    // A lambda without captures can become the plain function pointer that the hook needs, so the
    // counter has to be static. It is set to 0 separately because a static is initialised only
    // once, even if the test runs again in the same process.
    static int s_asked = 0;
    s_asked = 0;
    cGroup::s_CleanNotify = [](cObject*) {
        ++s_asked;
        return false;
    };
    EXPECT_FALSE(m_factory->Clean(false));
    // Two meshes could be deleted, but the first refusal ends the whole pass: the hook is asked
    // once, neither mesh is deleted and Clean reports false.
    EXPECT_EQ(s_asked, 1);
    EXPECT_NE(a.Get(), nullptr);
    EXPECT_NE(b.Get(), nullptr);
}

TEST_F(cFactoryTest, DeletingTheGroupsDeletesEveryObject)
{
    const cHandle mesh(m_factory->CreateObject(tMesh::Type(), kMeshA, false, 0, false));
    const cHandle part(m_factory->CreateObject(tPart::Type(), kPartGuid, false, 0, false));
    ASSERT_NE(mesh.Get(), nullptr);
    m_factory->DeleteGroups();
    EXPECT_EQ(m_factory->m_groups[tFactory::kMeshSlot], nullptr);
    EXPECT_EQ(mesh.Get(), nullptr);
    EXPECT_EQ(part.Get(), nullptr);
    // The search must cope with null group slots and simply find nothing. TearDown relies on the
    // same when it deletes this factory, whose groups are already gone.
    EXPECT_EQ(m_factory->FindObject(tMesh::Type(), kMeshA, true), nullptr);
}

} // namespace
