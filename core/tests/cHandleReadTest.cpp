// Reading references from data files: finding, loading and placeholder creation through the factory
// that owns the pool, and keeping the file in step whatever happens to the object.

#include "core/containers/cArray.h"
#include "core/objects/cHandle.h"
#include "core/memory/cMemPool.h"
#include "core/files/cReadBlock.h"
#include "core/tests/DataFileFixture.h"
#include "core/tests/ObjectTestClasses.h"

#include <cstdint>
#include <string>
#include <vector>

using snowtools::ChunkFileWriter;

namespace {

// Read back straight after the record, this value shows that the reader stopped on the exact byte:
// a reader one field short or long picks up other bytes instead.
constexpr uint32_t kNext = 0x600DF00Du; // the field after the record under test
constexpr int16_t kObjectId = 740;      // tObject, kept in its factory's data
constexpr int16_t kExternalId = 741;    // tExternalObject, kept in its own file

// A stand-in factory: a flat list of objects in one pool, with counters of what was asked.
struct tFactory
{
    cMemPool* pool = nullptr;
    // The list owns its objects: TearDown deletes whatever is in it, so a test must not delete one
    // of them itself.
    std::vector<cObject*> objects;
    bool failLoads = false;
    int finds = 0;
    int loads = 0;
    int creates = 0;
    bool lastSearchParents = false;

    // The concrete class comes from the type's own creation function. Both the created base and
    // the cast result are used unchecked, so the type must be one whose instances are cObjects.
    // From push_back on, FindObject can match the object by its GUID.
    cObject* Make(const cType* type, const cGUID& guid)
    {
        cBase* base = type->GetNewFunc()(pool, nullptr);
        cObject* object = dcast<cObject*>(base);
        object->SetGUID(guid);
        cManager::Add(object);
        objects.push_back(object);
        return object;
    }
};

// A linear search that returns the first object matching both type and GUID. IsA also accepts an
// object of a derived class. The list has no parents, so searchParents changes nothing here and is
// kept just for the tests to inspect.
cObject* FindObject(void* factory, const cType* type, const cGUID& guid, bool searchParents)
{
    // The cast holds because SetUp makes m_factory the owner of m_pool; a pool owned by another
    // kind of object must not reach these callbacks.
    tFactory* f = static_cast<tFactory*>(factory);
    ++f->finds;
    f->lastSearchParents = searchParents;
    for (cObject* object : f->objects) {
        if (object->IsA(type) && object->GetGUID() == guid) {
            return object;
        }
    }
    return nullptr;
}

// The attempt is counted before the failure switch is looked at, so a refused load still shows as
// one in loads. On success the object joins the factory's list before its data is read.
cObject* LoadObject(void* factory, const cType* type, const cGUID& guid, unsigned int memorySize, cFile* file, bool)
{
    tFactory* f = static_cast<tFactory*>(factory);
    ++f->loads;
    // Returning before Make leaves no object behind and no byte of the stored data consumed.
    if (f->failLoads) {
        return nullptr;
    }
    cObject* object = f->Make(type, guid);
    object->SetMemorySize(memorySize);
    // The data is taken from the current file unless the type is external and the file is
    // unpacked. A tObject is therefore read here from either kind of file, while a tExternalObject
    // in an unpacked one gets kFlagNotLoaded. That object is still returned, not null.
    if (file->IsPacked() || !type->IsExternal()) {
        object->Read(*file, f->pool);
        object->SetFlags(object->GetFlags() | cObject::kFlagLoaded);
    } else {
        // No own files on this disc: the load fails as for a missing file.
        object->SetFlags(object->GetFlags() | cObject::kFlagNotLoaded);
    }
    return object;
}

// Makes a bare object and sets neither name nor flags, so the starred name and kFlagNotLoaded that
// the placeholder test expects are not given here.
cObject* CreateObject(void* factory, const cType* type, const cGUID& guid, bool, unsigned int, bool)
{
    tFactory* f = static_cast<tFactory*>(factory);
    ++f->creates;
    return f->Make(type, guid);
}

// The entries are matched by position: find, load, create. The table has static lifetime because
// s_pResolver keeps a plain pointer to it.
const cReferenceResolver s_resolver = {&FindObject, &LoadObject, &CreateObject};

struct tRecord
{
    int16_t typeId = kObjectId;
    int16_t version = 1;
    // PresentObjectSkipsTheStoredDataAndStaysAsItIs and the array test create an object under this
    // same GUID so that a default record finds it. Change them together.
    cGUID guid{0xABCD0001, 0x00000042};
    uint32_t memorySize = 0;
    std::string name = "Lantern";
    bool load = false;
    // Independent of load: WriteRecord does not derive one from the other, so a test that wants a
    // loadable record sets both.
    bool withData = false; // the object's data follows the record
    uint32_t value = 0;    // its word
};

class cHandleReadTest : public DataFileTest
{
protected:
    void SetUp() override
    {
        DataFileTest::SetUp();
        // The resolver is a static shared by the whole program, so the earlier one is remembered
        // here and put back in TearDown.
        m_previous = cReferenceResolver::s_pResolver;
        cReferenceResolver::s_pResolver = &s_resolver;
        m_factory.pool = &m_pool;
        m_pool.SetOwner(&m_factory);
    }
    void TearDown() override
    {
        // The objects go while m_pool, a member of the fixture, still exists. The live count is
        // checked after that, so a tObject created outside this list and not yet destroyed fails
        // the test.
        for (cObject* object : m_factory.objects) {
            delete object;
        }
        cReferenceResolver::s_pResolver = m_previous;
        EXPECT_EQ(tObject::s_live.load(), 0);
    }

