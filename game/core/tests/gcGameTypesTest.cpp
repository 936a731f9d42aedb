/*
 * Checks the game's class and message type tables against the records registered from them. Most
 * tests walk the rows of gcGameTypes, look up the record with cType::FromId or nwMsgType::FromId
 * and compare it with the row or with lists written out by hand, so a changed row has to be
 * changed here too. A fixture also writes nested object records to a file and creates objects from
 * them, checking that the reader stays in step. The last part checks static objects, using start
 * values that a global test environment saves before the first test can change them.
 */
#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cGroup.h"
#include "core/objects/cObject.h"
#include "engine/platform/audio/eSoundData.h"
#include "game/core/gcConfig.h"
#include "game/core/gcConfiguration.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameGroups.h"
#include "game/core/gcGameStaticInit.h"
#include "net/messages/nwMsg.h"
#include "game/core/gcGameTypes.h"
#include "game/core/gcMap.h"
#include "game/core/tests/GameCoreFixture.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/players/gcPlayer.h"
#include "game/script/core/gcValNumber.h"
#include "game/ui/managers/gcUI.h"
#include "game/ui/widgets/gcUIWidget.h"
#include "net/gcNetGame.h"
#include "net/messages/nwMsgType.h"

#include <cstring>
#include <map>
#include <set>
#include <string>

namespace {

// EXPECT_STREQ treats a null pointer and an empty string as different. Mapping null to "" lets a
// record and its parent agree when one holds null and the other an empty text.
const char* OrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

// The classes registered with no creation function, whatever their class gives.
const std::set<unsigned int> kAbstractIds = {300, 106, 173, 305, 368, 577, 154, 260, 469, 107, 108, 109, 369,
                                             179, 132, 343, 591, 153, 185, 184, 187, 186, 429, 428, 572, 571};

// The action classes registered with flag 128 themselves (the value classes inherit it).
const std::set<unsigned int> kFlag128Actions = {328, 281, 329, 193, 268, 335, 192, 267,
                                                115, 625, 249, 331, 413, 201, 694, 231};

// Walks up the parent chain beginning with the type itself, so a class counts as derived from its
// own id. The count of value classes below relies on that to include class 108. A null type gives
// false.
bool DerivesFrom(const cType* type, unsigned int id)
{
    for (; type != nullptr; type = type->GetParentType()) {
        if (type->GetTypeId() == id) {
            return true;
        }
    }
    return false;
}

} // namespace

TEST(gcGameTypes, TheTableHas389ClassesWithUniqueIdsUnderTheirParents)
{
    // How many classes each parent has.
    const std::map<unsigned int, int> kChildren = {
        {1, 35},  {2, 8},   {3, 20},  {5, 4},   {4, 19},   {391, 3}, {173, 5}, {300, 18}, {368, 14}, {369, 7},
        {179, 2}, {217, 2}, {57, 1},  {577, 6}, {512, 4},  {132, 2}, {23, 1},  {34, 1},   {513, 1},  {133, 1},
        {38, 1},  {184, 3}, {185, 3}, {106, 2}, {107, 96}, {591, 3}, {343, 2}, {108, 61}, {154, 5},  {153, 5},
        {160, 5}, {469, 5}, {305, 2}, {260, 2}, {261, 2},  {186, 2}, {187, 2}, {428, 1},  {429, 1},  {109, 32},
    };
    std::set<unsigned int> ids;
    std::map<unsigned int, int> children;
    for (int i = 0; i < gcGameTypes::kNumTypes; ++i) {
        const gcGameTypeRow& row = gcGameTypes::GetRows()[i];
        EXPECT_TRUE(ids.insert(row.id).second) << "id " << row.id << " twice";
        // Indexing creates a missing entry as 0 before adding, so a parent gets its entry with its
        // first child.
        ++children[row.parentId];
        // Compares addresses: the lookup must return the row inside the table, not an equal copy.
        EXPECT_EQ(gcGameTypes::GetRow(row.id), &row);
    }
    EXPECT_EQ(ids.size(), 389u);
    // Map equality compares parents as well as counts, so a parent found in just one of the two
    // maps fails. The expected counts add up to the 389 classes.
    EXPECT_EQ(children, kChildren);
    EXPECT_EQ(gcGameTypes::GetRow(58), nullptr) << "an engine class";
    EXPECT_EQ(gcGameTypes::GetRow(749), nullptr);
    EXPECT_EQ(gcGameTypes::GetRow(100000), nullptr);
}

