/*
 * Supplies script definitions to tests in two ways: as live objects created through a factory, and
 * as records written field by field for the readers. The writers nest, larger records calling the
 * object part, reference and slot writers, so a change to one of those alters each record built on
 * it. The fixture puts the factory in its own pool and makes it the pool's owner before a test
 * creates anything.
 */
#include "game/script/tests/DefinitionTestSupport.h"

#include "game/core/gcGameGroups.h"
#include "tools/testsupport/TestNames.h"

SNOW_DEFINE_TYPE(tEnumerationGroup, cGroup, 748, nullptr, nullptr, cGroup::kGroupTypeFlags)
SNOW_DEFINE_TYPE(tDefinitionFactory, cFactory, 749, "DefinitionTests", "dtf", cType::kFlagExternal)

namespace {
// Runs both Type() calls while this unit's statics are initialised, rather than when a test first
// uses the types.
const bool s_registered = [] {
    tEnumerationGroup::Type();
    tDefinitionFactory::Type();
    return true;
}();
} // namespace

tDefinitionFactory::tDefinitionFactory(cBase* owner) : cFactory(owner)
{
    m_groups[0] = static_cast<cGroup*>(tEnumerationGroup::New(GetPool(), this));
    m_groups[1] = static_cast<cGroup*>(gcFunctionGroup::New(GetPool(), this));
    m_groups[2] = static_cast<cGroup*>(gcStringTableGroup::New(GetPool(), this));
    m_groups[3] = static_cast<cGroup*>(gcTableTemplateGroup::New(GetPool(), this));
}

tDefinitionFactory::~tDefinitionFactory()
{
    // Done here because, once cFactory's own destructor runs, m_groups is gone and a virtual call
    // no longer reaches this class's GetGroups.
    DeleteGroups();
}

cGroup** tDefinitionFactory::GetGroups(int* count)
{
    *count = kNumGroups;
    return m_groups;
}

namespace dWrite {

void ObjectPart(ChunkFileWriter& w, const std::string& name, uint16_t flags)
{
    // The name has a block of its own inside the object part; the flags follow it in the outer
    // block.
    w.BeginBlock(2);
    w.BeginBlock(1);
    w.Name(name);
    w.EndBlock();
    w.U16(flags);
    w.EndBlock();
}

void WriteRef(ChunkFileWriter& w, const Ref& ref)
{
    w.S16(ref.type);
    w.S16(1);
    // An empty reference ends after its two 16-bit words, so the guid, name and load flag are not
    // written.
    if (ref.type < 0) {
        return;
    }
    w.Guid(ref.guid.m_high, ref.guid.m_low);
    w.U32(0);
    w.Name(ref.name);
    w.Bool(ref.load);
}

void EntrySlot(ChunkFileWriter& w, const Entry& entry)
{
    if (!entry.present) {
        w.NoObject();
        return;
    }
    w.BeginObject(kEntryId, entry.version);
    w.BeginBlock(1);
    w.Name(entry.name);
    w.EndBlock();
    w.U32(entry.id);
    w.U8(entry.flags);
    w.EndBlock();
}

void EnumerationBlock(ChunkFileWriter& w, const Enumeration& e)
{
    w.BeginBlock(e.version);
    ObjectPart(w, e.name);
    // countWord lets a test declare a count that disagrees with the slots: 5 with two entries
    // writes 5, then two slots. Being 64 bits wide, it can hold any 32-bit count and still use
    // negative values for "not set".
    w.U32(static_cast<uint32_t>(e.countWord >= 0 ? e.countWord : static_cast<int64_t>(e.entries.size())));
    for (const Entry& entry : e.entries) {
        EntrySlot(w, entry);
    }
    // The version decides where the record ends: 1 stops after the slots, 2 adds flags and count,
    // and 3 adds the reference after those.
    if (e.version >= 2) {
        w.U8(e.flags);
        w.S32(e.count);
    }
    if (e.version >= 3) {
        WriteRef(w, e.reference);
    }
    w.EndBlock();
}

void FloatDefinition(ChunkFileWriter& w, const std::string& name, float value, uint32_t version)
{
    w.BeginBlock(version);
    ObjectPart(w, name);
    w.F32(value);
    w.EndBlock();
}

void Function(ChunkFileWriter& w, const std::string& name, const tWrite::Body& event, uint32_t version)
{
    w.BeginBlock(version);
    ObjectPart(w, name);
    event(w);
    w.EndBlock();
}

void NamedSetBlock(ChunkFileWriter& w, const Ref& ref, uint32_t version)
{
    w.BeginBlock(version);
    WriteRef(w, ref);
    w.EndBlock();
}

void FloatSet(ChunkFileWriter& w, const Ref& ref, const std::vector<float>& values, uint32_t version,
              uint32_t setVersion, int64_t count)
{
    w.BeginBlock(version);
    NamedSetBlock(w, ref, setVersion);
    // As with an enumeration's count, a count of 0 or more is written as given, whatever the
    // number of values that follow.
    w.U32(static_cast<uint32_t>(count >= 0 ? count : static_cast<int64_t>(values.size())));
    for (float value : values) {
        w.F32(value);
    }
    w.EndBlock();
}

void BoolSet(ChunkFileWriter& w, const Ref& ref, const std::vector<uint8_t>& bytes, uint32_t version)
{
    w.BeginBlock(version);
    NamedSetBlock(w, ref);
    w.U32(static_cast<uint32_t>(bytes.size()));
    for (uint8_t byte : bytes) {
        w.U8(byte);
    }
    w.EndBlock();
}

ChunkFileWriter ResourceFile(const std::string& name, const tWrite::Body& body)
{
    ChunkFileWriter w;
    w.BeginFile();
    w.BeginBlock(1);
    w.U32(0);
    w.U32(0x1234);
    w.U32(0xA);
    w.Name(name);
    w.U32(0xB);
    w.U32(0);
    w.EndBlock();
    // The header block is already closed here, so body has to open the blocks of its own record.
    body(w);
    w.EndFile();
    return w;
}

} // namespace dWrite