    // Writes type id and version, then GUID, memory size, name, load flag and object data, as far
    // as they apply. A negative type id ends the record after the first two fields. Memory size
    // needs version 1 or higher, and the name is left out of packed files, so the reader must know
    // the version and the file kind to stay in step.
    static void WriteRecord(ChunkFileWriter& w, const tRecord& r, bool packed)
    {
        w.S16(r.typeId);
        w.S16(r.version);
        if (r.typeId < 0) {
            return;
        }
        w.Guid(r.guid.m_high, r.guid.m_low);
        if (r.version >= 1) {
            w.U32(r.memorySize);
        }
        if (!packed) {
            w.Name(r.name);
        }
        w.Bool(r.load);
        if (r.withData) {
            // The data is two nested blocks: the inner one holds the name, and the value follows
            // it inside the outer one. The name is written even in a packed file, which is how an
            // object loaded from one can still be called \"Lantern\".
            w.BeginBlock(1); // tObject
            w.BeginBlock(1); // cNamed
            w.Name(r.name);
            w.EndBlock();
            w.U32(r.value);
            w.EndBlock();
        }
    }

    // Writes one record in a block followed by kNext, reads it into handle and checks the marker.
    void ReadRecord(const tRecord& r, cHandle& handle, bool packed = false, cMemPool* pool = nullptr)
    {
        ChunkFileWriter w;
        w.BeginFile(packed);
        w.BeginBlock(1);
        WriteRecord(w, r, packed);
        w.U32(kNext);
        w.EndBlock();
        w.EndFile();
        cFile file;
        // A failed ASSERT leaves this helper but not the test that called it, so the caller's own
        // checks still run.
        ASSERT_TRUE(file.Open(Put("Data/ref.dat", w).c_str()));
        // BeginFile opens a block of its own, so one BeginBlock call in the writer takes two
        // readers here.
        cReadBlock outer(file, 1);
        cReadBlock block(file, 1);
        handle.Read(block, pool != nullptr ? pool : &m_pool);
        // Starting from zero keeps a read that delivers nothing from passing as the marker.
        uint32_t next = 0;
        block.Read(next);
        EXPECT_EQ(next, kNext) << "the record was not read to its end";
    }

    cDynamicMemPool m_pool{"References", 0x8000, 0};
    tFactory m_factory;
    const cReferenceResolver* m_previous = nullptr;
};

} // namespace

TEST_F(cHandleReadTest, RecordWithoutObjectIsFourBytesAndLeavesTheHandle)
{
    tObjectScope scope;
    tObject* earlier = scope.Make(cGUID(5, 5));
    // The handle starts out filled because a null one could not show whether the record cleared
    // it.
    cHandle handle = earlier->GetHandle();
    tRecord r;
    r.typeId = -1;
    r.version = 0;
    ChunkFileWriter w;
    WriteRecord(w, r, false);
    EXPECT_EQ(w.Data().size(), 4u);
    ReadRecord(r, handle);
    EXPECT_EQ(handle.Get(), earlier);
    EXPECT_EQ(m_factory.finds, 0);
}

