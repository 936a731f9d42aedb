/*
 * Builds object groups in memory pools and checks what they manage, then feeds group records to
 * them from files. The first three tests take the same path: the group's new-function makes it in
 * a pool, its type, directory and extension are compared, it creates one object, and it is
 * deleted. The pool's used size must then be zero, which shows that the group released the object
 * too. The last two tests write nested blocks by hand and check where the file stands after the
 * group's read, since a reader that stops elsewhere would misread whatever follows.
 */
#include "core/files/cFile.h"
#include "core/files/cReadBlock.h"
#include "core/objects/cGroup.h"
#include "core/objects/cObject.h"
#include "game/core/content/gcRoomInstance.h"
#include "game/core/content/gcStaticInstance.h"
#include "game/core/content/gcTimer.h"
#include "game/core/content/gcTrigger.h"
#include "game/core/gcGameGroups.h"
#include "game/script/definitions/gcConstant.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/definitions/gcExternalVariable.h"
#include "game/script/definitions/gcFunction.h"
#include "game/script/definitions/gcVariable.h"
#include "game/core/tests/GameCoreFixture.h"
#include "tools/testsupport/DiscFolder.h"
#include "tools/testsupport/GroupWriter.h"

#include <gtest/gtest.h>

#include <cstring>

// The groups of the script definitions manage the definitions' own classes: objects a group makes
// are of the class itself, named from its directory and extension.
TEST(gcGameGroups, TheScriptDefinitionGroupsManageTheirClasses)
{
    struct Case
    {
        cNewFunc newGroup;
        unsigned int groupId;
        const cType* managed;
        const char* directory;
        const char* extension;
        // Whether the managed objects are external. The loop expects IsEmbedded() to be the exact
        // opposite, so one field serves both checks.
        bool external;
    };
    const Case kCases[] = {
        {gcEnumerationGroup::GetNewFunc(), 172, gcEnumeration::Type(), "Enumerations", "enu", true},
        {gcConstantGroup::GetNewFunc(), 124, gcConstant::Type(), "Constants", "k", true},
        {gcVariableGroup::GetNewFunc(), 122, gcVariable::Type(), "Variables", "kv", false},
        {gcExternalVariableGroup::GetNewFunc(), 359, gcExternalVariable::Type(), "External Variables", "ekv", true},
        {gcFunctionGroup::GetNewFunc(), 117, gcFunction::Type(), "Functions", "fn", true},
    };
    // One pool serves all five groups, so anything an earlier group leaves allocated still shows
    // in the used size at the end.
    cDynamicMemPool pool("Definition groups", 0x8000, 0);
    for (const Case& c : kCases) {
        auto* group = static_cast<cGroup*>(c.newGroup(&pool, nullptr));
        ASSERT_NE(group, nullptr);
        SCOPED_TRACE(c.groupId);
        EXPECT_EQ(group->GetType()->GetTypeId(), c.groupId);
        EXPECT_EQ(group->GetType()->GetFlags(), cGroup::kGroupTypeFlags);
        EXPECT_EQ(group->GetManagedType(), c.managed);
        EXPECT_STREQ(group->GetDataDirectory(), c.directory);
        EXPECT_STREQ(group->GetFileExtension(), c.extension);
        EXPECT_EQ(group->IsManagedTypeExternal(), c.external);
        EXPECT_EQ(group->IsEmbedded(), !c.external);
        // The same GUID can serve in every round, because each round starts with a new group and
        // deletes it at the end.
        cObject* object = group->CreateObject(c.managed, cGUID(1, 2), &pool, false, false);
        ASSERT_NE(object, nullptr);
        // An exact match is asked for, so an object of a derived class would fail here.
        EXPECT_TRUE(object->IsExactlyA(c.managed));
        // The group was empty before, so the object just created must be its first.
        EXPECT_EQ(group->GetFirstObject(), object);
        // The object is not deleted by the test: the group has to take it along, or the used size
        // after the loop is not zero.
        delete group;
    }
    // The static form answers without an instance and must agree with the "Variables" row, the one
    // row that is not external.
    EXPECT_FALSE(gcVariableGroup::IsManagedTypeExternalStatic());
    EXPECT_EQ(pool.GetAllocator()->GetUsedSize(), 0u);
}

// The string tables' group manages the tables themselves, each a file of its own per language.
TEST(gcGameGroups, TheStringTableGroupManagesLocalisedTables)
{
    cDynamicMemPool pool("String table group", 0x8000, 0);
    auto* group = static_cast<cGroup*>(gcStringTableGroup::GetNewFunc()(&pool, nullptr));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetType()->GetTypeId(), 136u);
    EXPECT_EQ(group->GetManagedType(), gcStringTable::Type());
    EXPECT_STREQ(group->GetDataDirectory(), "StringTables");
    EXPECT_STREQ(group->GetFileExtension(), "stb");
    EXPECT_TRUE(group->IsManagedTypeExternal());
    EXPECT_TRUE(gcStringTableGroup::IsManagedTypeExternalStatic());
    cObject* table = group->CreateObject(gcStringTable::Type(), cGUID(1, 2), &pool, false, false);
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->IsExactlyA(gcStringTable::Type()));
    // Nothing in the test sets this flag, so the table must already carry it when the group hands
    // it over.
    EXPECT_TRUE(table->HasFlags(cObject::kFlagLocalized));
    delete group;
    EXPECT_EQ(pool.GetAllocator()->GetUsedSize(), 0u);
}

