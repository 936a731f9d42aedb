// The entity template: its data block, its reset, copies and references, and the dynamic instances
// it creates and frees.

#include "core/files/cFile.h"
#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "core/system/cRand.h"
#include "core/tests/DataFileFixture.h"
#include "engine/model/eDynamicModelTemplate.h"
#include "engine/world/scene/eWorld.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameGroups.h"
#include "game/core/gcMap.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/controllers/gcEntityController.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/definitions/gcNamedSet.h"
#include "net/gcNetGame.h"
#include "tools/testsupport/EntityWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <utility>
#include <vector>

// A movement controller and its template for templates read from data.
class tDynController : public gcEntityController
{
    SNOW_TYPE(tDynController)
public:
    explicit tDynController(cBase* owner) : gcEntityController(owner) {}
    void AssignCopy(const cBase*) override {}
    // The controller moves nothing itself; it just passes the time step on to the animation
    // handling.
    void Move(cTimeValue dt) override { HandleNextAnimation(dt); }
};

// The template half of the pair. GetInstanceType names the controller class to build, so an entity
// made from a template with two of these ends up with two tDynController objects.
class tDynControllerTemplate : public gcEntityControllerTemplate
{
    SNOW_TYPE(tDynControllerTemplate)
public:
    explicit tDynControllerTemplate(cBase* owner) : gcEntityControllerTemplate(owner) {}
    void AssignCopy(const cBase* source) override
    {
        // A source of another class fails the cast and leaves this object unchanged.
        if (const auto* other = dcast<const tDynControllerTemplate*>(source)) {
            CopyBase(*other);
        }
    }
    const cType* GetInstanceType() const override { return tDynController::Type(); }
};

// The ids make the classes known to the type system, which is how a data block can name one. The
// second id is repeated in kControllerTemplateTypeId, and the two must stay equal.
SNOW_DEFINE_TYPE(tDynController, gcEntityController, 680)
SNOW_DEFINE_TYPE(tDynControllerTemplate, gcEntityControllerTemplate, 681)

namespace {

constexpr int32_t kControllerTemplateTypeId = 681;
constexpr int16_t kEnumerationTypeId = 172;

// Builds an object reference in the form the data writer takes. The high word is the same for all
// of them, so the low word and the type tell them apart. The tests that read templates register no
// such objects, so these references stay unresolved.
snowtools::EntityRef Ref(int16_t type, uint32_t low)
{
    snowtools::EntityRef ref;
    ref.type = type;
    ref.high = 0x7E;
    ref.low = low;
    return ref;
}

// Sets up the least a template needs to create entities: a game with an instance pool, a map and a
// world. Objects made through Keep and entities made through Create are recorded, and TearDown
// releases them in the order they depend on each other. Instances have a pool to themselves, so
// its used size shows at once whether a block was leaked.
class gcEntityTemplateTest : public DataFileTest
{
protected:
    void SetUp() override
    {
        DataFileTest::SetUp();
        // Without their registered types the controller templates could not be created from data,
        // so a failure here stops the test before it gives misleading results.
        ASSERT_NE(tDynControllerTemplate::Type(), nullptr);
        ASSERT_NE(tDynController::Type(), nullptr);
        // These statics outlive a single test, so they are set to a known offline state here.
        gcEntity::s_nActiveEntities = 0;
        gcNetGame::s_nFlags = 0;
        gcNetGame::s_nServerClientId = 0;
        // CreateDynamicInstance finds its pool through the current game, and fails when there is
        // none.
        gcGame::s_pGame = &m_game;
        m_game.m_pDynamicInstancesPool = &m_instancePool;
        m_map = new (&m_mapPool) gcMap(nullptr);
        m_map->SetWorld(&m_world);
    }
    void TearDown() override
    {
        // Entities go first, because each one refers to its template as template and owner, and
        // the templates are among the objects deleted next.
        for (gcEntity* e : m_entities) {
            gcEntityTemplate::FreeDynamicInstance(e);
        }
        for (cObject* o : m_objects) {
            // An object leaves the manager before it is deleted, so no key or handle lookup can
            // find freed memory. Objects that a test removed earlier come through here again.
            cManager::Remove(o);
            delete o;
        }
        delete m_map;
        gcGame::s_pGame = nullptr;
        gcNetGame::s_nServerClientId = 0;
        // An entity that a test forgot would still be linked here, and would disturb the list
        // walks of later tests.
        EXPECT_EQ(gcEntity::s_pFirstEntity, nullptr);
        EXPECT_EQ(m_instancePool.GetAllocator()->GetUsedSize(), 0u) << "every instance went back with its block";
    }