TEST(gcGameTypes, EveryRecordHasItsRowsParentAndInheritsWhatItsRowLeavesOpen)
{
    for (int i = 0; i < gcGameTypes::kNumTypes; ++i) {
        const gcGameTypeRow& row = gcGameTypes::GetRows()[i];
        SCOPED_TRACE(row.className);
        const cType* record = cType::FromId(row.id);
        // Asserted, not expected, because the lines below dereference the record.
        ASSERT_NE(record, nullptr) << "registered before main";
        EXPECT_EQ(record, gcGameTypes::GetRecord(i));
        EXPECT_EQ(record->GetName(), nullptr);
        const cType* parent = record->GetParentType();
        ASSERT_NE(parent, nullptr);
        EXPECT_EQ(parent->GetTypeId(), row.parentId);
        // A null directory in the row means the parent's is taken, which may itself be null. The
        // extension follows the same rule.
        EXPECT_STREQ(OrEmpty(record->GetDataDirectory()),
                     OrEmpty(row.dataDirectory != nullptr ? row.dataDirectory : parent->GetDataDirectory()));
        EXPECT_STREQ(OrEmpty(record->GetFileExtension()),
                     OrEmpty(row.fileExtension != nullptr ? row.fileExtension : parent->GetFileExtension()));
        // Flags of 0 mean "not given", so a row cannot use 0 to clear flags that its parent has.
        EXPECT_EQ(record->GetFlags(), row.flags != 0 ? row.flags : parent->GetFlags());
    }
}

