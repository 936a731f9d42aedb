// The dynamic entities of a save capture, and the dynamic entities of a network game around a
// full-screen cinematic.

#include "PlayerTestSupport.h"

#include "core/objects/cObjectKey.h"
#include "tools/testsupport/NetTestSupport.h"

#include <cstring>

namespace {

// The fixture drives gcEntity's static save and network functions through bit streams on local
// buffers, so no file and no second machine is needed. Capture and Restore call the same
// replication function; the stream the visitor is built on decides whether it writes or reads. The
// bit count Capture returns is what Restore needs as its length.
class gcEntitySaveStateTest : public tPlayerFixture
{
protected:
    // The dynamic-entity part of a save capture.
    int Capture(unsigned char* buffer, int size)
    {
        cOutStream out(buffer, size);
        gcReplicationVisitor visitor(&out);
        gcEntity::MemoryCardReplicateDynamic(visitor);
        EXPECT_FALSE(out.HasOverflowed());
        // The position counts bits, not bytes; a test compares it with what Restore returns to
        // prove that the reader consumed exactly what was written.
        return out.GetPosition();
    }
    // Restores it; the bits read. lost, when given, tells whether the parts after it could be found.
    int Restore(const unsigned char* buffer, int bits, bool* lost = nullptr)
    {
        // The stream takes whole bytes, so the bit count is rounded up: 13 bits give (13 + 7) / 8
        // = 2 bytes.
        cInStream in(buffer, (bits + 7) / 8);
        gcReplicationVisitor visitor(&in);
        gcEntity::MemoryCardReplicateDynamic(visitor);
        EXPECT_FALSE(in.IsOverrun());
        // The event counter has to stand at 1 again after a restore, also after one that got lost
        // half way.
        EXPECT_EQ(gcEvent::s_nEnableEvents, 1);
        if (lost != nullptr) {
            *lost = visitor.IsLost();
        }
        return in.GetPosition();
    }
    // Tests look entities up by key because a restore makes new objects: a pointer from before
    // FreeAllDynamic no longer points at a live entity. The result is null when the key finds
    // nothing.
    static gcEntity* ByKey(const cObjectKey& key) { return dcast<gcEntity*>(cManager::Find(key)); }
    int CountDynamic() const
    {
        // The entity list is a ring, so the walk ends on coming back to the first entity; a null
        // link ends it too. An empty list gives 0.
        int n = 0;
        if (gcEntity* first = gcEntity::s_pFirstEntity) {
            gcEntity* e = first;
            do {
                n += (e->GetFlags() & gcEntity::kFlagDynamic) != 0 ? 1 : 0;
                e = e->GetNextEntity();
            } while (e != first && e != nullptr);
        }
        return n;
    }
    // The host's full state of e reaching this client from its server.
    bool HostState(gcEntity* e, bool full)
    {
        unsigned char buffer[2048] = {};
        cOutStream out(buffer, sizeof(buffer));
        // The message is written from e's own current state and read straight back, so it changes
        // nothing about e but what receiving it does. The reader below gets just the bytes that
        // were written.
        gcEntity::WriteStateMessage(out, cHandle(e), full, gcNetGame::s_hClientConnection);
        cInStream in(buffer, out.GetByteSize());
        return gcEntity::ReadStateMessage(in, gcNetGame::s_hClientConnection);
    }
};

} // namespace

TEST_F(gcEntitySaveStateTest, RestoredDynamicEntitiesKeepTheirKeysAndTheirState)
{
    gcEntityTemplate* unsaved = MakeTemplate(gcEntityTemplate::kFlagNotSaved);
    gcEntity* mine = Spawn();
    gcEntity* rider = Spawn();
    gcEntity* theirs = Spawn(nullptr, 2);
    gcEntity* kept = Spawn(unsaved);
    mine->SetElapsedActiveTime(1234);
    // Attached before the capture so that the rider's saved state holds a handle to its parent,
    // which the restore then has to resolve to the new object.
    rider->AttachToParent(mine, -1, true);
    // The keys are copied now because the entities are gone once FreeAllDynamic has run.
    const cObjectKey mineKey(mine->GetGUID());
    const cObjectKey riderKey(rider->GetGUID());
    const cObjectKey theirsKey(theirs->GetGUID());
    const cObjectKey keptKey(kept->GetGUID());

    unsigned char capture[8192] = {};
    const int bits = Capture(capture, sizeof(capture));
    FreeAllDynamic();
    ASSERT_EQ(CountDynamic(), 0);

    // Starts as true so that the check below proves Restore wrote the answer.
    bool lost = true;
    EXPECT_EQ(Restore(capture, bits, &lost), bits);
    EXPECT_FALSE(lost);
    gcEntity* newMine = ByKey(mineKey);
    gcEntity* newRider = ByKey(riderKey);
    ASSERT_NE(newMine, nullptr);
    ASSERT_NE(newRider, nullptr);
    EXPECT_EQ(ByKey(theirsKey), nullptr) << "another machine's entity is not saved";
    EXPECT_EQ(ByKey(keptKey), nullptr) << "a template left out of saves";
    EXPECT_EQ(CountDynamic(), 2);
    EXPECT_EQ(newMine->GetGUID().m_low, 0u);
    EXPECT_EQ(static_cast<int>(newMine->GetElapsedActiveTime()), 1234);
    EXPECT_EQ(newRider->GetParent(), newMine) << "the parent handle in the capture finds the new entity";
    EXPECT_EQ(newMine->GetNetClientId(), 0);
}

