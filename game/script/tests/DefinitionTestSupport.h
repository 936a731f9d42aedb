#pragma once
// The script definitions' tests: a factory with enumeration and string-table groups, so that
// references to enumerations and tables read from data resolve, and writers of the definitions'
// records.

#include "core/objects/cFactory.h"
#include "core/objects/cGroup.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/tests/ScriptFileTest.h"

#include <string>
#include <vector>

// The enumerations of tDefinitionFactory (id 748).
class tEnumerationGroup : public cGroupT<gcEnumeration>
{
    SNOW_TYPE(tEnumerationGroup)
public:
    using cGroupT::cGroupT;
};

// A factory ("DefinitionTests"/"dtf", id 749) holding a group of enumerations, one of functions, one of
// string tables and one of data tables.
class tDefinitionFactory : public cFactory
{
    SNOW_TYPE(tDefinitionFactory)
public:
    static constexpr int kNumGroups = 4;

    explicit tDefinitionFactory(cBase* owner);
    ~tDefinitionFactory() override;
    void AssignCopy(const cBase*) override {}
    cGroup** GetGroups(int* count) override;

    cGroup* m_groups[kNumGroups] = {};
};

// Writers of the definitions' records, byte for byte as the readers expect.
namespace dWrite {

using snowtools::ChunkFileWriter;

constexpr int32_t kEntryId = 170;
constexpr int32_t kEnumerationId = 171;
constexpr int32_t kFloatSetId = 174;
constexpr int32_t kBoolSetId = 175;

// A reference record (record version 1); type -1 is the empty reference.
struct Ref
{
    int16_t type = -1;
    cGUID guid;
    bool load = false;
    std::string name = "Target";
};
inline Ref EnumerationRef(const cGUID& guid, bool load = false)
{
    return Ref{static_cast<int16_t>(kEnumerationId), guid, load, "Target"};
}

// A slot of an entry array: an entry record, or an empty slot.
struct Entry
{
    std::string name;
    uint32_t id = 0;
    uint8_t flags = 1;
    uint32_t version = 2;
    bool present = true;
};
inline Entry Empty()
{
    Entry e;
    e.present = false;
    return e;
}

struct Enumeration
{
    std::string name = "Enum";
    std::vector<Entry> entries;
    uint32_t version = 3;
    uint8_t flags = 0;
    int32_t count = 0;
    Ref reference;
    // The entry count as written; the number of entries when negative.
    int64_t countWord = -1;
};

// The object part of a resource: version 2 around the name block, then the flags word.
void ObjectPart(ChunkFileWriter& w, const std::string& name, uint16_t flags = 0);
void WriteRef(ChunkFileWriter& w, const Ref& ref);
// A slot: the entry's type id and block, or -1.
void EntrySlot(ChunkFileWriter& w, const Entry& entry);
// The enumeration's block.
void EnumerationBlock(ChunkFileWriter& w, const Enumeration& e);
// A constant, variable or external variable block.
void FloatDefinition(ChunkFileWriter& w, const std::string& name, float value, uint32_t version = 1);
// A function block whose body is the event record event writes.
void Function(ChunkFileWriter& w, const std::string& name, const tWrite::Body& event, uint32_t version = 1);
// The gcNamedSet block.
void NamedSetBlock(ChunkFileWriter& w, const Ref& ref, uint32_t version = 1);
// A float set's or bool set's block; count as written (the number of values when negative).
void FloatSet(ChunkFileWriter& w, const Ref& ref, const std::vector<float>& values, uint32_t version = 1,
              uint32_t setVersion = 1, int64_t count = -1);
void BoolSet(ChunkFileWriter& w, const Ref& ref, const std::vector<uint8_t>& bytes, uint32_t version = 1);
// A resource's own file: the header, then the data body writes.
ChunkFileWriter ResourceFile(const std::string& name, const tWrite::Body& body);

} // namespace dWrite

// A factory in a pool of the test's own, and helpers that build enumerations and read records.
class DefinitionTest : public ScriptFileTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // An empty enumeration in the factory (so it has a handle) under GUID (0x171, low).
    gcEnumeration* MakeEnumeration(unsigned int low);
    // An enumeration whose slots hold entries with these ids (0: an empty slot), named "E<slot>".
    gcEnumeration* MakeList(unsigned int low, const std::vector<unsigned int>& ids);
    // An indexed enumeration of count entries.
    gcEnumeration* MakeIndexed(unsigned int low, int count);
    static cGUID Guid(unsigned int low) { return cGUID(0x171, low); }

    // Reads object from what content writes; the read's result.
    bool ReadInto(cBase& object, const tWrite::Body& content);
    // Writes a resource's own file where its type's directory and extension put it.
    void PutResource(const cType* type, const cGUID& guid, const snowtools::ChunkFileWriter& writer);

    tPool m_pool{"Definitions"};
    tDefinitionFactory* m_factory = nullptr;
};