TEST(gcGameTypes, ManagedClassesHaveTheirDirectoriesExtensionsAndFlags)
{
    struct Managed
    {
        unsigned int id;
        unsigned int parent;
        const char* directory;
        const char* extension;
        unsigned int flags;
        unsigned int group; // 0: none
    };
    const Managed kManaged[] = {
        {100, 5, "Games", "gam", 1, 0},
        {101, 179, "Maps", "map", 1, 0},
        {102, 179, "Regions", "rgn", 1, 0},
        {103, 3, "StaticInstances", "sti", 0, 104},
        {116, 3, "Functions", "fn", 5, 117},
        {121, 3, "Variables", "kv", 4, 122},
        {123, 3, "Constants", "k", 5, 124},
        {129, 3, "Dialogs", "dlg", 5, 139},
        {140, 3, "Entities", "ent", 0, 141},
        {142, 3, "EntityTemplates", "et", 5, 143},
        {155, 3, "Triggers", "trg", 0, 156},
        {171, 3, "Enumerations", "enu", 5, 172},
        {182, 3, "StateMachines", "sm", 5, 183},
        {221, 3, "Timers", "tim", 4, 222},
        {284, 3, "StringTables", "stb", 5, 136},
        {354, 38, "VoiceOvers", "vo", 1, 0},
        {355, 3, "Cinematics", "cin", 0, 360},
        {357, 3, "External Variables", "ekv", 1, 359},
        {363, 5, "Cinematics", "cin", 1, 0},
        {399, 5, "LoadingScreens", "ls", 1, 0},
        {406, 3, "CustomAnimations", "can", 5, 407},
        {440, 3, "Configurations", "cfg", 1, 0},
        {461, 3, "CustomAttacks", "cat", 5, 462},
        {521, 3, "Cinematics", "ecn", 1, 522},
        {534, 3, "TableTemplates", "tt", 5, 535},
        {544, 3, "RoomInstances", "rmi", 2, 545},
    };
    // The rows below with flags 0 (103, 140, 155 and 355) all have parent 3, which is cObject, so
    // its flags are the ones they must show.
    const cType* objectFlags = cObject::Type();
    for (const Managed& m : kManaged) {
        SCOPED_TRACE(m.id);
        const cType* record = cType::FromId(m.id);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->GetParentType()->GetTypeId(), m.parent);
        EXPECT_STREQ(record->GetDataDirectory(), m.directory);
        EXPECT_STREQ(record->GetFileExtension(), m.extension);
        // Flags 0 take the parent's (cObject's have none of the bits the table gives).
        EXPECT_EQ(record->GetFlags(), m.flags != 0 ? m.flags : objectFlags->GetFlags());
        if (m.group != 0) {
            const cType* group = cType::FromId(m.group);
            ASSERT_NE(group, nullptr);
            // A group sits directly under cGroup and carries flag 8. It has no directory in its
            // own record; the instance made below reports the one of the class it manages.
            EXPECT_EQ(group->GetParentType(), cGroup::Type());
            EXPECT_EQ(group->GetFlags(), 8u);
            EXPECT_EQ(group->GetDataDirectory(), nullptr);
            // The group manages its class.
            cGroup* instance = static_cast<cGroup*>(group->GetNewFunc()(nullptr, nullptr));
            ASSERT_NE(instance, nullptr);
            EXPECT_EQ(instance->GetManagedType(), record);
            EXPECT_STREQ(instance->GetDataDirectory(), m.directory);
            EXPECT_STREQ(instance->GetFileExtension(), m.extension);
            // Bit 1 of the managed class's flags decides this: 116 has 5, which is 4 + 1, and is
            // external, while 121 with 4 and 544 with 2 are not.
            EXPECT_EQ(instance->IsManagedTypeExternal(), (m.flags & 1) != 0);
            // The instance was made only for these checks and belongs to the test.
            delete instance;
        }
    }
    // Classes without a directory of their own take their parent's.
    const cType* surface = cType::FromId(126);
    EXPECT_STREQ(surface->GetDataDirectory(), "Surfaces");
    EXPECT_STREQ(surface->GetFileExtension(), "srf");
    EXPECT_EQ(surface->GetFlags(), 5u);
    EXPECT_EQ(cType::FromId(354)->GetParentType(), eSoundData::Type());
}

TEST(gcGameTypes, ValueClassesInheritFlag128AndGroupsCarry8)
{
    int values = 0;
    for (int i = 0; i < gcGameTypes::kNumTypes; ++i) {
        const cType* record = cType::FromId(gcGameTypes::GetRows()[i].id);
        const unsigned int id = record->GetTypeId();
        SCOPED_TRACE(id);
        const bool value = DerivesFrom(record, 108);
        values += value ? 1 : 0;
        // Flag 128 is expected from two sources: a place under class 108, or a listing among the
        // actions that set it themselves.
        const bool expect128 = value || kFlag128Actions.count(id) != 0;
        // Compares the whole flag word in both directions, so a class with 128 plus another bit
        // fails, and so does an unlisted class that has 128.
        EXPECT_EQ(record->GetFlags() == 128u, expect128);
        if (record->GetParentType() == cGroup::Type()) {
            EXPECT_EQ(record->GetFlags(), 8u);
        }
    }
    // gcValue, its 61 children, gcLValue's 32.
    EXPECT_EQ(values, 1 + 61 + 32);
    EXPECT_EQ(cType::FromId(157)->GetFlags(), 128u) << "a value under gcLValue";
    EXPECT_EQ(cType::FromId(245)->GetFlags(), 0u) << "an action without the flag";
    EXPECT_EQ(cType::FromId(121)->GetFlags(), 4u);
    EXPECT_EQ(cType::FromId(221)->GetFlags(), 4u);
    EXPECT_EQ(cType::FromId(544)->GetFlags(), 2u);
}

