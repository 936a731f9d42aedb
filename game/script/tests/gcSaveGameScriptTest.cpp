// The save-game statement and values and the game-setting value: profiles, save games, the lock marker,
// the globals file and the region state through the statement; the listed profiles, sizes and the
// shared profile's file through the values; the player's settings through the assignable value. The
// save storage is a flash home of the test's own.

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/objects/eConfigBase.h"
#include "core/system/cByteOrder.h"
#include "engine/platform/audio/eAudio.h"
#include "engine/platform/eMemCard.h"
#include "engine/platform/input/eInputJoystick.h"
#include "engine/platform/media/eMovie.h"
#include "game/core/gcConfig.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameSettings.h"
#include "game/core/gcMap.h"
#include "game/core/gcRegionSet.h"
#include "game/core/gcReplicationVisitor.h"
#include "game/entity/players/gcPlayer.h"
#include "game/script/definitions/gcExternalVariable.h"
#include "game/script/definitions/gcNamedSet.h"
#include "game/script/saves/gcDoSaveGameOp.h"
#include "game/script/saves/gcValGameSetting.h"
#include "game/script/saves/gcValMemCardStatus.h"
#include "game/script/saves/gcValSaveGame.h"
#include "game/script/tests/ExpressionTestSupport.h"
#include "net/gcNetGame.h"
#include "platform/flash/NAND.h"
#include "platform/flash/NANDControl.h"
#include "platform/os/StandInRecord.h"
#include "tools/testsupport/SaveGameWriter.h"
#include "tools/testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace sw = snowtools;
using snowtools::ChunkFileWriter;
using snowtools::ScriptBase;
using snowtools::ScriptObject;
using Bytes = std::vector<unsigned char>;
using Op = gcDoSaveGameOp::eOp;
using Query = gcValSaveGame::eQuery;
using Setting = gcValGameSetting::eSetting;

// Used where a float becomes a profile index or a tick count, as NaN has no integer value and
// needs an answer of its own: no profile in one case, 0 ticks in the other.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr int kStateCapacity = 64;

// The first part is fixed and n alone tells regions apart. Tests number them from 1, because
// AddGroupAt takes 0 to mean that a set has no region in that place.
cGUIDT<gcRegion> Region(unsigned int n)
{
    return cGUIDT<gcRegion>(cGUID(0x52474E00, n));
}

// A map that notes which regions' saved states it is asked to forget.
class tRegionMap : public gcMap
{
public:
    tRegionMap() : gcMap(nullptr) {}
    void ClearRegionState(const cGUIDT<gcRegion>& guid) override
    {
        // Notes the id and then passes the call on, so a test can check both which regions were
        // asked for and what is left in the map afterwards. Null ids are noted too.
        m_cleared.push_back(guid);
        gcMap::ClearRegionState(guid);
    }
    std::vector<cGUIDT<gcRegion>> m_cleared;
};

} // namespace

// A game with two player profiles ("Profile1", "Profile2"; the first current) keeping one profile
// variable set, two save-game slots, one capture buffer, two external variables, a map with two region-set
// groups, eight player records, and a flash home of the test's own.
class gcSaveGameScriptTest : public ExpressionTest
{
protected:
    void SetUp() override
    {
        ExpressionTest::SetUp();
        // Ends the set-up before an empty path could become the flash home. After a fatal failure
        // here gtest skips the test body but still calls TearDown.
        ASSERT_FALSE(m_flash.Path().empty());
        platform::flash::SetHomeFolder(m_flash.Path());
        platform::flash::ResetControls();
        platform::ResetStandIns();
        // The save layer is started only after the flash home has been set and the controls have
        // been reset, so that its first access already goes to this test's folder.
        ASSERT_TRUE(eMemCard::Initialize());
        // These statics outlive a single test, so they are put into a known state here instead of
        // relying on what ran before.
        eMemCard::s_status = eMemCard::kStatusOK;
        eMemCard::s_bAutoSaveEnabled = false;
        gLastNandFilename[0] = '\0';
        gLastBadFilename[0] = '\0';
        gcNetGame::s_nFlags = 0;
        // The player table is a global pointer. The old one is kept so that TearDown can restore
        // it before m_players goes away with the fixture.
        m_savedPlayers = gcPlayer::s_players;
        gcPlayer::s_players = m_players;

        m_game = new (&m_gamePool) gcGame(nullptr);
        ASSERT_NE(m_game, nullptr);
        gcGameSettings& s = Settings();
        s.m_profiles.SetSize(2);
        s.m_saveGameHeaders.SetSize(2, gcSaveGameHeader());
        s.m_captures.SetSize(1, cArray<unsigned char>());
        // The set holds the defaults 1.0 and 0.0 and must be in place before Reset below, which
        // starts the profiles from it. The tests rely on this when they expect m_variables[0][0]
        // to be 1.0 before any change.
        auto* set = static_cast<gcFloatSet*>(cNewObject<gcFloatSet>(&m_gamePool, &s));
        set->values.SetSize(2, 0.0f);
        set->values[0] = 1.0f;
        s.m_profileVariableSets.SetSize(1);
        s.m_profileVariableSets[0] = set;
        s.Reset(&m_gamePool, false);
        // Profile 0 is the one used whenever a statement or value names no profile.
        s.m_nCurrentProfile = 0;
        AddGlobal(1.5f);
        AddGlobal(-2.0f);

        m_map = new (&m_mapPool) tRegionMap();
        ASSERT_NE(m_map, nullptr);
        // Group 0: sets {1, 2} and {3, -}; group 1 is empty; group 2: set {4, 1}.
        AddGroup({{1, 2}, {3, 0}});
        // The list is stretched to three entries directly, so index 1 gets no group object. This
        // is the empty group that the region state test asks for.
        m_map->GetRegionSetGroups().SetSize(3);
        AddGroupAt(2, {{4, 1}});
        m_map->SizeRegionStates(kStateCapacity);
    }

    void TearDown() override
    {
        // The map goes first and then the game. Both must be deleted here, as their memory belongs
        // to pools that are fixture members and are destroyed after TearDown.
        delete m_map;
        delete m_game;
        gcPlayer::s_players = m_savedPlayers;
        gcNetGame::s_nFlags = 0;
        eMemCard::s_status = eMemCard::kStatusOK;
        eMemCard::s_bAutoSaveEnabled = false;
        platform::flash::Restart();
        platform::flash::ResetControls();
        platform::ResetStandIns();
        ExpressionTest::TearDown();
    }

    gcGameSettings& Settings() { return m_game->m_settings; }
    gcProfile& Profile(int i) { return *Settings().m_profiles[i]; }

    void AddGlobal(float value)
    {
        cGroup* group = m_game->FindGroup(gcExternalVariable::Type());
        ASSERT_NE(group, nullptr);
        auto* variable = new (&m_gamePool) gcExternalVariable(group);
        variable->fValue = value;
        // The id is built from the current count plus one, giving 1 for the first variable and 2
        // for the second. The variable must therefore be added to m_globals only after this call.
        ASSERT_TRUE(group->AddObject(variable, cGUID(0x454B5600, static_cast<unsigned int>(m_globals.size() + 1)),
                                     false, false));
        m_globals.push_back(variable);
    }
    std::vector<float> Globals() const
    {
        std::vector<float> values;
        for (const gcExternalVariable* v : m_globals) {
            values.push_back(v->fValue);
        }
        return values;
    }

    // Builds group g from pairs of region numbers. The list must already be long enough for g, as
    // the slot is assigned and not appended; AddGroup grows the list first.
    void AddGroupAt(int g, std::initializer_list<std::pair<unsigned int, unsigned int>> sets)
    {
        cBaseArrayT<gcRegionSetGroup*>& groups = m_map->GetRegionSetGroups();
        auto* group = new (&m_mapPool) gcRegionSetGroup(m_map);
        groups[g] = group;
        ASSERT_TRUE(group->m_regionSets.SetSize(static_cast<int>(sets.size())));
        int i = 0;
        for (const auto& [first, second] : sets) {
            auto* set = new (&m_mapPool) gcRegionSet(group);
            // A region number of 0 becomes a null id, which is how the set {3, -} is written as
            // {3, 0}.
            set->m_firstRegion = first != 0 ? Region(first) : cGUIDT<gcRegion>();
            set->m_secondRegion = second != 0 ? Region(second) : cGUIDT<gcRegion>();
            group->m_regionSets[i++] = set;
        }
    }
    void AddGroup(std::initializer_list<std::pair<unsigned int, unsigned int>> sets)
    {
        // The old size is the index of the new last entry, so it has to be read before the list
        // grows.
        const int g = m_map->GetRegionSetGroups().GetSize();
        ASSERT_TRUE(m_map->GetRegionSetGroups().SetSize(g + 1));
        AddGroupAt(g, sets);
    }

