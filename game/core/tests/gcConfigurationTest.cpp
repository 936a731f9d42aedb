/*
 * These tests build configuration roots, feed them files written on the spot and check which
 * objects and values are left. A root has four child slots (core, engine, network, game), and the
 * same children are also reached through static instance pointers, so most root tests check both
 * views after each step. The two fixtures write chunk files through the test file system and read
 * them back inside an outer block. That shows where a read left the file as well as what it
 * stored. The static pointers, the update time and its scale are shared by the whole process, so
 * tests delete their roots or put values back.
 */
#include "core/files/cFile.h"
#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cConfigWii.h"
#include "core/objects/cManager.h"
#include "core/objects/cPlatform.h"
#include "core/objects/eConfigBase.h"
#include "game/core/gcConfig.h"
#include "game/core/gcConfiguration.h"
#include "game/core/gcGame.h"
#include "game/core/gcMap.h"
#include "game/core/gcLightingConfig.h"
#include "game/core/tests/GameCoreFixture.h"
#include "net/network/nwConfigBase.h"
#include "tools/testsupport/NetworkConfigWriter.h"

using gctest::RootFile;

namespace {

// Every live configuration record names a child of root.
void ExpectLiveChildrenOf(const gcConfiguration* root)
{
    // A failed ASSERT returns from this helper alone, not from the calling test. It is here so
    // that the GetChild calls below do not run on a null root.
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(gcConfiguration::s_pInstance, root);
    EXPECT_EQ(static_cast<cBase*>(cConfigBase::s_pInstance), root->GetChild(gcConfiguration::kCore));
    EXPECT_EQ(static_cast<cBase*>(eConfigBase::s_pInstance), root->GetChild(gcConfiguration::kEngine));
    EXPECT_EQ(static_cast<cBase*>(nwConfigBase::s_pInstance), root->GetChild(gcConfiguration::kNetwork));
    EXPECT_EQ(static_cast<cBase*>(gcConfig::s_pInstance), root->GetChild(gcConfiguration::kGame));
}

// Children of exactly the expected classes, owned by root, in root's pool.
void ExpectChildren(const gcConfiguration* root)
{
    // Type ids in slot order: 658 core, 651 engine, 652 network, 653 game. A change to the slot
    // order must be repeated here.
    const unsigned int kIds[] = {658, 651, 652, 653};
    for (int i = 0; i < gcConfiguration::kNumChildren; ++i) {
        SCOPED_TRACE(i);
        const cBase* child = root->GetChild(i);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->GetType()->GetTypeId(), kIds[i]);
        EXPECT_EQ(child->GetOwner(), root);
        // The pool is looked up from the pointer itself, so a child that a read or reset made in
        // some other pool is caught even when its owner is right.
        EXPECT_EQ(cMemPool::GetPoolFromPtr(child), cMemPool::GetPoolFromPtr(root));
    }
}

} // namespace

// Fixture for tests of whole roots. The pool is a member and is destroyed with the fixture, so a
// test has to delete each root it made in the pool before it ends.
class gcConfigurationTest : public GameCoreTest
{
protected:
    // A root made as the creation function makes it, in a pool of the test's own.
    gcConfiguration* NewRoot() { return static_cast<gcConfiguration*>(gcConfiguration::New(&m_pool, nullptr)); }

    // Reads root from file at path (a root file written by the test), as Load does.
    bool ReadRoot(gcConfiguration* root, const snowtools::ChunkFileWriter& file, unsigned int* endCheck = nullptr)
    {
        // EXPECT is used because ASSERT macros return without a value and do not compile in a
        // function that returns bool. The same path is written again on each call, so a test can
        // read several files in turn.
        EXPECT_TRUE(Put("Roots/root.cfg", file));
        cFile in;
        if (!in.Open("/Roots/root.cfg")) {
            return false;
        }
        bool ok = false;
        {
            // The outer block is entered first, then the object header is consumed, and only then
            // does Read start, at the root's own block. The braces end the block reader's life
            // before the file is closed.
            cReadBlock outer(in, 1);
            cObject::cFileInfo info;
            cObject::ReadHeader(in, &info);
            ok = root->Read(in, &m_pool);
            // The position is taken before outer.Skip(), so it shows where Read itself stopped.
            // After the skip it would say nothing about Read.
            if (endCheck != nullptr) {
                *endCheck = in.GetCurrentPos();
            }
            outer.Skip();
        }
        in.Close(true);
        return ok;
    }

    // Separate from the global pool, so tests can tell from an object's pool whether it was made
    // where its root lives.
    cDynamicMemPool m_pool{"Configuration", 0x20000, 0};
};

TEST_F(gcConfigurationTest, NewBuildsTheWholeRootAndReplacesTheCurrentOne)
{
    gcConfiguration* first = NewRoot();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(first), &m_pool);
    EXPECT_STREQ(first->GetName().Get(), "gc");
    EXPECT_EQ(first->GetGUID(), cGUID(1, 1));
    EXPECT_EQ(first->GetOwner(), nullptr);
    ExpectChildren(first);
    ExpectLiveChildrenOf(first);
    // The children carry their defaults: the root is not loaded.
    EXPECT_STREQ(static_cast<cConfigBase*>(first->GetChild(0))->m_productName.c_str(), "Snowvale");

    // Made while the first root is still alive: the newer root takes over as current without the
    // older one being deleted first.
    gcConfiguration* second = NewRoot();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(gcConfiguration::s_pInstance, second);
    // Destroying a root that is no longer current leaves the current one.
    delete first;
    EXPECT_EQ(gcConfiguration::s_pInstance, second);
    delete second;
    // Deleting the current root clears its own pointer and those of all four children, so no
    // static pointer is left on freed memory.
    EXPECT_EQ(gcConfiguration::s_pInstance, nullptr);
    EXPECT_EQ(cConfigBase::s_pInstance, nullptr);
    EXPECT_EQ(eConfigBase::s_pInstance, nullptr);
    EXPECT_EQ(nwConfigBase::s_pInstance, nullptr);
    EXPECT_EQ(gcConfig::s_pInstance, nullptr);
}