TEST(gcGameTypes, TheAbstractClassesNeverGetACreationFunction)
{
    int abstract = 0;
    for (int i = 0; i < gcGameTypes::kNumTypes; ++i) {
        const gcGameTypeRow& row = gcGameTypes::GetRows()[i];
        SCOPED_TRACE(row.className);
        // Checked both ways: a listed class must be marked abstract and an unlisted one must not.
        EXPECT_EQ(row.bAbstract, kAbstractIds.count(row.id) != 0);
        if (row.bAbstract) {
            ++abstract;
            EXPECT_EQ(cType::FromId(row.id)->GetNewFunc(), nullptr);
        }
    }
    // Equals the size of the hand-written list, so an id listed there without a row in the table
    // would also show up here.
    EXPECT_EQ(abstract, 26);
}

TEST(gcGameTypes, RegisteringAgainChangesNothing)
{
    // Holds the record pointers from before the second registration. Comparing pointers proves
    // that no record was replaced, which matters because other code may have kept them.
    const cType* before[gcGameTypes::kNumTypes];
    for (int i = 0; i < gcGameTypes::kNumTypes; ++i) {
        before[i] = cType::FromId(gcGameTypes::GetRows()[i].id);
    }
    gcGameStaticInit();
    gcGameTypes::RegisterAll();
    for (int i = 0; i < gcGameTypes::kNumTypes; ++i) {
        EXPECT_EQ(cType::FromId(gcGameTypes::GetRows()[i].id), before[i]);
    }
    // Whatever the new arguments, the first record stays as it was.
    const cType* record = cType::InitializeType(nullptr, nullptr, 440, cBase::Type(), nullptr, "Elsewhere", "x", 0x40);
    // The id alone finds the record. Parent, directory, extension and flags passed above all
    // differ from the registered ones and are ignored.
    EXPECT_EQ(record, cType::FromId(440));
    EXPECT_EQ(record->GetParentType(), cObject::Type());
    EXPECT_STREQ(record->GetDataDirectory(), "Configurations");
    EXPECT_STREQ(record->GetFileExtension(), "cfg");
    EXPECT_EQ(record->GetFlags(), 1u);
    EXPECT_EQ(record->GetNewFunc(), &gcConfiguration::New);
}

TEST(gcGameTypes, ClassesAndTheirRowsGiveOneRecord)
{
    // A script class registers itself with its own type members, a game-core class through its row.
    EXPECT_EQ(gcValNumber::Type(), cType::FromId(114));
    EXPECT_EQ(gcValNumber::Type()->GetNewFunc(), &gcValNumber::New);
    EXPECT_EQ(gcConfiguration::Type(), cType::FromId(440));
    EXPECT_EQ(gcConstantGroup::Type(), cType::FromId(124));
    // Reaches the record by number through the template, and the next line through Register; both
    // must give the same pointer as the lookup.
    EXPECT_EQ(gcGameTypeRecord<123>::Type(), cType::FromId(123));
    EXPECT_EQ(gcGameTypes::Register(123), cType::FromId(123));
    EXPECT_EQ(gcGameTypes::Register(58), nullptr) << "not a game class";
}

