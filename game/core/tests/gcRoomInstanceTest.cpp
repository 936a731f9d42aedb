/*
 * Checks how a room instance hands an environment to the room it refers to, first with handles set
 * by hand and then with handles read from a record. The fixture adds one room and two environments
 * to cManager and starts the room on m_old, so a change to m_new, a change to none and no change
 * can be told apart. Applying an instance leaves two marks on the room: its m_environment handle,
 * which outlives the instance, and its m_pInstance back reference, which the instance's destructor
 * takes away again. The reading tests write a record, read it back through cFile, and use a marker
 * word behind it to see where the reader stopped.
 */
#include "core/files/cFile.h"
#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "core/tests/DataFileFixture.h"
#include "engine/world/scene/eRoom.h"
#include "engine/world/scene/eRoomEnvironment.h"
#include "game/core/content/gcRoomInstance.h"
#include "game/core/tests/GameCoreFixture.h"
#include "tools/testsupport/EntityWriter.h"
#include "tools/testsupport/MapFileWriter.h"
#include "tools/testsupport/ObjectFinder.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class gcRoomInstanceTest : public DataFileTest
{
protected:
    // The room starts on m_old, and the tests in which an instance must not be applied look for
    // m_old afterwards. The objects are added to the manager before the handle is made.
    void SetUp() override
    {
        DataFileTest::SetUp();
        // The casts give the braced list one element type; an eRoom pointer and an
        // eRoomEnvironment pointer side by side would not compile as a range.
        for (cObject* o : {static_cast<cObject*>(&m_room), static_cast<cObject*>(&m_old),
                           static_cast<cObject*>(&m_new)}) {
            cManager::Add(o);
        }
        m_room.m_environment = cHandle(&m_old);
    }

    // A null argument gives a null handle. The instance is not applied here: the room stays as it
    // is until the caller runs Reset, which lets a test build two instances first and choose the
    // order in which they apply.
    std::unique_ptr<gcRoomInstance> Make(const cObject* room, const cObject* environment)
    {
        std::unique_ptr<gcRoomInstance> instance(static_cast<gcRoomInstance*>(gcRoomInstance::New(&m_pool, nullptr)));
        instance->hRoom = cHandle(room);
        instance->hEnvironment = cHandle(environment);
        return instance;
    }

    cDynamicMemPool m_pool{"Room instances", 0x10000, 0};
    eRoom m_room{nullptr};
    eRoomEnvironment m_old{nullptr};
    eRoomEnvironment m_new{nullptr};
};

TEST_F(gcRoomInstanceTest, ResetGivesTheRoomItsEnvironment)
{
    struct Case
    {
        bool roomLive;
        bool environment;
        // What the room must hold afterwards, while applied tells whether its back reference must
        // name the instance.
        eRoomEnvironment* expected;
        bool applied;
    };
    const Case kCases[] = {
        {true, true, &m_new, true},
        {true, false, nullptr, true}, // a zero environment clears the room's own
        {false, true, &m_old, false}, // a room that does not resolve is left alone
    };
    for (const Case& c : kCases) {
        // The trace number packs both flags, so the rows show as 3, 2 and 1.
        SCOPED_TRACE(c.roomLive * 2 + c.environment);
        // The environment survives the instance that set it, so each row needs a fresh start: the
        // second row leaves the room with none, and the third expects m_old.
        m_room.m_environment = cHandle(&m_old);
        m_room.m_pInstance = nullptr;
        auto instance = Make(c.roomLive ? &m_room : nullptr, c.environment ? &m_new : nullptr);
        instance->Reset(&m_pool, false);
        EXPECT_EQ(m_room.m_environment.Get(), c.expected);
        EXPECT_EQ(m_room.m_pInstance.load(), c.applied ? instance.get() : nullptr);
        EXPECT_EQ(m_room.GetEnvironment(false), c.expected);
    }
}

TEST_F(gcRoomInstanceTest, DestructionKeepsTheEnvironmentAndClearsOnlyItsOwnBackReference)
{
    auto first = Make(&m_room, &m_old);
    auto second = Make(&m_room, &m_new);
    // Both instances name the same room, so the second Reset takes over the environment and the
    // back reference. Destroying the first must then leave the reference alone, since it no longer
    // names that instance; destroying the second clears it, yet m_new stays.
    first->Reset(&m_pool, false);
    second->Reset(&m_pool, false);
    first.reset();
    EXPECT_EQ(m_room.m_pInstance.load(), second.get()) << "the earlier instance cleared a later one's reference";
    second.reset();
    EXPECT_EQ(m_room.m_pInstance.load(), nullptr);
    EXPECT_EQ(m_room.m_environment.Get(), &m_new);
}

TEST_F(gcRoomInstanceTest, ACopyLeavesTheRoomAlone)
{
    auto source = Make(&m_room, &m_new);
    auto copy = Make(nullptr, nullptr);
    // AssignCopy carries over the two handles and goes no further: without a Reset the room keeps
    // m_old and has no back reference, and destroying the copy changes neither.
    copy->AssignCopy(source.get());
    EXPECT_EQ(copy->hRoom, cHandle(&m_room));
    EXPECT_EQ(copy->hEnvironment, cHandle(&m_new));
    EXPECT_EQ(m_room.m_environment.Get(), &m_old);
    EXPECT_EQ(m_room.m_pInstance.load(), nullptr);
    copy.reset();
    EXPECT_EQ(m_room.m_environment.Get(), &m_old);
}