    // A registered template of this test's pool with one controller.
    gcEntityTemplate* MakeTemplate(unsigned int blockSize = 0x10000, int replicationMode = 0)
    {
        auto* t = Keep(new (&m_pool) gcEntityTemplate(nullptr));
        t->SetName("Goblin7");
        t->m_nInstanceBlockSize = blockSize;
        t->m_nReplicationMode = replicationMode;
        // Two controller slots let a test ask for index 1 and tell it from the default, index 0.
        t->m_controllerTemplates.SetSize(2);
        t->m_controllerTemplates[0] = new (&m_pool) tDynControllerTemplate(t);
        t->m_controllerTemplates[1] = new (&m_pool) tDynControllerTemplate(t);
        return t;
    }
    // An indexed enumeration has a fixed number of entries, and that count is what a template's
    // reset sizes a kept relationship table to.
    gcEnumeration* MakeIndexedEnumeration(int count)
    {
        auto* e = Keep(new (&m_pool) gcEnumeration(nullptr));
        e->nFlags = gcEnumeration::kFlagIndexed;
        e->nCount = count;
        return e;
    }
    // Registers the object and hands its ownership to the fixture, which deletes it in TearDown. A
    // test may take the object out of the manager early to get a handle that no longer resolves,
    // but must not delete it.
    template <class T> T* Keep(T* object)
    {
        EXPECT_TRUE(cManager::Add(object));
        m_objects.push_back(object);
        return object;
    }
    // The defaults leave the choice to the template: a null GUID is replaced by a generated one,
    // controller -1 means the default primary and client -1 the local client. A failed creation
    // returns null and is not recorded.
    gcEntity* Create(gcEntityTemplate* t, const cGUID& guid = cGUID(), int controller = -1, int client = -1,
                     cHandleT<eGeomTemplate> geom = cHandleT<eGeomTemplate>())
    {
        gcEntity* e = t->CreateDynamicInstance(guid, controller, client, geom);
        if (e != nullptr) {
            m_entities.push_back(e);
        }
        return e;
    }
    void Free(gcEntity* e)
    {
        // Dropped from the record before it is freed, or TearDown would free it a second time.
        std::erase(m_entities, e);
        gcEntityTemplate::FreeDynamicInstance(e);
    }

    // Reads d (then a second, plain template) from a file; true when d read, and whether the file was
    // left at d's end, so that the plain one after it reads too.
    bool ReadTemplate(gcEntityTemplate& t, const snowtools::EntityTemplateData& d, bool* inStep)
    {
        snowtools::ChunkFileWriter w;
        w.BeginFile();
        snowtools::WriteEntityTemplate(w, d);
        // The second template is a marker. It reads under its own name only if the first read left
        // the file exactly at the end of its block, even when that first read was refused.
        snowtools::EntityTemplateData next;
        next.name = "Next";
        snowtools::WriteEntityTemplate(w, next);
        w.EndFile();
        cFile file;
        EXPECT_TRUE(file.Open(Put("EntityTemplates/test.et", w).c_str()));
        bool ok = false;
        {
            // The enclosing block lives in its own scope so that it ends before the file is
            // closed.
            cReadBlock outer(file, 1);
            ok = t.Read(file, &m_pool);
            gcEntityTemplate after(nullptr);
            *inStep = after.Read(file, &m_pool) && std::strcmp(after.GetName().Get(), "Next") == 0;
        }
        file.Close(true);
        return ok;
    }

