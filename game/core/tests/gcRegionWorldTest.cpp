/*
 * Runs a region through its life in a world, its replication streams and its files. The fixture
 * joins a region, a world and a map that keeps one saved state in memory, so leaving the world
 * writes a stream through the map and entering it again reads that stream back. Small test types
 * count joins, runs and replications, which reveals work done twice or not at all. The stream
 * tests compare exact bit counts, and the file tests build chunk files in code and finish with a
 * marker that is found only if reading stopped at the right place. Static counters are shared
 * between tests and are therefore set back by the fixture.
 */
#include "core/files/cFile.h"
#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cGroup.h"
#include "core/objects/cManager.h"
#include "core/tests/DataFileFixture.h"
#include "engine/world/geometry/eGeom.h"
#include "engine/world/geometry/eGeomTemplate.h"
#include "engine/world/scene/ePortal.h"
#include "engine/world/scene/eRoomEnvironment.h"
#include "engine/world/scene/eRoomSet.h"
#include "engine/world/scene/eWorld.h"
#include "game/cinematic/gcStreamedCinematicConfig.h"
#include "game/core/content/gcStaticInstance.h"
#include "game/core/content/gcTimer.h"
#include "game/core/content/gcTrigger.h"
#include "game/core/gcMap.h"
#include "game/core/gcRegion.h"
#include "game/core/gcRegionSet.h"
#include "game/core/gcReplicationVisitor.h"
#include "game/core/tests/GameCoreFixture.h"
#include "tools/testsupport/CinematicWriter.h"
#include "tools/testsupport/MapFileWriter.h"
#include "game/entity/core/gcEntity.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcEvent.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// An entity that records its replication and carries one byte of state.
class tReplicatedEntity : public gcEntity
{
public:
    explicit tReplicatedEntity(cBase* owner) : gcEntity(owner) {}
    // Replaces the entity's own replication, so an entity takes exactly 8 bits in the stream and
    // the bit counts in the tests stay predictable. Every call is counted, whether the visitor
    // writes, reads or does neither.
    void Replicate(gcReplicationVisitor* visitor) override
    {
        ++m_replications;
        if (visitor->IsWriting()) {
            visitor->m_pOutStream->Write(m_state, 8, false);
        } else if (visitor->IsReading()) {
            visitor->m_pInStream->Read(m_state, 8, false);
        }
    }
    // Only the low 8 bits travel, so a test value must lie between 0 and 0xFF to come back
    // unchanged.
    unsigned int m_state = 0;
    int m_replications = 0;
};

// A geometry that counts its joins to a world.
class tJoiningGeom : public eGeom
{
    SNOW_TYPE(tJoiningGeom)
public:
    explicit tJoiningGeom(cBase* owner) : eGeom(owner) {}
    void AssignCopy(const cBase*) override {}
    void Reset(cMemPool*, bool) override { ++m_resets; }
    void OnAddedToWorld() override { ++m_joins; }
    void OnRemovedFromWorld() override { ++m_leaves; }
    void Cull(unsigned int, const eCamera&, const mFrustum&, eCameraBins*, unsigned int, int,
              const cHandleT<eMaterial>*, float) const override
    {
    }
    void Draw(const eDrawInfo&) const override {}
    int m_joins = 0;
    int m_leaves = 0;
    int m_resets = 0;
};
SNOW_DEFINE_TYPE(tJoiningGeom, eGeom, 742)

class tJoiningTemplate : public eGeomTemplate
{
    SNOW_TYPE(tJoiningTemplate)
public:
    explicit tJoiningTemplate(cBase* owner) : eGeomTemplate(owner) {}
    void AssignCopy(const cBase*) override {}
    // Names the geometry type for instances of this template. The tests cast a static instance's
    // pGeom to tJoiningGeom without a check and depend on this answer.
    const cType* GetInstanceType() const override { return tJoiningGeom::Type(); }
};
SNOW_DEFINE_TYPE(tJoiningTemplate, eGeomTemplate, 741)

// A statement that counts its runs.
class tCountingStatement : public gcAction
{
    SNOW_TYPE(tCountingStatement)
public:
    explicit tCountingStatement(cBase* owner) : gcAction(owner) {}
    void AssignCopy(const cBase*) override {}
    // Counts in a static although the method is const, so the total does not depend on which
    // statement object ran or whether it still exists.
    float Evaluate() const override
    {
        ++s_runs;
        return 1.0f;
    }
    static int s_runs;
};
SNOW_DEFINE_TYPE(tCountingStatement, gcAction, 740)
int tCountingStatement::s_runs = 0;