TEST_F(gcConfigurationTest, NewFailsWithoutMemoryAndAChildThatCannotBeAllocatedStaysAbsent)
{
    // 64 bytes cannot hold the root itself, so New returns null and no current root is set.
    cStaticMemPool tiny("Tiny", 64, 0);
    EXPECT_EQ(gcConfiguration::New(&tiny, nullptr), nullptr);
    EXPECT_EQ(gcConfiguration::s_pInstance, nullptr);

    // Room for the root and not for every child.
    cStaticMemPool small("Small", sizeof(gcConfiguration) + 256, 0);
    gcConfiguration* root = static_cast<gcConfiguration*>(gcConfiguration::New(&small, nullptr));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetChild(gcConfiguration::kCore), nullptr);
    delete root;
}

TEST_F(gcConfigurationTest, ReadTakesTheChildrenFromTheFileAndFillsEmptySlots)
{
    gcConfiguration* root = NewRoot();
    // The pointer is kept from before the read, so the later comparison proves that the same
    // object was filled and not a new one put in its place.
    cBase* core = root->GetChild(gcConfiguration::kCore);
    ASSERT_TRUE(ReadRoot(root, RootFile([](auto& w) { gctest::CoreRecord(w, "Frostvale"); })));
    // A record of the child's own class is read over the child.
    EXPECT_EQ(root->GetChild(gcConfiguration::kCore), core);
    EXPECT_STREQ(cConfigBase::s_pInstance->m_productName.c_str(), "Frostvale");
    EXPECT_TRUE(cConfigBase::s_pInstance->m_textLanguages[2]);
    ExpectChildren(root);
    ExpectLiveChildrenOf(root);
    delete root;
}

TEST_F(gcConfigurationTest, ReadReplacesAChildOfAnotherClassByOneOfTheExpectedClass)
{
    gcConfiguration* root = NewRoot();
    // The engine's slot names a core record, the game's an engine record.
    const auto engineRecord = [](snowtools::ChunkFileWriter& w) { gctest::EngineRecord(w, 5); };
    // RootFile takes its records in slot order. Here the core and network slots are empty, the
    // engine slot holds a core record and the game slot an engine record.
    ASSERT_TRUE(ReadRoot(root, RootFile(
                                   gctest::NoRecord, [](auto& w) { gctest::CoreRecord(w, "Elsewhere"); },
                                   gctest::NoRecord, engineRecord)));
    ExpectChildren(root);
    ExpectLiveChildrenOf(root);
    // What the misplaced records held went with them: the new children have their defaults.
    EXPECT_STREQ(cConfigBase::s_pInstance->m_productName.c_str(), "Snowvale");
    // The misplaced engine record said 5 channels. Finding the default 2 shows that the value did
    // not reach the engine child from the game's slot.
    EXPECT_EQ(eConfigBase::s_pInstance->m_musicChannels, 2);
    delete root;
}

TEST_F(gcConfigurationTest, ARecordOutsideASlotsFamilyIsNotMadeSoAGameInTheDataTakesNothingOver)
{
    // The game gets its own pool because the pool's owner is one of the things checked after the
    // read: a second game made from the data could have changed it.
    cStaticMemPool gamePool{"Game", 0x600000, 0};
    gcGame* game = static_cast<gcGame*>(gcGame::New(&gamePool, nullptr));
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(gcGame::s_pGame, game);
    gcConfiguration* root = NewRoot();
    // A game where the core record belongs, a map where the game's belongs.
    const auto gameRecord = [](snowtools::ChunkFileWriter& w) {
        w.BeginObject(static_cast<int32_t>(gcGame::Type()->GetTypeId()), 34);
        w.EndBlock();
    };
    const auto mapRecord = [](snowtools::ChunkFileWriter& w) {
        w.BeginObject(static_cast<int32_t>(gcMap::Type()->GetTypeId()), 1);
        w.EndBlock();
    };
    // The result of the read is left unchecked. The test is about the state afterwards: the
    // running game is still current, no map exists and all four slots hold their own classes.
    ReadRoot(root, RootFile(gameRecord, gctest::NoRecord, gctest::NoRecord, mapRecord));
    EXPECT_EQ(gcGame::s_pGame, game) << "the running game stays the current one";
    EXPECT_EQ(gcMap::Get(), nullptr);
    EXPECT_EQ(gamePool.GetOwner(), game);
    ExpectChildren(root);
    ExpectLiveChildrenOf(root);
    delete root;
    delete game;
}