    // Members are destroyed in reverse order, so the pools, declared first, outlast everything
    // declared after them.
    cDynamicMemPool m_pool{"TemplateTest", 0x200000, 0};
    cDynamicMemPool m_mapPool{"Map", 0x40000, 0};
    cDynamicMemPool m_instancePool{"Dynamic Instances", 0x100000, 0};
    gcGame m_game;
    eWorld m_world;
    gcMap* m_map = nullptr;
    std::vector<cObject*> m_objects;
    std::vector<gcEntity*> m_entities;
};

TEST_F(gcEntityTemplateTest, ReadTakesEveryFieldInOrder)
{
    // The fields get values that differ from each other, so two fields read in the wrong order
    // would show up as a mismatch.
    snowtools::EntityTemplateData d;
    d.name = "Orc";
    d.flags = gcEntityTemplate::kFlagKeepRelationships | gcEntityTemplate::kFlagUpdateLast;
    d.controllers.resize(2, snowtools::ControllerTemplateData{kControllerTemplateTypeId});
    d.timerEnumerations = {Ref(kEnumerationTypeId, 1), Ref(kEnumerationTypeId, 2)};
    d.relationshipKeys = {Ref(kEnumerationTypeId, 3), Ref(kEnumerationTypeId, 4)};
    // The number beside the category reference packs a sub-handle; from 0x10003 the low part comes
    // back below as index 3.
    d.categories = {{Ref(kEnumerationTypeId, 5), 0x10003}};
    // The first table holds three references, the last of them empty, and the second table holds
    // none. The sizes 3 and 0 are checked below, so an empty reference still counts as an entry.
    d.relationshipTables = {{Ref(kEnumerationTypeId, 6), Ref(kEnumerationTypeId, 7), {}}, {}};
    d.blockSize = 0x3000;
    d.attachNode = "Hand";
    d.spawnNode = "Muzzle";
    d.defaultPrimaryController = 1;
    d.replicationMode = 3;
    d.reserved = 0xABCD;

    gcEntityTemplate t(nullptr);
    bool inStep = false;
    ASSERT_TRUE(ReadTemplate(t, d, &inStep));
    EXPECT_TRUE(inStep);
    EXPECT_STREQ(t.GetName().Get(), "Orc");
    EXPECT_EQ(t.m_nTemplateFlags, d.flags);
    ASSERT_EQ(t.m_controllerTemplates.GetSize(), 2);
    EXPECT_NE(dcast<tDynControllerTemplate*>(t.m_controllerTemplates[1]), nullptr);
    EXPECT_EQ(t.m_timerEnumerations.GetSize(), 2);
    EXPECT_EQ(t.m_relationshipSetKeys.GetSize(), 2);
    ASSERT_EQ(t.m_categories.GetSize(), 1);
    EXPECT_EQ(t.m_categories[0].GetSubHandle().GetIndex(), 3);
    EXPECT_EQ(t.m_nInstanceBlockSize, 0x3000u);
    EXPECT_STREQ(t.m_attachNode.Get(), "Hand");
    EXPECT_STREQ(t.m_spawnNode.Get(), "Muzzle");
    EXPECT_EQ(t.m_nDefaultPrimaryController, 1);
    EXPECT_EQ(t.m_nReplicationMode, 3);
    EXPECT_EQ(t.m_nReserved, 0xABCDu);
    // Kept: the keys do not resolve here, so each table stays as it was read.
    ASSERT_EQ(t.m_relationshipTables.GetSize(), 2);
    EXPECT_EQ(t.m_relationshipTables[0].GetSize(), 3);
    EXPECT_EQ(t.m_relationshipTables[1].GetSize(), 0);

    // Without flag 0x4 the tables the file held are gone after the read's reset.
    d.flags = 0;
    gcEntityTemplate plain(nullptr);
    ASSERT_TRUE(ReadTemplate(plain, d, &inStep));
    EXPECT_EQ(plain.m_relationshipTables.GetSize(), 0);
    // The flag governs the tables alone; the two keys are still there without it.
    EXPECT_EQ(plain.m_relationshipSetKeys.GetSize(), 2);
}

TEST_F(gcEntityTemplateTest, ReadRefusesOtherVersionsAndCountsPastTheBlock)
{
    struct Case
    {
        const char* what;
        uint32_t version;
        // A pointer to the member that overrides one written count, so one loop can damage a
        // different array in each case. It is null for the version cases, which leave the counts
        // as they are.
        int64_t snowtools::EntityTemplateData::*count;
    };
    // Version 16 is the one that reads, so 15 and 17 test the nearest value on either side. The
    // count cases keep version 16, and their refusal can therefore come from the count alone.
    const Case cases[] = {
        {"version 15", 15, nullptr},
        {"version 17", 17, nullptr},
        {"controller count", 16, &snowtools::EntityTemplateData::controllerCountOverride},
        {"timer count", 16, &snowtools::EntityTemplateData::timerCountOverride},
        {"key count", 16, &snowtools::EntityTemplateData::keyCountOverride},
        {"category count", 16, &snowtools::EntityTemplateData::categoryCountOverride},
        {"table count", 16, &snowtools::EntityTemplateData::tableCountOverride},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        snowtools::EntityTemplateData d;
        d.version = c.version;
        d.flags = gcEntityTemplate::kFlagKeepRelationships;
        // Each array really holds one entry. Its size after the failed read is then 0 or 1,
        // depending on how far the read came, and the checks below allow both.
        d.timerEnumerations = {Ref(kEnumerationTypeId, 1)};
        d.relationshipKeys = {Ref(kEnumerationTypeId, 2)};
        d.categories = {{Ref(kEnumerationTypeId, 3), 1}};
        d.relationshipTables = {{Ref(kEnumerationTypeId, 4)}};
        if (c.count != nullptr) {
            // Some 16.7 million entries, far more than the block has bytes for. The read has to
            // compare the count with what is left in the block before it sizes an array.
            d.*c.count = 0x00FFFFFF;
        }
        gcEntityTemplate t(nullptr);
        bool inStep = false;
        EXPECT_FALSE(ReadTemplate(t, d, &inStep));
        EXPECT_TRUE(inStep) << "the file stays at the block's end";
        // Nothing was sized to the damaged count.
        EXPECT_LT(t.m_timerEnumerations.GetSize(), 2);
        EXPECT_LT(t.m_relationshipSetKeys.GetSize(), 2);
        EXPECT_LT(t.m_categories.GetSize(), 2);
        EXPECT_LT(t.m_relationshipTables.GetSize(), 2);
    }
}

TEST_F(gcEntityTemplateTest, AControllerTemplateOfARefusedVersionLeavesTheRestOfTheTemplateRead)
{
    snowtools::EntityTemplateData d;
    // Slot 0 gets a refused version, slot 1 stays good and slot 2 names the wrong kind of class.
    // The good one lies between the two others to show that neither spoils its neighbour.
    d.controllers.resize(3, snowtools::ControllerTemplateData{kControllerTemplateTypeId});
    d.controllers[0].version = 5;
    // A slot naming a class that is no controller template (the keyframed physics controller) is left
    // empty rather than handed to the controller code as one.
    d.controllers[2].typeId = 570;
    d.timerEnumerations = {Ref(kEnumerationTypeId, 1)};
    d.blockSize = 0x1800;
    d.spawnNode = "Muzzle";
    gcEntityTemplate t(nullptr);
    bool inStep = false;
    // The read as a whole still succeeds. The fields after the controllers hold their written
    // values, which they could not if a refused controller block had been left half read.
    EXPECT_TRUE(ReadTemplate(t, d, &inStep));
    EXPECT_TRUE(inStep);
    ASSERT_EQ(t.m_controllerTemplates.GetSize(), 3);
    EXPECT_NE(t.m_controllerTemplates[1], nullptr);
    EXPECT_EQ(t.m_controllerTemplates[2], nullptr);
    EXPECT_EQ(t.m_timerEnumerations.GetSize(), 1);
    EXPECT_EQ(t.m_nInstanceBlockSize, 0x1800u);
    EXPECT_STREQ(t.m_spawnNode.Get(), "Muzzle");
}

TEST_F(gcEntityTemplateTest, ResetSizesKeptTablesToTheirKeysOrDiscardsThem)
{
    gcEntityTemplate* t = MakeTemplate();
    // The entry counts 3, 9 and 4 all differ from the sizes the tables get below, so a table
    // resized to its key's count cannot be mistaken for one left alone.
    gcEnumeration* three = MakeIndexedEnumeration(3);
    gcEnumeration* placeholder = MakeIndexedEnumeration(9);
    // Marked as not loaded, so its count of 9 must not be used for sizing.
    placeholder->AddFlags(cObject::kFlagNotLoaded);
    gcEnumeration* gone = MakeIndexedEnumeration(4);
    // The handle is taken while the object is registered; after the removal it no longer resolves.
    const cHandleT<gcEnumeration> goneHandle(gone);
    cManager::Remove(gone);

    t->m_nTemplateFlags = gcEntityTemplate::kFlagKeepRelationships;
    t->m_relationshipSetKeys.SetSize(3, cHandleT<gcEnumeration>());
    t->m_relationshipSetKeys[0] = cHandleT<gcEnumeration>(three);
    t->m_relationshipSetKeys[1] = cHandleT<gcEnumeration>(placeholder);
    t->m_relationshipSetKeys[2] = goneHandle;
    // One table too many; the first holds an object past the key's entry count.
    t->m_relationshipTables.SetSize(4, cArray<cHandle>());
    t->m_relationshipTables[0].SetSize(5, cHandle());
    t->m_relationshipTables[0][0] = cHandle(three);
    t->m_relationshipTables[0][4] = cHandle(three);
    t->m_relationshipTables[1].SetSize(2, cHandle());
    t->m_relationshipTables[2].SetSize(1, cHandle());

    t->Reset(&m_pool, false);
    ASSERT_EQ(t->m_relationshipTables.GetSize(), 3);
    EXPECT_EQ(t->m_relationshipTables[0].GetSize(), 3);
    EXPECT_EQ(t->m_relationshipTables[0][0].Get(), three) << "existing entries are kept";
    EXPECT_EQ(t->m_relationshipTables[1].GetSize(), 2) << "a placeholder enumeration keeps the table as read";
    EXPECT_EQ(t->m_relationshipTables[2].GetSize(), 1) << "an unresolved key keeps the table as read";

    // The same template without the flag: now the reset discards the three tables that it has just
    // kept.
    t->m_nTemplateFlags = 0;
    t->Reset(&m_pool, false);
    EXPECT_EQ(t->m_relationshipTables.GetSize(), 0);
}

TEST_F(gcEntityTemplateTest, AssignCopyDeepCopiesAndVisitReportsWhatResolves)
{
    gcEntityTemplate* t = MakeTemplate();
    gcEnumeration* timer = MakeIndexedEnumeration(2);
    gcEnumeration* key = MakeIndexedEnumeration(1);
    gcEnumeration* category = MakeIndexedEnumeration(4);
    gcEnumeration* related = MakeIndexedEnumeration(1);
    gcEnumeration* gone = MakeIndexedEnumeration(1);
    // The handle stays in the timer list to show that the visit passes over what does not resolve.
    const cHandleT<gcEnumeration> goneHandle(gone);
    cManager::Remove(gone);

    t->m_nTemplateFlags = gcEntityTemplate::kFlagKeepRelationships;
    t->m_attachNode.Set("Hand");
    t->m_nReserved = 77;
    t->m_constants.SetSize(1);
    auto* constants = new (&m_pool) gcFloatSet(t);
    constants->values.SetSize(2, 0.0f);
    // Index 1 rather than 0, so the check on the copy also covers the position of the value.
    constants->values[1] = 2.5f;
    t->m_constants[0] = constants;
    t->m_timerEnumerations.SetSize(2, cHandleT<gcEnumeration>());
    t->m_timerEnumerations[0] = cHandleT<gcEnumeration>(timer);
    t->m_timerEnumerations[1] = goneHandle;
    t->m_relationshipSetKeys.SetSize(1, cHandleT<gcEnumeration>(key));
    // The category names entry 2 of its enumeration through that entry's sub-handle, and
    // HasCategory is later asked for the same pair on the copy.
    t->m_categories.SetSize(
        1, gcEntityTemplate::EntryRef(cHandleT<gcEnumeration>(category), category->Get(2).GetSubHandle()));
    t->m_relationshipTables.SetSize(1, cArray<cHandle>());
    t->m_relationshipTables[0].SetSize(1, cHandle(related));

    gcEntityTemplate copy(nullptr);
    copy.AssignCopy(t);
    EXPECT_STREQ(copy.GetName().Get(), "Goblin7");
    EXPECT_STREQ(copy.m_attachNode.Get(), "Hand");
    EXPECT_EQ(copy.m_nReserved, 77u);
    EXPECT_EQ(copy.m_nInstanceBlockSize, t->m_nInstanceBlockSize);
    ASSERT_EQ(copy.m_controllerTemplates.GetSize(), 2);
    EXPECT_NE(copy.m_controllerTemplates[0], t->m_controllerTemplates[0]) << "owned objects are copied, not shared";
    ASSERT_EQ(copy.m_constants.GetSize(), 1);
    ASSERT_NE(copy.m_constants[0], constants);
    EXPECT_EQ(copy.m_constants[0]->values[1], 2.5f);
    EXPECT_TRUE(copy.HasCategory(t->m_categories[0]));
    ASSERT_EQ(copy.m_relationshipTables.GetSize(), 1);
    // Clearing the entry in the copy must leave the source's entry in place; with a shared array
    // both would change.
    copy.m_relationshipTables[0][0] = cHandle();
    EXPECT_EQ(t->m_relationshipTables[0][0].Get(), related) << "the tables are the copy's own";

    std::vector<std::pair<cBase*, cBase*>> seen;
    const unsigned int pass = 0x200;
    t->VisitReferences(
        pass, nullptr,
        [](cBase* referrer, cBase* object, void* context) {
            // The callback is a plain function pointer and cannot capture, so the list travels
            // through the context argument.
            static_cast<std::vector<std::pair<cBase*, cBase*>>*>(context)->emplace_back(referrer, object);
        },
        &seen, 0);
    std::set<cBase*> objects;
    for (const auto& [referrer, object] : seen) {
        // A set, because an object may be reported more than once; what counts is which objects
        // are reached.
        objects.insert(object);
        // The template itself is reported too, but its referrer is not the template, so it is left
        // out of this check.
        if (object != t) {
            EXPECT_EQ(referrer, t) << "the template refers to what it names";
        }
    }
    // The owned templates and sets are visited in turn; the handle that no longer resolves is not.
    EXPECT_EQ(objects, (std::set<cBase*>{t, t->m_controllerTemplates[0], t->m_controllerTemplates[1], constants, timer,
                                         key, category, related}));
}

TEST_F(gcEntityTemplateTest, CreateDynamicInstanceBuildsAnActiveDynamicEntityInTheMapsWorld)
{
    gcEntityTemplate* t = MakeTemplate(0x10000, 2);
    // Creation without a client argument must give the entity this id.
    gcNetGame::s_nServerClientId = 3;
    // One word of the GUID is zero on purpose: only a GUID with both words zero counts as null and
    // is replaced. The GUID is then the key under which the manager finds the entity.
    gcEntity* e = Create(t, cGUID(0, 0x1234));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetGUID(), cGUID(0, 0x1234)) << "a GUID with one non-zero word is kept";
    EXPECT_EQ(e->GetEntityTemplate(), t);
    EXPECT_EQ(e->GetOwner(), t);
    EXPECT_EQ(cManager::Find(cObjectKey(cGUID(0, 0x1234))), e);
    EXPECT_EQ(e->GetHandle().Get(), e);
    EXPECT_EQ(e->GetWorld(), &m_world);
    EXPECT_TRUE(e->HasFlags(cObject::kFlagLoaded));
    EXPECT_EQ(e->GetMemorySize(), 0x10000u);
    // Dynamic after the reset that clears the flag word; the reset's replication bits stay.
    EXPECT_EQ(e->GetFlags() & (gcEntity::kFlagDynamic | gcEntity::kFlagLocalOnly | gcEntity::kFlagNoOwnershipHandBack),
              gcEntity::kFlagDynamic | gcEntity::kFlagLocalOnly);
    EXPECT_EQ(e->GetNetClientId(), 3);
    EXPECT_EQ(e->GetControllerCount(), 2);
    EXPECT_EQ(e->GetPrimaryControllerIndex(), 0) << "the template's default primary";
    const char* name = e->GetName().Get();
    // The instance name is built from the template's: eight characters for the seven of "Goblin7",
    // still starting with "Goblin".
    EXPECT_EQ(std::strlen(name), 8u);
    EXPECT_EQ(std::strncmp(name, "Goblin", 6), 0) << name;
    EXPECT_TRUE(m_instancePool.GetAllocator()->Contains(e));