TEST_F(cHandleReadTest, ARecordPastItsBlocksEndIsNotRead)
{
    // A block whose reader already stands past its end (an earlier entry claimed too much): the reference
    // record that follows belongs to no one and must not find, load or make anything.
    for (const bool load : {false, true}) {
        tRecord r;
        r.load = load;
        r.withData = true;
        ChunkFileWriter w;
        w.BeginFile(false);
        w.BeginBlock(1);
        w.BeginBlock(1);
        w.U32(0);
        w.EndBlock();
        // Taken after the inner block is closed, so this is the offset of the record's first byte,
        // outside that block.
        const std::size_t record = w.Position();
        WriteRecord(w, r, false);
        w.EndBlock();
        w.EndFile();
        cFile file;
        ASSERT_TRUE(file.Open(Put("Data/ref.dat", w).c_str()));
        cReadBlock whole(file, 1);
        cReadBlock outer(file, 1);
        cReadBlock block(file, 1);
        // Stand past the block's end, where the record begins.
        file.SetCurrentPos(static_cast<unsigned int>(record));
        ASSERT_TRUE(block.IsPastEnd());
        // Both the position and the three counters are compared, since a reader could consume
        // bytes without calling the factory, or call it without moving.
        const unsigned int position = file.GetCurrentPos();
        cHandle handle;
        handle.Read(block, &m_pool);
        EXPECT_TRUE(handle.IsNull()) << load;
        EXPECT_EQ(file.GetCurrentPos(), position) << load;
        EXPECT_EQ(m_factory.finds + m_factory.loads + m_factory.creates, 0) << load;
        block.Finish();
    }
}

TEST_F(cHandleReadTest, ARecordCutShortByItsBlocksEndIsNotResolved)
{
    // The block ends inside the record: its last fields, and the object data after them, lie past the
    // block, where a reader takes another record's bytes for them.
    for (const bool load : {false, true}) {
        // The cuts follow the record's layout: 4 bytes end after type and version, 12 after the
        // 8-byte GUID, 16 after the memory size. The last cut lies further on, with object data
        // still to come.
        for (const std::size_t kept : {std::size_t{4}, std::size_t{12}, std::size_t{16}, std::size_t{44}}) {
            SCOPED_TRACE(testing::Message() << load << " " << kept);
            tRecord r;
            r.load = load;
            r.withData = true;
            r.guid = cGUID(0x55, static_cast<unsigned int>(kept));
            ChunkFileWriter record;
            record.BeginFile(false);
            // BeginFile has already written its own bytes, so the record is copied from this
            // offset and not from zero.
            const std::size_t start = record.Position();
            WriteRecord(record, r, false);
            ChunkFileWriter w;
            w.BeginFile(false);
            w.BeginBlock(1);
            w.BeginBlock(1);
            w.Bytes(record.Data().data() + start, kept);
            w.EndBlock();
            // The rest of the record goes directly behind the closed block. A reader that ignores
            // the block's end would find well-formed fields there and resolve the reference, which
            // is the mistake this test has to catch.
            w.Bytes(record.Data().data() + start + kept, record.Position() - start - kept);
            w.EndBlock();
            w.EndFile();
            cFile file;
            ASSERT_TRUE(file.Open(Put("Data/ref.dat", w).c_str()));
            cReadBlock whole(file, 1);
            cReadBlock outer(file, 1);
            cReadBlock block(file, 1);
            cHandle handle;
            handle.Read(block, &m_pool);
            EXPECT_TRUE(handle.IsNull());
            // Searches are left out of the sum, so looking for the object is tolerated; loading or
            // creating one is not.
            EXPECT_EQ(m_factory.loads + m_factory.creates, 0);
            EXPECT_FALSE(block.Finish());
        }
    }
}

