/*
 * Exercises streamed cinematic packages: the slot and pool they take, their runs, their save
 * records, and the reading of package and list blocks. The first fixture builds packages in memory
 * through Make, plays them through Start, and has TearDown stop the runs, delete the packages and
 * check that the pools are empty. The second writes blocks to a file and reads them back through
 * ReadBack. Both depend on the static current-slot number, which decides where the next package
 * lands, so SetUp resets it and tests change it on purpose.
 */
#include "core/files/cFile.h"
#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cGroup.h"
#include "core/objects/cManager.h"
#include "core/objects/cName.h"
#include "core/tests/DataFileFixture.h"
#include "game/cinematic/gcCinematic.h"
#include "game/cinematic/gcCinematicEvent.h"
#include "game/cinematic/gcCinematicInstance.h"
#include "game/cinematic/gcStreamedCinematic.h"
#include "game/cinematic/gcStreamedCinematicConfig.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameGroups.h"
#include "game/core/gcMap.h"
#include "game/core/gcReplicationVisitor.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/script/core/gcMessageHandler.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcEvent.h"
#include "platform/os/StandInRecord.h"
#include "tools/testsupport/CinematicWriter.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

// An entity that counts how often it is asked to replicate.
class tCountingEntity : public gcEntity
{
    SNOW_TYPE(tCountingEntity)
public:
    explicit tCountingEntity(cBase* owner) : gcEntity(owner) {}
    void Replicate(gcReplicationVisitor*) override { ++m_nReplicated; }
    int m_nReplicated = 0;
};
SNOW_DEFINE_TYPE(tCountingEntity, gcEntity, 727)