    // The given owner and controller; a streamed cinematic in progress marks the entity.
    m_map->SetStateFlags(m_map->GetStateFlags() | gcMap::kCinematicLoadStarted | gcMap::kCinematicFullScreen);
    // Controller 1 and client 5 differ from the defaults 0 and 3, so the arguments must have been
    // used.
    gcEntity* owned = Create(t, cGUID(7, 0), 1, 5);
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(owned->GetNetClientId(), 5);
    EXPECT_EQ(owned->GetPrimaryControllerIndex(), 1);
    EXPECT_NE(owned->GetFlags() & gcEntity::kFlagNoOwnershipHandBack, 0u);
    // Takes away one of the two bits and leaves the load started, which must not be enough to mark
    // the next entity.
    m_map->SetStateFlags(m_map->GetStateFlags() & ~gcMap::kCinematicFullScreen);
    gcEntity* plain = Create(t, cGUID(8, 0));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetFlags() & gcEntity::kFlagNoOwnershipHandBack, 0u) << "both map flags are needed";

    // Released: the handle no longer resolves and the block goes back.
    const cHandle handle = e->GetHandle();
    Free(e);
    Free(owned);
    Free(plain);
    EXPECT_EQ(handle.Get(), nullptr);
    EXPECT_EQ(m_instancePool.GetAllocator()->GetUsedSize(), 0u);
}