TEST_F(gcEntitySaveStateTest, AnEntityWhoseKeyStillExistsIsReusedAndAGoneTemplateSkipsOnlyItsEntity)
{
    // The orphan alone uses this template and is spawned between the other two, so its state lies
    // before that of the last entity. The times 50, 999 and 70 differ to show whose state landed
    // where.
    gcEntityTemplate* doomed = MakeTemplate();
    gcEntity* stays = Spawn();
    gcEntity* orphan = Spawn(doomed);
    gcEntity* after = Spawn();
    stays->SetElapsedActiveTime(50);
    orphan->SetElapsedActiveTime(999);
    after->SetElapsedActiveTime(70);
    const cObjectKey orphanKey(orphan->GetGUID());
    const cObjectKey afterKey(after->GetGUID());
    unsigned char capture[8192] = {};
    const int bits = Capture(capture, sizeof(capture));

    // Zeroed so that the 50 found later can come from nowhere but the capture.
    stays->SetElapsedActiveTime(0);
    gcEntityTemplate::FreeDynamicInstance(orphan);
    gcEntityTemplate::FreeDynamicInstance(after);
    // The template leaves the manager but is not deleted, so the orphan's template handle finds
    // nothing; it is registered again at the end of the test.
    cManager::Remove(doomed);
    bool lost = false;
    EXPECT_LT(Restore(capture, bits, &lost), bits);
    EXPECT_TRUE(lost) << "the capture's later parts are not read from the orphan's bits";
    // The two are the entity that was never freed and the last one, which is created anew from its
    // listed template and key although its state is not read.
    EXPECT_EQ(CountDynamic(), 2) << "the existing entity is reused, not doubled";
    EXPECT_EQ(static_cast<int>(stays->GetElapsedActiveTime()), 50);
    EXPECT_EQ(ByKey(orphanKey), nullptr);
    // The orphan's state has no length of its own: what follows it cannot be told apart, so the
    // later entities keep their fresh state rather than taking the orphan's.
    ASSERT_NE(ByKey(afterKey), nullptr);
    EXPECT_EQ(static_cast<int>(ByKey(afterKey)->GetElapsedActiveTime()), 0);
    EXPECT_TRUE(cManager::Add(doomed));
}

TEST_F(gcEntitySaveStateTest, MoreThanAThousandDynamicEntitiesListOnlyThoseWhoseStatesFollow)
{
    // Placed entities made dynamic by hand: the active table stops spawning at a thousand.
    for (int i = 0; i < gcEntity::kMaxActiveEntities + 3; ++i) {
        gcEntity* e = Place();
        e->SetFlagsOnOff(gcEntity::kFlagDynamic, 0);
    }
    // A mebibyte on the heap, as a thousand entity states would not fit the small stack buffers of
    // the other tests.
    std::vector<unsigned char> capture(1 << 20);
    const int bits = Capture(capture.data(), static_cast<int>(capture.size()));
    cInStream in(capture.data(), (bits + 7) / 8);
    int listed = 0;
    // The capture opens with a list: a 1 bit before each entry, then the template handle and the
    // key, in that order, and a 0 bit at the end. The states come after the list, so this loop
    // never reads them.
    for (;;) {
        unsigned int more = 0;
        in.Read(more, 1, false);
        if (more == 0) {
            break;
        }
        cHandle tmpl;
        cObjectKey key;
        tmpl.Read(in);
        key.Read(in);
        ++listed;
    }
    EXPECT_EQ(listed, gcEntity::kMaxActiveEntities);
    // A restore reads the whole part and ends where the capture did.
    for (gcEntity* e : m_placed) {
        e->SetFlagsOnOff(0, gcEntity::kFlagDynamic);
    }
    EXPECT_EQ(Restore(capture.data(), bits), bits);
}

TEST_F(gcEntitySaveStateTest, TheStartHooksChangeNothingOfflineOrOnTheHost)
{
    gcEntity* e = Spawn();
    // Zero is offline, and both bits together make this machine the host. The whole flag word is
    // compared, so a changed mark of whatever kind would show.
    for (unsigned int flags : {0u, gcNetGame::kFlagActive | gcNetGame::kFlagServer}) {
        SCOPED_TRACE(flags);
        gcNetGame::s_nFlags = flags;
        const unsigned int before = e->GetFlags();
        gcEntity::OnFullscreenCinematicStarting();
        gcEntity::OnFullscreenCinematicStarted();
        EXPECT_EQ(e->GetFlags(), before);
    }
}