namespace {

// The map's region list and saved states until the map keeps them: one listed region whose
// captures are kept here.
class tStateMap : public gcMap
{
public:
    tStateMap() : gcMap(nullptr) {}
    // Only a non-null GUID equal to m_listed gets index 0. While m_listed is left null no region
    // is listed, not even one whose own GUID is null.
    int GetRegionIndex(const cGUIDT<gcRegion>& guid) const override
    {
        return !guid.IsNull() && guid == m_listed ? 0 : -1;
    }
    // Hands out a pointer into m_saved, not a copy, so the bytes stay valid only until the next
    // capture replaces the vector. Without a capture it returns false and leaves the outputs
    // untouched.
    bool GetSavedRegionState(int index, const unsigned char** data, int* size) const override
    {
        if (index != 0 || !m_bSaved) {
            return false;
        }
        *data = m_saved.data();
        *size = static_cast<int>(m_saved.size());
        return true;
    }
    // Writes the region's state in save mode into a scratch buffer and keeps the bytes that were
    // used. The call count and the in-world flag are recorded first, so they are valid even if the
    // capture fails.
    bool CaptureRegionState(gcRegionBase* region) override
    {
        ++m_captures;
        m_capturedInWorld = region->IsInWorld();
        std::vector<unsigned char> scratch(32768);
        cOutStream out(scratch.data(), static_cast<int>(scratch.size()));
        gcReplicationVisitor visitor(gcReplicationVisitor::kModeSaveWrite);
        visitor.SetMemCardStream(&out);
        region->MemCardReplicate(visitor);
        // On overflow the function leaves before m_saved is assigned, so an earlier saved state
        // survives a failed capture.
        if (out.HasOverflowed()) {
            return false;
        }
        // Trims the 32768 bytes to those written, because the vector's size is later reported as
        // the size of the saved state.
        scratch.resize(static_cast<std::size_t>(out.GetByteSize()));
        m_saved = scratch;
        m_bSaved = true;
        return true;
    }
    // Only records which GUIDs were named, in call order and including null ones. The saved bytes
    // are not touched.
    void ClearRegionState(const cGUIDT<gcRegion>& guid) override { m_cleared.push_back(guid); }

    cGUIDT<gcRegion> m_listed;
    std::vector<unsigned char> m_saved;
    bool m_bSaved = false;
    int m_captures = 0;
    bool m_capturedInWorld = false;
    std::vector<cGUIDT<gcRegion>> m_cleared;
};

// Indexes into the array that GetGroups returns. They must follow the region's group order, or
// objects would be added to a group that manages another type.
enum eGroupSlot
{
    kTriggers = 4,
    kTimers = 5,
    kStatics = 6,
    kEntities = 7,
};

class gcRegionWorldTest : public DataFileTest
{
protected:
    // Prepares a region that is tied to the world but has not entered it. The template is added to
    // the manager so that static instances can refer to it by handle, and the static counters are
    // cleared because earlier tests may have changed them.
    void SetUp() override
    {
        DataFileTest::SetUp();
        m_map.SetWorld(&m_world);
        m_region = static_cast<gcRegion*>(gcRegion::New(&m_pool, nullptr));
        m_region->SetGUID(cGUID(0x1234, 0x5678));
        m_region->SetWorld(&m_world);
        cManager::Add(&m_template);
        tCountingStatement::s_runs = 0;
        gcReplicationGroup::s_nUpdateCount = 0;
    }
    // The region goes first, while the portals and the room set it refers to still exist. A test
    // that deletes the region itself must set m_region to null, which makes this delete do
    // nothing.
    void TearDown() override
    {
        delete m_region;
        for (ePortal* portal : m_portals) {
            delete portal;
        }
        delete m_roomSet;
        gcReplicationGroup::s_nUpdateCount = 0;
    }