namespace {

using snowtools::ChunkFileWriter;
using snowtools::StreamedCinematicEntryData;

// Filled by tLog as events fire, in firing order. It is static, so SetUp clears it to keep one
// test's entries out of the next.
std::vector<std::string> s_log;

// A statement whose evaluation records its text, which turns the firing of an event into something
// a test can compare.
class tLog : public gcAction
{
public:
    tLog(cBase* owner, std::string text) : gcAction(owner), m_text(std::move(text)) {}
    void AssignCopy(const cBase*) override {}
    float Evaluate() const override
    {
        s_log.push_back(m_text);
        return 1.0f;
    }
    std::string m_text;
};

// A statement that runs test code.
class tRunBody : public gcAction
{
public:
    // The body is kept until the statement is evaluated, so whatever a lambda captures by
    // reference has to be alive at that time.
    tRunBody(cBase* owner, std::function<void()> body) : gcAction(owner), m_body(std::move(body)) {}
    void AssignCopy(const cBase*) override {}
    float Evaluate() const override
    {
        m_body();
        return 1.0f;
    }
    std::function<void()> m_body;
};

// Stands in for the running game: it publishes its own gcGame, gives runs and slots separate
// pools, and uses their used sizes to detect leaks at the end of each test.
class StreamedCinematicTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::ResetStandIns();
        gcEvent::s_nEnableEvents = 1;
        s_log.clear();
        gcGame::s_pGame = &m_game;
        // Runs come from this pool, so its used size in TearDown tells whether one was left over.
        m_game.m_pDynamicInstancesPool = &m_instancePool;
        // Each event owns a logging statement made with plain new, outside the measured pools;
        // TearDown deletes them through DeleteExpressions.
        for (auto [which, name] : {std::pair{gcGame::kEventStreamedCinematicEnded, "Ended"},
                                   std::pair{gcGame::kEventStreamedCinematicStarted, "Started"}}) {
            m_game.GetEvent(which).GetStatements().Append(new tLog(&m_game.GetEvent(which), name));
        }
        // With 0 as the current slot, the first package a test makes lands in slot 1.
        gcStreamedCinematic::s_nStreamedCinematic = 0;
    }
    // The order matters: runs are stopped while their packages exist, packages are deleted before
    // their pools are measured, and the game pointer is cleared last because the steps before it
    // may still use the game.
    void TearDown() override
    {
        // The head is read again on each pass, so the loop ends once stopping has taken every run
        // off the active ring. The chained handle is cleared first so that a stopped run has no
        // follow-up cinematic to go on to.
        while (gcCinematicInstance* instance = gcCinematicInstance::s_pFirstActive) {
            instance->m_chainedCinematic = cHandle();
            instance->Stop(false);
        }
        // An empty slot holds null, and deleting null does nothing, so no check is needed.
        for (gcStreamedCinematic* streamed : gcStreamedCinematic::s_pStreamedCinematics) {
            delete streamed;
        }
        delete m_map;
        for (gcEvent& event : m_game.m_events) {
            event.GetStatements().DeleteExpressions();
        }
        gcStreamedCinematic::s_nStreamedCinematic = 0;
        EXPECT_EQ(m_instancePool.GetAllocator()->GetUsedSize(), 0u) << "a run was not deleted";
        for (cDynamicMemPool& pool : m_slotPools) {
            EXPECT_EQ(pool.GetAllocator()->GetUsedSize(), 0u) << "a package left memory behind";
        }
        // m_game is a member of the fixture and dies with it, so the static pointer must not keep
        // its address.
        gcGame::s_pGame = nullptr;
        platform::ResetStandIns();
    }

    // A package built in the pool of the slot it lands in, whose cinematic has one event per time.
    gcStreamedCinematic* Make(const std::vector<int>& times, cBase* owner = nullptr)
    {
        // A new package takes the slot that is not current: current 0 gives slot 1 and
        // m_slotPools[1], current 1 gives slot 0 and m_slotPools[0]. The choice is made before
        // construction because the package itself is placed in that pool.
        cDynamicMemPool& pool = m_slotPools[gcStreamedCinematic::s_nStreamedCinematic == 0 ? 1 : 0];
        auto* streamed = new (&pool) gcStreamedCinematic(owner, false);
        gcCinematic* cinematic = streamed->GetCinematic();
        // The array is sized first and then filled by index; every event is allocated from the
        // package's own pool, so a leaked one shows up in TearDown.
        cinematic->m_events.SetSize(static_cast<int>(times.size()));
        for (std::size_t i = 0; i < times.size(); ++i) {
            auto* event = new (&pool) gcCinematicEvent(cinematic);
            event->m_time = times[i];
            cinematic->m_events[static_cast<int>(i)] = event;
        }
        return streamed;
    }
    // Creates a run of the package's cinematic in the instance pool, resets it and only then plays
    // it. Returns null when Play returns false.
    static gcCinematicInstance* Start(gcStreamedCinematic* streamed)
    {
        cMemPool* pool = gcCinematicInstance::GetPool();
        auto* instance = static_cast<gcCinematicInstance*>(gcCinematicInstance::New(pool, streamed->GetCinematic()));
        instance->Reset(pool, true);
        return instance->Play(cHandle(), 0.0f, false) ? instance : nullptr;
    }
    // Puts the entity in the pool that holds the package, found from the package's address, and
    // adds it to the package's entity group, which is also its owner.
    tCountingEntity* AddEntity(gcStreamedCinematic* streamed)
    {
        cGroup* group = streamed->FindGroup(gcEntity::Type());
        auto* entity = new (cMemPool::GetPoolFromPtr(streamed)) tCountingEntity(group);
        // The counter is raised before use, so the GUIDs' second halves run 1, 2, 3 and no two
        // entities of a test share one.
        group->AddObject(entity, cGUID(0xE5, ++m_nGuids), false, false);
        return entity;
    }
    // Counts how often a run appears in the active ring; 1 means it is linked exactly once, 0 that
    // it is not active.
    static int RingCount(const gcCinematicInstance* instance)
    {
        int count = 0;
        for (const gcCinematicInstance* i = gcCinematicInstance::s_pFirstActive; i != nullptr;) {
            count += i == instance ? 1 : 0;
            i = i->GetNextActive();
            // The list is circular, so arriving at the head again is its end; without this check
            // the walk would not stop.
            if (i == gcCinematicInstance::s_pFirstActive) {
                break;
            }
        }
        return count;
    }

    // The pools are declared before m_game, and members are destroyed in reverse order, so they
    // outlive it.
    cDynamicMemPool m_instancePool{"Dynamic Instances", 0x10000, 0};
    // Indexed by slot number, which Make relies on.
    cDynamicMemPool m_slotPools[2] = {{"Cinematic[0]", 0x80000, 0}, {"Cinematic[1]", 0x80000, 0}};
    cDynamicMemPool m_mapPool{"Map", 0x40000, 0};
    gcGame m_game;
    // Stays null unless a test builds a map; TearDown deletes it in either case.
    gcMap* m_map = nullptr;
    unsigned int m_nGuids = 0;
};