TEST_F(gcEntityTemplateTest, GeneratedGuidsDrawFromTheSourceTheReplicationModeNames)
{
    for (int mode : {0, 2}) {
        SCOPED_TRACE(mode);
        gcEntityTemplate* t = MakeTemplate(0x10000, mode);
        // The seed is set, two numbers are drawn to learn what comes next, and the same seed is
        // set again. In mode 0 the creation must then draw those very two numbers as its GUID.
        cSetRandomSeed(0x5EED, 0);
        const unsigned int first = cRand();
        const unsigned int second = cRand();
        cSetRandomSeed(0x5EED, 0);
        gcEntity* e = Create(t);
        ASSERT_NE(e, nullptr);
        EXPECT_FALSE(e->GetGUID().IsNull());
        unsigned int seed = 0;
        unsigned int counter = 0;
        // The counter tells how often cRand was called since the seed was set. It still stands at
        // 0 after a creation in mode 2, so that GUID came from another source and the shared
        // sequence was not moved on.
        cGetRandomSeed(&seed, &counter);
        if (mode == 2) {
            EXPECT_EQ(counter, 0u) << "cRand's sequence is untouched";
            EXPECT_NE(e->GetGUID(), cGUID(first, second));
        } else {
            EXPECT_EQ(e->GetGUID(), cGUID(first, second)) << "first word, then second";
        }
        Free(e);
    }
}