    // Returns the group at a slot without a range check, so callers pass an eGroupSlot value.
    cGroup* Group(int slot)
    {
        int count = 0;
        return m_region->GetGroups(&count)[slot];
    }
    // Lets the group create the object from its type. The GUIDs start with 7 here and with 8 in
    // AddEntity, and both draw on one counter, so no two objects of a test share a GUID.
    template <class T> T* Add(int slot)
    {
        cObject* object = Group(slot)->CreateObject(T::Type(), cGUID(7, ++m_nextGuid), &m_pool, false, true);
        return static_cast<T*>(object);
    }
    // tReplicatedEntity has no registered type of its own to give to CreateObject, so the entity
    // is constructed by hand and then added to the group.
    tReplicatedEntity* AddEntity()
    {
        auto* entity = new (&m_pool) tReplicatedEntity(nullptr);
        EXPECT_TRUE(Group(kEntities)->AddObject(entity, cGUID(8, ++m_nextGuid), false, true));
        return entity;
    }
    gcStaticInstance* AddStatic()
    {
        gcStaticInstance* instance = Add<gcStaticInstance>(kStatics);
        // The template handle is set before Reset, since the instance's geometry depends on the
        // template and the tests read pGeom right after this helper returns.
        instance->hTemplate = cHandleT<eGeomTemplate>(&m_template);
        instance->Reset(&m_pool, false);
        return instance;
    }
    // A room set with count portals, all active, as the region's.
    void GiveRoomSet(int count)
    {
        m_roomSet = new (&m_pool) eRoomSet(nullptr);
        cManager::Add(m_roomSet);
        // The array gets its full size with empty handles first, then each slot is filled by
        // index. The raw pointers are kept in m_portals because the tests and the cleanup need the
        // portals even after the set has been shortened.
        m_roomSet->m_portals.SetSize(count, cHandleT<ePortal>());
        for (int i = 0; i < count; ++i) {
            auto* portal = new (&m_pool) ePortal(nullptr);
            cManager::Add(portal);
            portal->Activate(true);
            m_portals.push_back(portal);
            m_roomSet->m_portals[i] = cHandleT<ePortal>(portal);
        }
        m_region->m_roomSet = cHandleT<eRoomSet>(m_roomSet);
    }
    // One pass of the region's replication in mode over buffer; the bits written or read.
    int Write(unsigned int mode, unsigned char* buffer, int size, nwConnectionHandle = 0)
    {
        cOutStream out(buffer, size);
        gcReplicationVisitor visitor(mode);
        visitor.SetMemCardStream(&out);
        // The save modes force every block to be written. Update mode does not, so there an
        // unchanged block can shrink to a single bit.
        visitor.m_bForce = mode != gcReplicationVisitor::kModeUpdateWrite;
        // Update mode writes for connection slot 0, which is why the tests look at element 0 of
        // the digests and repeat counts. The other modes belong to no connection and pass -1.
        visitor.m_nConnectionSlot = mode == gcReplicationVisitor::kModeUpdateWrite ? 0 : -1;
        m_region->Replicate(&visitor);
        return out.GetPosition();
    }