TEST_F(StreamedCinematicTest, TheFullScreenTestsReadTheMapsStateWord)
{
    Make({10});
    EXPECT_FALSE(gcStreamedCinematic::IsFullscreenPlaying()) << "no map";
    EXPECT_FALSE(gcStreamedCinematic::IsFullscreenInProgress()) << "no map";
    m_map = new (&m_mapPool) gcMap(nullptr);
    struct Case
    {
        unsigned int flags;
        bool playing;
        bool inProgress;
    };
    // 0x4000 alone answers neither question. Joined with 0x1000 it means playing, with 0x2000 in
    // progress, while 0x1000 and 0x2000 without it count for nothing. 0x200000 means playing by
    // itself.
    const Case kCases[] = {
        {0x4000, false, false},  {0x4000 | 0x1000, true, false},  {0x4000 | 0x2000, false, true},
        {0x200000, true, false}, {0x1000 | 0x2000, false, false}, {0, false, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.flags);
        m_map->SetStateFlags(c.flags);
        EXPECT_EQ(gcStreamedCinematic::IsFullscreenPlaying(), c.playing);
        EXPECT_EQ(gcStreamedCinematic::IsFullscreenInProgress(), c.inProgress);
    }
}

TEST_F(StreamedCinematicTest, APackageTakesTheOtherSlotItsPoolAndTwentySevenGroupsInOrder)
{
    gcStreamedCinematic* streamed = Make({10});
    EXPECT_EQ(streamed->GetSlot(), 1);
    EXPECT_EQ(gcStreamedCinematic::s_pStreamedCinematics[1], streamed);
    EXPECT_EQ(streamed->GetCinematic()->GetOwner(), streamed);
    cMemPool* pool = cMemPool::GetPoolFromPtr(streamed);
    // The pool's owner is held as a cFactory, so the package is cast to that base before the
    // pointers are compared.
    EXPECT_EQ(pool->GetOwner(), static_cast<cFactory*>(streamed));
    EXPECT_FALSE(streamed->AllowParentCreate());

    int count = 0;
    cGroup** groups = streamed->GetGroups(&count);
    ASSERT_EQ(count, 27);
    // Samples of the group order, including both ends (0 and 26). Each sampled group must have the
    // right type, belong to the package and lie in the package's pool; the loop after it only asks
    // that no index is empty.
    const std::pair<int, const cType*> kSome[] = {
        {0, gcStringTableGroup::Type()},        {13, gcConstantGroup::Type()}, {16, gcUIDialogGroup::Type()},
        {19, gcEntityTemplateGroup::Type()},    {24, gcEntityGroup::Type()},   {25, gcExternalCinematicGroup::Type()},
        {26, gcEntityCustomAttackGroup::Type()}};
    for (const auto& [index, type] : kSome) {
        ASSERT_NE(groups[index], nullptr) << index;
        EXPECT_EQ(groups[index]->GetType(), type) << index;
        EXPECT_EQ(groups[index]->GetOwner(), streamed) << index;
        EXPECT_EQ(cMemPool::GetPoolFromPtr(groups[index]), pool) << index;
    }
    for (int i = 0; i < count; ++i) {
        EXPECT_NE(groups[i], nullptr) << i;
    }

    // Making slot 1 current sends the next package to slot 0, so both exist together and deleting
    // the first must clear only its own entry.
    gcStreamedCinematic::s_nStreamedCinematic = 1;
    gcStreamedCinematic* next = Make({10});
    EXPECT_EQ(next->GetSlot(), 0);
    delete streamed;
    EXPECT_EQ(gcStreamedCinematic::s_pStreamedCinematics[1], nullptr);
    EXPECT_EQ(pool->GetOwner(), nullptr) << "the pool outlives the package: it must not name it";
}