    // Gives every region of the map a saved state of two bytes, as a restore of a save would.
    void FillRegionStates()
    {
        // The sets built in SetUp name the regions 1 to 4, which makes four distinct regions
        // although region 1 occurs twice.
        const int regions = 4;
        Bytes bytes(256);
        cOutStream out(bytes.data(), static_cast<int>(bytes.size()));
        // Builds the saved form by hand: one bit, the total of 8 bytes, then one 32-bit number per
        // region, which are 1, 3, 5 and 7 and so lie two apart, and last the 8 state bytes. The
        // order and the widths have to match what the map reads back.
        out.Write(1u, 1, false);
        out.Write(2 * regions, 32, true);
        for (int i = 0; i < regions; ++i) {
            out.Write(2 * i + 1, 32, true);
        }
        const Bytes raw(2 * regions, 0x5A);
        out.WriteRaw(static_cast<int>(raw.size()), raw.data());
        // The input ends at the bytes actually written, not at the 256-byte buffer, so the map
        // cannot read on into the unused zeros.
        cInStream in(bytes.data(), out.GetByteSize());
        gcReplicationVisitor visitor(gcReplicationVisitor::kModeSaveRead);
        visitor.SetMemCardStream(&in);
        m_map->ReplicateSavedRegions(visitor);
        // Checked here so that a state layout that no longer fits stops the helper itself, and not
        // a later count in a test.
        ASSERT_EQ(m_map->GetRegionStateBytesUsed(), 2 * regions);
    }
    int SavedRegionStates() const
    {
        int n = 0;
        // Looks at eight indices, twice the number of regions, and counts those with an offset of
        // 0 or more. A negative offset means that no state is held.
        for (int i = 0; i < 8; ++i) {
            n += m_map->GetRegionStateOffset(i) >= 0 ? 1 : 0;
        }
        return n;
    }

    // Listed profile headers: names[i] in header i, count of them found.
    void List(const std::vector<std::string>& names, int found)
    {
        gcGameSettings& s = Settings();
        // Every header is cleared, including those beyond the given names, so nothing is left from
        // an earlier call. The found count is passed separately, which lets a test place a name
        // behind it.
        for (int i = 0; i < s.m_profileHeaders.GetSize(); ++i) {
            s.m_profileHeaders[i] = gcProfileHeader();
            if (i < static_cast<int>(names.size())) {
                // The header was just cleared, so the name stays terminated.
                names[static_cast<std::size_t>(i)].copy(s.m_profileHeaders[i].name, gcProfileHeader::kNameSize - 1);
            }
        }
        s.m_nFoundProfiles = found;
    }

    fs::path Home() const { return fs::path(m_flash.Path()); }
    Bytes HostFile(const fs::path& rel) const
    {
        // A file that cannot be opened gives an empty vector and no failure of its own, so callers
        // check the size or the contents.
        std::ifstream in(Home() / rel, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    void WriteHostFile(const fs::path& rel, const Bytes& bytes) const
    {
        // Creates the folders above the file when needed; an existing file is replaced as a whole.
        fs::create_directories((Home() / rel).parent_path());
        std::ofstream out(Home() / rel, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Everything below the flash home, folders first in name order.
    std::vector<std::string> HomeTree() const
    {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(Home())) {
            names.push_back(fs::relative(entry.path(), Home()).string());
        }
        // Directory iteration has no fixed order, so the names are sorted to let two listings be
        // compared directly.
        std::sort(names.begin(), names.end());
        return names;
    }

    // A statement or value read from its record; deleted with the test.
    gcDoSaveGameOp* Op(int op, ScriptObject a = {}, ScriptObject b = {}, ScriptObject c = {}, ScriptObject d = {},
                       uint32_t version = 6)
    {
        // A record that cannot be read fails the test here and still returns the pointer. Run and
        // the tests check it for null before they use it.
        bool ok = false;
        auto* action = Read<gcDoSaveGameOp>(sw::DoSaveGameOpObject(op, a, b, c, d, version), &ok);
        EXPECT_TRUE(ok);
        return action;
    }
    float Run(int op, ScriptObject a = {}, ScriptObject b = {}, ScriptObject c = {}, ScriptObject d = {},
              uint32_t version = 6)
    {
        gcDoSaveGameOp* action = Op(op, a, b, c, d, version);
        // -99 is a result that no operation here is expected to give, so an unreadable record
        // cannot pass for a valid answer.
        return action != nullptr ? action->Evaluate() : -99.0f;
    }
    // A save-game query over a text value holding text (none when null).
    float Ask(int query, ScriptObject a = {}, ScriptObject b = {}, const char16_t* text = nullptr)
    {
        bool ok = false;
        auto* value = Read<gcValSaveGame>(sw::ValSaveGameObject(query, a, b), &ok);
        EXPECT_TRUE(ok);
        if (value == nullptr) {
            return -99.0f;
        }
        // A null text leaves the value without any text, whereas an empty string still makes a
        // text value. The name search tests both.
        if (text != nullptr) {
            // The text is made in the same pool as the value and with the value as its owner, and
            // then handed over to it.
            auto* t = static_cast<tText*>(tText::New(cMemPool::GetPoolFromPtr(value), value));
            t->m_text = text;
            value->m_pText.Store(t);
        }
        return value->Evaluate();
    }
    float Status(int query, int code = 0)
    {
        auto* value = Read<gcValMemCardStatus>(sw::ValMemCardStatusObject(query, code));
        return value != nullptr ? value->Evaluate() : -99.0f;
    }
    // Shares its name with the alias for the enumeration. A name in front of :: is looked up among
    // types and namespaces only, so Setting::kChanged still means the enumeration while
    // Setting(...) calls this function.
    gcValGameSetting* Setting(int setting, ScriptObject profile = {}, int fader = 0)
    {
        bool ok = false;
        auto* value = Read<gcValGameSetting>(sw::ValGameSettingObject(setting, profile, {}, fader), &ok);
        EXPECT_TRUE(ok);
        return value;
    }
    static ScriptObject N(float value) { return sw::NumberObject(value); }

    snowtools::TempFolder m_flash{"save_script_flash"};
    // The pools are fixture members, so they outlive the game and the map that TearDown deletes.
    cStaticMemPool m_gamePool{"Game", 0x600000, 0};
    cDynamicMemPool m_mapPool{"Test Map", 0x100000, 0};
    gcPlayer m_players[gcPlayer::kMaxPlayers];
    gcPlayer* m_savedPlayers = nullptr;
    gcGame* m_game = nullptr;
    tRegionMap* m_map = nullptr;
    std::vector<gcExternalVariable*> m_globals;
};

// ---- Records ----

TEST_F(gcSaveGameScriptTest, EveryClassRefusesOtherBlockVersionsWhole)
{
    // The writer gives a complete payload of the accepted version 6: the operation and four empty
    // values. The refusals are then due to the versions and frames being varied, not to the
    // contents.
    ExpectFrameRefusals(sw::kDoSaveGameOpTypeId, 6, ScriptBase::kAction, [](ChunkFileWriter& w) {
        w.S32(3);
        for (int i = 0; i < 4; ++i) {
            sw::WriteDesiredValue(w, {});
        }
    });
    // A query, two empty values and an empty text object make up the payload of version 3.
    ExpectFrameRefusals(sw::kValSaveGameTypeId, 3, ScriptBase::kValue, [](ChunkFileWriter& w) {
        w.S32(4);
        sw::WriteDesiredValue(w, {});
        sw::WriteDesiredValue(w, {});
        w.NoObject();
    });
    ExpectFrameRefusals(sw::kValMemCardStatusTypeId, 2, ScriptBase::kValue, [](ChunkFileWriter& w) {
        w.S32(0);
        w.S32(10);
    });
    // Here the profile value comes before the setting number; the entry selector and the fader
    // follow.
    ExpectFrameRefusals(sw::kValGameSettingTypeId, 3, ScriptBase::kLValue, [](ChunkFileWriter& w) {
        sw::WriteDesiredValue(w, {});
        w.S32(1);
        sw::WriteEntrySelector(w, {});
        w.S32(0);
    });
    // The statement also takes version 5 (read in AVersionFiveRecordUsesCaptureSlotZero); 4 is refused.
    const std::vector<Result> results =
        ReadAll({sw::DoSaveGameOpObject(27, {}, {}, {}, N(1.0f), 4), sw::NumberObject(2.0f)});
    // The refused statement fails by itself, while the number behind it is still read from its
    // proper place.
    EXPECT_FALSE(results[0].ok);
    EXPECT_TRUE(results[1].ok);
}

TEST_F(gcSaveGameScriptTest, ArgumentsAreReadAThroughDAndVisitedBFirst)
{
    // Four different numbers are passed, so arguments read in the wrong order would be noticed.
    gcDoSaveGameOp* action = Op(20, N(1.0f), N(2.0f), N(3.0f), N(4.0f));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->m_nOp, 20);
    EXPECT_EQ(action->m_A.Get()->Evaluate(), 1.0f);
    EXPECT_EQ(action->m_B.Get()->Evaluate(), 2.0f);
    EXPECT_EQ(action->m_C.Get()->Evaluate(), 3.0f);
    EXPECT_EQ(action->m_D.Get()->Evaluate(), 4.0f);
    const tVisits visits = Visit(*action);
    ASSERT_EQ(visits.size(), 5u);
    // B is visited before A although A is read first. The visits after the first must keep the
    // order B, A, C, D.
    EXPECT_EQ(visits[1].second, action->m_B.Get());
    EXPECT_EQ(visits[2].second, action->m_A.Get());
    EXPECT_EQ(visits[3].second, action->m_C.Get());
    EXPECT_EQ(visits[4].second, action->m_D.Get());

    // A version-5 record read over it leaves D empty.
    ASSERT_TRUE(ReadOver(*action, sw::DoSaveGameOpObject(1, {}, {}, N(5.0f), N(6.0f), 5)));
    // D held 4.0 from the first read. It must be emptied and not kept, as a version 5 record has
    // no such field and the 6.0 passed for it is not used.
    EXPECT_EQ(action->m_D.Get(), nullptr);
    EXPECT_EQ(action->m_C.Get()->Evaluate(), 5.0f);

    auto* value = Read<gcValSaveGame>(sw::ValSaveGameObject(14, N(1.0f), N(2.0f)));
    ASSERT_NE(value, nullptr);
    auto* text = static_cast<tText*>(tText::New(cMemPool::GetPoolFromPtr(value), value));
    value->m_pText.Store(text);
    const tVisits valueVisits = Visit(*value);
    ASSERT_EQ(valueVisits.size(), 4u);
    EXPECT_EQ(valueVisits[1].second, value->m_A.Get());
    EXPECT_EQ(valueVisits[2].second, value->m_B.Get());
    EXPECT_EQ(valueVisits[3].second, text);
}

TEST_F(gcSaveGameScriptTest, CopiesOwnTheirArguments)
{
    gcDoSaveGameOp* action = Op(21, N(1.0f), N(2.0f), N(3.0f), N(4.0f));
    ASSERT_NE(action, nullptr);
    // The copy is also evaluated, and it switches auto-save on from its A of 1.0. This shows that
    // its arguments still work, not merely that the pointers were copied.
    ExpectCopyOutlivesSource(action, [](cBase* copy) {
        auto* op = dcast<gcDoSaveGameOp*>(copy);
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->m_nOp, 21);
        EXPECT_EQ(op->m_D.Get()->Evaluate(), 4.0f);
        EXPECT_EQ(op->Evaluate(), 1.0f);
        EXPECT_TRUE(eMemCard::s_bAutoSaveEnabled);
    });
    // The setting and the fader get different numbers, 9 and 2, so that a copy that mixes the two
    // up is noticed.
    auto* setting = Read<gcValGameSetting>(sw::ValGameSettingObject(9, N(1.0f), {}, 2));
    ASSERT_NE(setting, nullptr);
    ExpectCopyOutlivesSource(setting, [](cBase* copy) {
        auto* value = dcast<gcValGameSetting*>(copy);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->m_nSetting, 9);
        EXPECT_EQ(value->m_nFader, 2);
        EXPECT_EQ(value->m_profile.Get()->Evaluate(), 1.0f);
    });
    auto* status = Read<gcValMemCardStatus>(sw::ValMemCardStatusObject(0, 10));
    ASSERT_NE(status, nullptr);
    ExpectCopyOutlivesSource(status, [](cBase* copy) {
        auto* value = dcast<gcValMemCardStatus*>(copy);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->m_nCode, 10);
    });
}