    // Members are destroyed in reverse order, so the pool, declared first, outlives the other
    // members of the fixture.
    cDynamicMemPool m_pool{"Region 1", 0x80000, 0};
    eWorld m_world;
    tStateMap m_map;
    gcRegion* m_region = nullptr;
    eRoomSet* m_roomSet = nullptr;
    std::vector<ePortal*> m_portals;
    tJoiningTemplate m_template{nullptr};
    // Raised before each use, so the low part of a generated GUID starts at 1 and is never 0 in
    // these tests.
    unsigned int m_nextGuid = 0;
};

TEST_F(gcRegionWorldTest, AddingTwiceActivatesOnceAndRemovingTwiceCapturesOnce)
{
    gcStaticInstance* instance = AddStatic();
    gcTrigger* trigger = Add<gcTrigger>(kTriggers);
    gcTimer* timer = Add<gcTimer>(kTimers);
    timer->nFlags = gcTimer::kStartOnLoad;
    timer->duration = 600;
    tReplicatedEntity* entity = AddEntity();
    auto& geom = *static_cast<tJoiningGeom*>(instance->pGeom);

    EXPECT_TRUE(m_region->AddToWorld());
    EXPECT_TRUE(m_region->IsInWorld());
    EXPECT_EQ(geom.m_joins, 1);
    EXPECT_EQ(geom.m_pWorld, &m_world);
    EXPECT_EQ(geom.GetGeomFlags() & 0x03u, 0x03u);
    EXPECT_TRUE(trigger->IsOn());
    EXPECT_TRUE(timer->IsRunning());
    EXPECT_FALSE(entity->IsActive()) << "joining a world does not activate";
    EXPECT_EQ(entity->GetWorld(), &m_world);
    // A value that a newly started timer would not have. If the second AddToWorld started the
    // timer again, the 50 would be lost.
    timer->elapsed = 50;

    EXPECT_FALSE(m_region->AddToWorld());
    EXPECT_EQ(geom.m_joins, 1);
    EXPECT_EQ(int(timer->elapsed), 50) << "the timer was not started again";

    EXPECT_TRUE(m_region->RemoveFromWorld());
    EXPECT_EQ(m_map.m_captures, 1);
    EXPECT_TRUE(m_map.m_capturedInWorld) << "captured while the content is still in the world";
    EXPECT_FALSE(m_region->IsInWorld());
    EXPECT_EQ(geom.m_leaves, 1);
    EXPECT_EQ(geom.m_pWorld, nullptr);
    EXPECT_EQ(geom.GetGeomFlags() & 0x03u, 0u);
    EXPECT_FALSE(trigger->IsOn());
    EXPECT_FALSE(timer->IsRunning());
    // The entity is only flagged as destroyed at this point. Its memory is still there, which is
    // what lets the test read the flag.
    EXPECT_TRUE((entity->GetFlags() & gcEntity::kFlagDestroyed) != 0);

    EXPECT_FALSE(m_region->RemoveFromWorld());
    EXPECT_EQ(m_map.m_captures, 1);
}

TEST_F(gcRegionWorldTest, ARegionsStateSurvivesRemovalAndReentry)
{
    // Listing the region gives it index 0 in the map, without which no saved state could be found
    // for it. The first entry is still a fresh one, because nothing has been captured yet.
    m_map.m_listed = cGUIDT<gcRegion>(m_region->GetGUID());
    GiveRoomSet(3);
    gcTrigger* triggers[2] = {Add<gcTrigger>(kTriggers), Add<gcTrigger>(kTriggers)};
    gcTimer* timer = Add<gcTimer>(kTimers);
    timer->nFlags = gcTimer::kStartOnLoad;
    timer->duration = 900;
    tReplicatedEntity* entity = AddEntity();

    ASSERT_TRUE(m_region->AddToWorld());
    EXPECT_EQ(entity->m_replications, 0) << "fresh entry: no saved state to read";
    triggers[0]->Activate(false);
    m_portals[1]->Activate(false);
    timer->elapsed = 123;
    entity->m_state = 0x5A;

    ASSERT_TRUE(m_region->RemoveFromWorld());
    ASSERT_TRUE(m_map.m_bSaved);
    // The single replication is the write made by the capture during removal.
    EXPECT_EQ(entity->m_replications, 1);

    // Everything the data would give afresh is changed before the region comes back.
    m_portals[1]->Activate(true);
    // Portal 1 was saved as off and is now on, portal 2 was saved as on and is now off. Restoring
    // has to switch portals in both directions to pass.
    m_portals[2]->Activate(false);
    timer->elapsed = 0;
    timer->duration = 1;
    entity->m_state = 0;
    auto* fresh = static_cast<tReplicatedEntity*>(entity);
    // Set back so that the count of 1 expected after re-entry can only come from reading the saved
    // state.
    fresh->m_replications = 0;

    ASSERT_TRUE(m_region->AddToWorld());
    EXPECT_FALSE(triggers[0]->IsOn());
    EXPECT_TRUE(triggers[1]->IsOn());
    EXPECT_TRUE(m_portals[0]->IsActive());
    EXPECT_FALSE(m_portals[1]->IsActive());
    EXPECT_TRUE(m_portals[2]->IsActive());
    EXPECT_TRUE(timer->IsRunning());
    EXPECT_EQ(int(timer->elapsed), 123) << "not started afresh";
    EXPECT_EQ(int(timer->duration), 900);
    EXPECT_EQ(entity->m_replications, 1);
    EXPECT_EQ(entity->m_state, 0x5Au);
    EXPECT_FALSE(entity->IsActive()) << "restored entities are not added to the world afresh";
}

TEST_F(gcRegionWorldTest, TheSavedStreamHoldsEntitiesThenTheThreeBlocks)
{
    unsigned char buffer[64] = {};
    // No content and no room set: three present blocks, the portal count 0 in two bits.
    EXPECT_EQ(Write(gcReplicationVisitor::kModeSaveWrite, buffer, sizeof(buffer)), 5);
    // Bits fill a byte from the lowest upwards, so 1, 1, 1, 0, 1 gives 1 + 2 + 4 + 16 = 0x17. The
    // mask keeps just the five bits that were written.
    EXPECT_EQ(buffer[0] & 0x1F, 0x17) << "presence, presence, compact 0 (1, 0), presence";
    cInStream in(buffer, sizeof(buffer));
    unsigned int bit = 0;
    int count = -1;
    in.Read(bit, 1, false);
    EXPECT_EQ(bit, 1u);
    in.Read(bit, 1, false);
    EXPECT_EQ(bit, 1u);
    // The count is read in compact form as it was written, so a 0 consumes two bits rather than
    // eight. The presence bit of the timers lines up only if that holds.
    in.Read(count, 8, true);
    EXPECT_EQ(count, 0);
    in.Read(bit, 1, false);
    EXPECT_EQ(bit, 1u);

    // Entities travel only in the save modes.
    tReplicatedEntity* entity = AddEntity();
    entity->m_state = 0xAB;
    EXPECT_EQ(Write(gcReplicationVisitor::kModeSaveWrite, buffer, sizeof(buffer)), 8 + 5);
    // The whole first byte is the entity's state, so entities come before the trigger, portal and
    // timer blocks.
    EXPECT_EQ(buffer[0], 0xAB);
    EXPECT_EQ(Write(gcReplicationVisitor::kModeUpdateWrite, buffer, sizeof(buffer)), 5);
    EXPECT_EQ(entity->m_replications, 1);
}

TEST_F(gcRegionWorldTest, ATimerThatOnlyAdvancesIsNoChange)
{
    gcTimer* timer = Add<gcTimer>(kTimers);
    timer->duration = 600;
    unsigned char buffer[64] = {};
    Write(gcReplicationVisitor::kModeUpdateWrite, buffer, sizeof(buffer));
    // A reference to the region's live record, not a snapshot, so later checks see what each
    // following pass has changed. The digest on the next line is copied for comparison.
    const gcReplicationGroup& record = m_region->GetReplicationGroup(gcRegionBase::kTimerBlock);
    const unsigned short digest = record.m_nDigest[0];
    // Shows that the first pass has stored a digest. If it were still 0, the comparisons below
    // could succeed without any digest having been made.
    ASSERT_NE(digest, 0);
    for (int pass = 1; pass <= 3; ++pass) {
        // The update count moves on to 30, 60 and 90 while the elapsed time goes to 100, 200 and
        // 300. Neither may alter the digest.
        gcReplicationGroup::s_nUpdateCount = static_cast<unsigned short>(30 * pass);
        timer->elapsed = 100 * pass;
        Write(gcReplicationVisitor::kModeUpdateWrite, buffer, sizeof(buffer));
        EXPECT_EQ(record.m_nDigest[0], digest);
    }
    // The repeats are spent: the block now costs one bit, though the elapsed time moved again.
    EXPECT_EQ(record.m_nRepeatCount[0], 0);
    gcReplicationGroup::s_nUpdateCount = 120;
    timer->elapsed = 999;
    // The trigger, portal and timer blocks cost one bit each now. The portal count is left out as
    // well, otherwise the total would be 5 as in a first pass.
    const int bits = Write(gcReplicationVisitor::kModeUpdateWrite, buffer, sizeof(buffer));
    EXPECT_EQ(bits, 3) << "three unchanged blocks";
    // A changed period is a change.
    gcReplicationGroup::s_nUpdateCount = 150;
    timer->duration = 601;
    Write(gcReplicationVisitor::kModeUpdateWrite, buffer, sizeof(buffer));
    EXPECT_NE(record.m_nDigest[0], digest);
}

TEST_F(gcRegionWorldTest, PortalBlockLimits)
{
    // 130 portals: 127 are sent.
    GiveRoomSet(130);
    m_portals[126]->Activate(false);
    std::vector<unsigned char> buffer(256);
    const int bits = Write(gcReplicationVisitor::kModeSaveWrite, buffer.data(), static_cast<int>(buffer.size()));
    // In stream order: one bit for the triggers, one for the portals, a compact count of 1 + 8
    // bits, 127 portal states and one bit for the timers, 139 in total. 127 is also the largest
    // value a signed 8-bit count can hold.
    EXPECT_EQ(bits, 1 + 1 + 1 + 8 + 127 + 1);

    struct Case
    {
        int announced;
        int portalsTurnedOff; // of the room set's, from the first
    };
    // More announced than the set has (every bit read, the set's taken); a negative count.
    const Case kCases[] = {{127, 127}, {-5, 0}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.announced);
        std::fill(buffer.begin(), buffer.end(), 0);
        cOutStream out(buffer.data(), static_cast<int>(buffer.size()));
        out.Write(1u, 1, false); // triggers: none
        out.Write(1u, 1, false); // portals
        // The count is signed, so -5 is written as it stands and the reader has to cope with it.
        // The loop below then adds no portal bits.
        out.Write(c.announced, 8, true);
        for (int i = 0; i < c.announced; ++i) {
            out.Write(0u, 1, false);
        }
        out.Write(1u, 1, false); // timers: none
        // Six known bits directly behind the last block. If the reader takes one bit too many or
        // too few, the marker is read shifted and no longer matches.
        out.Write(0x2Du, 6, false);
        // Every portal is on before reading, so each one found off afterwards was switched by the
        // stream.
        for (ePortal* portal : m_portals) {
            portal->Activate(true);
        }
        // Keep only two portals in the set, so the stream announces more than it has.
        m_roomSet->m_portals.SetSize(c.announced > 0 ? 2 : 130, cHandleT<ePortal>());
        cInStream in(buffer.data(), static_cast<int>(buffer.size()));
        // Built from an input stream, this visitor makes Replicate read. It shares the stream
        // object with the test, so the marker is read from where the region stopped.
        gcReplicationVisitor visitor(&in);
        m_region->Replicate(&visitor);
        unsigned int marker = 0;
        in.Read(marker, 6, false);
        EXPECT_EQ(marker, 0x2Du) << "every announced bit was consumed";
        int off = 0;
        for (ePortal* portal : m_portals) {
            off += portal->IsActive() ? 0 : 1;
        }
        // With 127 announced and two portals in the set, only those two are switched off. With -5
        // nothing is switched, although the set is back to 130 slots.
        EXPECT_EQ(off, c.announced > 0 ? 2 : 0);
    }
}