TEST_F(StreamedCinematicTest, AnEntityThatDestroysItselfAndStopsThePackageIsFreedByTheFramesRemoval)
{
    // A spawned entity whose message handler destroys it without a fade, stops the package that plays
    // (whose release destroys the package's entities and runs the removal pass) and declines the
    // message, so that the delivery goes on with the entity.
    gcStreamedCinematic* streamed = Make({0, 600});
    // The events at 0 and 600 keep the run unfinished, so it is still there for the handler to
    // stop.
    ASSERT_NE(Start(streamed), nullptr);
    ASSERT_EQ(streamed->GetInstance() != nullptr, true);
    auto* messages = new (&m_mapPool) gcEnumeration(nullptr);
    messages->SetGUID(cGUID(0xE6, 1));
    ASSERT_TRUE(cManager::Add(messages));
    messages->nFlags = gcEnumeration::kFlagIndexed;
    // Two values make index 1 valid; the handler and the Send below both use messages->Get(1), so
    // they match.
    messages->nCount = 2;
    auto* t = new (&m_mapPool) gcEntityTemplate(nullptr);
    t->SetGUID(cGUID(0xE6, 2));
    ASSERT_TRUE(cManager::Add(t));
    t->m_nInstanceBlockSize = 0x4000;
    gcEntity* e = t->CreateDynamicInstance(cGUID(0xE6, 3), -1, -1, cHandleT<eGeomTemplate>());
    ASSERT_NE(e, nullptr);
    e->Activate(true);
    // Taken by value while the entity exists, because the lookup after the removal can no longer
    // go through e.
    const cObjectKey key = e->GetKey();

    // The entity's own: freed with it.
    auto* handler = new (&m_mapPool) gcMessageHandler(e);
    handler->message = messages->Get(1);
    auto* event = new (&m_mapPool) gcEvent(handler);
    // The lambda captures by reference; it runs inside the Send below, while e and streamed are
    // still in scope.
    event->GetStatements().Append(new (&m_mapPool) tRunBody(event, [&] {
        e->Destroy(0);
        streamed->GetInstance()->Stop(true);
        gcEvent::GetCurParams()->bHandled = false;
    }));
    handler->pEvent.Store(event);
    ASSERT_TRUE(e->GetMessageHandlers().SetSize(1));
    e->GetMessageHandlers()[0] = handler;

    gcEventParams params;
    const gcEventStackData data;
    // The only handler declines the message, so the delivery yields 0.
    EXPECT_EQ(e->Send(true, gcEntity::kStateMachineFirst, messages->Get(1), params, data), 0.0f);
    EXPECT_EQ(gcCinematicInstance::s_pFirstActive, nullptr) << "the run was stopped and released";
    EXPECT_TRUE(streamed->GetNeedsDelete());
    // The removal pass run by the stop must skip an entity whose delivery is still under way;
    // freeing it there would leave Send working on released memory. It is only flagged as
    // destroyed until the next pass.
    EXPECT_EQ(cManager::Find(key), e) << "still there after its own delivery";
    EXPECT_NE(e->GetFlags() & gcEntity::kFlagDestroyed, 0u);

    // The frame's own removal frees it.
    gcEntity::RemoveAllInactive();
    EXPECT_EQ(cManager::Find(key), nullptr);
    EXPECT_EQ(m_instancePool.GetAllocator()->GetUsedSize(), 0u) << "its block went back, as did the run's";
    EXPECT_EQ(gcEntity::s_nActiveEntities, 0);

    // The template and the enumeration belong to no package, so the test takes them out of the
    // manager and deletes them itself, before m_mapPool goes.
    cManager::Remove(t);
    delete t;
    cManager::Remove(messages);
    delete messages;
}

// A null argument acts on the current slot alone, whereas an owner selects packages by ownership,
// whichever slot is current.
TEST_F(StreamedCinematicTest, DeleteTakesTheCurrentSlotOrEveryPackageOfAnOwner)
{
    // The current slot (0) is empty: a null owner deletes nothing although slot 1 holds one.
    gcStreamedCinematic* other = Make({10});
    gcStreamedCinematic::Delete(nullptr);
    EXPECT_EQ(gcStreamedCinematic::s_pStreamedCinematics[1], other);

    // The current package's run is stopped with its notifications first.
    gcStreamedCinematic::s_nStreamedCinematic = 1;
    gcCinematicInstance* run = Start(other);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(other->GetInstance(), run);
    gcStreamedCinematic::Delete(nullptr);
    // The log covers the whole test so far, so this also shows that Start, which passes false as
    // Play's last argument, fired no "Started".
    EXPECT_EQ(s_log, std::vector<std::string>{"Ended"});
    EXPECT_EQ(gcStreamedCinematic::s_pStreamedCinematics[1], nullptr);
    EXPECT_EQ(gcCinematicInstance::s_pFirstActive, nullptr);

    gcEntity owner(nullptr);
    // Slot 1 is still current, so this one lands in slot 0; after the switch to 0 the next lands
    // in slot 1. Deleting by owner must then empty slot 0, the current one, and spare the other.
    gcStreamedCinematic* mine = Make({10}, &owner);
    gcStreamedCinematic::s_nStreamedCinematic = 0;
    gcStreamedCinematic* theirs = Make({10});
    gcStreamedCinematic::Delete(&owner);
    EXPECT_EQ(gcStreamedCinematic::s_pStreamedCinematics[0], nullptr);
    EXPECT_EQ(gcStreamedCinematic::s_pStreamedCinematics[1], theirs);
    (void)mine;
}