TEST_F(cHandleReadTest, PresentObjectSkipsTheStoredDataAndStaysAsItIs)
{
    cObject* present = m_factory.Make(tObject::Type(), cGUID(0xABCD0001, 0x42));
    static_cast<tObject*>(present)->m_value = 11;
    present->SetName("Kept");
    tRecord r;
    r.load = true;
    r.withData = true;
    r.value = 99;
    cHandle handle;
    // The stored value 99 must be passed over without touching the object, and the marker check
    // inside ReadRecord proves that it was passed over.
    ReadRecord(r, handle);
    EXPECT_EQ(handle.Get(), present);
    EXPECT_EQ(static_cast<tObject*>(present)->m_value, 11u);
    EXPECT_STREQ(present->GetName().Get(), "Kept");
    EXPECT_EQ(m_factory.loads, 0);
    EXPECT_TRUE(m_factory.lastSearchParents) << "a loading reference searches the parents too";
}

TEST_F(cHandleReadTest, MissingObjectWithItsDataHereIsLoadedFromTheFile)
{
    // A version 0 record carries no memory size, so the loaded object must report 0. The packed
    // row needs a nonzero size, because a packed record with 0 is not loaded.
    const struct
    {
        bool packed;
        int16_t version;
        uint32_t memorySize;
    } cases[] = {{false, 1, 0}, {false, 0, 0}, {true, 1, 0x100}};
    for (const auto& c : cases) {
        tRecord r;
        r.version = c.version;
        r.memorySize = c.memorySize;
        r.load = true;
        r.withData = true;
        r.value = 1234;
        // Each load adds one object to the list, so the low words are 0, 1 and 2. With a repeated
        // GUID the earlier object would be found and no load would take place.
        r.guid = cGUID(0x77, static_cast<unsigned int>(m_factory.objects.size()));
        cHandle handle;
        ReadRecord(r, handle, c.packed);
        tObject* object = static_cast<tObject*>(handle.Get());
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->m_value, 1234u);
        EXPECT_STREQ(object->GetName().Get(), "Lantern");
        EXPECT_EQ(object->GetMemorySize(), c.memorySize);
        EXPECT_FALSE(object->HasFlags(cObject::kFlagNotLoaded));
    }
    EXPECT_EQ(m_factory.loads, 3);
}

TEST_F(cHandleReadTest, PackedRecordWithoutMemorySizeIsNotLoadedAndItsDataIsSkipped)
{
    // The memory size stays at its default of 0, which is what makes this packed record
    // unloadable; with 0x100 the same kind of record loads.
    tRecord r;
    r.load = true;
    r.withData = true;
    cHandle handle;
    ReadRecord(r, handle, true);
    EXPECT_TRUE(handle.IsNull());
    EXPECT_EQ(m_factory.loads, 0);
    EXPECT_EQ(m_factory.creates, 0);
}

TEST_F(cHandleReadTest, FailedLoadSkipsTheDataAndLeavesTheHandleNull)
{
    m_factory.failLoads = true;
    tRecord r;
    r.load = true;
    r.withData = true;
    cHandle handle;
    // LoadObject returns here without reading anything, so the marker is reached only if the
    // handle's reader skips the object data itself.
    ReadRecord(r, handle);
    EXPECT_TRUE(handle.IsNull());
    EXPECT_EQ(m_factory.loads, 1);
}

TEST_F(cHandleReadTest, UnloadedReferenceMakesAPlaceholderNamedAfterTheMissingObject)
{
    // The second name has 19 characters. Keeping 18 and adding the star gives 19 again, the
    // longest text a 20-byte name returns in NameAndGUIDRecordsReadAsStored.
    const struct
    {
        const char* recordName;
        const char* placeholder;
    } cases[] = {
        {"Lantern", "Lantern*"},
        {"ABCDEFGHIJKLMNOPQRS", "ABCDEFGHIJKLMNOPQR*"}, // 18 characters kept
        {"", "*"},
    };
    unsigned int n = 0;
    for (const auto& c : cases) {
        tRecord r;
        r.name = c.recordName;
        // A fresh GUID for each row; otherwise the placeholder from the row before would be found
        // and no new one made.
        r.guid = cGUID(0x99, ++n);
        cHandle handle;
        ReadRecord(r, handle);
        cObject* object = handle.Get();
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(object->HasFlags(cObject::kFlagNotLoaded));
        EXPECT_STREQ(object->GetName().Get(), c.placeholder);
        EXPECT_FALSE(m_factory.lastSearchParents) << "a plain reference searches only its own group";
    }
    EXPECT_EQ(m_factory.creates, 3);
}