TEST_F(gcRegionWorldTest, OnRegionUnloadingRunsOnlyForARegionInTheWorld)
{
    auto* statement = new (&m_pool) tCountingStatement(m_region->m_onRegionUnloading.GetStatements().GetOwner());
    m_region->m_onRegionUnloading.GetStatements().Append(statement);
    // The region has not entered the world yet, so this removal must return false without running
    // the event or capturing. The final count of one capture covers both removals.
    EXPECT_FALSE(m_region->RemoveFromWorld());
    EXPECT_EQ(tCountingStatement::s_runs, 0);
    ASSERT_TRUE(m_region->AddToWorld());
    EXPECT_TRUE(m_region->RemoveFromWorld());
    EXPECT_EQ(tCountingStatement::s_runs, 1);
    EXPECT_EQ(m_map.m_captures, 1);
}

TEST_F(gcRegionWorldTest, ARegionIsItsPoolsFactoryWhileItLives)
{
    // Creating the region made it the owner of the pool it was allocated from. Deleting it must
    // undo that and also empty the map's slot 1, since both would otherwise keep a pointer to a
    // dead object.
    EXPECT_EQ(m_pool.GetOwner(), m_region);
    m_map.SetRegion(1, m_region);
    delete m_region;
    // Keeps TearDown from deleting the region a second time.
    m_region = nullptr;
    EXPECT_EQ(m_map.GetRegion(1), nullptr);
    EXPECT_EQ(m_pool.GetOwner(), nullptr) << "references read into the pool later resolve through no dead region";
}