TEST_F(gcEntityTemplateTest, CreationFailsAtTheEntityLimitOrWithoutABlockAndLeavesThePoolAsItWas)
{
    gcEntityTemplate* t = MakeTemplate();
    const unsigned int before = m_instancePool.GetAllocator()->GetUsedSize();

    // The counter is set by hand, which tests the limit without a thousand real entities. At 999 a
    // creation passes, at 1000 it fails.
    gcEntity::s_nActiveEntities = gcEntity::kMaxActiveEntities - 1;
    gcEntity* last = Create(t);
    EXPECT_NE(last, nullptr) << "999 active";
    Free(last);
    gcEntity::s_nActiveEntities = gcEntity::kMaxActiveEntities;
    EXPECT_EQ(Create(t), nullptr) << "1000 active";
    // Back to zero, or the cases below would fail because of the limit and prove nothing about the
    // pool.
    gcEntity::s_nActiveEntities = 0;
    EXPECT_EQ(m_instancePool.GetAllocator()->GetUsedSize(), before);

    // Neither size can yield a block: zero asks for none, and 0x200000 is twice the 0x100000 bytes
    // of the whole pool.
    for (unsigned int size : {0u, 0x200000u}) {
        SCOPED_TRACE(size);
        t->m_nInstanceBlockSize = size;
        EXPECT_EQ(Create(t), nullptr);
        EXPECT_EQ(m_instancePool.GetAllocator()->GetUsedSize(), before);
    }

    gcGame::s_pGame = nullptr;
    t->m_nInstanceBlockSize = 0x10000;
    EXPECT_EQ(Create(t), nullptr) << "no game, no pool";
    // Put back at once, as the rest of the fixture expects a current game.
    gcGame::s_pGame = &m_game;
}