TEST_F(gcRoomInstanceTest, ReadsItsRecordAndAppliesIt)
{
    for (uint32_t version : {1u, 2u}) {
        snowtools::ChunkFileWriter w;
        w.BeginFile();
        w.BeginBlock(version);
        snowtools::WriteEntityObjectPart(w, "Hall");
        // Each reference is a pair of 16-bit values, -1 and then 1, and nothing follows for a null
        // one.
        for (int i = 0; i < 2; ++i) { // null room and environment references
            w.S16(-1);
            w.S16(1);
        }
        for (int i = 0; i < 2; ++i) {
            snowtools::EmptyEvent(w);
        }
        w.EndBlock();
        // The marker sits right behind the instance's block. Reading it back shows that Read
        // stopped at the block's end, whether it took the record or refused its version.
        w.U32(0xC0FFEE);
        w.EndFile();
        cFile file;
        ASSERT_TRUE(file.Open(Put("RoomInstances/hall.rmi", w).c_str()));
        cReadBlock outer(file, 1);
        // The handles start out set, so the outcome tells the versions apart: version 1 overwrites
        // them with null, while version 2 is refused and leaves them as Make set them.
        auto instance = Make(&m_room, &m_new);
        EXPECT_EQ(instance->Read(file, &m_pool), version == 1);
        unsigned int marker = 0;
        EXPECT_TRUE(file.Read(marker));
        EXPECT_EQ(marker, 0xC0FFEEu);
        // Version 1 read null references: no room to apply to. Version 2 was skipped whole.
        EXPECT_EQ(instance->hRoom.IsNull(), version == 1);
        EXPECT_EQ(m_room.m_environment.Get(), &m_old);
        EXPECT_EQ(m_room.m_pInstance.load(), nullptr);
    }
}

// A first event whose record ends past the instance's record (its version unread, so the reader skips
// to that end) fails the instance alone: the file is left at the instance record's end.
TEST_F(gcRoomInstanceTest, AnEventRunningPastTheRecordCostsOnlyTheInstance)
{
    snowtools::ChunkFileWriter w;
    w.BeginFile();
    w.BeginBlock(1);
    snowtools::WriteEntityObjectPart(w, "Hall");
    for (int i = 0; i < 2; ++i) {
        w.S16(-1);
        w.S16(1);
    }
    // The position of this block is kept so that EndWithRunawayBlock can come back to it once the
    // second event is written, and make it reach past the record. That helper also writes the
    // marker checked below.
    const std::size_t lead = w.BeginBlock(3);
    w.EndBlock();
    snowtools::EmptyEvent(w);
    gctest::EndWithRunawayBlock(w, lead);
    cFile file;
    ASSERT_TRUE(file.Open(Put("RoomInstances/runaway.rmi", w).c_str()));
    cReadBlock outer(file, 1);
    auto instance = Make(&m_room, &m_new);
    EXPECT_FALSE(instance->Read(file, &m_pool));
    unsigned int marker = 0;
    EXPECT_TRUE(file.Read(marker));
    EXPECT_EQ(marker, 0xC0FFEEu) << "the record was not left at its end";
}

// References name the class they must be: a room reference to something that is not a room applies
// to nothing, and an environment reference to something that is not an environment gives the room
// none, so the room never hands out another object as its environment.
TEST_F(gcRoomInstanceTest, ReferencesOfAnotherClassReadAsNone)
{
    eRoom other{nullptr};
    snowtools::ObjectFinder finder;
    finder.Install(&m_pool);
    // The references written below carry a type id and a GUID; the finder lets Read turn them back
    // into these objects.
    finder.Register(&m_room, 1, 1);
    finder.Register(&m_new, 2, 2);
    finder.Register(&other, 3, 3);
    const auto reference = [](snowtools::ChunkFileWriter& w, const cObject& target) {
        // The type id is the target's own, whatever place the reference is written to. That is how
        // a room gets into the environment's place and an environment into the room's.
        w.S16(static_cast<int16_t>(target.GetType()->GetTypeId()));
        w.S16(1);
        w.Guid(target.GetGUID().m_high, target.GetGUID().m_low);
        w.U32(0);
        w.Name("Ref");
        w.Bool(false);
    };
    struct Case
    {
        const char* what;
        const cObject* room;
        const cObject* environment;
        const eRoomEnvironment* expected;
        bool applied;
    };
    const Case kCases[] = {
        {"a room and an environment", &m_room, &m_new, &m_new, true},
        {"an environment that is a room", &m_room, &other, nullptr, true},
        {"a room that is an environment", &m_new, &m_new, &m_old, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        m_room.m_environment = cHandle(&m_old);
        m_room.m_pInstance = nullptr;
        snowtools::ChunkFileWriter w;
        w.BeginFile();
        w.BeginBlock(1);
        snowtools::WriteEntityObjectPart(w, "Hall");
        reference(w, *c.room);
        reference(w, *c.environment);
        for (int i = 0; i < 2; ++i) {
            snowtools::EmptyEvent(w);
        }
        w.EndBlock();
        w.EndFile();
        cFile file;
        ASSERT_TRUE(file.Open(Put("RoomInstances/typed.rmi", w).c_str()));
        cReadBlock outer(file, 1);
        auto instance = Make(nullptr, nullptr);
        EXPECT_TRUE(instance->Read(file, &m_pool));
        // Compared as plain addresses, since what matters is which object the handle gives.
        EXPECT_EQ(static_cast<const void*>(m_room.m_environment.Get()), static_cast<const void*>(c.expected));
        EXPECT_EQ(m_room.m_pInstance.load(), c.applied ? instance.get() : nullptr);
        m_room.m_pInstance = nullptr;
    }
    finder.Uninstall();
}

} // namespace