// ---- The statement ----

TEST_F(gcSaveGameScriptTest, ANetworkClientUnknownOperationsAndMissingProfilesDoNothing)
{
    // A is 1.0 in all rows, so the auto-save row would switch auto-save on if it acted. Only the
    // network flags, the operation and B vary.
    struct Case
    {
        const char* name;
        unsigned int net;
        int op;
        ScriptObject b;
        float result;
    };
    // The results tell two kinds of nothing apart: a client or an unusable profile gives 0.0, an
    // unknown operation gives 1.0. With two profiles, index 2 is just past the end, -0.9 is cut to
    // 0 and so is valid, and NaN counts as no profile.
    const Case kCases[] = {
        {"client, lock marker", gcNetGame::kFlagActive, Op::kWriteLock, {}, 0.0f},
        {"client, auto-save", gcNetGame::kFlagActive, Op::kSetAutoSave, {}, 0.0f},
        {"operation 35", 0, 35, {}, 1.0f},
        {"operation -1", 0, -1, {}, 1.0f},
        {"profile 2 of 2", 0, Op::kProfileSave, N(2.0f), 0.0f},
        {"profile -0.9 is profile 0", 0, Op::kProfileReset, N(-0.9f), 1.0f},
        {"profile NaN", 0, Op::kProfileSaveOverwrite, N(kNaN), 0.0f},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        gcNetGame::s_nFlags = c.net;
        eMemCard::s_status = 99;
        EXPECT_EQ(Run(c.op, N(1.0f), c.b), c.result);
        EXPECT_FALSE(eMemCard::s_bAutoSaveEnabled);
        // An empty flash home shows that no row created as much as a folder.
        EXPECT_TRUE(HomeTree().empty());
    }
    // The host of a network game acts.
    gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagServer;
    EXPECT_EQ(Run(Op::kSetAutoSave, N(1.0f)), 1.0f);
    EXPECT_TRUE(eMemCard::s_bAutoSaveEnabled);
    EXPECT_EQ(Ask(Query::kAutoSave), 1.0f);

    // Without a game nothing acts and nothing is read.
    gcGame* game = gcGame::s_pGame;
    // Only the global pointer is taken away; the game itself lives on in m_game. The pointer has
    // to be restored at the end, as later code goes through it again.
    gcGame::s_pGame = nullptr;
    EXPECT_EQ(Run(Op::kSetAutoSave, N(0.0f)), 0.0f);
    EXPECT_TRUE(eMemCard::s_bAutoSaveEnabled);
    EXPECT_EQ(Ask(Query::kAutoSave), 0.0f);
    gcValGameSetting* time = Setting(Setting::kTimeScale);
    ASSERT_NE(time, nullptr);
    const float scale = gcConfig::s_fUpdateTimeScale;
    EXPECT_EQ(time->Evaluate(), 0.0f);
    // Sets a scale that differs from the current one, so an assignment that went through without a
    // game would be seen.
    time->Set(scale + 1.0f);
    EXPECT_EQ(gcConfig::s_fUpdateTimeScale, scale);
    gcGame::s_pGame = game;
}