// Runs the creation path on real file data. Create returns an object that the caller must delete
// before its pool goes, or null when the class has no creation function.
class gcGameTypesFileTest : public GameCoreTest
{
protected:
    // Writes a nested object record of id (with an empty block of version 1) followed by a marker,
    // and creates the object from it; checks that the file stays in step.
    cBase* Create(int id, cMemPool* pool)
    {
        // Layout, from outside in: the file, a block of version 1, and inside it the object record
        // followed by the marker. The reader below opens the same levels in the same order.
        snowtools::ChunkFileWriter w;
        w.BeginFile();
        w.BeginBlock(1);
        w.BeginObject(id, 1);
        w.EndBlock();
        w.U32(0x600DF00Du);
        w.EndBlock();
        w.EndFile();
        EXPECT_TRUE(Put("Nested/object.dat", w));
        cFile file;
        cBase* object = nullptr;
        EXPECT_TRUE(file.Open("/Nested/object.dat"));
        {
            cReadBlock outer(file, 1);
            cReadBlock block(file, 1);
            // Takes the record's id from the file and builds the object in the given pool. The
            // pointer stays null for a class that cannot be created.
            block.CreateBase(pool, nullptr, object);
            // A class that cannot be created has its data skipped; a created one reads it.
            if (object != nullptr) {
                // A created object leaves its data block unread here, so the test steps over it.
                // Without this the marker read below would hit the object's data.
                cReadBlock data(file, 1);
                data.Skip();
            }
            unsigned int marker = 0;
            // Read in both cases, so creating and skipping must each end at the same position.
            block.Read(marker);
            EXPECT_EQ(marker, 0x600DF00Du) << "out of step after id " << id;
        }
        file.Close(true);
        return object;
    }
};

TEST_F(gcGameTypesFileTest, ANestedRecordOfEachBuiltClassCreatesIt)
{
    // The classes built so far; a class built later joins them.
    const std::set<unsigned int> kBuilt = {105, 110, 111, 112, 114, 137, 252, 399, 440, 653, 104, 117, 122, 124,
                                           139, 141, 143, 156, 172, 183, 222, 136, 360, 359, 407, 462, 522, 535,
                                           545, 116, 121, 123, 170, 171, 174, 175, 357, 221, 155, 544, 103, 126,
                                           100, 101, 301, 421, 705, 118, 120, 208, 214, 215, 465, 278, 339, 422,
                                           166, 176, 177, 377, 419, 354, 355, 356, 361, 521, 306, 518, 190,
                                           129, 133,
                                           135, 284, 493, 379, 234,
                                           362, 338, 249, 479, 480, 523, 678};
    // Objects are deleted before the next one is made, so the pool holds one at a time.
    cDynamicMemPool pool("Nested", 0x40000, 0);
    std::set<unsigned int> creatable;
    for (int i = 0; i < gcGameTypes::kNumTypes; ++i) {
        const cType* record = cType::FromId(gcGameTypes::GetRows()[i].id);
        // Classes with no creation function are left out here; two of them are covered by the next
        // test.
        if (record->GetNewFunc() == nullptr) {
            continue;
        }
        SCOPED_TRACE(gcGameTypes::GetRows()[i].className);
        creatable.insert(record->GetTypeId());
        cBase* object = Create(static_cast<int>(record->GetTypeId()), &pool);
        ASSERT_NE(object, nullptr);
        // Asks for the exact class: an object of a parent class, made by a wrong creation
        // function, would not do.
        EXPECT_TRUE(object->IsExactlyA(record));
        EXPECT_EQ(cMemPool::GetPoolFromPtr(object), &pool);
        delete object;
    }
    // The list is a lower bound. More classes may be creatable, but a listed one that stops being
    // so fails here with its id.
    for (unsigned int id : kBuilt) {
        EXPECT_EQ(creatable.count(id), 1u) << id;
    }
    // Id 440 was among the classes created and deleted above, and no instance pointer may remain
    // afterwards.
    EXPECT_EQ(gcConfiguration::s_pInstance, nullptr);
}

TEST_F(gcGameTypesFileTest, DataNamingAClassNotBuiltYetIsSkipped)
{
    cDynamicMemPool pool("Nested", 0x4000, 0);
    // Both ids are in the abstract list, so their records exist but have no creation function.
    // Create still checks the marker, which shows that the data was passed over.
    for (int id : {132, 300}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Create(id, &pool), nullptr);
    }
}