// A region file of a given version with no groups: a legacy object in version 3, the room set,
// the environment and one configuration entry array (or group array in version 6), written by
// configuration when given.
snowtools::ChunkFileWriter RegionFile(unsigned int version, bool unloadingEvent,
                                      const snowtools::FieldWriter& configuration = {})
{
    snowtools::ChunkFileWriter w;
    w.BeginFile();
    // The outer block's version decides how many events follow: 4 for two events, 3 for one. From
    // inner version 6 on it is 4 regardless of the argument, so such files have to be written with
    // the unloading event.
    w.BeginBlock(version >= 6 ? 4 : (unloadingEvent ? 4 : 3));
    w.BeginBlock(version);
    w.BeginBlock(1); // factory
    gctest::ObjectPart(w, "Region");
    w.EndBlock();
    w.U32(0); // no group records
    if (version == 3) {
        w.S32(1);
        w.BeginObject(103, 10); // a legacy object
        w.U32(0xDEAD);
        w.EndBlock();
    }
    // No room set, no environment: a reference record without a type.
    if (version >= 4) {
        w.S16(-1);
        w.S16(0);
    }
    if (version >= 5) {
        w.S16(-1);
        w.S16(0);
    }
    if (configuration) {
        configuration(w);
    } else {
        // Version 6 counts groups here and the other versions count entries, so 0 means no group
        // while 2 means two entries. The entries are empty objects but still have to be counted
        // when read.
        w.S32(version == 6 ? 0 : 2); // groups, or the entries of "Main"
        if (version != 6) {
            w.NoObject();
            w.NoObject();
        }
    }
    w.EndBlock();
    // Writes OnRegionLoaded, and the second event only if asked for. Both have the same empty
    // layout.
    for (int event = 0; event < (unloadingEvent ? 2 : 1); ++event) {
        w.BeginBlock(2);
        w.BeginBlock(0); // no statements
        w.S32(0);
        w.EndBlock();
        w.U32(0);
        w.U32(0);
        w.EndBlock();
    }
    w.EndBlock();
    // Lies behind the region's block. A test that reads it correctly knows that Read left the file
    // at the end of that block, also when the region was refused.
    w.U32(0xC0FFEE);
    w.EndFile();
    return w;
}