TEST_F(gcSaveGameScriptTest, AProfileSavesAndLoadsItsOwnFileWhenCIsEmpty)
{
    gcProfile& p = Profile(0);
    // Both values are made without a profile, so they follow profile 0 through the whole test and
    // are simply evaluated again after each step.
    gcValGameSetting* changed = Setting(Setting::kChanged);
    gcValGameSetting* neverSaved = Setting(Setting::kNeverSaved);
    ASSERT_NE(changed, nullptr);
    ASSERT_NE(neverSaved, nullptr);
    EXPECT_EQ(neverSaved->Evaluate(), 1.0f);

    EXPECT_EQ(Run(Op::kProfileSave), 1.0f);
    ASSERT_EQ(eMemCard::s_status, eMemCard::kStatusOK);
    EXPECT_TRUE(fs::exists(Home() / "Profile1" / "Profile1.sav"));
    EXPECT_EQ(changed->Evaluate(), 0.0f);
    EXPECT_EQ(neverSaved->Evaluate(), 0.0f);

    // Changed in memory only: the file still holds the default 1.0, which the load below must
    // bring back.
    p.m_variables[0][0] = 7.0f;
    EXPECT_EQ(changed->Evaluate(), 1.0f);
    // C empty: the profile's own file, which still holds 1.0.
    EXPECT_EQ(Run(Op::kProfileLoad), 1.0f);
    EXPECT_EQ(eMemCard::s_status, eMemCard::kStatusOK);
    EXPECT_EQ(p.m_variables[0][0], 1.0f);
    EXPECT_EQ(changed->Evaluate(), 0.0f);

    // Saved over, the change is the file's; a save without overwriting leaves the file alone.
    p.m_variables[0][0] = 7.0f;
    EXPECT_EQ(Run(Op::kProfileSave), 1.0f);
    // The operation returns 1.0 although nothing was written. The result says that the statement
    // ran; what became of the file is told by the status.
    EXPECT_EQ(eMemCard::s_status, eMemCard::kStatusExists);
    EXPECT_EQ(changed->Evaluate(), 1.0f);
    EXPECT_EQ(Run(Op::kProfileSaveOverwrite), 1.0f);
    EXPECT_EQ(changed->Evaluate(), 0.0f);
    // Memory gets a third value, 3.0, so the 7.0 found after the load can come only from the file
    // that was saved over.
    p.m_variables[0][0] = 3.0f;
    EXPECT_EQ(Run(Op::kProfileLoad), 1.0f);
    EXPECT_EQ(p.m_variables[0][0], 7.0f);

    // B picks the other profile; its reset sets its stored CRC back to 0.
    EXPECT_EQ(Run(Op::kProfileSaveOverwrite, {}, N(1.0f)), 1.0f);
    EXPECT_TRUE(fs::exists(Home() / "Profile2" / "Profile2.sav"));
    // First shows that the save stored a CRC other than 0, as otherwise the 0 after the reset
    // would prove nothing.
    EXPECT_NE(Profile(1).m_nSavedCRC, 0u);
    EXPECT_EQ(Run(Op::kProfileReset, {}, N(1.0f)), 1.0f);
    EXPECT_EQ(Profile(1).m_nSavedCRC, 0u);
}

TEST_F(gcSaveGameScriptTest, AVersionFiveRecordUsesCaptureSlotZero)
{
    // Two capture files with something in them.
    Bytes full(gcGameSettings::kMinDiskFileSize, 0x11);
    full[3] = 8;
    WriteHostFile("save0.bin", full);
    WriteHostFile("save1.bin", full);
    EXPECT_EQ(Run(Op::kDeleteCapture, {}, {}, {}, {}, 5), 1.0f);
    const Bytes emptied = HostFile("save0.bin");
    // Deleting a capture keeps the file and its size and overwrites it with zeros. The file of the
    // other slot has to stay as it was.
    ASSERT_EQ(emptied.size(), full.size());
    EXPECT_TRUE(std::all_of(emptied.begin(), emptied.end(), [](unsigned char b) { return b == 0; }));
    EXPECT_EQ(HostFile("save1.bin"), full);
    // Version 6 names the slot with D.
    EXPECT_EQ(Run(Op::kDeleteCapture, {}, {}, {}, N(1.9f)), 1.0f);
    // The slot number 1.9 is cut to 1, so this time the second file is emptied and equals the
    // first.
    EXPECT_EQ(HostFile("save1.bin"), emptied);
}

TEST_F(gcSaveGameScriptTest, RegionStateIsForgottenWholeOrBySet)
{
    const cGUIDT<gcRegion> none;
    struct Case
    {
        const char* name;
        int op;
        ScriptObject a;
        ScriptObject d;
        uint32_t version;
        // The ids the map is asked to forget, in order. Clearing everything leaves this list
        // empty, because it does not go through ClearRegionState region by region.
        std::vector<cGUIDT<gcRegion>> cleared;
        int remaining;
    };
    // With four states saved, group 0 set 1 holds region 3 and a null id: both are asked for, one
    // state goes and three remain. Group 2 set 0 holds regions 4 and 1, which leaves two. An
    // absent or negative D, an empty group or one past the list clears nothing.
    const Case kCases[] = {
        {"all", Op::kClearRegionStates, {}, {}, 6, {}, 0},
        {"group -1 whatever D", Op::kClearRegionSetState, N(-1.0f), N(1.0f), 6, {}, 0},
        {"group 0, set 1", Op::kClearRegionSetState, N(0.0f), N(1.0f), 6, {Region(3), none}, 3},
        {"group 2, set 0", Op::kClearRegionSetState, N(2.0f), N(0.0f), 6, {Region(4), Region(1)}, 2},
        {"version 5: no D", Op::kClearRegionSetState, N(0.0f), {}, 5, {}, 4},
        {"no D", Op::kClearRegionSetState, N(0.0f), {}, 6, {}, 4},
        {"D negative", Op::kClearRegionSetState, N(0.0f), N(-1.0f), 6, {}, 4},
        {"empty group", Op::kClearRegionSetState, N(1.0f), N(0.0f), 6, {}, 4},
        {"group past the list", Op::kClearRegionSetState, N(3.0f), N(0.0f), 6, {}, 4},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Restores all four states for each row, as the row before may have cleared some of them.
        FillRegionStates();
        ASSERT_EQ(SavedRegionStates(), 4);
        m_map->m_cleared.clear();
        EXPECT_EQ(Run(c.op, c.a, {}, {}, c.d, c.version), 1.0f);
        EXPECT_EQ(m_map->m_cleared, c.cleared);
        EXPECT_EQ(SavedRegionStates(), c.remaining);
        if (c.remaining == 0) {
            EXPECT_EQ(m_map->GetRegionStateBytesUsed(), 0);
        }
    }
    // Without a map both do nothing.
    delete m_map;
    // Set to null so that TearDown deletes nothing a second time.
    m_map = nullptr;
    EXPECT_EQ(Run(Op::kClearRegionStates), 1.0f);
    EXPECT_EQ(Run(Op::kClearRegionSetState, N(-1.0f)), 1.0f);
}

TEST_F(gcSaveGameScriptTest, TheLockMarkerIsWrittenAndTested)
{
    // Testing the lock gives 1.0 whether or not the marker exists. The answer is in the status,
    // which a script reads through the status value.
    EXPECT_EQ(Run(Op::kTestLock), 1.0f);
    EXPECT_EQ(Status(gcValMemCardStatus::kStatusIs, eMemCard::kStatusNotFound), 1.0f);

    EXPECT_EQ(Run(Op::kWriteLock), 1.0f);
    EXPECT_EQ(eMemCard::s_status, eMemCard::kStatusOK);
    // Level 0 means that the write closed the save it had opened for itself.
    EXPECT_EQ(eMemCard::s_nSaveLevel, 0);
    const Bytes file = HostFile(fs::path("Lock") / "Lock");
    // The file must hold at least the three 32-bit words of the header, 12 bytes, plus the marker.
    // It may be longer, so the size is not compared exactly.
    ASSERT_GE(file.size(), 12u + gcDoSaveGameOp::kLockSize);
    // The save layer's header: CRC, kind, payload size.
    EXPECT_EQ(cLoadBE32(file.data() + 4), 1u);
    // The words are big-endian, whatever the machine the test runs on. The payload size at offset
    // 8 is 4.
    EXPECT_EQ(cLoadBE32(file.data() + 8), 4u);

    EXPECT_EQ(Run(Op::kTestLock), 1.0f);
    EXPECT_EQ(Status(gcValMemCardStatus::kStatusIs, eMemCard::kStatusOK), 1.0f);
    EXPECT_EQ(Status(gcValMemCardStatus::kStatusIs, eMemCard::kStatusNotFound), 0.0f);
    fs::remove_all(Home() / "Lock");
    EXPECT_EQ(Run(Op::kTestLock), 1.0f);
    EXPECT_EQ(Status(gcValMemCardStatus::kStatusIs, eMemCard::kStatusNotFound), 1.0f);

    // Inside an open save the marker keeps the bracket open.
    gcGameSettings::OpenSave();
    EXPECT_EQ(Run(Op::kWriteLock), 1.0f);
    // The level is still 1, so the write joined the open save and left closing it to its caller.
    EXPECT_EQ(eMemCard::s_nSaveLevel, 1);
    gcGameSettings::CloseSave();
    EXPECT_TRUE(fs::exists(Home() / "Lock" / "Lock"));
}