TEST(gcGameTypes, TheGameMessageTypesAreRegisteredAndTheFirstRegistrationWins)
{
    std::set<int> ids;
    for (int i = 0; i < gcGameTypes::kNumMessageTypes; ++i) {
        const gcGameMessageRow& row = gcGameTypes::GetMessageRows()[i];
        SCOPED_TRACE(row.className);
        EXPECT_TRUE(ids.insert(row.id).second);
        const nwMsgType* type = nwMsgType::FromId(row.id);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type, gcGameTypes::GetMessageType(i));
        EXPECT_EQ(type->GetId(), row.id);
        EXPECT_EQ(type->GetFlag(), row.flag);
        EXPECT_STREQ(type->GetName(), row.className);
        // A grown class builds itself in a receiving buffer under its own id.
        EXPECT_EQ(type->GetNewFunc(), row.newFunc);
        // Rows may have no creation function. Where there is one, the message is built in the
        // local buffer, so nothing is deleted and the pointer must not outlive this block.
        if (row.newFunc != nullptr) {
            nwMsgBuffer buffer;
            const nwMsg* msg = row.newFunc(buffer);
            ASSERT_NE(msg, nullptr);
            EXPECT_EQ(msg->GetTypeId(), row.id);
            EXPECT_EQ(&msg->GetType(), type);
        }
    }
    // Ids 5 to 35 are 31 numbers, and the five unused ones leave 26.
    EXPECT_EQ(ids.size(), 26u);
    // Ids 5 to 35 without 18, 21, 28, 32 and 33; flags 1 on spawns, entity states and acknowledgements.
    for (int id = 5; id <= 35; ++id) {
        const bool unused = id == 18 || id == 21 || id == 28 || id == 32 || id == 33;
        EXPECT_EQ(ids.count(id) == 0, unused) << id;
    }
    for (int id : {6, 7, 8, 17, 23}) {
        EXPECT_EQ(nwMsgType::FromId(id)->GetFlag(), 1u) << id;
    }
    // Who may send each: the host alone names maps, regions, cinematics, movies, the seed and every state of
    // the game, its maps, regions and players; a client alone asks for a player and acknowledges player state.
    for (int i = 0; i < gcGameTypes::kNumMessageTypes; ++i) {
        // This loop compares the types with the table; the next one compares them with lists kept
        // apart from it, so a wrong sender in a row is caught too.
        const gcGameMessageRow& row = gcGameTypes::GetMessageRows()[i];
        EXPECT_EQ(nwMsgType::FromId(row.id)->GetSender(), row.sender) << row.className;
    }
    const std::set<int> fromServer = {5, 9, 11, 12, 14, 15, 16, 19, 20, 27, 29, 31, 34, 35};
    const std::set<int> fromClient = {8, 10};
    for (int id : ids) {
        // An id in neither list must allow both directions. With 14 for the host and 2 for the
        // client, that leaves 10 of the 26.
        const nwMsgType::nwSender expected = fromServer.count(id) != 0   ? nwMsgType::kFromServer
                                             : fromClient.count(id) != 0 ? nwMsgType::kFromClient
                                                                         : nwMsgType::kFromEither;
        EXPECT_EQ(nwMsgType::FromId(id)->GetSender(), expected) << id;
    }
    // Id 10 is already taken, so the call returns the first type and drops the new name and flag.
    nwMsgType* again = nwMsgType::InitializeType(10, 1, "Other", nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again->GetName(), "gcMsgRequestPlayerId");
    EXPECT_EQ(again->GetFlag(), 0u);
    // An id outside the accepted range gives null and leaves nothing behind, as the lookup after
    // it shows.
    EXPECT_EQ(nwMsgType::InitializeType(64, 0, "Outside", nullptr), nullptr);
    EXPECT_EQ(nwMsgType::FromId(64), nullptr);
    EXPECT_EQ(nwMsgType::FromId(0), nullptr);
}