TEST_F(gcRegionWorldTest, RegionFilesOfEveryVersion)
{
    struct Case
    {
        unsigned int version;
        bool read;
        int groups;
    };
    // Versions 3 to 6 are read and their neighbours 2 and 7 are refused. The older versions have a
    // bare entry list, which must end up in one group named "Main", while version 6 brings its own
    // groups and here has none.
    const Case kCases[] = {{3, true, 1}, {4, true, 1}, {5, true, 1}, {6, true, 0}, {2, false, 0}, {7, false, 0}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.version);
        // Each case starts from a new region, so nothing read in the previous case can satisfy the
        // checks. The last one is left for TearDown to delete.
        delete m_region;
        m_region = static_cast<gcRegion*>(gcRegion::New(&m_pool, nullptr));
        cFile file;
        ASSERT_TRUE(file.Open(Put("Regions/r.rgn", RegionFile(c.version, c.version != 3)).c_str()));
        cReadBlock outer(file, 1);
        EXPECT_EQ(m_region->Read(file, &m_pool), c.read);
        unsigned int marker = 0;
        EXPECT_TRUE(file.Read(marker));
        EXPECT_EQ(marker, 0xC0FFEEu);
        EXPECT_EQ(m_region->GetNumStreamedCinematicGroups(), c.groups);
        if (c.groups == 1) {
            EXPECT_STREQ(m_region->GetStreamedCinematicGroup(0)->GetName().Get(), "Main");
            EXPECT_EQ(m_region->GetStreamedCinematicGroup(0)->GetNumEntries(), 2);
        }
        EXPECT_EQ(m_region->m_roomSet.Get(), nullptr);
        EXPECT_EQ(m_region->m_roomEnvironment.Get(), nullptr);
    }
}