TEST_F(gcSaveGameScriptTest, TheGlobalsFileRoundTripsAndIsReset)
{
    EXPECT_EQ(Run(Op::kSaveGlobals), 1.0f);
    ASSERT_EQ(HostFile("globals2.bin").size(), static_cast<std::size_t>(gcGameSettings::kGlobalsFileSize));
    // Both variables are overwritten with the same 9.0, so the load has to restore two different
    // values, 1.5 and -2.0, each to its own variable.
    m_globals[0]->fValue = 9.0f;
    m_globals[1]->fValue = 9.0f;
    EXPECT_EQ(Run(Op::kLoadGlobals), 1.0f);
    EXPECT_EQ(Globals(), (std::vector<float>{1.5f, -2.0f}));

    // Reset: the file is there, so it is emptied.
    EXPECT_EQ(Run(Op::kResetGlobals), 1.0f);
    EXPECT_EQ(eMemCard::s_status, eMemCard::kStatusOK);
    const Bytes cleared = HostFile("globals2.bin");
    // The reset keeps the full file size and clears the contents.
    ASSERT_EQ(cleared.size(), static_cast<std::size_t>(gcGameSettings::kGlobalsFileSize));
    EXPECT_TRUE(std::all_of(cleared.begin(), cleared.end(), [](unsigned char b) { return b == 0; }));
    EXPECT_EQ(std::string(gLastNandFilename), std::string(platform::flash::kHomeDir) + "/globals2.bin");
    // A marker value that the zeros of the file would replace if the load took them for saved
    // variables.
    m_globals[0]->fValue = 9.0f;
    EXPECT_EQ(Run(Op::kLoadGlobals), 1.0f);
    EXPECT_EQ(m_globals[0]->fValue, 9.0f) << "a cleared file changes nothing";

    // Without the file nothing is written and the status says so.
    fs::remove(Home() / "globals2.bin");
    EXPECT_EQ(Run(Op::kResetGlobals), 1.0f);
    EXPECT_EQ(eMemCard::s_status, eMemCard::kStatusNotFound);
    // Resetting must not create the file as a side effect; the absence is only reported in the
    // status.
    EXPECT_FALSE(fs::exists(Home() / "globals2.bin"));
}

TEST_F(gcSaveGameScriptTest, TheLastDamagedFileIsRemovedAndAFailedRemovalShows)
{
    EXPECT_EQ(Run(Op::kSaveGlobals), 1.0f);
    // Makes a flash read fail with an uncorrectable error, so the intact file counts as damaged
    // and its name is remembered in gLastBadFilename.
    platform::flash::InjectResult(platform::flash::Call::Read, NAND_RESULT_ECC_CRIT);
    EXPECT_EQ(Run(Op::kLoadGlobals), 1.0f);
    EXPECT_EQ(eMemCard::s_status, eMemCard::kStatusDataDamaged);
    EXPECT_EQ(std::string(gLastBadFilename), std::string(platform::flash::kHomeDir) + "/globals2.bin");

    EXPECT_EQ(Run(Op::kDeleteDamaged), 1.0f);
    EXPECT_FALSE(fs::exists(Home() / "globals2.bin"));
    // The remembered name is cleared after the removal, so running the operation again finds
    // nothing to delete. The call count below confirms that.
    EXPECT_EQ(gLastBadFilename[0], '\0');
    EXPECT_EQ(eMemCard::s_status, eMemCard::kStatusOK);
    // Nothing named: nothing deleted.
    const int deletes = platform::flash::CallCount(platform::flash::Call::Delete);
    EXPECT_EQ(Run(Op::kDeleteDamaged), 1.0f);
    EXPECT_EQ(platform::flash::CallCount(platform::flash::Call::Delete), deletes);

    // A delete that fails is not reported as done.
    EXPECT_EQ(Run(Op::kSaveGlobals), 1.0f);
    // The name is put in by hand this time, as the file was just saved properly and no failed read
    // has named it.
    std::snprintf(gLastBadFilename, sizeof(gLastBadFilename), "%s/globals2.bin", platform::flash::kHomeDir);
    platform::flash::InjectResult(platform::flash::Call::Delete, NAND_RESULT_BUSY);
    EXPECT_EQ(Run(Op::kDeleteDamaged), 1.0f);
    // The flash result reaches the status and the file stays, so a script can tell a failed
    // removal from a completed one.
    EXPECT_EQ(eMemCard::s_status, eMemCard::kStatusBusy);
    EXPECT_TRUE(fs::exists(Home() / "globals2.bin"));
}

TEST_F(gcSaveGameScriptTest, OnlyAListedProfileWithASafeNameIsDeleted)
{
    for (const char* name : {"Ann", "Bob"}) {
        gcProfile& scratch = Settings().m_scratchProfile;
        // The scratch profile is reset before it is named and saved, so the second pass carries
        // nothing over from the first. This leaves the folders Ann and Bob in the flash home.
        scratch.Reset(false);
        scratch.SetName(name);
        scratch.Save(false, true, false);
        ASSERT_EQ(eMemCard::s_status, eMemCard::kStatusOK);
    }
    // A file directly in the flash home, outside any profile folder. A delete that reached too
    // high would take it along and change the listing.
    WriteHostFile("globals2.bin", Bytes(32, 0));
    const std::vector<std::string> before = HomeTree();

    // Header 2 is listed but past the found count; header 3 holds an unsafe name, header 1 an
    // unterminated one.
    List({"Ann", "Bob", "Bob", ".."}, 4);
    // Fills the name to its last byte and leaves no terminator. Code that treated it as a plain
    // string would read on into the fields behind it.
    std::memset(Settings().m_profileHeaders[1].name, 'B', gcProfileHeader::kNameSize);
    Settings().m_nFoundProfiles = 2;
    struct Case
    {
        const char* name;
        int op;
        ScriptObject c;
    };
    // The found count is 2 here, so headers 0 and 1 are listed, 2 and 7 lie behind the count and
    // 40 is beyond the array. All rows give 1.0, so only the unchanged folder listing shows that
    // nothing was deleted.
    const Case kCases[] = {
        {"C empty", Op::kDeleteProfile, {}},
        {"C negative", Op::kDeleteProfileFlagged, N(-1.0f)},
        {"unterminated name", Op::kDeleteProfile, N(1.0f)},
        {"past the found count", Op::kDeleteProfile, N(2.0f)},
        {"unfilled header", Op::kDeleteProfileFlagged, N(7.0f)},
        {"past the list", Op::kDeleteProfile, N(40.0f)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Run(c.op, {}, {}, c.c), 1.0f);
        EXPECT_EQ(HomeTree(), before);
    }
    // The count is raised so that header 3 is listed. Its name of two dots is then the only thing
    // left that can stop the delete.
    Settings().m_nFoundProfiles = 4;
    EXPECT_EQ(Run(Op::kDeleteProfile, {}, {}, N(3.0f)), 1.0f);
    EXPECT_EQ(HomeTree(), before);

    // Header 0 is valid in every respect: it is listed, terminated and a plain folder name.
    // Exactly that folder goes, while Bob and the globals file stay.
    EXPECT_EQ(Run(Op::kDeleteProfileFlagged, {}, {}, N(0.0f)), 1.0f);
    EXPECT_FALSE(fs::exists(Home() / "Ann"));
    EXPECT_TRUE(fs::exists(Home() / "Bob"));
    EXPECT_TRUE(fs::exists(Home() / "globals2.bin"));
}

TEST_F(gcSaveGameScriptTest, TheSharedProfileIsSavedFoundLoadedAndDeleted)
{
    EXPECT_EQ(Ask(Query::kSharedProfileExists), 0.0f);
    EXPECT_EQ(eMemCard::s_status, eMemCard::kStatusOK) << "a missing file is no failure";

    gcProfile& shared = Settings().m_globalProfile;
    EXPECT_EQ(Run(Op::kSharedProfileSave), 1.0f);
    ASSERT_EQ(eMemCard::s_status, eMemCard::kStatusOK);
    EXPECT_TRUE(fs::exists(Home() / "Vexal0" / "Vexal0.shv"));
    EXPECT_EQ(Ask(Query::kSharedProfileExists), 1.0f);
    // Profile 5 does not exist in this game, so the value could not answer if it looked at its
    // profile argument.
    gcValGameSetting* changed = Setting(Setting::kSharedChanged, N(5.0f));
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(changed->Evaluate(), 0.0f) << "the profile value is ignored";

    // Flipping one bit makes the stored CRC differ for certain, so the profile counts as changed
    // although its contents are the same. Loading brings the right CRC back.
    shared.m_nSavedCRC ^= 1u;
    EXPECT_EQ(changed->Evaluate(), 1.0f);
    EXPECT_EQ(Run(Op::kSharedProfileLoad), 1.0f);
    EXPECT_EQ(changed->Evaluate(), 0.0f);

    EXPECT_EQ(Run(Op::kSharedProfileDelete), 1.0f);
    EXPECT_FALSE(fs::exists(Home() / "Vexal0"));
    EXPECT_EQ(Ask(Query::kSharedProfileExists), 0.0f);
}