TEST_F(cHandleReadTest, ExternalObjectLoadsFromItsOwnFileAndNoDataFollowsTheRecord)
{
    tRecord r;
    r.typeId = kExternalId;
    r.name = "FarAwayTexture";
    r.load = true;
    cHandle handle;
    ReadRecord(r, handle);
    cObject* object = handle.Get();
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->IsA(tExternalObject::Type()));
    // Its own file is missing here, so it shows the name it should have had.
    EXPECT_STREQ(object->GetName().Get(), "FarAwayTexture*");

    // Without the load flag an external object is neither loaded nor made.
    tRecord plain = r;
    plain.load = false;
    // The object loaded above is still in the factory's list under the old GUID, so reusing that
    // would find it and hide the case.
    plain.guid = cGUID(1, 2);
    cHandle none;
    ReadRecord(plain, none);
    EXPECT_TRUE(none.IsNull());
    EXPECT_EQ(m_factory.creates, 0);
}

TEST_F(cHandleReadTest, PoolWithoutAFactoryYieldsANullHandleAndStaysInStep)
{
    // SetOwner is not called on this pool, so a reference read into it has no factory to ask.
    cDynamicMemPool orphan("Orphan", 0x1000, 0);
    const bool loads[] = {true, false};
    for (bool load : loads) {
        tRecord r;
        r.load = load;
        // Data is written just for the loading record, so both shapes, with and without data to
        // skip, are covered.
        r.withData = load;
        cHandle handle;
        ReadRecord(r, handle, false, &orphan);
        EXPECT_TRUE(handle.IsNull());
    }
    EXPECT_EQ(m_factory.finds, 0);
}

TEST_F(cHandleReadTest, UnregisteredTypeIdIsReadAsAnEmbeddedClassAndSkipped)
{
    tRecord r;
    r.typeId = 700; // registered by no class in this program's core
    r.load = true;
    r.withData = true;
    cHandle handle;
    ReadRecord(r, handle);
    EXPECT_TRUE(handle.IsNull());
    EXPECT_EQ(m_factory.finds, 0);
}

TEST_F(cHandleReadTest, NameAndGUIDRecordsReadAsStored)
{
    ChunkFileWriter w;
    w.BeginFile();
    w.BeginBlock(1);
    w.Guid(0x01020304, 0xA0B0C0D0);
    w.NameRecord("Oak", 3, 0x1234);                   // a hash the reader must not recompute
    w.NameRecord("ABCDEFGHIJKLMNOPQRST", 20, 0xBEEF); // 20 characters, no terminator in the field
    w.U32(kNext);
    w.EndBlock();
    w.EndFile();
    cFile file;
    ASSERT_TRUE(file.Open(Put("Data/names.dat", w).c_str()));
    cReadBlock outer(file, 1);
    cReadBlock block(file, 1);
    cGUID guid;
    EXPECT_TRUE(guid.Read(block));
    EXPECT_TRUE(guid == cGUID(0x01020304, 0xA0B0C0D0));
    cName name;
    EXPECT_TRUE(name.Read(block));
    EXPECT_STREQ(name.Get(), "Oak");
    EXPECT_EQ(name.GetHash(), 0x1234);
    EXPECT_TRUE(name.Read(block));
    // The stored length of 20 is kept, but the text ends after 19 characters, leaving the last
    // byte for the terminator: the final T is dropped.
    EXPECT_STREQ(name.Get(), "ABCDEFGHIJKLMNOPQRS");
    EXPECT_EQ(name.GetLength(), 20);
    uint32_t next = 0;
    block.Read(next);
    EXPECT_EQ(next, kNext);
    // A record cut short by the end of the file fails.
    EXPECT_FALSE(name.Read(block));
}

TEST_F(cHandleReadTest, NamedReadsVersionOneAndSkipsOthersKeepingItsName)
{
    for (uint32_t version : {1u, 2u, 0u}) {
        ChunkFileWriter w;
        w.BeginFile();
        w.BeginBlock(version);
        w.Name("Willow");
        w.EndBlock();
        w.U32(kNext);
        w.EndFile();
        cFile file;
        ASSERT_TRUE(file.Open(Put("Data/named.dat", w).c_str()));
        cReadBlock outer(file, 1);
        tNamedCounter named(nullptr);
        named.SetName("Before");
        // A version other than 1 returns false, yet its block must still be skipped whole, because
        // the marker lies directly behind it.
        EXPECT_EQ(named.Read(file, &m_pool), version == 1);
        EXPECT_STREQ(named.GetName().Get(), version == 1 ? "Willow" : "Before");
        // The earlier SetName does not count as a change; a name taken from the file does.
        EXPECT_EQ(named.m_changes, version == 1 ? 1 : 0);
        uint32_t next = 0;
        outer.Read(next);
        EXPECT_EQ(next, kNext);
    }
}