// The groups of a region's placed content manage their classes, each embedded in the region's file.
TEST(gcGameGroups, ThePlacedContentGroupsManageTheirClasses)
{
    struct Case
    {
        cNewFunc newGroup;
        unsigned int groupId;
        const cType* managed;
        unsigned int managedId;
        const char* directory;
        const char* extension;
        unsigned int flags;
    };
    // In these rows the group's type id is one above the id of the class it manages, for example
    // 222 for the timers' group and 221 for the timer.
    const Case kCases[] = {
        {gcTimerGroup::GetNewFunc(), 222, gcTimer::Type(), 221, "Timers", "tim", 4},
        {gcTriggerGroup::GetNewFunc(), 156, gcTrigger::Type(), 155, "Triggers", "trg", 0},
        {gcRoomInstanceGroup::GetNewFunc(), 545, gcRoomInstance::Type(), 544, "RoomInstances", "rmi", 2},
        {gcStaticInstanceGroup::GetNewFunc(), 104, gcStaticInstance::Type(), 103, "StaticInstances", "sti", 0},
    };
    cDynamicMemPool pool("Content groups", 0x10000, 0);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.groupId);
        auto* group = static_cast<cGroup*>(c.newGroup(&pool, nullptr));
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->GetType()->GetTypeId(), c.groupId);
        EXPECT_EQ(group->GetType()->GetFlags(), cGroup::kGroupTypeFlags);
        EXPECT_EQ(group->GetManagedType(), c.managed);
        // This id and the flags below are read from the managed type itself, not through the
        // group.
        EXPECT_EQ(c.managed->GetTypeId(), c.managedId);
        EXPECT_EQ(c.managed->GetFlags(), c.flags);
        EXPECT_STREQ(group->GetDataDirectory(), c.directory);
        EXPECT_STREQ(group->GetFileExtension(), c.extension);
        EXPECT_FALSE(group->IsManagedTypeExternal());
        cObject* object = group->CreateObject(c.managed, cGUID(3, 4), &pool, false, false);
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(object->IsExactlyA(c.managed));
        delete group;
    }
    EXPECT_EQ(pool.GetAllocator()->GetUsedSize(), 0u);
}

// A group's record whose listed object carries data claiming more than the record holds fails the
// group alone: the file is left at the group's end, where the factory reads its next record.
TEST(gcGameGroups, AGroupWhoseObjectDataRunsPastItsRecordLeavesTheFileAtItsEnd)
{
    snowtools::DiscFolder disc("gc_groups");
    ASSERT_TRUE(disc.Mount());
    snowtools::ChunkFileWriter w;
    w.BeginFile();
    // Where the group's record begins, just after what BeginFile wrote. It is compared below with
    // the file's place once the outer block is open.
    const std::size_t start = w.Position();
    const std::size_t lead = snowtools::WriteGroupWithObjectData(w);
    // The end of the group's record. The zero word written next gives the file something beyond
    // the record, so stopping at the record's end differs from running to the end of the file.
    const std::size_t next = w.Position();
    w.U32(0);
    w.EndFile();
    // The size is patched last because the file's full length is known only now. That length
    // counts the bytes before the record as well, so it is more than the record can hold.
    w.PatchU32(lead + 4, static_cast<uint32_t>(w.Position()));

    cDynamicMemPool pool("String table group", 0x8000, 0);
    auto* group = static_cast<cGroup*>(gcStringTableGroup::GetNewFunc()(&pool, nullptr));
    ASSERT_NE(group, nullptr);
    cFile file;
    ASSERT_TRUE(disc.Open(w, &file));
    {
        // The block reader lives in a scope of its own, so it is destroyed before the file it
        // refers to is closed.
        cReadBlock outer(file, 1);
        ASSERT_EQ(file.GetCurrentPos(), start);
        // Both results matter: the read reports failure, and the file has still moved to the end
        // of the record.
        EXPECT_FALSE(group->Read(file, &pool));
        EXPECT_EQ(file.GetCurrentPos(), next);
        outer.Skip();
    }
    file.Close(true);
    delete group;
    EXPECT_EQ(pool.GetAllocator()->GetUsedSize(), 0u);
}

// A group's record is a block around the core list's block. Whatever the list's block leaves behind
// (words of a later layout after its end mark), the group ends at its own block's end, so the records
// after it are read where they begin.
class gcGameGroupsReadTest : public GameCoreTest
{
};

TEST_F(gcGameGroupsReadTest, AGroupRecordEndsAtItsOwnBlockEnd)
{
    constexpr uint32_t kMarker = 0x600DF00Du;
    snowtools::ChunkFileWriter w;
    w.BeginFile();
    w.BeginBlock(1);
    w.BeginBlock(2);
    // The list's end mark straight away: the group has no objects to read.
    w.Bool(false);
    w.EndBlock();
    // This word lies inside the group's block but after the list's block. A read that stopped at
    // the end of the list would take 0xA5A5A5A5 for the marker below.
    w.U32(0xA5A5A5A5u);
    w.EndBlock();
    w.U32(kMarker);
    w.EndFile();
    ASSERT_TRUE(Put("Groups/group.dat", w));

    // The group is a local without an owner, and the read gets no pool. The record lists no
    // objects, so none has to be allocated.
    gcFunctionGroup group(nullptr);
    cFile file;
    ASSERT_TRUE(file.Open("/Groups/group.dat"));
    {
        cReadBlock outer(file, 1);
        EXPECT_TRUE(group.Read(file, nullptr));
        unsigned int marker = 0;
        file.Read(marker);
        EXPECT_EQ(marker, kMarker) << "the group's read is out of step";
        outer.Skip();
    }
    file.Close(true);
}