// A refused configuration entry, or a refused group of them, costs only itself: the region reads
// and finds the other entries.
TEST_F(gcRegionWorldTest, ARegionWithARefusedCinematicEntryReadsWithTheOthers)
{
    snowtools::StreamedCinematicEntryData good;
    good.guid[0] = 0x43494E00;
    good.guid[1] = 1;
    snowtools::StreamedCinematicEntryData refused = good;
    // The version is what gets this entry refused. Its GUID ends in 2, so it can be looked up
    // separately from the good entries 1 and 3.
    refused.version = 2;
    refused.guid[1] = 2;
    snowtools::StreamedCinematicEntryData other = good;
    other.guid[1] = 3;
    auto entry = [](const snowtools::StreamedCinematicEntryData& d) {
        // The entry is captured by value, so the returned writer does not depend on how long the
        // caller's argument lives.
        return [d](snowtools::ChunkFileWriter& w) {
            w.S32(snowtools::kStreamedCinematicConfigTypeId);
            snowtools::WriteStreamedCinematicEntryBlock(w, d);
        };
    };
    // Builds a writer for a whole group called "Cuts". List version 1 is readable, and version 2
    // makes the group itself refused, whatever its entries are.
    auto group = [](const std::vector<snowtools::StreamedCinematicEntryData>& entries, uint32_t version) {
        return [entries, version](snowtools::ChunkFileWriter& w) {
            w.S32(snowtools::kStreamedCinematicConfigGroupTypeId);
            snowtools::WriteStreamedCinematicListBlock(w, "Cuts", entries, version);
        };
    };
    struct Case
    {
        const char* why;
        unsigned int version;
        snowtools::FieldWriter configuration;
        int groups;
    };
    // The expected number is that of groups, not entries. In the second case it is 2, so a refused
    // group still counts as a group although none of its entries can be found.
    const Case kCases[] = {
        {"a refused entry of a group", 6,
         [&](snowtools::ChunkFileWriter& w) {
             w.U32(1);
             group({good, refused, other}, 1)(w);
         },
         1},
        {"a refused group beside one that reads", 6,
         [&](snowtools::ChunkFileWriter& w) {
             w.U32(2);
             group({refused}, 2)(w);
             group({good, other}, 1)(w);
         },
         2},
        {"a refused entry of an older region's list", 5,
         [&](snowtools::ChunkFileWriter& w) {
             w.U32(3);
             entry(good)(w);
             entry(refused)(w);
             entry(other)(w);
         },
         1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        delete m_region;
        m_region = static_cast<gcRegion*>(gcRegion::New(&m_pool, nullptr));
        cFile file;
        ASSERT_TRUE(file.Open(Put("Regions/r.rgn", RegionFile(c.version, true, c.configuration)).c_str()));
        cReadBlock outer(file, 1);
        EXPECT_TRUE(m_region->Read(file, &m_pool));
        unsigned int marker = 0;
        EXPECT_TRUE(file.Read(marker));
        EXPECT_EQ(marker, 0xC0FFEEu);
        EXPECT_EQ(m_region->GetNumStreamedCinematicGroups(), c.groups);
        // Entry 3 is written after the refused part in each case. Finding it shows that reading
        // went on at the right place instead of stopping there.
        for (unsigned int low : {1u, 3u}) {
            const cGUIDT<gcStreamedCinematic> guid(cGUID(0x43494E00, low));
            const gcStreamedCinematicConfig* found = m_region->FindStreamedCinematic(guid);
            ASSERT_NE(found, nullptr) << low;
            EXPECT_EQ(found->m_guid, guid);
        }
        EXPECT_EQ(m_region->FindStreamedCinematic(cGUIDT<gcStreamedCinematic>(cGUID(0x43494E00, 2))), nullptr);
    }
}

TEST_F(gcRegionWorldTest, RegionSetsKeepTwoRegionsAndFillListsOnce)
{
    // A set naming three regions keeps the first two.
    snowtools::ChunkFileWriter w;
    w.BeginFile();
    w.BeginBlock(2);
    w.U32(77);
    // The count announces three regions, one more than a set can hold. The third GUID has to be
    // passed over, which the marker behind the block confirms.
    w.S32(3);
    w.Guid(0, 1);
    w.Guid(0, 2);
    w.Guid(0, 3);
    w.EndBlock();
    w.U32(0xC0FFEE);
    w.EndFile();
    cFile file;
    ASSERT_TRUE(file.Open(Put("Sets/s.bin", w).c_str()));
    cReadBlock outer(file, 1);
    gcRegionSet set(nullptr);
    EXPECT_TRUE(set.Read(file, &m_pool));
    unsigned int marker = 0;
    EXPECT_TRUE(file.Read(marker));
    EXPECT_EQ(marker, 0xC0FFEEu);
    EXPECT_EQ(set.m_nId, 77u);
    EXPECT_EQ(set.m_firstRegion, cGUID(0, 1));
    EXPECT_EQ(set.m_secondRegion, cGUID(0, 2));

    gcRegionSetGroup group(nullptr);
    // The pairs contain an empty second place and repeat regions 2 and 1. In order without repeats
    // and empty places they give 1, 2, 3, 4, 5.
    const cGUID kRegions[][2] = {
        {cGUID(0, 1), cGUID(0, 2)}, {cGUID(0, 2), cGUID()}, {cGUID(0, 3), cGUID(0, 1)}, {cGUID(0, 4), cGUID(0, 5)}};
    group.m_regionSets.SetSize(5);
    for (int i = 0; i < 4; ++i) {
        gcRegionSet* s = new gcRegionSet(&group);
        s->m_nId = 10 + i;
        s->m_firstRegion = cGUIDT<gcRegion>(kRegions[i][0]);
        s->m_secondRegion = cGUIDT<gcRegion>(kRegions[i][1]);
        group.m_regionSets[i + 1] = s; // entry 0 stays null
    }
    // The result is the index in the array, not a position among the filled entries. Identifier 12
    // belongs to the third set, which sits at index 3 because entry 0 is null, so the search must
    // also step over that null.
    EXPECT_EQ(group.FindRegionSet(12), 3);
    EXPECT_EQ(group.FindRegionSet(99), -1);

    struct Case
    {
        int max;
        int count;
    };
    // A limit of 400 is never reached and all five distinct regions are listed. Limits 3 and 4 cut
    // the list after regions 3 and 4, the latter in the middle of the pass over the sets.
    const Case kCases[] = {{400, 5}, {3, 3}, {4, 4}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.max);
        cGUIDT<gcRegion> list[8];
        int count = 0;
        group.FillRegionList(list, count, c.max);
        EXPECT_EQ(count, c.count);
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(list[i], cGUID(0, i + 1));
        }
    }

    // Clearing one set's states names both its places, the empty one too.
    group.ClearRegionSetState(2);
    // Index 2 is the set with region 2 and an empty second place, so two GUIDs are recorded and
    // the second one is null.
    ASSERT_EQ(m_map.m_cleared.size(), 2u);
    EXPECT_EQ(m_map.m_cleared[0], cGUID(0, 2));
    EXPECT_TRUE(m_map.m_cleared[1].IsNull());
    // Index 9 lies beyond the five entries and must clear nothing, so the count stays at 2.
    group.ClearRegionSetState(9);
    EXPECT_EQ(m_map.m_cleared.size(), 2u);
    // With -1 every set is cleared: four sets with two places each add 8 GUIDs, and the null entry
    // 0 adds none.
    group.ClearRegionSetState(-1);
    EXPECT_EQ(m_map.m_cleared.size(), 2u + 8u);
}

} // namespace
