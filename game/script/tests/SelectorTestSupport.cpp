/*
 * Lets selector tests resolve selectors without running a real script. A tRun puts an event item
 * on the interpreter's stack, tRelationship answers with whatever target the test placed in its
 * static, and the sWrite functions produce the records the selectors read. The fixture makes
 * entities and things in the test's pool, registers them with the manager and deletes them in
 * TearDown. The relationship's target and its notes are static, so SetUp clears them before a test
 * begins.
 */
#include "game/script/tests/SelectorTestSupport.h"

#include "core/files/cReadBlock.h"
#include "core/objects/cManager.h"
#include "game/entity/players/gcPlayer.h"

#include <algorithm>

// These ids must equal kRelationshipId and kOtherRelationshipId, which the Relationship writer
// puts in front of its records.
SNOW_DEFINE_TYPE(tRelationship, gcObjectRelationship, 740)
SNOW_DEFINE_TYPE(tOtherRelationship, tRelationship, 741)

cBase* tRelationship::s_target = nullptr;
bool tRelationship::s_lastValidate = false;
const cType* tRelationship::s_lastType = nullptr;

namespace {

// The initialiser exists for its side effect: both types are registered during static
// initialisation.
const bool s_registered = [] {
    tRelationship::Type();
    tOtherRelationship::Type();
    return true;
}();

} // namespace

// The old top is saved before this item replaces it, so runs can nest. The stack holds the address
// of a member, which is why copying is disabled.
tRun::tRun()
{
    item.pPrev = gcEvent::gcStack::s_pCurStackItem;
    item.pParams = &params;
    item.pStackData = &data;
    gcEvent::gcStack::s_pCurStackItem = &item;
}

// Puts back the item saved at construction, so nested runs must end in reverse order of their
// start.
tRun::~tRun()
{
    gcEvent::gcStack::s_pCurStackItem = item.pPrev;
}

bool tRelationship::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion(1)) {
        return false;
    }
    block.Read(m_tag);
    return true;
}

// Both classes share one record layout; only the type id in front tells them apart.
bool tOtherRelationship::Read(cFile& file, cMemPool* pool)
{
    return tRelationship::Read(file, pool);
}

void tRelationship::AssignCopy(const cBase* source)
{
    m_tag = static_cast<const tRelationship*>(source)->m_tag;
}

// The request is noted before the target is checked, so a test can see what was asked even when
// the answer is null. Null comes back when no target is set or when it is not of the requested
// type.
cBase* tRelationship::Get(bool bValidate, const cType* type) const
{
    s_lastValidate = bValidate;
    s_lastType = type;
    return s_target != nullptr && s_target->IsA(type) ? s_target : nullptr;
}

// context must point to a tVisits, as the cast does not check it.
void tNoteVisit(cBase* referrer, cBase* object, void* context)
{
    static_cast<tVisits*>(context)->push_back({referrer, object});
}