// ---- The save-game value ----

TEST_F(gcSaveGameScriptTest, NameSearchesIgnoreCaseCompareTenCharactersAndStopAtTheFoundCount)
{
    // Three names are listed with a count of 2, so Carl is present in the array and must still not
    // be found.
    List({"Alice12345", "bob", "Carl"}, 2);
    Settings().m_profileHeaders[1].bDamaged = 1;
    // 1200 is reported as 2.0 below, and 900 as 1.5 in the slot test: play times are divided by
    // 600.
    Settings().m_profileHeaders[1].nPlayTime = 1200;
    Settings().m_profileHeaders[1].fHeaderValues[0] = 4.0f;
    Settings().m_profileHeaders[1].fHeaderValues[1] = 5.0f;
    struct Case
    {
        const char16_t* text;
        float index;
    };
    // The first ten characters decide. A longer text with the same ten matches, while Alice1234
    // has only nine and fails against Alice12345. An empty text, no text and a character beyond
    // one byte find nothing.
    const Case kCases[] = {
        {u"ALICE12345", 0.0f}, {u"alice12345 and more", 0.0f},
        {u"Alice1234", -1.0f}, {u"BoB", 1.0f},
        {u"Carl", -1.0f},      {u"", -1.0f},
        {nullptr, -1.0f},      {u"b\u0100", -1.0f},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text != nullptr ? std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text))
                                       : std::string("no text"));
        EXPECT_EQ(Ask(Query::kNameIndex, {}, {}, c.text), c.index);
        // The two queries must agree: a name counts as found exactly when its index is 0 or more.
        EXPECT_EQ(Ask(Query::kNameFound, {}, {}, c.text), c.index >= 0.0f ? 1.0f : 0.0f);
    }
    EXPECT_EQ(Ask(Query::kNameDamaged, {}, {}, u"BOB"), 1.0f);
    EXPECT_EQ(Ask(Query::kNameDamaged, {}, {}, u"alice12345"), 0.0f);
    EXPECT_EQ(Ask(Query::kNamePlayTime, {}, {}, u"bob"), 2.0f);
    EXPECT_EQ(Ask(Query::kNamePlayTime, {}, {}, u"carl"), 0.0f);

    // Header variables: k outside 0 and 1 gives 0.0, for a listed header and for a found name.
    struct ValueCase
    {
        float k;
        float result;
    };
    // The index is cut to an integer, so 1.9 reads variable 1 and gives 5.0. The values 2 and -1
    // lie outside and give 0.0.
    const ValueCase kValues[] = {{0.0f, 4.0f}, {1.9f, 5.0f}, {2.0f, 0.0f}, {-1.0f, 0.0f}};
    for (const ValueCase& v : kValues) {
        SCOPED_TRACE(v.k);
        EXPECT_EQ(Ask(Query::kHeaderValue, N(1.0f), N(v.k)), v.result);
        EXPECT_EQ(Ask(Query::kNameValue, {}, N(v.k), u"BOB"), v.result);
    }
    EXPECT_EQ(Ask(Query::kHeaderValue, N(12.0f), N(0.0f)), 0.0f);
    EXPECT_EQ(Ask(Query::kHeaderDamaged, N(1.0f)), 1.0f);
    EXPECT_EQ(Ask(Query::kHeaderDamaged, N(-1.0f)), 0.0f);
    EXPECT_EQ(Ask(Query::kHeaderPlayTime, N(1.0f)), 2.0f);
    EXPECT_EQ(Ask(Query::kFoundProfiles), 2.0f);
    EXPECT_EQ(Ask(Query::kHeaderCount), static_cast<float>(gcGameSettings::kNumProfileHeaders));
}

TEST_F(gcSaveGameScriptTest, SlotQueriesCountAndLookUpSaveGames)
{
    gcGameSettings& s = Settings();
    s.m_saveGameHeaders[0].bUnusable = 3;
    s.m_saveGameHeaders[1].map = cGUID(0x4D415000, 9); // not one of the game's maps
    s.m_saveGameHeaders[1].nPlayTime = 900;
    s.m_nMostRecentSaveGame = 1;
    s.m_nMostRecentProfile = -1;
    EXPECT_EQ(Ask(Query::kSlotsInUse), 3.0f);
    // -1.0 stands for no map. Slot 1 has a map id the game does not know, and slot 2 is past the
    // two slots.
    EXPECT_EQ(Ask(Query::kSlotMap, N(1.0f)), -1.0f);
    EXPECT_EQ(Ask(Query::kSlotMap, N(2.0f)), -1.0f);
    EXPECT_EQ(Ask(Query::kSlotPlayTime, N(1.0f)), 1.5f);
    EXPECT_EQ(Ask(Query::kSlotPlayTime, N(-1.0f)), 0.0f);
    // The field holds 3, yet the query answers 1.0: any nonzero value counts as unusable.
    EXPECT_EQ(Ask(Query::kSlotUnusable, N(0.0f)), 1.0f);
    EXPECT_EQ(Ask(Query::kSlotUnusable, N(1.0f)), 0.0f);
    EXPECT_EQ(Ask(Query::kSlotUnusable, N(2.0f)), 0.0f);
    EXPECT_EQ(Ask(Query::kNewestSaveGame), 1.0f);
    EXPECT_EQ(Ask(Query::kNewestProfile), -1.0f);
    EXPECT_EQ(Ask(Query::kCaptureOnDisk, N(0.0f)), 0.0f);
    // Numbers outside the known queries, above and below, give 0.0.
    EXPECT_EQ(Ask(21), 0.0f);
    EXPECT_EQ(Ask(-1), 0.0f);
}

TEST_F(gcSaveGameScriptTest, SpaceQueriesAskTheSaveLayerForSafeFoldersOnly)
{
    gcGameSettings& s = Settings();
    s.m_captures[0].SetSize(3 * 16384, 0);
    // Header (4096 bytes) and two slots of three blocks each, with the banner's blocks.
    const float size = Ask(Query::kSaveSize);
    EXPECT_EQ(size, static_cast<float>(eMemCard::GetSaveSize(gcGameSettings::GetProfileSize(), 2, 3 * 16384)));
    // The lower bound is one block for the header plus two slots of three blocks, 1 + 2 * 3 = 7.
    // The banner comes on top of that.
    EXPECT_GE(size, 7.0f);

    // Plenty of room: the first undamaged listed folder takes the save.
    List({"Ann"}, 1);
    EXPECT_EQ(Ask(Query::kSpaceNeeded), 0.0f);

    // A full storage: no folder takes it; a safe text names the folder, an unsafe one counts as none.
    platform::flash::SetQuota(1, 2);
    const float named = Ask(Query::kSpaceNeeded, {}, {}, u"Newcomer");
    // With the storage full, the named folder must need some room; the exact number is left open.
    EXPECT_GT(named, 0.0f);
    // A text of two dots is not looked up as a folder, so the answer is the full size, the same as
    // with no text at all.
    EXPECT_EQ(Ask(Query::kSpaceNeeded, {}, {}, u".."), size);
    EXPECT_EQ(Ask(Query::kSpaceNeeded), size);
    // A damaged header and an unsafe one are passed over.
    platform::flash::SetQuota(platform::flash::kDefaultQuotaBlocks, platform::flash::kDefaultQuotaEntries);
    List({"Ann", "a/b"}, 2);
    s.m_profileHeaders[0].bDamaged = 1;
    // Counts the status calls made so far. If the number is unchanged after the query, neither the
    // damaged header nor the one with a slash in its name led to a look at the storage.
    const int deletes = platform::flash::CallCount(platform::flash::Call::GetStatus);
    EXPECT_EQ(Ask(Query::kSpaceNeeded), size);
    EXPECT_EQ(platform::flash::CallCount(platform::flash::Call::GetStatus), deletes);
}

