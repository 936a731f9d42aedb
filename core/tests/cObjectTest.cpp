// Resource objects: data paths, the object block and flags, loading from the object's own file,
// file headers, reference-visit bits and copies made through the pool's factory.

#include "core/files/cFile.h"
#include "core/files/cFilename.h"
#include "core/files/cReadBlock.h"
#include "core/text/cLanguage.h"
#include "core/objects/cObject.h"
#include "core/text/cStr.h"
#include "core/tests/DataFileFixture.h"
#include "core/tests/FactoryTestClasses.h"

#include <string>

using snowtools::ChunkFileWriter;

namespace {

// In paths the two words are printed as eight hexadecimal digits each, giving 0123ABCD00000042.
constexpr cGUID kGuid{0x0123ABCD, 0x00000042};
constexpr uint32_t kNext = 0x600DF00Du; // the field after the block under test

// Keeps the data root and the languages as a test found them.
class cGlobalsScope
{
public:
    cGlobalsScope() : m_root(cFile::s_dataDir), m_text(cLanguage::s_languages[0]), m_voice(cLanguage::s_languages[1]) {}
    // Runs on every normal way out of a test, including the early return of a failed ASSERT, so a
    // changed root or language does not leak into the next test.
    ~cGlobalsScope()
    {
        cFile::s_dataDir = m_root;
        cLanguage::s_languages[0] = m_text;
        cLanguage::s_languages[1] = m_voice;
    }

private:
    cStr m_root;
    int m_text;
    int m_voice;
};

TEST(cObjectPath, BuildFilenameFollowsRootDirectoryPlatformLanguageAndGuid)
{
    cGlobalsScope globals;
    struct Case
    {
        const char* root;
        int language;
        bool platform;
        bool localized;
        const char* expected;
    };
    const Case cases[] = {
        {"", 0, true, false, "/Meshes/gc/0123ABCD00000042.msh"},
        {"", 0, false, false, "/Meshes/0123ABCD00000042.msh"},
        {"", 2, false, true, "/Meshes/fre/0123ABCD00000042.msh"},
        {"", 11, true, true, "/Meshes/gc/rus/0123ABCD00000042.msh"},
        {"", 12, false, true, "/Meshes/?\?\?/0123ABCD00000042.msh"},
        {"", -1, false, true, "/Meshes/?\?\?/0123ABCD00000042.msh"},
        {"data", 0, false, false, "data/Meshes/0123ABCD00000042.msh"},
    };
    for (const Case& c : cases) {
        cFile::s_dataDir.Set("%s", c.root);
        cLanguage::s_languages[0] = c.language;
        cStr path;
        cObject::BuildFilename(tMesh::Type(), kGuid, c.platform, c.localized, &path);
        EXPECT_STREQ(path.c_str(), c.expected) << "language " << c.language;
    }
}

TEST(cObjectPath, ObjectPathsComeFromItsFlagsAndRelativePathsLeaveTheRootAlone)
{
    cGlobalsScope globals;
    cFile::s_dataDir.Set("disc");
    cLanguage::s_languages[0] = 3;
    tMesh mesh(nullptr);
    mesh.SetGUID(kGuid);
    mesh.SetFlags(cObject::kFlagPlatform | cObject::kFlagLocalized);

    cStr path;
    mesh.GetFilename(&path);
    EXPECT_STREQ(path.c_str(), "disc/Meshes/gc/ger/0123ABCD00000042.msh");
    // The relative path is the full one without its root. The check on s_dataDir below makes sure
    // that the shared root still reads "disc" once the call has returned.
    mesh.GetRelativeFilename(&path);
    EXPECT_STREQ(path.c_str(), "/Meshes/gc/ger/0123ABCD00000042.msh");
    EXPECT_STREQ(cFile::s_dataDir.c_str(), "disc");

    // This form takes no object and no flags: the language directory is present, "gc" is not, and
    // the extension is "loc".
    cObject::GetLocalizedFilename(tFactory::Type(), kGuid, &path);
    EXPECT_STREQ(path.c_str(), "disc/Factories/ger/0123ABCD00000042.loc");

    cName name;
    // Without further sources for a name, the GUID's 16 digits serve as one, and they fit the 19
    // characters of a cName uncut.
    EXPECT_TRUE(cObject::GetNameFromGUID(kGuid, nullptr, false, false, &name));
    EXPECT_STREQ(name.Get(), "0123ABCD00000042");
}

TEST(cObjectPath, FilenamesAreFormattedAndCutTo255Characters)
{
    EXPECT_STREQ(cFilename().Get(), "");
    EXPECT_STREQ(cFilename(nullptr).Get(), "");
    EXPECT_STREQ(cFilename("%s/%04d.tpl", "Textures", 7).Get(), "Textures/0007.tpl");
    // 45 characters more than a cFilename keeps, so the end is dropped rather than written past
    // its storage.
    const std::string longText(300, 'x');
    EXPECT_EQ(std::string(cFilename("%s", longText.c_str()).Get()), longText.substr(0, 255));
}

class cObjectFileTest : public DataFileTest
{
protected:
    // The mesh's own file: header, then the data body writes.
    template <class F> void PutMeshFile(F body, bool packed = false)
    {
        // This is the path a tMesh with kGuid gets when it is neither platform nor localized, so a
        // test that loads the file must leave both flags clear.
        Put("Meshes/0123ABCD00000042.msh", tdata::File("Lamp", body, packed));
    }
};

TEST_F(cObjectFileTest, ReadOfVersion2ReplacesTheDataFlagsAndKeepsTheOthers)
{
    struct Case
    {
        bool packed;
        uint32_t version;
        uint16_t word;
        unsigned int expected;
    };
    // One flag that describes the object's state in memory, kFlagLoaded, and two that a version-2
    // block decides.
    constexpr unsigned int kBefore = cObject::kFlagLoaded | cObject::kFlagNotEditable | cObject::kFlagProperty;
    // In version 2 the word replaces the data flags: 0x0001 leaves kFlagLoaded and adds
    // kFlagPacked, while kFlagNotEditable and kFlagProperty go; 0x0040 brings kFlagProperty back
    // but not kFlagNotEditable. Version 1 leaves the flags as they were, except that a packed file
    // header adds kFlagPacked.
    const Case cases[] = {
        {false, 2, 0x0001, cObject::kFlagLoaded | cObject::kFlagPacked},
        {false, 2, 0x0040, cObject::kFlagLoaded | cObject::kFlagProperty},
        {false, 1, 0, kBefore},
        {true, 1, 0, kBefore | cObject::kFlagPacked},
    };
    for (const Case& c : cases) {
        ChunkFileWriter w;
        w.Header(c.packed);
        tdata::ObjectPart(w, "Lamp", c.version, c.word);
        w.U32(kNext);
        cFile file;
        ASSERT_TRUE(file.Open(Put("object.dat", w).c_str()));
        tMesh mesh(nullptr);
        mesh.SetFlags(kBefore);
        // The qualified name bypasses any override in tMesh, since the file holds the object block
        // and nothing of the mesh's own.
        EXPECT_TRUE(mesh.cObject::Read(file, nullptr));
        EXPECT_EQ(mesh.GetFlags(), c.expected) << "version " << c.version << " word " << c.word;
        EXPECT_STREQ(mesh.GetName().Get(), "Lamp");
        uint32_t next = 0;
        file.Read(next);
        EXPECT_EQ(next, kNext);
    }
}

TEST_F(cObjectFileTest, ReadOfAnUnknownVersionFailsAndKeepsTheFileInStep)
{
    ChunkFileWriter w;
    w.Header();
    tdata::ObjectPart(w, "Lamp", 3);
    w.U32(kNext);
    cFile file;
    ASSERT_TRUE(file.Open(Put("object.dat", w).c_str()));
    tMesh mesh(nullptr);
    // Version 3 is refused and the name stays empty, yet the block is passed over whole. A caller
    // can therefore go on with the next field after a failure.
    EXPECT_FALSE(mesh.cObject::Read(file, nullptr));
    EXPECT_TRUE(mesh.GetName().IsEmpty());
    uint32_t next = 0;
    file.Read(next);
    EXPECT_EQ(next, kNext);
}

TEST_F(cObjectFileTest, ARecordCutOffByTheEndOfTheFileFailsAndKeepsWhatItHad)
{
    // Blocks whose end is the end of the file, so only the file's end stops the reader: a name record
    // of six bytes, and a version-2 object block without its flags word.
    ChunkFileWriter shortName;
    shortName.Header();
    shortName.BeginBlock(1);
    shortName.U32(0);
    shortName.Bytes("Ab", 2);
    // Taken before EndBlock and used for the cut after it, so nothing that EndBlock may add behind
    // the data is left for the reader.
    const std::size_t nameEnd = shortName.Position();
    shortName.EndBlock();
    shortName.Truncate(nameEnd);
    {
        cFile file;
        ASSERT_TRUE(file.Open(Put("name.dat", shortName).c_str()));
        cNamed named(nullptr);
        named.SetName("Before");
        EXPECT_FALSE(named.Read(file, nullptr));
        EXPECT_STREQ(named.GetName().Get(), "Before");
    }

    ChunkFileWriter noFlags;
    noFlags.Header();
    // The blocks are nested: the object's own, of version 2, holds a block of version 1 with the
    // name. The flags word would follow the inner block, and the cut comes exactly there.
    noFlags.BeginBlock(2);
    noFlags.BeginBlock(1);
    noFlags.Name("Lamp");
    noFlags.EndBlock();
    const std::size_t objectEnd = noFlags.Position();
    noFlags.EndBlock();
    noFlags.Truncate(objectEnd);
    {
        cFile file;
        ASSERT_TRUE(file.Open(Put("flags.dat", noFlags).c_str()));
        tMesh mesh(nullptr);
        constexpr unsigned int kBefore = cObject::kFlagLoaded | cObject::kFlagNotEditable;
        mesh.SetFlags(kBefore);
        EXPECT_FALSE(mesh.cObject::Read(file, nullptr));
        // Had the missing word been taken as 0, kFlagNotEditable would be gone, because version 2
        // replaces it. The flags may change only once the word has really been read.
        EXPECT_EQ(mesh.GetFlags(), kBefore);
    }
}

TEST_F(cObjectFileTest, LoadReadsTheOwnFileAndClearsThePackedFlag)
{
    PutMeshFile([](ChunkFileWriter& w) {
        tdata::Mesh(w, "Lamp", 77);
        w.U32(0xDEADBEEF); // more than the object reads: Load moves past it
    });
    tMesh mesh(nullptr);
    mesh.SetGUID(kGuid);
    // The file is written unpacked, so this stale flag must be gone after Load, which leaves
    // kFlagLoaded as the only one.
    mesh.SetFlags(cObject::kFlagPacked);
    EXPECT_TRUE(mesh.Load());
    EXPECT_EQ(mesh.m_value, 77u);
    EXPECT_STREQ(mesh.GetName().Get(), "Lamp");
    EXPECT_EQ(mesh.GetFlags(), unsigned(cObject::kFlagLoaded));
}

TEST_F(cObjectFileTest, LoadMarksTheObjectLoadedEvenWhenItsReadFails)
{
    PutMeshFile([](ChunkFileWriter& w) { tdata::Mesh(w, "Lamp", 77, 9); });
    tMesh mesh(nullptr);
    mesh.SetGUID(kGuid);
    // The file opens but its data is refused, so m_value stays 0 while kFlagLoaded is set all the
    // same. Whoever needs to know whether the data arrived must look at the return value, not at
    // the flag.
    EXPECT_FALSE(mesh.Load());
    EXPECT_TRUE(mesh.HasFlags(cObject::kFlagLoaded));
    EXPECT_EQ(mesh.m_value, 0u);
}

TEST_F(cObjectFileTest, LoadOfAMissingOrForeignFileFailsAndChangesNothing)
{
    tMesh missing(nullptr);
    missing.SetGUID(cGUID(1, 2));
    // No file exists for this GUID. Unlike a failed read of the data, a file that cannot be opened
    // leaves the object unmarked.
    EXPECT_FALSE(missing.Load());
    EXPECT_EQ(missing.GetFlags(), 0u);

    ChunkFileWriter w;
    w.Header(0xFBBFFBBFu, 7); // another format version
    w.BeginBlock(1);
    w.EndBlock();
    Put("Meshes/0123ABCD00000042.msh", w);
    tMesh foreign(nullptr);
    foreign.SetGUID(kGuid);
    // This file exists under the right path but is turned down by its header, which counts as not
    // opened: kFlagLoaded stays clear here too.
    EXPECT_FALSE(foreign.Load());
    EXPECT_EQ(foreign.GetFlags(), 0u);
}

TEST_F(cObjectFileTest, FileInfoReadsTheHeaderAndKeepsTheCallersMemorySizeForVersion1)
{
    for (uint32_t version : {1u, 2u}) {
        ChunkFileWriter w;
        w.BeginFile();
        tdata::Header(w, "Harbour", version, 0x8000, 1);
        w.EndFile();
        const std::string path = Put("Maps/header.map", w);
        cObject::cFileInfo info;
        // A version-1 header has no memory size, so the caller's 55 must survive it. Version 2
        // carries 0x8000, which takes its place.
        info.m_memorySize = 55;
        ASSERT_TRUE(cObject::GetFileInfo(path.c_str(), &info));
        EXPECT_EQ(info.m_preset, 1u);
        EXPECT_EQ(info.m_headerWord, 0x1234);
        EXPECT_EQ(info.m_wordA, 0xAu);
        EXPECT_EQ(info.m_wordB, 0xBu);
        EXPECT_STREQ(info.m_name.Get(), "Harbour");
        EXPECT_EQ(info.m_memorySize, version == 1 ? 55u : 0x8000u);
    }
    cObject::cFileInfo untouched;
    untouched.m_preset = 9;
    // A file that cannot be opened gives false and leaves the record as the caller filled it, here
    // with a preset of 9.
    EXPECT_FALSE(cObject::GetFileInfo("/Maps/none.map", &untouched));
    EXPECT_EQ(untouched.m_preset, 9u);
}

TEST_F(cObjectFileTest, AHeaderShorterThanItsFieldsLeavesTheCallersRecord)
{
    // A version-2 header that stops before its memory size, followed by the object's data: the
    // missing word must not be taken from the bytes behind the header.
    ChunkFileWriter w;
    w.BeginFile();
    w.BeginBlock(2);
    w.U32(0);
    w.U32(0x1234);
    w.U32(0xA);
    w.Name("Harbour");
    w.U32(0xB);
    w.U32(1);
    w.EndBlock();
    tdata::Mesh(w, "Harbour", 7);
    w.EndFile();
    const std::string path = Put("Maps/short.map", w);

    cObject::cFileInfo info;
    info.m_memorySize = 55;
    info.m_preset = 9;
    // The return value tells whether the file opened, not whether its header was complete, so it
    // is true here although nothing is filled in.
    ASSERT_TRUE(cObject::GetFileInfo(path.c_str(), &info)) << "the file itself opens";
    // A header is taken whole or not at all. The name was there to be read, yet it stays empty, so
    // the caller never sees a mix of old and new fields.
    EXPECT_EQ(info.m_memorySize, 55u);
    EXPECT_EQ(info.m_preset, 9u);
    EXPECT_TRUE(info.m_name.IsEmpty());

    cFile file;
    ASSERT_TRUE(file.Open(path.c_str()));
    {
        // ReadHeader expects the file to stand inside its outer block, which GetFileInfo enters by
        // itself and a direct caller must open first. The braces end the block object's life while
        // the file is still open.
        cReadBlock outer(file, 1);
        cObject::cFileInfo direct;
        EXPECT_FALSE(cObject::ReadHeader(file, &direct));
        EXPECT_EQ(direct.m_memorySize, 0u);
        outer.Skip();
    }
    file.Close(true);
}

TEST(cObjectVisit, VisitBitsMarkOnlyManagedObjectsAndDecideWhatGoesAway)
{
    tMesh managed(nullptr);
    managed.SetGUID(cGUID(7, 7));
    ASSERT_TRUE(cManager::Add(&managed));
    // Not added to the manager, in contrast to the object above, and therefore never marked.
    tMesh loose(nullptr);

    struct Seen
    {
        cBase* referrer = nullptr;
        cBase* object = nullptr;
    } seen;
    // The lambda captures nothing, so that it can be passed as a plain function pointer; the
    // record to fill travels in the context argument.
    auto visit = [](cBase* referrer, cBase* object, void* context) {
        static_cast<Seen*>(context)->referrer = referrer;
        static_cast<Seen*>(context)->object = object;
    };
    // Of the bits passed, 0x2000 ends up in the object's flags and 0x0001 does not. The callback
    // receives the referrer first and the object second.
    managed.VisitReferences(0x2000 | 0x0001, &loose, visit, &seen, 0);
    EXPECT_EQ(seen.referrer, &loose);
    EXPECT_EQ(seen.object, &managed);
    EXPECT_EQ(managed.GetFlags(), 0x2000u);
    // Both the referrer and the callback may be null. The flags stay 0 because this object is not
    // managed.
    loose.VisitReferences(0x2000, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(loose.GetFlags(), 0u);

    // SetFlags replaces the earlier mark, so the answers below follow the bits now set: 0x2000 is
    // no longer found and 0x0200 is.
    managed.SetFlags(0x0200);
    EXPECT_FALSE(managed.WasReferenceVisited(0x2000));
    EXPECT_TRUE(managed.WasReferenceVisited(0x0200));

    // A part owned by the object is judged by the object's bits.
    cNamed part(&managed);
    struct Case
    {
        unsigned int visited;
        unsigned int bits;
        bool expected;
    };
    // An object goes away when it carries the bit asked for. Adding 0x0400 to the mark keeps it,
    // an unmarked object is kept, and asking with no bits at all gives false even for a marked
    // one.
    const Case cases[] = {
        {0x2000, 0x2000, true},
        {0x2000 | 0x0400, 0x2000, false},
        {0, 0x2000, false},
        {0x2000, 0, false},
    };
    for (const Case& c : cases) {
        managed.SetFlags(c.visited);
        EXPECT_EQ(cObject::WillBeDeleted(&managed, nullptr, c.bits), c.expected) << std::hex << c.visited;
        EXPECT_EQ(cObject::WillBeDeleted(&part, nullptr, c.bits), c.expected) << std::hex << c.visited;
    }
    EXPECT_FALSE(cObject::WillBeDeleted(nullptr, nullptr, 0x2000));

    cDynamicMemPool pool("Visit", 0x4000, 0);
    tMesh* inPool = new (&pool) tMesh(nullptr);
    // With a pool given, lying in that pool is enough, even with no bits to ask for. The managed
    // mesh is a local variable outside the pool, so the same question gives false for it.
    EXPECT_TRUE(cObject::WillBeDeleted(inPool, &pool, 0));
    EXPECT_FALSE(cObject::WillBeDeleted(&managed, &pool, 0));
    // Deleted by hand so that the object is gone before the pool that holds its memory is
    // destroyed.
    delete inPool;
    cManager::Remove(&managed);
}

TEST(cObjectCopy, AssignmentCopiesTheNameAndMergesOnlyThePropertyFlag)
{
    tMesh source(nullptr);
    source.SetName("Lamp");
    source.SetGUID(cGUID(1, 1));
    source.SetFlags(cObject::kFlagProperty | cObject::kFlagLoaded | cObject::kFlagPlatform);
    tMesh target(nullptr);
    target.SetGUID(cGUID(2, 2));
    target.SetFlags(cObject::kFlagEmbedded);
    // The cast selects the assignment of cObject, so only the base part takes part.
    static_cast<cObject&>(target) = source;
    EXPECT_STREQ(target.GetName().Get(), "Lamp");
    EXPECT_EQ(target.GetGUID(), cGUID(2, 2));
    // The target keeps kFlagEmbedded and gains kFlagProperty. Loaded and platform state stay
    // behind with the source, as does its GUID, which identifies one object only.
    EXPECT_EQ(target.GetFlags(), unsigned(cObject::kFlagEmbedded | cObject::kFlagProperty));
}

TEST(cObjectCopy, CopyWithoutAFactoryBehindThePoolIsNull)
{
    tMesh source(nullptr);
    source.SetName("Lamp");
    cDynamicMemPool pool("No factory", 0x4000, 0);
    // Measured before the attempts so that a refused copy can be shown to leave no memory taken in
    // the pool.
    const unsigned int used = pool.GetAllocator()->GetUsedSize();
    EXPECT_EQ(source.Copy(&pool, nullptr), nullptr);
    EXPECT_EQ(source.Copy(nullptr, nullptr), nullptr);
    EXPECT_EQ(pool.GetAllocator()->GetUsedSize(), used);
}

TEST(cObjectCopy, CopyIsMadeInTheGroupOfThePoolsFactoryUnderANewGuid)
{
    cDynamicMemPool pool("Copies", 0x10000, 0);
    tFactory* factory = new (&pool) tFactory(nullptr);
    // This link is how Copy gets from a pool to the factory; without it the copy would be null, as
    // in the test above.
    pool.SetOwner(factory);
    cObject* made = factory->CreateObject(tMesh::Type(), cGUID(5, 5), true, 0, false);
    ASSERT_NE(made, nullptr);
    tMesh* original = static_cast<tMesh*>(made);
    original->SetName("Lamp");
    original->m_value = 12;

    cBase* copy = original->Copy(&pool, nullptr);
    tMesh* mesh = dcast<tMesh*>(copy);
    ASSERT_NE(mesh, nullptr);
    // No owner was passed to Copy, so the factory's group for meshes becomes the owner and counts
    // the copy as its second object.
    EXPECT_EQ(mesh->GetOwner(), factory->Meshes());
    EXPECT_FALSE(mesh->GetGUID() == original->GetGUID());
    EXPECT_STREQ(mesh->GetName().Get(), "Lamp");
    EXPECT_EQ(mesh->m_value, 12u);
    EXPECT_TRUE(mesh->HasFlags(cObject::kFlagPlatform));
    EXPECT_FALSE(mesh->HasFlags(cObject::kFlagEmbedded));
    // The handle resolves to the copy, so it has been registered under its new GUID and not merely
    // allocated.
    EXPECT_EQ(mesh->GetHandle().Get(), mesh);
    EXPECT_EQ(factory->Meshes()->GetNumObjects(), 2);

    // An object of a class no group manages cannot be copied there.
    tStray stray(nullptr);
    EXPECT_EQ(stray.Copy(&pool, nullptr), nullptr);
    // The factory takes both meshes with it, which the live count confirms. It lies in the pool
    // itself, so it has to go before the pool does.
    delete factory;
    EXPECT_EQ(tMesh::s_live, 0);
}

TEST(cObjectLifetime, DeletingAnObjectTakesItOutOfItsGroupAndTheInstanceTable)
{
    cDynamicMemPool pool("Lifetime", 0x10000, 0);
    tFactory* factory = new (&pool) tFactory(nullptr);
    pool.SetOwner(factory);
    cObject* a = factory->CreateObject(tMesh::Type(), cGUID(1, 1), false, 0, false);
    cObject* b = factory->CreateObject(tMesh::Type(), cGUID(1, 2), false, 0, false);
    cObject* c = factory->CreateObject(tMesh::Type(), cGUID(1, 3), false, 0, false);
    ASSERT_TRUE(a != nullptr && b != nullptr && c != nullptr);
    // Handles are taken while the objects live; after a delete they must give null instead of a
    // dangling pointer.
    const cHandle first(a);
    const cHandle middle(b);
    cGroup::DeleteObject(b);
    EXPECT_EQ(middle.Get(), nullptr);
    EXPECT_EQ(factory->Meshes()->GetNumObjects(), 2);
    // The group links its objects in a ring. Taking out the middle one joins its neighbours, so a
    // leads to c and c leads back to a.
    EXPECT_EQ(a->GetNextInGroup(), c);
    EXPECT_EQ(c->GetNextInGroup(), a);
    cGroup::DeleteObject(a);
    EXPECT_EQ(first.Get(), nullptr);
    // Deleting the first object moves the start of the group on to c, which, being alone, is then
    // its own successor.
    EXPECT_EQ(factory->Meshes()->GetFirstObject(), c);
    EXPECT_EQ(c->GetNextInGroup(), c);
    delete factory;
    EXPECT_EQ(tMesh::s_live, 0);
}

TEST(cObjectEditing, OnlyLoadedExternalObjectsOnAWritableDiscAreEditable)
{
    tMesh mesh(nullptr);
    tPart part(nullptr);
    EXPECT_FALSE(part.IsEditable()); // kept in its factory's data
    mesh.SetFlags(cObject::kFlagNotLoaded);
    EXPECT_FALSE(mesh.IsEditable());
    mesh.SetFlags(cObject::kFlagNotEditable);
    EXPECT_FALSE(mesh.IsEditable());
    // With both refusing flags cleared, only the state of the disc is left to decide.
    mesh.SetFlags(0);
    EXPECT_FALSE(mesh.IsEditable()); // the disc is read-only
}

} // namespace