TEST_F(cHandleReadTest, ArraysOfHandlesReadEachSlotClearedInThePoolThatHoldsIt)
{
    cObject* lantern = m_factory.Make(tObject::Type(), cGUID(0xABCD0001, 0x42));
    cObject* rope = m_factory.Make(tObject::Type(), cGUID(0xABCD0001, 0x43));
    tRecord toLantern;
    tRecord none;
    none.typeId = -1;
    none.version = 0;
    tRecord toRope;
    toRope.guid = cGUID(0xABCD0001, 0x43);

    ChunkFileWriter w;
    w.BeginFile(false);
    w.BeginBlock(1);
    // The layout is a count followed by the elements, at both levels: two lists, the first with
    // one record, the second with an empty record and one for rope.
    w.U32(2); // two inner arrays
    w.U32(1);
    WriteRecord(w, toLantern, false);
    w.U32(2);
    WriteRecord(w, none, false);
    WriteRecord(w, toRope, false);
    w.U32(kNext);
    w.EndBlock();
    w.EndFile();

    // The arrays live in the references pool, whose factory resolves their handles.
    using tHandleLists = cArray<cArray<cHandle>>;
    void* memory = m_pool.GetAllocator()->Malloc(sizeof(tHandleLists), alignof(tHandleLists), "test", 1);
    ASSERT_NE(memory, nullptr);
    // Placement new leaves destruction to the test: the destructor must run first and the memory
    // go back to the pool afterwards, as the end of the test does.
    auto* lists = new (memory) tHandleLists();
    // A slot that already holds a handle is cleared before its record is read.
    ASSERT_TRUE(lists->SetSize(2, cArray<cHandle>()));
    // Both slots start out holding rope. A record without an object leaves its handle alone, so
    // without the clearing, slot 0 would still show rope after the read.
    ASSERT_TRUE((*lists)[1].SetSize(2, rope->GetHandle()));

    cFile file;
    ASSERT_TRUE(file.Open(Put("Data/lists.dat", w).c_str()));
    cReadBlock outer(file, 1);
    cReadBlock block(file, 1);
    ASSERT_TRUE(lists->Read(block));
    uint32_t next = 0;
    block.Read(next);
    EXPECT_EQ(next, kNext);
    ASSERT_EQ(lists->GetSize(), 2);
    ASSERT_EQ((*lists)[0].GetSize(), 1);
    ASSERT_EQ((*lists)[1].GetSize(), 2);
    EXPECT_EQ((*lists)[0][0].Get(), lantern);
    EXPECT_EQ((*lists)[1][0].Get(), nullptr);
    EXPECT_EQ((*lists)[1][1].Get(), rope);

    // Typed handles keep only objects of their class.
    cArray<cHandleT<tExternalObject>>* typed = nullptr;
    void* typedMemory =
        m_pool.GetAllocator()->Malloc(sizeof(*typed), alignof(cArray<cHandleT<tExternalObject>>), "test", 1);
    typed = new (typedMemory) cArray<cHandleT<tExternalObject>>();
    ChunkFileWriter t;
    t.BeginFile(false);
    t.BeginBlock(1);
    t.U32(1);
    WriteRecord(t, toLantern, false);
    t.EndBlock();
    t.EndFile();
    cFile typedFile;
    ASSERT_TRUE(typedFile.Open(Put("Data/typed.dat", t).c_str()));
    cReadBlock typedOuter(typedFile, 1);
    cReadBlock typedBlock(typedFile, 1);
    ASSERT_TRUE(typed->Read(typedBlock));
    // The element is kept although its object has the wrong class; its handle is just null, so the
    // positions of the other elements in a list do not shift.
    ASSERT_EQ(typed->GetSize(), 1);
    EXPECT_EQ((*typed)[0].Get(), nullptr) << "a tObject is not a tExternalObject";

    typed->~cArray();
    cPoolDelete(typedMemory);
    lists->~tHandleLists();
    cPoolDelete(memory);
}
