#pragma once
// The selectors' tests: a running event to resolve in, relationship objects of the tests' own,
// entities with handles, and writers of the selectors' records.

#include "game/entity/core/gcEntity.h"
#include "game/entity/relationships/gcObjectRelationship.h"
#include "game/script/core/gcEvent.h"
#include "game/script/tests/DefinitionTestSupport.h"

#include <cstdint>
#include <vector>

// A running event for as long as it lives: its parameters and stack data are what selectors see.
struct tRun
{
    tRun();
    ~tRun();
    tRun(const tRun&) = delete;
    tRun& operator=(const tRun&) = delete;

    gcEventParams params;
    gcEventStackData data;
    gcEvent::gcStackItem item{};
};

// A relationship that relates to s_target, noting what it was asked. Record: block 1 { tag }.
class tRelationship : public gcObjectRelationship
{
    SNOW_TYPE(tRelationship)
public:
    explicit tRelationship(cBase* owner) : gcObjectRelationship(owner) { ++tLive::s_count; }
    ~tRelationship() override { --tLive::s_count; }
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    cBase* Get(bool bValidate, const cType* type) const override;
    void Set(cObject*) const override {}

    unsigned int m_tag = 0;
    static cBase* s_target;
    static bool s_lastValidate;
    static const cType* s_lastType;
};

// Another relationship class, to be replaced by the first. Record: block 1 { tag }.
class tOtherRelationship : public tRelationship
{
    SNOW_TYPE(tOtherRelationship)
public:
    using tRelationship::tRelationship;
    bool Read(cFile& file, cMemPool* pool) override;
};

using tVisits = std::vector<std::pair<cBase*, cBase*>>;
// A visit function noting (referrer, object) pairs into a tVisits.
void tNoteVisit(cBase* referrer, cBase* object, void* context);

// Record writers, byte for byte as the readers expect.
namespace sWrite {

using snowtools::ChunkFileWriter;
using tWrite::Body;

constexpr int32_t kRelationshipId = 740;
constexpr int32_t kOtherRelationshipId = 741;

// A relationship object of the tests' class (or the other one).
Body Relationship(uint32_t tag, bool other = false);
// The selector base record: block version { relationship }.
void Base(ChunkFileWriter& w, const Body& relationship, uint32_t version = 1);
// An entry reference: enumeration reference record, then the sub-handle.
void EntryRef(ChunkFileWriter& w, const dWrite::Ref& enumeration, uint32_t sub);

struct Entry
{
    uint32_t version = 5;
    // The kind as written: the whole word in versions 3 and 4, its low byte in version 5.
    uint32_t kind = 1;
    int8_t modifier = 0;
    dWrite::Ref enumeration;
    uint32_t sub = 0;
    Body offset = tWrite::None();
};
// The entry selector's record block.
void EntrySelector(ChunkFileWriter& w, const Entry& e);

struct Entity
{
    uint32_t version = 3;
    uint32_t baseVersion = 1;
    Body relationship = tWrite::None();
    int8_t primary = 1;
    int8_t step1 = 0;
    int8_t step2 = 0;
    Entry entry;
};
// The entity selector's record block.
void EntitySelector(ChunkFileWriter& w, const Entity& e);

// The enumeration selector's record block.
void EnumerationSelector(ChunkFileWriter& w, uint32_t primary, const dWrite::Ref& object, uint32_t version = 1,
                         const Body& relationship = tWrite::None());

// The entity-template selector's record block; entity is the polymorphic entity selector.
struct Template
{
    uint32_t version = 2;
    Body relationship = tWrite::None();
    uint32_t primary = 7;
    dWrite::Ref object;
    Body entity = tWrite::None();
    // Words a newer writer might add at the end of the record block.
    int trailingWords = 0;
};
void TemplateSelector(ChunkFileWriter& w, const Template& t);
// An entity selector as a polymorphic object.
Body EntityObject(const Entity& e);

// The camera selector's record block.
void CameraSelector(ChunkFileWriter& w, int32_t kind, const Entity& entity = Entity{}, uint32_t version = 1);

} // namespace sWrite

// Definitions' fixture plus entities, things with handles, and the global state selectors read
// (players, the map) put back afterwards.
class SelectorTest : public DefinitionTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // An entity in the test's pool with a handle; deleted at the end of the test.
    gcEntity* MakeEntity();
    // A managed object that is not an entity, with a handle; deleted at the end of the test.
    cObject* MakeThing();
    // Deletes an object made by MakeEntity or MakeThing before the end of the test.
    void Destroy(cObject* object);
    // A selector class made in the test's pool.
    template <class T> T* Make(cBase* owner = nullptr) { return static_cast<T*>(T::New(&m_pool.pool, owner)); }

    std::vector<cObject*> m_objects;
};