TEST_F(gcEntityTemplateTest, DynamicEntitiesDestroyedWhileTheActiveTableIsFullAreStillReleased)
{
    gcEntityTemplate* t = MakeTemplate();
    const unsigned int before = m_instancePool.GetAllocator()->GetUsedSize();
    constexpr unsigned int kVisitBit = 0x200;
    // Each route destroys the three entities in its own way. The array is passed to all of them,
    // but only the fade needs it; the others find the entities themselves.
    const struct
    {
        const char* what;
        std::function<void(gcEntity* const (&)[3])> destroy;
    } routes[] = {
        {"a script's destroy with a fade",
         [](gcEntity* const(&spawned)[3]) {
             for (gcEntity* e : spawned) {
                 e->Destroy(60);
             }
             // One update of the same 60 units that were given to Destroy, so the fade has run out
             // by the time of the removal pass.
             gcEntity::UpdateAll(60);
         }},
        {"the map's destroy of every dynamic entity", [](gcEntity* const(&)[3]) { gcEntity::DestroyAllDynamic(); }},
        {"a region's destroy of its pool's entities", [this](gcEntity* const(&)[3]) { gcEntity::DestroyAll(&m_pool); }},
        {"the clean-up of entities whose template goes",
         [t](gcEntity* const(&)[3]) {
             // The clean-up picks out entities by a bit on their template, so the bit is set just
             // for the call and cleared again after it.
             t->AddFlags(kVisitBit);
             gcEntity::CleanDynamic(kVisitBit);
             t->ClearFlags(kVisitBit);
         }},
    };
    for (const auto& route : routes) {
        SCOPED_TRACE(route.what);
        // Three spawned entities not yet active, then a full table of others that stay active.
        gcEntity* spawned[3];
        for (gcEntity*& e : spawned) {
            e = Create(t);
            ASSERT_NE(e, nullptr);
        }
        // The fillers and their template have a pool of their own. The route that destroys by pool
        // names m_pool, where the spawned entities' template lies, and so must leave the fillers
        // alone.
        cDynamicMemPool fillerPool{"Fillers", 0x2000000, 0};
        auto* filler = new (&fillerPool) gcEntityTemplate(nullptr);
        ASSERT_TRUE(cManager::Add(filler));
        std::vector<gcEntity*> fillers;
        for (int i = 0; i < gcEntity::kMaxActiveEntities; ++i) {
            // The fillers are built step by step instead of through CreateDynamicInstance. They
            // are therefore not dynamic and none of the routes may remove them.
            auto* e = new (&fillerPool) gcEntity(nullptr);
            e->SetTemplate(filler);
            e->Reset(&fillerPool, false);
            e->AddToWorld(nullptr);
            e->Activate(true);
            fillers.push_back(e);
        }
        ASSERT_EQ(gcEntity::s_nActiveEntities, gcEntity::kMaxActiveEntities);

        route.destroy(spawned);
        // The routes mark the entities, and this pass releases them. It has to find them although
        // they never got a place in the full active table.
        gcEntity::RemoveAllInactive();
        EXPECT_EQ(gcEntity::s_nActiveEntities, gcEntity::kMaxActiveEntities) << "the others stay";
        int dynamic = 0;
        const gcEntity* e = gcEntity::s_pFirstEntity;
        // The loop tests at its end, which needs a list with at least one entity; the fillers are
        // still linked here.
        do {
            dynamic += (e->GetFlags() & gcEntity::kFlagDynamic) != 0 ? 1 : 0;
            e = e->GetNextEntity();
        } while (e != gcEntity::s_pFirstEntity);
        EXPECT_EQ(dynamic, 0);
        EXPECT_EQ(m_instancePool.GetAllocator()->GetUsedSize(), before) << "every block went back";
        // The pointers are forgotten only if the entities are really gone. After a failure they
        // stay recorded, and TearDown still frees them.
        if (dynamic == 0) {
            for (gcEntity* gone : spawned) {
                std::erase(m_entities, gone);
            }
        }

        // Deactivating and running the pass takes the fillers out of the active table but does not
        // delete them, so the test does that itself. Entities go before their template, and both
        // before the pool ends with this round of the loop.
        for (gcEntity* f : fillers) {
            f->Activate(false);
        }
        gcEntity::RemoveAllInactive();
        for (gcEntity* f : fillers) {
            delete f;
        }
        cManager::Remove(filler);
        delete filler;
    }
}