namespace sWrite {

Body Relationship(uint32_t tag, bool other)
{
    return [=](ChunkFileWriter& w) {
        w.BeginObject(other ? kOtherRelationshipId : kRelationshipId, 1);
        w.U32(tag);
        w.EndBlock();
    };
}

void Base(ChunkFileWriter& w, const Body& relationship, uint32_t version)
{
    w.BeginBlock(version);
    relationship(w);
    w.EndBlock();
}

void EntryRef(ChunkFileWriter& w, const dWrite::Ref& enumeration, uint32_t sub)
{
    dWrite::WriteRef(w, enumeration);
    w.U32(sub);
}

// Below version 5 the kind is a whole word directly in the outer block and the modifier is not
// written at all. From version 5 on, both are single bytes in a nested block: a kind of 0x101 is
// stored in full in version 4 but as 0x01 in version 5.
void EntrySelector(ChunkFileWriter& w, const Entry& e)
{
    w.BeginBlock(e.version);
    if (e.version < 5) {
        w.U32(e.kind);
        EntryRef(w, e.enumeration, e.sub);
    } else {
        w.BeginBlock(1);
        w.U8(static_cast<uint8_t>(e.kind));
        w.U8(static_cast<uint8_t>(e.modifier));
        EntryRef(w, e.enumeration, e.sub);
        w.EndBlock();
    }
    w.BeginBlock(1);
    e.offset(w);
    w.EndBlock();
    w.EndBlock();
}

void EntitySelector(ChunkFileWriter& w, const Entity& e)
{
    w.BeginBlock(e.version);
    Base(w, e.relationship, e.baseVersion);
    w.BeginBlock(2);
    // The casts keep the bit pattern of negative steps: -1 is written as 0xFF.
    w.U8(static_cast<uint8_t>(e.primary));
    w.U8(static_cast<uint8_t>(e.step1));
    w.U8(static_cast<uint8_t>(e.step2));
    dWrite::WriteRef(w, dWrite::Ref{});
    w.EndBlock();
    EntrySelector(w, e.entry);
    w.EndBlock();
}

void EnumerationSelector(ChunkFileWriter& w, uint32_t primary, const dWrite::Ref& object, uint32_t version,
                         const Body& relationship)
{
    w.BeginBlock(version);
    Base(w, relationship);
    w.BeginBlock(3);
    w.U32(primary);
    dWrite::WriteRef(w, object);
    w.EndBlock();
    w.EndBlock();
}

void TemplateSelector(ChunkFileWriter& w, const Template& t)
{
    w.BeginBlock(t.version);
    Base(w, t.relationship);
    w.BeginBlock(3);
    w.U32(t.primary);
    dWrite::WriteRef(w, t.object);
    // Extra words go inside the nested block, before the entity. With trailingWords at 2, a reader
    // must skip 8 bytes to the block's end, or it would take them for the entity's type id.
    for (int i = 0; i < t.trailingWords; ++i) {
        w.U32(0xDEADBEEFu);
    }
    w.EndBlock();
    t.entity(w);
    w.EndBlock();
}

Body EntityObject(const Entity& e)
{
    return [=](ChunkFileWriter& w) {
        // The id is written by hand because EntitySelector opens the block itself, with the
        // version taken from e.
        w.S32(301);
        EntitySelector(w, e);
    };
}

void CameraSelector(ChunkFileWriter& w, int32_t kind, const Entity& entity, uint32_t version)
{
    w.BeginBlock(version);
    w.S32(kind);
    // Embedded as a plain record without a type id, unlike the polymorphic entity in a template
    // record.
    EntitySelector(w, entity);
    w.EndBlock();
}

} // namespace sWrite

void SelectorTest::SetUp()
{
    DefinitionTest::SetUp();
    tRelationship::s_target = nullptr;
    tRelationship::s_lastValidate = false;
    tRelationship::s_lastType = nullptr;
}

// Player handles are emptied before the entities they may name are deleted. The objects live in
// the test's pool, so they go before the base fixture is torn down.
void SelectorTest::TearDown()
{
    for (int i = 0; i < gcPlayer::kMaxPlayers; ++i) {
        gcPlayer::s_players[i].SetEntity(cHandleT<gcEntity>());
    }
    for (cObject* object : m_objects) {
        delete object;
    }
    m_objects.clear();
    tRelationship::s_target = nullptr;
    DefinitionTest::TearDown();
}

gcEntity* SelectorTest::MakeEntity()
{
    auto* entity = new (&m_pool.pool) gcEntity(nullptr);
    // A failed registration marks the test as failed but does not stop it; the entity is still
    // listed for deletion.
    EXPECT_TRUE(cManager::Add(entity));
    m_objects.push_back(entity);
    return entity;
}

cObject* SelectorTest::MakeThing()
{
    auto* thing = new (&m_pool.pool) tThing(nullptr);
    EXPECT_TRUE(cManager::Add(thing));
    m_objects.push_back(thing);
    return thing;
}

void SelectorTest::Destroy(cObject* object)
{
    // Taken off the list first, as TearDown would otherwise delete it a second time.
    m_objects.erase(std::remove(m_objects.begin(), m_objects.end(), object), m_objects.end());
    delete object;
}