TEST_F(gcConfigurationTest, ANestedRootInTheDataLeavesThisRootCurrent)
{
    gcConfiguration* root = NewRoot();
    // A whole root record placed in the core slot: a named object part, one core record and three
    // empty slots, which makes up the four slots a root block has. Making such an object could
    // have moved the static pointers to the nested root and its children.
    const auto nestedRoot = [](snowtools::ChunkFileWriter& w) {
        w.BeginObject(440, 1);
        gctest::ObjectPart(w, "nested");
        gctest::CoreRecord(w, "Nested");
        w.NoObject();
        w.NoObject();
        w.NoObject();
        w.EndBlock();
    };
    ASSERT_TRUE(ReadRoot(root, RootFile(nestedRoot)));
    ExpectChildren(root);
    ExpectLiveChildrenOf(root);
    delete root;
}

TEST_F(gcConfigurationTest, ARootBlockOfAnotherVersionIsSkippedAndFails)
{
    gcConfiguration* root = NewRoot();
    unsigned int end = 0;
    // The last argument is the version of the root's block: 2 here, where the readable files of
    // the other tests leave it at its default.
    const snowtools::ChunkFileWriter file =
        RootFile(gctest::NoRecord, gctest::NoRecord, gctest::NoRecord, gctest::NoRecord, 2);
    EXPECT_FALSE(ReadRoot(root, file, &end));
    // The file is past the root's block: what is left is the outer block's trailer and the end marker.
    EXPECT_EQ(end + 8, file.Data().size());
    ExpectChildren(root);
    delete root;
}

TEST_F(gcConfigurationTest, AChildThatFailsToReadFailsTheRead)
{
    gcConfiguration* root = NewRoot();
    const auto badCore = [](snowtools::ChunkFileWriter& w) {
        w.BeginObject(658, 7); // a version no reader takes
        w.EndBlock();
    };
    EXPECT_FALSE(ReadRoot(root, RootFile(badCore)));
    // The reset still runs: every slot holds a child of its class.
    ExpectChildren(root);
    delete root;
}