TEST_F(StreamedCinematicTest, TheRunsRecordRestoresItsFieldsAndAZeroBitEndsIt)
{
    gcStreamedCinematic* streamed = Make({100, 200, 300});
    gcCinematicInstance* run = Start(streamed);
    // At 250 the events at 100 and 200 have passed and the one at 300 has not, so the next index
    // is 2.
    run->Update(250);
    run->m_chainedInitiator = cHandle();
    // A distinctive value, so that finding it again after the read shows the field was carried
    // over.
    run->m_fChainedParam = 2.5f;
    ASSERT_EQ(run->GetNextEventIndex(), 2);

    unsigned char buffer[256] = {};
    cOutStream out(buffer, sizeof(buffer));
    gcReplicationVisitor writer(&out);
    ASSERT_TRUE(streamed->Replicate(&writer));
    // The reader has to stop at this same position; a field read with another width or left out
    // would move it.
    const int written = out.GetPosition();

    // Read back while the run plays: it is restarted in place, once in each ring.
    cInStream in(buffer, out.GetByteSize());
    gcReplicationVisitor reader(&in);
    ASSERT_TRUE(streamed->Replicate(&reader));
    EXPECT_EQ(in.GetPosition(), written);
    EXPECT_EQ(streamed->GetInstance(), run);
    EXPECT_EQ(RingCount(run), 1);
    EXPECT_EQ(run->GetNextInCinematic(), run);
    EXPECT_EQ(static_cast<int>(run->m_playTime), 250);
    EXPECT_EQ(run->GetNextEventIndex(), 2);
    EXPECT_EQ(run->m_fChainedParam, 2.5f);
    // 300 is the time of event 2, the one that follows the replayed line.
    EXPECT_EQ(static_cast<int>(run->GetLineEndTime()), 300) << "the line of event 1 shows again";

    // With no run a new one is made; the record of an empty package reads as 0 and ends it.
    delete run;
    EXPECT_TRUE(streamed->GetNeedsDelete());
    EXPECT_EQ(streamed->GetInstance(), nullptr);
    cInStream again(buffer, out.GetByteSize());
    gcReplicationVisitor rereader(&again);
    ASSERT_TRUE(streamed->Replicate(&rereader));
    gcCinematicInstance* restored = streamed->GetInstance();
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(restored), &m_instancePool);
    EXPECT_EQ(restored->GetNextEventIndex(), 2);

    // The record's first bit says whether a run follows. Here it is 0, so the reader ends the run
    // that is playing instead of restoring one.
    unsigned char zero[4] = {};
    cInStream none(zero, sizeof(zero));
    gcReplicationVisitor ender(&none);
    ASSERT_TRUE(streamed->Replicate(&ender));
    EXPECT_EQ(streamed->GetInstance(), nullptr);
    EXPECT_TRUE(streamed->GetNeedsDelete());
    EXPECT_EQ(gcCinematicInstance::s_pFirstActive, nullptr);
}