TEST_F(gcEntityTemplateTest, AFullObjectTableFreesTheHalfMadeEntity)
{
    gcEntityTemplate* t = MakeTemplate();
    const unsigned int before = m_instancePool.GetAllocator()->GetUsedSize();
    std::vector<int> filled;
    // Any non-null pointer makes a slot look taken, so the template stands in for thousands of
    // objects. Only slots that were empty are filled and noted, which leaves the real objects in
    // place.
    for (int slot = 0; slot < cManager::kSlotCount; ++slot) {
        if (cManager::GetSlot(slot) == nullptr) {
            cManager::s_pInstances[slot].store(t);
            filled.push_back(slot);
        }
    }
    // Remembered so that the list can be compared after the failure: the entity is already linked
    // when its registration fails, and has to be unlinked again.
    const gcEntity* first = gcEntity::s_pFirstEntity;
    EXPECT_EQ(Create(t, cGUID(1, 1)), nullptr);
    // Emptied before the checks, because the lookup by key and TearDown need a table without the
    // false entries.
    for (int slot : filled) {
        cManager::s_pInstances[slot].store(nullptr);
    }
    EXPECT_EQ(m_instancePool.GetAllocator()->GetUsedSize(), before);
    EXPECT_EQ(gcEntity::s_pFirstEntity, first) << "the freed entity left no link behind";
    EXPECT_EQ(cManager::Find(cObjectKey(cGUID(1, 1))), nullptr);
}

TEST_F(gcEntityTemplateTest, EntitiesLargerThanTheirRecordedBlockStillComeAndGoCleanly)
{
    // The data records sizes for smaller objects than this build's; the block then holds nothing
    // and the entity with everything it allocates uses the pool's lists.
    for (unsigned int size : {64u, 0x10000u}) {
        SCOPED_TRACE(size);
        gcEntityTemplate* t = MakeTemplate(size);
        t->m_variables.SetSize(1);
        auto* variables = new (&m_pool) gcFloatSet(t);
        // Eight values, with the last one checked on the entity, so the whole set must have been
        // taken over from the template.
        variables->values.SetSize(8, 1.5f);
        t->m_variables[0] = variables;
        gcEntity* e = Create(t);
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(e->GetVariables().GetSize(), 1);
        EXPECT_EQ(e->GetVariables()[0][7], 1.5f);
        // Activated and updated once, so the entity is destroyed from the active table and not as
        // one that never ran.
        e->Activate(true);
        gcEntity::UpdateAll(10);
        // The frame's removal pass releases a destroyed dynamic entity.
        std::erase(m_entities, e);
        e->Destroy(0);
        gcEntity::RemoveAllInactive();
        EXPECT_EQ(gcEntity::s_nActiveEntities, 0);
        EXPECT_EQ(m_instancePool.GetAllocator()->GetUsedSize(), 0u);
    }
}

TEST_F(gcEntityTemplateTest, AGeometryArgumentReplacesTheTemplatesOnlyWhenItResolves)
{
    auto* own = Keep(new (&m_pool) eDynamicModelTemplate(nullptr));
    auto* given = Keep(new (&m_pool) eDynamicModelTemplate(nullptr));
    auto* gone = Keep(new (&m_pool) eDynamicModelTemplate(nullptr));
    // The handle is made while the object is registered. The object lives on until TearDown, but
    // the handle no longer finds it.
    const cHandleT<eGeomTemplate> goneHandle(gone);
    cManager::Remove(gone);
    gcEntityTemplate* t = MakeTemplate();
    t->m_geomTemplate = cHandleT<eGeomTemplate>(own);

    gcEntity* replaced = Create(t, cGUID(), -1, -1, cHandleT<eGeomTemplate>(given));
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->GetModel().GetTemplate(), given);
    // A handle that does not resolve counts as no argument, so the entity falls back to the
    // template's own geometry instead of having none.
    gcEntity* kept = Create(t, cGUID(), -1, -1, goneHandle);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetModel().GetTemplate(), own);
}

TEST_F(gcEntityTemplateTest, TheGroupManagesTemplatesInTheirOwnFiles)
{
    EXPECT_EQ(gcEntityTemplate::Type()->GetTypeId(), 142u);
    EXPECT_EQ(gcEntityTemplate::Type()->GetFlags(), 5u);
    EXPECT_STREQ(gcEntityTemplate::Type()->GetDataDirectory(), "EntityTemplates");
    EXPECT_STREQ(gcEntityTemplate::Type()->GetFileExtension(), "et");
    // The static query needs no group object; the group made below must give the same answer
    // through its virtual one.
    EXPECT_TRUE(gcEntityTemplateGroup::IsManagedTypeExternalStatic());

    // The group is made through the function registered for its type rather than with new, so that
    // way of creating it is tested as well.
    auto* group = static_cast<cGroup*>(gcEntityTemplateGroup::GetNewFunc()(&m_pool, nullptr));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetType()->GetTypeId(), 143u);
    EXPECT_EQ(group->GetType()->GetFlags(), 8u);
    EXPECT_EQ(group->GetManagedType(), gcEntityTemplate::Type());
    EXPECT_STREQ(group->GetDataDirectory(), "EntityTemplates");
    EXPECT_STREQ(group->GetFileExtension(), "et");
    EXPECT_TRUE(group->IsManagedTypeExternal());
    // The group must create an object of exactly the managed type, not of a base or derived class.
    cObject* object = group->CreateObject(gcEntityTemplate::Type(), cGUID(1, 2), &m_pool, false, false);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->IsExactlyA(gcEntityTemplate::Type()));
    delete group;
}

} // namespace