TEST_F(gcConfigurationTest, AChildThatFailsLeavesTheChildrenAfterItToBeRead)
{
    // A record of the slot's class in a version its reader does not take.
    const auto badRecord = [](unsigned int id, unsigned int version) {
        return [id, version](snowtools::ChunkFileWriter& w) {
            w.BeginObject(id, version);
            w.EndBlock();
        };
    };
    const auto coreRecord = [](snowtools::ChunkFileWriter& w) { gctest::CoreRecord(w, "Frostvale"); };
    // Thirteen languages announced where twelve are written: read on, the count would reach into the
    // engine's record.
    const auto overlongCore = [](snowtools::ChunkFileWriter& w) { gctest::CoreRecord(w, "Frostvale", 13); };
    // A core record whose block claims to end past the file: nothing of the root is left to read after it.
    const auto runawayCore = [](snowtools::ChunkFileWriter& w) {
        // The block's lead word follows the type id at the next multiple of 4; its end word comes next.
        const std::size_t lead = (w.Position() + 4 + 3) & ~static_cast<std::size_t>(3);
        gctest::CoreRecord(w, "Frostvale");
        // The patch comes after the record is written, since the end word has to exist before it
        // can be overwritten. The position was worked out beforehand because writing moves it on.
        w.PatchU32(lead + 4, 0x7FFFFFF0u);
    };
    const auto engineRecord = [](snowtools::ChunkFileWriter& w) { gctest::EngineRecord(w, 5); };
    const auto networkRecord = [](snowtools::ChunkFileWriter& w) {
        snowtools::NetworkConfigData d;
        d.port = 1234;
        snowtools::WriteNetworkConfig(w, d);
    };
    const auto gameRecord = [](snowtools::ChunkFileWriter& w) {
        // These are the default values except for the last one, the profile size, which is 2048
        // instead of 4096. That one value therefore shows whether the record was read.
        const int values[gcConfig::kNumValues] = {0x300000, 0x200000, 100,     0x60000, 0x60000, 30,      0x400000,
                                                  0xC00000, 100,      0x60000, 0x60000, 0x4000,  0x18000, 2048};
        w.BeginObject(653, 1);
        for (int value : values) {
            w.S32(value);
        }
        w.EndBlock();
    };
    const struct
    {
        const char* what;
        gctest::Record core;
        gctest::Record engine;
        // Product name expected afterwards: "Frostvale" if the core record was taken, the default
        // "Snowvale" if it failed.
        const char* product;
        bool laterRead; // whether the network and game records were read
        // Three values tell the outcomes apart: 5 comes from a record that was read, 7 is the
        // value set before the read and shows an untouched child, and 2 would be the default of a
        // newly made child.
        int musicChannels;
    } cases[] = {
        {"a core record of another version", badRecord(658, 7), engineRecord, "Snowvale", true, 5},
        {"a core record whose language count runs past its block", overlongCore, engineRecord, "Snowvale", true, 5},
        {"an engine record of another version", coreRecord, badRecord(651, 10), "Frostvale", true, 7},
        {"a core record that ends past the file", runawayCore, engineRecord, "Snowvale", false, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gcConfiguration* root = NewRoot();
        auto* game = static_cast<gcConfig*>(root->GetChild(gcConfiguration::kGame));
        // Set before the read, like the profile size of 123 below, so that a child left alone can
        // be told from one that was replaced or reset to its defaults.
        static_cast<eConfigBase*>(root->GetChild(gcConfiguration::kEngine))->m_musicChannels = 7;
        game->m_profileSize = 123;
        unsigned int end = 0;
        const snowtools::ChunkFileWriter file = RootFile(c.core, c.engine, networkRecord, gameRecord);
        EXPECT_FALSE(ReadRoot(root, file, &end));
        // The file stands after the root's block all the same.
        EXPECT_EQ(end + 8, file.Data().size());
        EXPECT_STREQ(cConfigBase::s_pInstance->m_productName.c_str(), c.product);
        EXPECT_EQ(eConfigBase::s_pInstance->m_musicChannels, c.musicChannels);
        // 9876 is the default port and 1234 the one in the record. After the runaway core record
        // the default is expected, since the network record was not reached.
        EXPECT_EQ(nwConfigBase::s_pInstance->m_nPort, c.laterRead ? 1234 : 9876);
        EXPECT_EQ(root->GetChild(gcConfiguration::kGame), game) << "a game record is read over its child";
        EXPECT_EQ(game->m_profileSize, c.laterRead ? 2048 : 123);
        ExpectChildren(root);
        ExpectLiveChildrenOf(root);
        delete root;
    }
}

TEST_F(gcConfigurationTest, LoadReadsThePlatformsRootFile)
{
    ASSERT_TRUE(Put(gctest::kRootPath, RootFile([](auto& w) { gctest::CoreRecord(w, "Loaded"); })));
    gcConfiguration* root = NewRoot();
    cStr path;
    root->GetRelativeFilename(&path);
    // The file name is built from the root's GUID: cGUID(1, 1) gives two groups of eight digits,
    // 00000001 and 00000001.
    EXPECT_STREQ(path.c_str(), "/Configurations/0000000100000001.cfg");
    EXPECT_TRUE(root->Load());
    EXPECT_STREQ(cConfigBase::s_pInstance->m_productName.c_str(), "Loaded");
    delete root;

    // Without the file the load fails and the defaults stay.
    root = NewRoot();
    // The file is removed after the new root is made and before Load, so Load has nothing to open
    // and the root still holds the defaults it was built with.
    ASSERT_TRUE(std::remove(m_disc.PathOf(gctest::kRootPath).c_str()) == 0);
    EXPECT_FALSE(root->Load());
    EXPECT_STREQ(cConfigBase::s_pInstance->m_productName.c_str(), "Snowvale");
    delete root;
}

TEST_F(gcConfigurationTest, ResetReplacesWrongAndMissingChildren)
{
    gcConfiguration* root = NewRoot();
    // RootFile without arguments writes four empty slots. The read still succeeds: an empty slot
    // is not an error, unlike a record that fails to read.
    ASSERT_TRUE(ReadRoot(root, RootFile()));
    // Every slot came empty from the file and was filled.
    ExpectChildren(root);
    ExpectLiveChildrenOf(root);
    delete root;
}

TEST_F(gcConfigurationTest, ACopyOwnsCopiesOfTheChildrenAndLeavesTheLiveRecords)
{
    gcConfiguration* source = NewRoot();
    static_cast<cConfigBase*>(source->GetChild(gcConfiguration::kCore))->m_productName.Set("Copied");
    static_cast<gcConfig*>(source->GetChild(gcConfiguration::kGame))->m_profileSize = 123;
    source->SetName("source");
    // Made after the source, so this root is the current one and the live records are its
    // children. The first part of the test depends on that order.
    gcConfiguration* copy = NewRoot();
    gcConfiguration* current = copy;
    copy->AssignCopy(source);
    EXPECT_STREQ(copy->GetName().Get(), "source");
    for (int i = 0; i < gcConfiguration::kNumChildren; ++i) {
        ASSERT_NE(copy->GetChild(i), nullptr);
        // The copy must be deep. If a child were shared, both roots would own it and the second
        // delete would hit freed memory.
        EXPECT_NE(copy->GetChild(i), source->GetChild(i));
        EXPECT_EQ(copy->GetChild(i)->GetOwner(), copy);
    }
    EXPECT_STREQ(static_cast<cConfigBase*>(copy->GetChild(0))->m_productName.c_str(), "Copied");
    EXPECT_EQ(static_cast<gcConfig*>(copy->GetChild(3))->m_profileSize, 123);
    // The copy was current; its new children are the live records.
    ExpectLiveChildrenOf(current);

    // Copying into a root that is not current leaves the live records alone.
    gcConfiguration* other = NewRoot();
    // Making the third root moved all the static pointers to it and its children. They are set
    // back to the copy by hand, so that the next AssignCopy runs on a root that is not current.
    gcConfiguration::s_pInstance = copy;
    cConfigBase::s_pInstance = static_cast<cConfigBase*>(copy->GetChild(0));
    eConfigBase::s_pInstance = static_cast<eConfigBase*>(copy->GetChild(1));
    nwConfigBase::s_pInstance = static_cast<nwConfigBase*>(copy->GetChild(2));
    gcConfig::s_pInstance = static_cast<gcConfig*>(copy->GetChild(3));
    other->AssignCopy(source);
    ExpectLiveChildrenOf(copy);
    // Deleting a copy leaves the source's children whole.
    delete other;
    delete copy;
    EXPECT_STREQ(static_cast<cConfigBase*>(source->GetChild(0))->m_productName.c_str(), "Copied");
    delete source;
    // A source of another class copies nothing.
    gcConfiguration* root = NewRoot();
    // A gcConfig is not a configuration root, so the copy is refused by class. The null source on
    // the next call is refused as well, and the name stays "gc".
    gcConfig config(nullptr);
    root->AssignCopy(&config);
    root->AssignCopy(nullptr);
    EXPECT_STREQ(root->GetName().Get(), "gc");
    delete root;
}

TEST(gcConfig, DefaultsAndPresetTable)
{
    gcConfig config(nullptr);
    EXPECT_EQ(gcConfig::s_pInstance, &config);
    EXPECT_EQ(config.m_gamePoolSize, 0x300000);
    EXPECT_EQ(config.m_profileSize, 4096);
    // Preset 0 is the full map pool. Preset 1 takes off two region slots: 0x400000 - 2 * 0x60000 =
    // 0x340000.
    const int kMap[] = {0x400000, 0x340000, 132180, 33555540};
    const int kVideo[] = {0xC00000, 0xC00000, 8192, 33554432};
    // The first two presets are 100 map audio units of 18432 bytes each, which gives 1843200.
    const int kAudio[] = {1843200, 1843200, 8192, 33554432};
    for (int i = 0; i < gcConfig::kNumPresets; ++i) {
        EXPECT_EQ(config.m_presets[i].mapSize, kMap[i]) << i;
        EXPECT_EQ(config.m_presets[i].mapVideoSize, kVideo[i]) << i;
        EXPECT_EQ(config.m_presets[i].mapAudioSize, kAudio[i]) << i;
    }
    // Region slots larger than half the map leave preset 1 no room rather than a negative size.
    config.m_regionSlotSize = 0x300000;
    // The presets are stored results, not computed on access, so they have to be recalculated
    // after a field changes. Here 0x400000 - 2 * 0x300000 is below zero and is held at 0.
    config.CalcPresetSizes();
    EXPECT_EQ(config.m_presets[1].mapSize, 0);
}

TEST(gcConfig, CopiesAll26ValuesFromAGameConfiguration)
{
    gcConfig source(nullptr);
    // The 14 plain fields in record order. Each gets 1000 plus its index, so a field copied to the
    // wrong place shows: the region slot size is index 9 and must arrive as 1009.
    int* fields[] = {&source.m_gamePoolSize,   &source.m_gameVideoSize,       &source.m_gameAudioUnits,
                     &source.m_loadingSize,    &source.m_loadingVideoSize,    &source.m_loadingAudioUnits,
                     &source.m_mapSize,        &source.m_mapVideoSize,        &source.m_mapAudioUnits,
                     &source.m_regionSlotSize, &source.m_dynamicInstanceSize, &source.m_gameCaptureSize,
                     &source.m_mapCaptureSize, &source.m_profileSize};
    for (int i = 0; i < 14; ++i) {
        *fields[i] = 1000 + i;
    }
    for (int i = 0; i < gcConfig::kNumPresets; ++i) {
        // Four presets of three sizes add 12 values to the 14 fields, 26 in all. The numbers do
        // not follow from the fields: preset 0 would come out with a map size of 1006, so finding
        // 0 proves that the presets are copied and not recalculated.
        source.m_presets[i] = {i, i + 10, i + 20};
    }
    gcConfig target(nullptr);
    target.AssignCopy(&source);
    EXPECT_EQ(target.m_gamePoolSize, 1000);
    EXPECT_EQ(target.m_profileSize, 1013);
    EXPECT_EQ(target.m_regionSlotSize, 1009);
    for (int i = 0; i < gcConfig::kNumPresets; ++i) {
        EXPECT_EQ(target.m_presets[i].mapSize, i);
        EXPECT_EQ(target.m_presets[i].mapAudioSize, i + 20);
    }
    // Another class copies nothing.
    gcLightingConfig lighting(nullptr);
    gcConfig untouched(nullptr);
    untouched.AssignCopy(&lighting);
    EXPECT_EQ(untouched.m_gamePoolSize, 0x300000);
}

TEST(gcLightingConfig, DefaultsAndCopy)
{
    // Made with neither pool nor owner, and New still has to return an object. The test owns it
    // and deletes it at the end.
    gcLightingConfig* lighting = static_cast<gcLightingConfig*>(gcLightingConfig::New(nullptr, nullptr));
    ASSERT_NE(lighting, nullptr);
    EXPECT_EQ(lighting->m_nSetting1, 8);
    EXPECT_EQ(lighting->m_fSetting2, 1.5f);
    EXPECT_EQ(lighting->m_nSetting3, 1);
    EXPECT_EQ(lighting->m_fSetting4, 2.0f);
    EXPECT_EQ(lighting->m_nSetting5, 5000);
    EXPECT_EQ(lighting->m_fSetting6, 1.0f);
    EXPECT_EQ(lighting->m_nSetting7, 0);
    gcLightingConfig source(nullptr);
    source.m_nSetting1 = 1;
    source.m_fSetting2 = 2.5f;
    source.m_nSetting7 = 7;
    lighting->AssignCopy(&source);
    EXPECT_EQ(lighting->m_nSetting1, 1);
    EXPECT_EQ(lighting->m_fSetting2, 2.5f);
    EXPECT_EQ(lighting->m_nSetting7, 7);
    delete lighting;
}

namespace {

// The fourteen values of a game configuration record, in data order.
struct ConfigValues
{
    int v[gcConfig::kNumValues];
};

// Must match the defaults the gcConfig constructor sets, because tests compare an untouched object
// with this table. Cases refer to entries by index: 0 is the game pool, 9 the region slot, 13 the
// profile size.
constexpr ConfigValues kDefaults = {{0x300000, 0x200000, 100, 0x60000, 0x60000, 30, 0x400000, 0xC00000, 100, 0x60000,
                                     0x60000, 0x4000, 0x18000, 4096}};

// Lists the fields in the order a record stores them. The order has to agree with kDefaults and
// with what ConfigBlock writes, since the values are compared by index.
ConfigValues ValuesOf(const gcConfig& config)
{
    return {{config.m_gamePoolSize, config.m_gameVideoSize, config.m_gameAudioUnits, config.m_loadingSize,
             config.m_loadingVideoSize, config.m_loadingAudioUnits, config.m_mapSize, config.m_mapVideoSize,
             config.m_mapAudioUnits, config.m_regionSlotSize, config.m_dynamicInstanceSize, config.m_gameCaptureSize,
             config.m_mapCaptureSize, config.m_profileSize}};
}

void ExpectValues(const gcConfig& config, const ConfigValues& expected)
{
    const ConfigValues actual = ValuesOf(config);
    for (int i = 0; i < gcConfig::kNumValues; ++i) {
        EXPECT_EQ(actual.v[i], expected.v[i]) << "value " << i;
    }
}

// Written directly behind a record, so that reading this word back proves that the record's reader
// stopped exactly at its end.
constexpr unsigned int kMarker = 0xC0FFEE01u;

} // namespace

// Fixture for tests that read a single record without a root around it, and for those that use
// gcConfiguration's static Create and LoadPlatform.
class gcConfigRecordTest : public GameCoreTest
{
protected:
    // Writes a record inside an outer block followed by a marker word, then reads it with read;
    // whether the read succeeded and whether the file was left at the record's end.
    template <class W, class R> bool ReadRecord(W write, R read, bool* atEnd)
    {
        snowtools::ChunkFileWriter w;
        w.BeginFile();
        write(w);
        w.U32(kMarker);
        w.EndFile();
        EXPECT_TRUE(Put("Records/record.dat", w));
        cFile file;
        EXPECT_TRUE(file.Open("/Records/record.dat"));
        bool ok = false;
        {
            cReadBlock outer(file, 1);
            ok = read(file);
            unsigned int marker = 0;
            // The marker is read from wherever the reader stopped; a reader that went too far or
            // not far enough would find other bytes. It starts at 0, so a read that delivers
            // nothing does not pass as a match.
            file.Read(marker);
            *atEnd = marker == kMarker;
            // Moves on to the end of the outer block whatever the reader did, before the block and
            // then the file are closed.
            outer.Skip();
        }
        file.Close(true);
        return ok;
    }

    // Writes the bare block without a type id, which is what gcConfig::Read expects. A count below
    // kNumValues makes a block that is too short; a larger one would run past the array.
    static void ConfigBlock(snowtools::ChunkFileWriter& w, unsigned int version, const ConfigValues& values,
                            int count = gcConfig::kNumValues)
    {
        w.BeginBlock(version);
        for (int i = 0; i < count; ++i) {
            w.S32(values.v[i]);
        }
        w.EndBlock();
    }

    cDynamicMemPool m_pool{"Configuration", 0x20000, 0};
};

TEST_F(gcConfigRecordTest, AVersionOneBlockSetsTheFourteenValuesThePresetsAndAScaleOfOne)
{
    // With an update time of 20 and a scale of 0.5 the scaled time is 10. A successful read puts
    // the scale back to 1, so 20 is expected at the end.
    eConfigBase::s_updateTime = 20;
    gcConfig config(nullptr);
    gcConfig::SetUpdateTimeScale(0.5f);
    const ConfigValues values = {{0x280000, 0x100000, 60, 0x40000, 0x30000, 20, 0x500000, 0x800000, 50, 0x80000,
                                  0x20000, 0x2000, 0x10000, 2048}};
    bool atEnd = false;
    EXPECT_TRUE(ReadRecord([&](auto& w) { ConfigBlock(w, 1, values); },
                           [&](cFile& f) { return config.Read(f, &m_pool); }, &atEnd));
    EXPECT_TRUE(atEnd);
    ExpectValues(config, values);
    EXPECT_EQ(config.m_presets[0].mapSize, 0x500000);
    // 0x500000 - 2 * 0x80000 = 0x400000: the presets are worked out from the values just read, not
    // from the defaults.
    EXPECT_EQ(config.m_presets[1].mapSize, 0x500000 - 2 * 0x80000);
    EXPECT_EQ(config.m_presets[0].mapAudioSize, 50 * 18432);
    EXPECT_EQ(config.m_presets[1].mapVideoSize, 0x800000);
    EXPECT_EQ(gcConfig::s_fUpdateTimeScale, 1.0f);
    EXPECT_EQ(static_cast<int>(gcConfig::s_updateTimeScaled), 20);
    // The update time is static and would carry over into later tests, so it is set back here.
    eConfigBase::s_updateTime = cTimeValue::TICKS_PER_SECOND / 30;
}

TEST_F(gcConfigRecordTest, BlocksThatMakeNoBudgetFailAtTheBlockEndAndChangeNothing)
{
    // Each case spoils one thing. Where the version or the count is the fault, index 0 gets its
    // default value again and the numbers themselves are good.
    struct Case
    {
        const char* what;
        unsigned int version;
        int index;
        int value;
        int count;
    };
    const Case kCases[] = {
        {"version 2", 2, 0, 0x300000, gcConfig::kNumValues},
        {"version 0", 0, 0, 0x300000, gcConfig::kNumValues},
        {"negative game pool", 1, 0, -1, gcConfig::kNumValues},
        {"negative audio units", 1, 2, -100, gcConfig::kNumValues},
        {"negative profile size", 1, 13, -4096, gcConfig::kNumValues},
        // Two region slots of 0x210000 do not fit a map pool of 0x400000: preset 1 would be negative.
        {"region slots larger than the map", 1, 9, 0x210000, gcConfig::kNumValues},
        {"thirteen values", 1, 0, 0x300000, 13},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        gcConfig config(nullptr);
        ConfigValues values = kDefaults;
        values.v[c.index] = c.value;
        // No case uses index 1, so this does not hide a fault under test. Its default is 0x200000;
        // finding 0x123400 in the object would mean that values were stored before the whole block
        // was checked.
        values.v[1] = 0x123400; // would show if taken
        bool atEnd = false;
        EXPECT_FALSE(ReadRecord([&](auto& w) { ConfigBlock(w, c.version, values, c.count); },
                                [&](cFile& f) { return config.Read(f, &m_pool); }, &atEnd));
        EXPECT_TRUE(atEnd);
        ExpectValues(config, kDefaults);
        EXPECT_EQ(config.m_presets[1].mapSize, 0x340000);
    }
    // Region slots of exactly half the map leave preset 1 an empty map pool.
    gcConfig config(nullptr);
    ConfigValues values = kDefaults;
    // 2 * 0x200000 equals the map pool of 0x400000 exactly. The limit itself is accepted; only a
    // negative remainder is refused.
    values.v[9] = 0x200000;
    bool atEnd = false;
    EXPECT_TRUE(ReadRecord([&](auto& w) { ConfigBlock(w, 1, values); },
                           [&](cFile& f) { return config.Read(f, &m_pool); }, &atEnd));
    EXPECT_EQ(config.m_presets[1].mapSize, 0);
}

TEST(gcConfig, TheScaledUpdateTimeRoundsToTheNearestTickHalvesAwayFromZero)
{
    const cTimeValue saved = eConfigBase::s_updateTime;
    eConfigBase::s_updateTime = 10;
    const struct
    {
        float scale;
        int ticks;
    } kCases[] = {{0.25f, 3}, {0.15f, 2}, {0.04f, 0}, {1.0f, 10}, {2.0f, 20}, {-0.25f, -3}, {0.0f, 0}};
    for (const auto& c : kCases) {
        gcConfig::SetUpdateTimeScale(c.scale);
        EXPECT_EQ(gcConfig::s_fUpdateTimeScale, c.scale);
        EXPECT_EQ(static_cast<int>(gcConfig::s_updateTimeScaled), c.ticks) << c.scale;
    }
    // The time is restored before the scale, because SetUpdateTimeScale computes the scaled time
    // from the update time in force when it is called.
    eConfigBase::s_updateTime = saved;
    gcConfig::SetUpdateTimeScale(1.0f);
}

TEST_F(gcConfigRecordTest, TheBudgetCountsThePlatformsBytesPerAudioUnitPhysicsAndNetwork)
{
    // The budget draws on the live engine and network records as well as the game's, so a whole
    // root has to exist first.
    gcConfiguration* root = gcConfiguration::Create();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(cGetCurrentPlatform(), 1);
    EXPECT_EQ(gcConfig::GetAudioUnitBytes(1), 128);
    EXPECT_EQ(gcConfig::GetAudioUnitBytes(8), 18432);
    EXPECT_EQ(gcConfig::GetAudioUnitBytes(0), 88200);
    EXPECT_EQ(gcConfig::GetAudioUnitBytes(6), 25200);
    EXPECT_EQ(gcConfig::GetAudioUnitBytes(9), 88200);
    const long long physics = eConfigBase::s_pInstance->GetPhysicsMemPoolSize();
    const long long pools = 0x300000LL + 0x200000 + 0x60000 + 0x60000 + 0x400000 + 0xC00000;
    // Two region slots, one dynamic instance, the game capture and the map capture. The profile
    // size is not part of the total.
    const long long rest = 2LL * 0x60000 + 0x60000 + 0x4000 + 0x18000;
    const long long network = 2LL * 0x4000 + 0x13000 + 0x29000;
    // 230 is the sum of the audio units: 100 for the game, 30 for loading and 100 for the map.
    // Platform 1 counts 128 bytes for each, 29440 in all.
    EXPECT_EQ(gcConfig::s_pInstance->GetTotalMemory(), 230LL * 128 + pools + rest + physics + network);
    nwConfigBase::s_pInstance->m_nReliableBufferSize = 0x8000;
    // The total grows by exactly the 0x8000 set above, so it is computed from the live network
    // record on each call and not remembered.
    EXPECT_EQ(gcConfig::s_pInstance->GetTotalMemory(), 230LL * 128 + pools + rest + physics + network + 0x8000);
}

TEST_F(gcConfigRecordTest, CreateReplacesTheRootAndLoadPlatformMarksAFailedLoad)
{
    gcConfiguration* first = gcConfiguration::Create();
    ASSERT_NE(first, nullptr);
    gcConfiguration* second = gcConfiguration::Create();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(gcConfiguration::s_pInstance, second);
    EXPECT_STREQ(second->GetName().Get(), "gc");
    EXPECT_EQ(second->GetGUID(), cGUID(1, 1));
    // Create takes the global pool, unlike the roots the other fixture makes in its own pool.
    EXPECT_EQ(cMemPool::GetPoolFromPtr(second), cMemPool::AllocGlobalPool());
    EXPECT_EQ(static_cast<cBase*>(gcConfig::s_pInstance), second->GetChild(gcConfiguration::kGame));

    // No root file: the new root stays, marked as kept in the platform subdirectory.
    EXPECT_FALSE(gcConfiguration::LoadPlatform());
    ASSERT_NE(gcConfiguration::s_pInstance, nullptr);
    EXPECT_TRUE(gcConfiguration::s_pInstance->HasFlags(cObject::kFlagPlatform));

    ConfigValues values = kDefaults;
    values.v[0] = 0x280000;
    ASSERT_TRUE(Put(gctest::kRootPath, RootFile(gctest::NoRecord, gctest::NoRecord, gctest::NoRecord, [&](auto& w) {
        // The type id is written by hand because ConfigBlock writes the block alone. Together they
        // form a full game record for the fourth slot.
        w.S32(653);
        ConfigBlock(w, 1, values);
    })));
    EXPECT_TRUE(gcConfiguration::LoadPlatform());
    // The root is fetched through s_pInstance again, since a pointer kept from before LoadPlatform
    // may no longer be the current root. A load that succeeds leaves the flag clear.
    EXPECT_FALSE(gcConfiguration::s_pInstance->HasFlags(cObject::kFlagPlatform));
    ASSERT_NE(gcConfig::s_pInstance, nullptr);
    EXPECT_EQ(gcConfig::s_pInstance->m_gamePoolSize, 0x280000);
}

TEST_F(gcConfigRecordTest, LightingRecordsOfEveryVersion)
{
    struct Case
    {
        unsigned int version;
        bool ok;
        int s3;
        float s4;
        int s5;
        int s7;
    };
    // Written: 11, 2.5, 7 (dropped before version 3), 3.5, 77, 9.0 (always replaced), 9.
    const Case kCases[] = {
        {1, true, 1, 2.0f, 5000, 0}, {2, true, 1, 3.5f, 5000, 0},   {3, true, 7, 3.5f, 5000, 0},
        {4, true, 7, 2.0f, 5000, 9}, {5, true, 7, 3.5f, 77, 9},     {6, false, 1, 2.0f, 5000, 0},
        {0, false, 1, 2.0f, 5000, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.version);
        gcLightingConfig lighting(nullptr);
        // Differs from both the default 1.0 and the 9.0 in the block. A good read must end at 1.0,
        // and a refused one must leave 4.0.
        lighting.m_fSetting6 = 4.0f;
        bool atEnd = false;
        const bool ok = ReadRecord(
            [&](auto& w) {
                w.BeginBlock(c.version);
                w.U32(11);
                w.F32(2.5f);
                w.U32(7);
                // Fields were added by version, and the conditions mirror that: the fourth setting
                // from version 2, the fifth from 5, the seventh from 4. The order of the writes is
                // the order in the block.
                if (c.version >= 2) {
                    w.F32(3.5f);
                }
                if (c.version >= 5) {
                    w.U32(77);
                }
                w.F32(9.0f);
                if (c.version >= 4) {
                    w.U32(9);
                }
                w.EndBlock();
            },
            [&](cFile& f) { return lighting.Read(f, &m_pool); }, &atEnd);
        EXPECT_EQ(ok, c.ok);
        EXPECT_TRUE(atEnd);
        EXPECT_EQ(lighting.m_nSetting1, c.ok ? 11 : 8);
        EXPECT_EQ(lighting.m_fSetting2, c.ok ? 2.5f : 1.5f);
        EXPECT_EQ(lighting.m_nSetting3, c.s3);
        EXPECT_EQ(lighting.m_fSetting4, c.s4);
        EXPECT_EQ(lighting.m_nSetting5, c.s5);
        EXPECT_EQ(lighting.m_fSetting6, c.ok ? 1.0f : 4.0f);
        EXPECT_EQ(lighting.m_nSetting7, c.s7);
    }

    // A version-5 block that holds only the fields of version 4 would take its last one from what follows.
    gcLightingConfig lighting(nullptr);
    bool atEnd = false;
    EXPECT_FALSE(ReadRecord(
        [](auto& w) {
            // Read as version 5, the word of 9.0 falls where the fifth setting belongs and the 9
            // where the sixth does, so nothing in the block is left for the seventh.
            w.BeginBlock(5);
            w.U32(11);
            w.F32(2.5f);
            w.U32(7);
            w.F32(3.5f);
            w.F32(9.0f);
            w.U32(9);
            w.EndBlock();
        },
        [&](cFile& f) { return lighting.Read(f, &m_pool); }, &atEnd));
    EXPECT_TRUE(atEnd);
    // The first field was complete in the block, but it keeps its default 8: a block that turns
    // out too short stores none of its values.
    EXPECT_EQ(lighting.m_nSetting1, 8);
    EXPECT_EQ(lighting.m_nSetting7, 0);
}