TEST_F(StreamedCinematicTest, ARestoredNextEventIsHeldToTheEvents)
{
    gcStreamedCinematic* streamed = Make({100, 200, 300});
    // With three events the index may be 0 to 3, where 3 means all have passed. 99 and INT_MAX are
    // lowered to 3, -5 and INT_MIN raised to 0; unclamped, they would index outside the event
    // array.
    for (auto [saved, held] : {std::pair{99, 3}, std::pair{INT_MAX, 3}, std::pair{-5, 0}, std::pair{INT_MIN, 0}}) {
        SCOPED_TRACE(saved);
        unsigned char buffer[128] = {};
        cOutStream out(buffer, sizeof(buffer));
        // A record written by hand: the bit for a present run, then the fields. Their order and
        // widths must follow what Replicate reads, so a change to the record has to be repeated
        // here.
        out.Write(1u, 1, false);
        gcCinematicInstance::RunFields fields;
        fields.playTime = 150;
        fields.lineEndTime = 77;
        fields.nextEvent = saved;
        cHandle().Write(out);
        out.Write(0.0f, true);
        fields.playTime.Write(out);
        fields.lineEndTime.Write(out);
        out.Write(fields.nextEvent, 32, true);
        cHandle().Write(out);
        cHandle().Write(out);
        out.Write(0.0f, true);
        cInStream in(buffer, out.GetByteSize());
        gcReplicationVisitor reader(&in);
        ASSERT_TRUE(streamed->Replicate(&reader));
        gcCinematicInstance* run = streamed->GetInstance();
        ASSERT_NE(run, nullptr);
        EXPECT_EQ(run->GetNextEventIndex(), held);
        // The line replayed is that of the event before, never one past the last.
        EXPECT_EQ(static_cast<int>(run->GetLineEndTime()), held == 0 ? 200 : 150);
    }
}

// Counts the Replicate calls that reach the package's entities under each visitor mode.
TEST_F(StreamedCinematicTest, EntitiesTravelInSaveCapturesOnly)
{
    gcStreamedCinematic* streamed = Make({100});
    tCountingEntity* entities[2] = {AddEntity(streamed), AddEntity(streamed)};
    unsigned char buffer[512] = {};
    cOutStream out(buffer, sizeof(buffer));
    cInStream in(buffer, sizeof(buffer));
    struct Case
    {
        unsigned int mode;
        bool entities;
    };
    // Only the first two modes may reach the entities, and each entity must then be visited
    // exactly once; the other five must leave both untouched.
    const Case kCases[] = {{0x2001, true}, {0x4002, true},  {0x101, false}, {0x802, false},
                           {0x201, false}, {0x1002, false}, {0x401, false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.mode);
        gcReplicationVisitor visitor(c.mode);
        // Both streams are set for every case, so a mode can write or read without the loop
        // telling them apart.
        visitor.m_pOutStream = &out;
        visitor.m_pInStream = &in;
        for (tCountingEntity* entity : entities) {
            entity->m_nReplicated = 0;
        }
        streamed->Replicate(&visitor);
        for (tCountingEntity* entity : entities) {
            EXPECT_EQ(entity->m_nReplicated, c.entities ? 1 : 0);
        }
    }
    // The test deletes them itself, before TearDown deletes the package and measures its pool.
    for (tCountingEntity* entity : entities) {
        delete entity;
    }
}

TEST_F(StreamedCinematicTest, AnEntryIsNamedAfterItsLoadedPackageSlotOneFirst)
{
    constexpr cGUID kGuid{0x51, 0x52};
    gcStreamedCinematicConfigGroup list(nullptr);
    gcStreamedCinematicConfig* entry = list.AddEntry(kGuid, true, false);
    // A duplicate GUID is allowed in a list; the lookup returns the entry added first.
    list.AddEntry(kGuid, false, true);
    EXPECT_EQ(list.FindStreamedCinematic(cGUIDT<gcStreamedCinematic>(kGuid)), entry) << "the first one";
    // Only the first half of this GUID matches, which must not be enough.
    EXPECT_EQ(list.FindStreamedCinematic(cGUIDT<gcStreamedCinematic>(cGUID(0x51, 0))), nullptr);

    char name[cName::kSize] = {};
    entry->GetName(name);
    // Each half is printed as eight hex digits: 0x51 gives 00000051 and 0x52 gives 00000052.
    EXPECT_STREQ(name, "0000005100000052") << "not loaded: the GUID";

    gcStreamedCinematic* inOne = Make({10});
    inOne->SetGUID(kGuid);
    inOne->SetName("One");
    gcStreamedCinematic::s_nStreamedCinematic = 1;
    gcStreamedCinematic* inZero = Make({10});
    inZero->SetGUID(kGuid);
    inZero->SetName("Zero");
    entry->GetName(name);
    EXPECT_STREQ(name, "One");
    // Both packages carried the entry's GUID and slot 1 won. Once its GUID differs, the search has
    // to go on to slot 0.
    inOne->SetGUID(cGUID(1, 1));
    entry->GetName(name);
    EXPECT_STREQ(name, "Zero");
}