TEST_F(gcSaveGameScriptTest, StorageQueriesAnswerAndSetTheStatus)
{
    struct Case
    {
        int query;
        float result;
    };
    const Case kCases[] = {
        {gcValMemCardStatus::kCardPresent, 1.0f},
        {gcValMemCardStatus::kCardChanged, 0.0f},
        {gcValMemCardStatus::kClusterSize, 131072.0f},
        {gcValMemCardStatus::kCardDifferent, 0.0f},
        {6, 0.0f},
        {-1, 0.0f},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.query);
        // 5 is put in beforehand as a recognisable old status. The queries 1 to 5 must replace it
        // with 0, and numbers that are no query must leave it alone.
        eMemCard::s_status = 5;
        EXPECT_EQ(Status(c.query), c.result);
        EXPECT_EQ(eMemCard::s_status, c.query >= 1 && c.query <= 5 ? 0 : 5);
    }
    EXPECT_EQ(Status(gcValMemCardStatus::kFreeBlocks), static_cast<float>(eMemCard::GetCardFreeSpace()));
    EXPECT_GT(Status(gcValMemCardStatus::kFreeBlocks), 0.0f);
    platform::flash::InjectResult(platform::flash::Call::FreeBlocks, NAND_RESULT_BUSY);
    // A failed query reads as 0.0, just like a full storage. The status then tells the two apart,
    // and it still holds the failure when the next value asks for it.
    EXPECT_EQ(Status(gcValMemCardStatus::kFreeBlocks), 0.0f);
    EXPECT_EQ(Status(gcValMemCardStatus::kStatusIs, eMemCard::kStatusBusy), 1.0f);
}

// ---- The game-setting value ----

TEST_F(gcSaveGameScriptTest, VolumesAreClampedAndReachTheirGroups)
{
    struct Case
    {
        int setting;
        eAudio::eGroup group;
    };
    // Pairs each volume setting with the audio group it must reach. The check reads the group
    // directly, so a setting wired to the wrong group fails even if it reads back its own value.
    const Case kCases[] = {{Setting::kMusicVolume, eAudio::kGroupMusic},
                           {Setting::kWorldVolume, eAudio::kGroupWorld},
                           {Setting::kVoiceOverVolume, eAudio::kGroupVoiceOver},
                           {Setting::k2DVolume, eAudio::kGroup2D}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.setting);
        gcValGameSetting* value = Setting(c.setting, {}, eAudioGroup::kFader2);
        ASSERT_NE(value, nullptr);
        // The setting clamps to the range 0 to 1: 1.5 becomes 1.0 and -2.0 becomes 0.0, while 0.25
        // goes through unchanged.
        value->Set(1.5f);
        EXPECT_EQ(eAudio::GetGroupVolume(c.group, eAudioGroup::kFader2), 1.0f);
        value->Set(-2.0f);
        EXPECT_EQ(eAudio::GetGroupVolume(c.group, eAudioGroup::kFader2), 0.0f);
        EXPECT_EQ(value->Evaluate(), 0.0f);
        value->Set(0.25f);
        EXPECT_EQ(value->Evaluate(), 0.25f);
        EXPECT_EQ(eAudio::GetGroupVolume(c.group, eAudioGroup::kFader1), 1.0f) << "other faders stay";
        // A fader that is none reads 0.0 and sets nothing.
        gcValGameSetting* bad = Setting(c.setting, {}, 3);
        ASSERT_NE(bad, nullptr);
        // Fader 3 does not exist. Besides reading 0.0 itself, it must not disturb the 0.25 set on
        // fader 2.
        bad->Set(0.5f);
        EXPECT_EQ(bad->Evaluate(), 0.0f);
        EXPECT_EQ(value->Evaluate(), 0.25f);
    }
    // The volumes are global state, so they are reset for the tests that follow.
    eAudio::Reset();
}

TEST_F(gcSaveGameScriptTest, TheTimeScaleRoundsItsStepHalvesAwayFromZero)
{
    // The step and both scale values are global. They are saved first and put back at the end,
    // because the test changes all three.
    const cTimeValue savedStep = eConfigBase::s_updateTime;
    const float savedScale = gcConfig::s_fUpdateTimeScale;
    const cTimeValue savedScaled = gcConfig::s_updateTimeScaled;
    eConfigBase::s_updateTime = cTimeValue(10);
    gcValGameSetting* value = Setting(Setting::kTimeScale);
    ASSERT_NE(value, nullptr);
    struct Case
    {
        float x;
        int ticks;
    };
    // With a step of 10 ticks, 0.25 gives 2.5 and rounds to 3, 0.24 gives 2.4 and rounds to 2, and
    // -0.25 gives -2.5 and rounds away from zero to -3. NaN must give 0 ticks.
    const Case kCases[] = {{0.25f, 3}, {0.24f, 2}, {1.5f, 15}, {-0.25f, -3}, {kNaN, 0}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.x);
        value->Set(c.x);
        EXPECT_EQ(int(gcConfig::s_updateTimeScaled), c.ticks);
    }
    value->Set(1.5f);
    // The unrounded scale is kept next to the rounded step, so reading the setting gives back what
    // was set.
    EXPECT_EQ(gcConfig::s_fUpdateTimeScale, 1.5f);
    EXPECT_EQ(value->Evaluate(), 1.5f);

    gcValGameSetting* movie = Setting(Setting::kMovieVolume);
    ASSERT_NE(movie, nullptr);
    const float savedMovie = eMovie::s_fVolume;
    // Uses the same 1.5 that the audio groups cut to 1.0, to show that the movie volume has no
    // such limit.
    movie->Set(1.5f);
    EXPECT_EQ(eMovie::s_fVolume, 1.5f) << "taken unclamped";
    EXPECT_EQ(movie->Evaluate(), 1.5f);
    eMovie::s_fVolume = savedMovie;
    eConfigBase::s_updateTime = savedStep;
    gcConfig::s_fUpdateTimeScale = savedScale;
    gcConfig::s_updateTimeScaled = savedScaled;
}

TEST_F(gcSaveGameScriptTest, RumbleFollowsThePlayerAtTheProfilesPosition)
{
    // Player 0 is on channel 0 and player 1 has none. The setting goes from the profile's position
    // to the player at that position and on to that player's channel.
    m_players[0].SetControllerId(0);
    m_players[1].SetControllerId(-1);
    eInputJoystick::s_state[0].m_rumbleEnabled = true;
    gcValGameSetting* rumble = Setting(Setting::kRumble);
    ASSERT_NE(rumble, nullptr);
    EXPECT_EQ(rumble->Evaluate(), 1.0f);
    // The record is emptied just before the assignment, so the stop call found afterwards must
    // come from switching rumble off.
    platform::ClearCallRecord();
    rumble->Set(0.0f);
    EXPECT_FALSE(eInputJoystick::s_state[0].m_rumbleEnabled);
    const std::vector<std::string> calls = platform::GetCallRecord();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "eInputJoystick::StopRumble(0)"), calls.end());
    EXPECT_EQ(rumble->Evaluate(), 0.0f);
    // Any value other than zero switches rumble on; 0.5 is not rounded down to off.
    rumble->Set(0.5f);
    EXPECT_TRUE(eInputJoystick::s_state[0].m_rumbleEnabled);

    // Profile 1's player has no remote; a channel past the remotes is none either.
    gcValGameSetting* second = Setting(Setting::kRumble, N(1.0f));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Evaluate(), 0.0f);
    m_players[1].SetControllerId(4);
    platform::ClearCallRecord();
    second->Set(0.0f);
    EXPECT_EQ(second->Evaluate(), 0.0f);
    // No call was recorded, so an assignment for a channel that does not exist does not reach the
    // input layer.
    EXPECT_TRUE(platform::GetCallRecord().empty());

    // A profile past the player records reads 0.0 and sets nothing.
    Settings().m_profiles.SetSize(10);
    gcValGameSetting* ninth = Setting(Setting::kRumble, N(8.0f));
    ASSERT_NE(ninth, nullptr);
    // Borrows profile 0 for index 8, so the profile does exist and only the player is lacking:
    // there are eight records, 0 to 7.
    Settings().m_profiles[8] = &Profile(0);
    EXPECT_EQ(ninth->Evaluate(), 0.0f);
    ninth->Set(0.0f);
    EXPECT_TRUE(eInputJoystick::s_state[0].m_rumbleEnabled);
    // The borrowed pointer is taken out before the list shrinks, so that profile 0 is never
    // handled as an entry of the part being cut off.
    Settings().m_profiles[8] = nullptr;
    Settings().m_profiles.SetSize(2);
    eInputJoystick::s_state[0].m_rumbleEnabled = false;
}