namespace {
// The statics as the program starts, taken before any test runs: tests that run the game change them.
struct StartState : ::testing::Environment
{
    // Google Test calls this once before the first test, whatever order or filter is used.
    void SetUp() override
    {
        s_gamePoolSize = gcGame::s_gamePool.GetAllocator()->GetActualSize();
        s_updateTimeScaled = static_cast<int>(gcConfig::s_updateTimeScaled);
    }
    // Starts at 1, and the next one at -1, because the tests expect 0: if SetUp never ran, the
    // checks would fail and not pass by accident.
    static inline std::size_t s_gamePoolSize = 1;
    static inline int s_updateTimeScaled = -1;
};
// Initializing this static registers the environment before the tests run. Google Test takes
// ownership of the object, so it is not deleted here.
[[maybe_unused]] ::testing::Environment* const s_startState = ::testing::AddGlobalTestEnvironment(new StartState);
} // namespace

TEST(gcGameTypes, TheStaticObjectsExistBeforeMain)
{
    // The game's pool: in the pool list, with no memory yet.
    bool found = false;
    cMemPool* pool = cMemPool::s_pPoolList;
    // The pool list is a ring. Testing at the end of the loop lets the head be visited once;
    // testing first would stop at once, as the walk starts there.
    do {
        found = found || pool == &gcGame::s_gamePool;
        pool = pool->GetNext();
    } while (pool != cMemPool::s_pPoolList);
    EXPECT_TRUE(found);
    EXPECT_STREQ(gcGame::s_gamePool.GetName(), "Game");
    // Uses the saved value, since a test that runs the game may have given the pool memory by now.
    EXPECT_EQ(StartState::s_gamePoolSize, 0u);
    EXPECT_EQ(StartState::s_updateTimeScaled, 0);
    for (const cGUID& guid : gcMap::s_initialRegionsToLoad) {
        EXPECT_EQ(guid, cGUID());
    }
    for (const gcMap::cObjectLoad& load : gcMap::s_objectsToLoad) {
        EXPECT_EQ(load.pManagedType, nullptr);
        EXPECT_EQ(load.pObject, nullptr);
        EXPECT_EQ(load.nVisitMask, 0u);
    }
    EXPECT_EQ(gcNetGame::s_hClientConnection, 0u);
    EXPECT_EQ(gcUI::s_fullscreenUI.GetOwner(), nullptr);
    EXPECT_EQ(gcUI::s_fullscreenUI.GetFlags(), 0u);
    EXPECT_EQ(gcUIWidget::s_extraCellPadLeftTop.x, 0.0f);
    EXPECT_EQ(gcUIWidget::s_extraCellPadRightBottom.y, 0.0f);
    ASSERT_NE(s_gcpDoReturnType, nullptr);
    EXPECT_EQ(s_gcpDoReturnType, cType::FromId(119));
    // The entities' two message streams, each over one half of the buffer, without a CRC.
    EXPECT_EQ(gcEntity::s_msgQueueStream1.GetBuffer(), gcEntity::s_msgQueueBuffer);
    // The first stream covers bytes 0 to 8191 and this one starts at 8192, so the two meet without
    // overlapping.
    EXPECT_EQ(gcEntity::s_msgQueueStream2.GetBuffer(), gcEntity::s_msgQueueBuffer + 8192);
    EXPECT_EQ(gcEntity::s_msgQueueStream1.GetCapacity(), 8192);
    EXPECT_EQ(gcEntity::s_msgQueueStream2.GetCapacity(), 8192);
    EXPECT_EQ(gcEntity::s_msgQueueStream1.GetPosition(), 0);
    EXPECT_FALSE(gcEntity::s_msgQueueStream2.IsCRCEnabled());
    // The number of entries comes from the array type, so this holds whatever the entries contain.
    EXPECT_EQ(sizeof(s_playerList) / sizeof(s_playerList[0]), 8u);
}