TEST_F(gcEntitySaveStateTest, OnAClientOnlyHostEntitiesWithAFullStateBetweenTheStartHooksSurvive)
{
    gcEntity* updated = Spawn(nullptr, 0);
    gcEntity* partly = Spawn(nullptr, 0);
    gcEntity* silent = Spawn(nullptr, 0);
    gcEntity* own = Spawn(nullptr, 2);
    for (gcEntity* e : {updated, partly, silent, own}) {
        // The mark is set beforehand so that its clearing by the first hook can be seen.
        e->SetFlagsOnOff(gcEntity::kFlagStateReplicated, 0);
    }
    Client(kConnA);
    // With the local id at 2, the entities of client 0 are the host's and the one of client 2 is
    // this client's own.
    gcNetGame::s_nServerClientId = 2;

    gcEntity::OnFullscreenCinematicStarting();
    for (gcEntity* e : {updated, partly, silent, own}) {
        EXPECT_EQ(e->GetFlags() & gcEntity::kFlagStateReplicated, 0u);
    }
    // The messages must arrive between the two hooks: the first clears the marks, and the second
    // destroys the host entities that got no full state since.
    ASSERT_TRUE(HostState(updated, true));
    ASSERT_TRUE(HostState(partly, false));
    gcEntity::OnFullscreenCinematicStarted();
    EXPECT_EQ(updated->GetFlags() & gcEntity::kFlagDestroyed, 0u);
    EXPECT_NE(partly->GetFlags() & gcEntity::kFlagDestroyed, 0u) << "only a full state keeps a host entity";
    EXPECT_NE(silent->GetFlags() & gcEntity::kFlagDestroyed, 0u);
    EXPECT_EQ(own->GetFlags() & gcEntity::kFlagDestroyed, 0u) << "this client's own entity";
}

TEST_F(gcEntitySaveStateTest, AtTheEndSpawnedEntitiesStayOnlyWhereTheirOwnerChainAllows)
{
    struct Case
    {
        const char* what;
        bool client;
        int parentOwner; // -1: no parent
        bool parentSpawnedMeanwhile;
        bool kept;
    };
    // This client is client 2.
    const Case cases[] = {
        {"client: attached to an entity it controls", true, 2, false, true},
        {"client: unattached", true, -1, false, false},
        {"client: attached to the host's entity", true, 0, false, false},
        {"client: attached to another spawned one only", true, 2, true, false},
        {"host: unattached", false, -1, false, true},
        {"host: attached to its own entity", false, 0, false, true},
        {"host: attached to a client's entity", false, 2, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case spawns and attaches offline and takes its network role afterwards.
        gcNetGame::s_nFlags = 0;
        gcNetGame::s_nServerClientId = 0;
        gcEntity* parent = c.parentOwner >= 0 ? Spawn(nullptr, c.parentOwner) : nullptr;
        // An attached entity belongs to its parent's owner.
        gcEntity* spawned = Spawn(nullptr, parent != nullptr ? c.parentOwner : (c.client ? 2 : 0));
        if (parent != nullptr) {
            spawned->AttachToParent(parent, -1, true);
            if (c.parentSpawnedMeanwhile) {
                // With the parent marked as well, the chain holds no entity from before the
                // cinematic, so being attached does not save the spawned one.
                parent->SetFlagsOnOff(gcEntity::kFlagNoOwnershipHandBack, 0);
            }
        }
        spawned->SetFlagsOnOff(gcEntity::kFlagNoOwnershipHandBack, 0);
        // The end hook may free the entity, so the result is looked up by key and the old pointer
        // is not used again.
        const cObjectKey key(spawned->GetGUID());
        if (c.client) {
            Client(kConnA);
            gcNetGame::s_nServerClientId = 2;
        } else {
            Host();
        }
        gcEntity::OnFullscreenCinematicEnded();
        gcEntity* after = ByKey(key);
        EXPECT_EQ(after != nullptr, c.kept);
        if (after != nullptr) {
            EXPECT_EQ(after->GetFlags() & gcEntity::kFlagNoOwnershipHandBack, 0u);
            EXPECT_EQ(after->GetFlags() & gcEntity::kFlagDestroyed, 0u);
        }
        // Undoes the role and frees the case's entities, so the next case starts offline and with
        // no dynamic entity left over.
        gcNetGame::s_nFlags = 0;
        nwConnection::s_pSendObserver = nullptr;
        snowtools::CloseGameSocket();
        FreeAllDynamic();
    }
}

TEST_F(gcEntitySaveStateTest, OfflineTheEndHookKeepsEverything)
{
    gcEntity* spawned = Spawn();
    // In a network game a kept entity loses this mark at the end hook; offline it must still be
    // there afterwards.
    spawned->SetFlagsOnOff(gcEntity::kFlagNoOwnershipHandBack, 0);
    gcEntity::OnFullscreenCinematicEnded();
    EXPECT_NE(spawned->GetFlags() & gcEntity::kFlagNoOwnershipHandBack, 0u) << "only a network game sorts them";
    EXPECT_EQ(spawned->GetFlags() & gcEntity::kFlagDestroyed, 0u);
}