// ---- Data blocks ----

class StreamedCinematicReadTest : public DataFileTest
{
protected:
    void SetUp() override
    {
        DataFileTest::SetUp();
        // The base fixture does not know the slot number, so it is reset here as well.
        gcStreamedCinematic::s_nStreamedCinematic = 0;
    }
    // Writes one block and a marker, reads the block with read and checks that the reader stopped
    // at the block's end.
    template <class Write, class Read> bool ReadBack(Write write, Read read)
    {
        ChunkFileWriter w;
        w.BeginFile();
        write(w);
        // Follows the block directly, so a reader that stops short or runs over picks up something
        // else in its place.
        w.U32(0xC0FFEE);
        w.EndFile();
        cFile file;
        // EXPECT is used because ASSERT returns without a value, which a function returning bool
        // cannot do.
        EXPECT_TRUE(file.Open(Put("Cinematics/s.cin", w).c_str()));
        cReadBlock outer(file, 1);
        const bool ok = read(file);
        // Starts at 0, so a read that delivers nothing cannot pass for the marker.
        unsigned int marker = 0;
        file.Read(marker);
        EXPECT_EQ(marker, 0xC0FFEEu) << "the reader did not stop at the block's end";
        return ok;
    }

    cDynamicMemPool m_pool{"Cinematic[0]", 0x80000, 0};
};

TEST_F(StreamedCinematicReadTest, APackageReadsVersionsOneAndTwo)
{
    snowtools::CinematicData cinematic;
    cinematic.events = {{5, "", 30}, {5, "", 60}};
    // 0 and 3 lie just outside the accepted versions 1 and 2. A refused package must keep no
    // events and no name.
    for (uint32_t version : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(version);
        auto* streamed = new (&m_pool) gcStreamedCinematic(nullptr, true);
        const bool ok = ReadBack(
            [&](ChunkFileWriter& w) { snowtools::WriteStreamedCinematicBlock(w, "Package", cinematic, version); },
            [&](cFile& file) { return streamed->Read(file, &m_pool); });
        EXPECT_EQ(ok, version == 1 || version == 2);
        EXPECT_EQ(streamed->GetCinematic()->GetNumEvents(), ok ? 2 : 0);
        EXPECT_STREQ(streamed->GetName().Get(), ok ? "Package" : "");
        // The chain flag comes from the constructor's second argument, so it holds whether or not
        // the read succeeds.
        EXPECT_TRUE(streamed->IsChain());
        delete streamed;
    }
    EXPECT_EQ(m_pool.GetAllocator()->GetUsedSize(), 0u);
}

// A package whose cinematic, or an event of it, is refused still reads, so its load does not fail.
TEST_F(StreamedCinematicReadTest, APackageReadsPastARefusedCinematicOrEvent)
{
    struct Case
    {
        const char* why;
        uint32_t cinematicVersion;
        uint32_t eventVersion;
        int events;
    };
    // The two refusals differ in reach: a refused cinematic leaves no events at all, while a
    // refused event still counts, so the total stays 2.
    for (const Case& c : {Case{"a cinematic of another version", 4, 5, 0}, Case{"an event of another version", 5, 4, 2}}) {
        SCOPED_TRACE(c.why);
        snowtools::CinematicData cinematic;
        cinematic.version = c.cinematicVersion;
        cinematic.events = {{5, "", 30}, {c.eventVersion, "", 60}};
        auto* streamed = new (&m_pool) gcStreamedCinematic(nullptr, true);
        EXPECT_TRUE(ReadBack(
            [&](ChunkFileWriter& w) { snowtools::WriteStreamedCinematicBlock(w, "Package", cinematic); },
            [&](cFile& file) { return streamed->Read(file, &m_pool); }));
        EXPECT_STREQ(streamed->GetName().Get(), "Package");
        EXPECT_EQ(streamed->GetCinematic()->GetNumEvents(), c.events);
        delete streamed;
    }
    EXPECT_EQ(m_pool.GetAllocator()->GetUsedSize(), 0u);
}