TEST_F(gcSaveGameScriptTest, AProfileValuePastTheListReadsNothingButTheSharedSettings)
{
    eAudio::SetGroupVolume(eAudio::kGroupMusic, eAudioGroup::kFader0, 0.5f, 0);
    // With the stored CRC at 0 the shared profile counts as changed, which gives the one setting
    // that ignores the profile value an answer other than 0.0.
    Settings().m_globalProfile.m_nSavedCRC = 0;
    // Goes through the settings by number, all with profile 2, which is just past the two
    // profiles. Each is read and then assigned, and neither may have any effect apart from the
    // shared answer.
    for (int setting = 0; setting <= 11; ++setting) {
        SCOPED_TRACE(setting);
        gcValGameSetting* value = Setting(setting, N(2.0f));
        ASSERT_NE(value, nullptr);
        const float shared = setting == Setting::kSharedChanged ? 1.0f : 0.0f;
        EXPECT_EQ(value->Evaluate(), shared);
        value->Set(0.75f);
    }
    // The music volume was set to 0.5 before the loop and would be 0.75 if one of the assignments
    // had gone through.
    EXPECT_EQ(eAudio::GetGroupVolume(eAudio::kGroupMusic, eAudioGroup::kFader0), 0.5f);
    // In a network game the value is ignored: the current profile is used.
    gcNetGame::s_nFlags = gcNetGame::kFlagActive;
    gcValGameSetting* music = Setting(Setting::kMusicVolume, N(2.0f));
    ASSERT_NE(music, nullptr);
    // The same index 2 that found nothing before now reads 0.5, since in a network game the
    // current profile takes its place.
    EXPECT_EQ(music->Evaluate(), 0.5f);
    eAudio::Reset();
}

TEST_F(gcSaveGameScriptTest, OnProfileResetDuringALoadNeitherWritesNorDeletesTheFileNorLoadsOverIt)
{
    gcProfile& p = Profile(0);
    // The file is to hold 7.0, which differs from the default 1.0, from the 5.0 of the other
    // profile and from the 3.0 put into memory later. The final value therefore shows where it
    // came from.
    p.m_variables[0][0] = 7.0f;
    ASSERT_EQ(Run(Op::kProfileSaveOverwrite), 1.0f);
    ASSERT_EQ(eMemCard::s_status, eMemCard::kStatusOK);
    const Bytes file = HostFile("Profile1/Profile1.sav");
    ASSERT_FALSE(file.empty());
    // The other profile's file holds other values, which a load inside the load would read over this one's.
    Profile(1).m_variables[0][0] = 5.0f;
    Profile(1).Save(false, true, false);
    ASSERT_EQ(eMemCard::s_status, eMemCard::kStatusOK);
    List({"Profile1", "Profile2"}, 2);
    gcValGameSetting* changed = Setting(Setting::kChanged);
    ASSERT_NE(changed, nullptr);

    struct Case
    {
        const char* what;
        int op;
        ScriptObject b;
        ScriptObject c;
    };
    const Case kCases[] = {
        {"a save of the profile", Op::kProfileSaveOverwrite, {}, {}},
        {"a delete of its listed folder", Op::kDeleteProfile, {}, N(0.0f)},
        {"a flagged delete of its listed folder", Op::kDeleteProfileFlagged, {}, N(0.0f)},
        {"a load of another profile", Op::kProfileLoad, N(1.0f), {}},
    };
    // Loading a profile first resets it, and the reset runs this event's statements. An operation
    // placed here is thus executed while the load is still under way.
    gcExpressionList& handler = m_game->GetEvent(gcGame::kEventProfileReset).GetStatements();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        std::vector<int> seen;
        // Notes the status right after the nested operation, before the outer load goes on and
        // replaces it. The lambda refers to a local of this pass, so the hook is renewed in each
        // pass and dropped after the loop.
        m_hook = [&seen] { seen.push_back(eMemCard::s_status); };
        ReadStatements(handler, {sw::DoSaveGameOpObject(c.op, {}, c.b, c.c), xWrite::Hook()});
        p.m_variables[0][0] = 3.0f;

        EXPECT_EQ(Run(Op::kProfileLoad), 1.0f);
        EXPECT_EQ(eMemCard::s_status, eMemCard::kStatusOK);
        // One entry means that the reset event ran once, and Busy means that the nested operation
        // was turned away. The outer load still ends with an OK status.
        EXPECT_EQ(seen, std::vector<int>{eMemCard::kStatusBusy});
        EXPECT_EQ(HostFile("Profile1/Profile1.sav"), file);
        // The value is that of the profile's own file, so neither the nested load nor the reset's
        // default has the last word.
        EXPECT_EQ(p.m_variables[0][0], 7.0f);
        EXPECT_EQ(changed->Evaluate(), 0.0f);
        // Empties the handler so that the next row does not run this row's operation as well.
        handler.DeleteExpressions();
    }
    m_hook = nullptr;

    // Outside a load the reset's handler saves as asked: an erased profile reaches the card at once.
    ReadStatements(handler, {sw::DoSaveGameOpObject(Op::kProfileSaveOverwrite)});
    EXPECT_EQ(Run(Op::kProfileReset), 1.0f);
    EXPECT_EQ(eMemCard::s_status, eMemCard::kStatusOK);
    // The file now holds the reset contents. The same kind of statement that was turned away
    // during a load goes through when the reset stands alone.
    EXPECT_NE(HostFile("Profile1/Profile1.sav"), file);
    handler.DeleteExpressions();
}

TEST_F(gcSaveGameScriptTest, ChangedReadsOneAfterAVariableChangeAndZeroAfterASave)
{
    EXPECT_EQ(Run(Op::kProfileSaveOverwrite), 1.0f);
    gcValGameSetting* changed = Setting(Setting::kChanged);
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(changed->Evaluate(), 0.0f);
    // Changes the second variable, whereas other tests change the first, so the comparison has to
    // cover the whole set.
    Profile(0).m_variables[0][1] = 2.0f;
    EXPECT_EQ(changed->Evaluate(), 1.0f);
    // An assignment to this setting cannot clear the changed state; only the save that follows
    // brings it back to 0.0.
    changed->Set(0.0f);
    EXPECT_EQ(changed->Evaluate(), 1.0f) << "marking it dirty changes nothing";
    EXPECT_EQ(Run(Op::kProfileSaveOverwrite), 1.0f);
    EXPECT_EQ(changed->Evaluate(), 0.0f);
}

TEST_F(gcSaveGameScriptTest, VariableSettingsReadAndSetTheChosenProfilesVariable)
{
    gcEnumeration* keys = MakeIndexed(0x60, 2);
    gcGameSettings& s = Settings();
    // Until now the set had no enumeration. With it, the two keys lead to the set's two values,
    // and key 1 stands for m_variables[0][1].
    s.m_profileVariableSets[0]->hEnumeration = cHandleT<gcEnumeration>(keys);
    auto* global = static_cast<gcFloatSet*>(cNewObject<gcFloatSet>(&m_gamePool, &s));
    global->hEnumeration = cHandleT<gcEnumeration>(keys);
    // The shared set starts with 4.0 in both places, so it cannot be confused with the players'
    // set of 1.0 and 0.0.
    global->values.SetSize(2, 4.0f);
    s.m_globalVariableSets.SetSize(1);
    s.m_globalVariableSets[0] = global;
    // The reset comes after the set is in place, because that is when the shared profile takes
    // over its starting values.
    s.m_globalProfile.Reset(false);

    struct Case
    {
        const char* name;
        int setting;
        ScriptObject profile;
        gcProfile* target;
    };
    const Case kCases[] = {
        {"second profile", Setting::kVariable, N(1.0f), &Profile(1)},
        {"current profile", Setting::kVariable, {}, &Profile(0)},
        {"shared profile, value ignored", Setting::kSharedVariable, N(7.0f), &s.m_globalProfile},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        gcValGameSetting* value = Setting(c.setting, c.profile);
        ASSERT_NE(value, nullptr);
        // The record was written with an empty entry selector, so the key is put in directly after
        // reading.
        value->m_entry.m_record.fixedEntry = keys->Get(1);
        const float before = c.target->m_variables[0][1];
        EXPECT_EQ(value->Evaluate(), before);
        value->Set(2.5f);
        EXPECT_EQ(c.target->m_variables[0][1], 2.5f);
        EXPECT_EQ(value->Evaluate(), 2.5f);
        // An entry the profile keeps nothing for reads 0.0 and takes nothing.
        value->m_entry.m_record.fixedEntry = gcDesiredEnumerationEntry::EntryRef();
        EXPECT_EQ(value->Evaluate(), 0.0f);
        value->Set(9.0f);
        // The first variable was never addressed and must still have its starting value, 4.0 in
        // the shared profile and 1.0 in the others. The 9.0 set without an entry must have landed
        // nowhere.
        EXPECT_EQ(c.target->m_variables[0][0], c.target == &s.m_globalProfile ? 4.0f : 1.0f);
        EXPECT_EQ(c.target->m_variables[0][1], 2.5f);
    }
}