void DefinitionTest::SetUp()
{
    ScriptFileTest::SetUp();
    m_factory = new (&m_pool.pool) tDefinitionFactory(nullptr);
    m_pool.pool.SetOwner(m_factory);
}

void DefinitionTest::TearDown()
{
    // The factory goes first, so that its groups are freed before the pool's usage is checked;
    // whatever is still in use then was left behind by the test.
    delete m_factory;
    m_pool.pool.SetOwner(nullptr);
    EXPECT_EQ(m_pool.Used(), 0u) << "the test's objects went back to their pool";
    ScriptFileTest::TearDown();
}

gcEnumeration* DefinitionTest::MakeEnumeration(unsigned int low)
{
    cObject* object = m_factory->CreateObject(gcEnumeration::Type(), Guid(low), false, 0, false);
    // EXPECT_NE does not end the test, so a failed creation is reported and then returned as null.
    EXPECT_NE(object, nullptr);
    return static_cast<gcEnumeration*>(object);
}

gcEnumeration* DefinitionTest::MakeList(unsigned int low, const std::vector<unsigned int>& ids)
{
    gcEnumeration* e = MakeEnumeration(low);
    const int n = static_cast<int>(ids.size());
    EXPECT_TRUE(e->pEntries.SetSize(n));
    for (int i = 0; i < n; ++i) {
        // An id of 0 leaves the slot without an entry but still uses up its number: ids {5, 0, 7}
        // give "E0" with id 5 and "E2" with id 7.
        if (ids[i] == 0) {
            continue;
        }
        auto* entry = static_cast<gcEnumerationEntry*>(gcEnumerationEntry::New(&m_pool.pool, e));
        entry->SetName(snowtools::Numbered("E", i).c_str());
        entry->nId = ids[i];
        e->pEntries[i] = entry;
    }
    // Called last, once the entries and their ids are in place.
    e->Reset(&m_pool.pool, false);
    return e;
}

gcEnumeration* DefinitionTest::MakeIndexed(unsigned int low, int count)
{
    gcEnumeration* e = MakeEnumeration(low);
    // An indexed enumeration is described by its flag and count alone; no entry objects are made.
    e->nFlags = gcEnumeration::kFlagIndexed;
    e->nCount = count;
    return e;
}

bool DefinitionTest::ReadInto(cBase& object, const tWrite::Body& content)
{
    // Starts as false, so the result counts as a failure unless the callback runs and the read
    // succeeds.
    bool ok = false;
    ReadBack(content, [&](cReadBlock&, cFile& file) { ok = object.Read(file, &m_pool.pool); });
    return ok;
}

void DefinitionTest::PutResource(const cType* type, const cGUID& guid, const snowtools::ChunkFileWriter& writer)
{
    char text[cGUID::kTextSize];
    guid.GetText(text);
    // The path is the type's data directory, the GUID's text as the file name, then the type's
    // extension.
    Put(std::string(type->GetDataDirectory()) + "/" + text + "." + type->GetFileExtension(), writer);
}