// A refused entry is left out of its list, its slot empty, and the list reads on.
TEST_F(StreamedCinematicReadTest, ARefusedEntryIsLeftOutOfItsList)
{
    StreamedCinematicEntryData first;
    first.guid[0] = 0xA;
    first.guid[1] = 1;
    // Copied from first, so only the version makes it unacceptable; its GUID is a duplicate of the
    // first entry's.
    StreamedCinematicEntryData refused = first;
    refused.version = 2;
    StreamedCinematicEntryData last = first;
    last.guid[1] = 3;
    auto* list = new (&m_pool) gcStreamedCinematicConfigGroup(nullptr);
    EXPECT_TRUE(ReadBack(
        [&](ChunkFileWriter& w) { snowtools::WriteStreamedCinematicListBlock(w, "Main", {first, refused, last}); },
        [&](cFile& file) { return list->Read(file, &m_pool); }));
    // The size stays at 3 and later entries keep their index, so code that walks the list must
    // expect a null entry.
    ASSERT_EQ(list->GetNumEntries(), 3);
    EXPECT_EQ(list->GetEntry(1), nullptr);
    // The search has to step over the empty slot 1 to reach index 2.
    EXPECT_EQ(list->FindStreamedCinematic(cGUIDT<gcStreamedCinematic>(cGUID(0xA, 3))), list->GetEntry(2));
    EXPECT_EQ(list->FindStreamedCinematic(cGUIDT<gcStreamedCinematic>(cGUID())), nullptr);
    delete list;
    EXPECT_EQ(m_pool.GetAllocator()->GetUsedSize(), 0u);
}

TEST_F(StreamedCinematicReadTest, EntriesReadVersionThreeAndListsVersionOne)
{
    StreamedCinematicEntryData data;
    data.guid[0] = 0xA;
    data.guid[1] = 0xB;
    data.fullScreen = true;
    data.secondGuid[0] = 0xC;
    data.secondGuid[1] = 0xD;
    data.chain = true;
    for (uint32_t version : {2u, 3u, 4u}) {
        SCOPED_TRACE(version);
        data.version = version;
        gcStreamedCinematicConfig entry(nullptr);
        // A successful read stores 1 here, so a 7 that is still there proves a refused read did
        // not touch the field.
        entry.m_bFullScreen = 7;
        const bool ok = ReadBack([&](ChunkFileWriter& w) { snowtools::WriteStreamedCinematicEntryBlock(w, data); },
                                 [&](cFile& file) { return entry.Read(file, &m_pool); });
        EXPECT_EQ(ok, version == 3);
        if (!ok) {
            EXPECT_EQ(entry.m_bFullScreen, 7) << "left as it was";
            continue;
        }
        EXPECT_EQ(entry.m_guid, cGUID(0xA, 0xB));
        EXPECT_EQ(entry.m_secondGuid, cGUID(0xC, 0xD));
        EXPECT_EQ(entry.m_bFullScreen, 1);
        EXPECT_EQ(entry.m_bChain, 1);
        gcStreamedCinematicConfig copy(nullptr);
        copy.AssignCopy(&entry);
        EXPECT_EQ(copy.m_secondGuid, cGUID(0xC, 0xD));
    }

    // The loop above leaves the version at 4, which would get the entries refused; with 3
    // restored, only the list's own version decides.
    data.version = 3;
    for (uint32_t version : {1u, 2u}) {
        SCOPED_TRACE(version);
        auto* list = new (&m_pool) gcStreamedCinematicConfigGroup(nullptr);
        const bool ok = ReadBack(
            [&](ChunkFileWriter& w) {
                snowtools::WriteStreamedCinematicListBlock(w, "Main", {data, data}, version);
            },
            [&](cFile& file) { return list->Read(file, &m_pool); });
        EXPECT_EQ(ok, version == 1);
        EXPECT_EQ(list->GetNumEntries(), ok ? 2 : 0);
        if (ok) {
            EXPECT_STREQ(list->GetName().Get(), "Main");
            EXPECT_EQ(list->GetEntry(1)->m_guid, cGUID(0xA, 0xB));
            // The entries belong to the list, and the used size checked at the end shows that
            // deleting the list frees them.
            EXPECT_EQ(list->GetEntry(1)->GetOwner(), list);
        }
        delete list;
    }
    EXPECT_EQ(m_pool.GetAllocator()->GetUsedSize(), 0u);
}

} // namespace
