// The game settings' save data: the profile and save-game lists, profile files, save-game files,
// and captures of the running game with their restore.

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cGroup.h"
#include "core/objects/eConfigBase.h"
#include "core/text/cListSubscriber.h"
#include "core/text/cStr.h"
#include "core/text/cStringUtil.h"
#include "engine/platform/audio/eAudio.h"
#include "engine/platform/eMemCard.h"
#include "engine/platform/input/eInput.h"
#include "engine/platform/input/eInputJoystick.h"
#include "engine/render/video/eVideoPlatform.h"
#include "game/core/gcBackgroundLoader.h"
#include "game/core/gcConfig.h"
#include "game/core/gcConfiguration.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameSettings.h"
#include "game/core/gcMap.h"
#include "game/core/gcReplicationVisitor.h"
#include "game/core/tests/GameCoreFixture.h"
#include "game/core/tests/HookStatement.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/entity/players/gcPlayer.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcEvent.h"
#include "game/script/definitions/gcNamedSet.h"
#include "game/script/definitions/gcStringSet.h"
#include "game/script/saves/gcDoSaveGameOp.h"
#include "game/script/tables/gcTableTemplate.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "game/ui/managers/gcUI.h"
#include "game/ui/managers/gcViewport.h"
#include "net/gcMsgLoadRegions.h"
#include "net/gcNetGame.h"
#include "net/socket/nwSocket.h"
#include "platform/flash/NANDControl.h"
#include "platform/os/StandInRecord.h"
#include "tools/testsupport/NetTestSupport.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// The captures are taken on map A; map B is the one that runs when a test needs the captured map
// and the running map to differ.
constexpr cGUID kMapA(0x4D415000, 0xA);
constexpr cGUID kMapB(0x4D415000, 0xB);
constexpr cGUID kLoadingScreen(0x4C530000, 7);

// A list subscriber that notes what it is told.
class tSubscriber : public cListSubscriber
{
public:
    explicit tSubscriber(std::vector<std::string>* log) : cListSubscriber(nullptr), m_log(log) {}
    void AssignCopy(const cBase*) override {}
    // An item is its list index plus one, cast to a pointer, so that index 0 does not become null.
    // The log therefore counts from one: "add 1" is the entry at index 0.
    int GetIndex(void* item) const override { return static_cast<int>(reinterpret_cast<std::intptr_t>(item)) - 1; }
    void* GetItem(int index) const override { return reinterpret_cast<void*>(static_cast<std::intptr_t>(index) + 1); }
    void OnAdded(void* item) override { Note("add", item); }
    void OnRemoved(void* item) override { Note("remove", item); }
    void OnCleared() override { m_log->push_back("clear"); }

private:
    void Note(const char* what, void* item)
    {
        m_log->push_back(std::string(what) + " " + std::to_string(reinterpret_cast<std::intptr_t>(item)));
    }
    // Belongs to the test and must outlive the subscriber.
    std::vector<std::string>* m_log;
};

// A statement that answers a fixed value and counts its runs.
class tAnswer : public gcAction
{
public:
    tAnswer(float value, int* runs) : gcAction(nullptr), m_value(value), m_runs(runs) {}
    void AssignCopy(const cBase*) override {}
    float Evaluate() const override
    {
        ++*m_runs;
        // An event's answer is passed on through the stack data of the event now running, so the
        // value goes there as well as being returned. Outside an event there is no such data.
        if (gcEventStackData* data = gcEvent::GetCurStackData()) {
            data->fResult = m_value;
        }
        return m_value;
    }

private:
    float m_value;
    // Points at a counter in the test. The statement must be deleted, or no longer run, before
    // that counter goes out of scope.
    int* m_runs;
};

// Runs statements as an event of the game does.
void RunScript(std::function<void()> statements)
{
    // The event lives for this call alone and its statements have run by the time it returns, so a
    // caller's lambda may capture locals by reference.
    gcEvent script(nullptr, "Script");
    script.GetStatements().Append(new tHookStatement(std::move(statements)));
    gcEventParams params;
    gcEventStackData data;
    script.Run(params, data);
}

// Kept outside the fixture because the socket calls a plain function, which has no test object to
// reach. SetUp empties both lists.
std::vector<gcMsgLoadRegions> s_sentRegions;
// Runs parallel to s_sentRegions: entry i is the count of buffered sends at the moment message i
// went out, which shows whether a flush came before it.
std::vector<int> s_flushesBeforeSend;

void SeeSocketSend(const nwSocket&, nwConnection::nwSendMethod method, const nwMsg& msg, unsigned int mask,
                   nwConnectionHandle, void*)
{
    // Messages of another type, send method or mask go by unrecorded. The type id has to be
    // checked before the cast below.
    if (msg.GetTypeId() == gcMsgLoadRegions::kTypeId && method == nwConnection::kReliable && mask == 1) {
        s_sentRegions.push_back(static_cast<const gcMsgLoadRegions&>(msg));
        s_flushesBeforeSend.push_back(gcNetGame::s_nSendBufferedCalls);
    }
}

} // namespace

// A game with two player profiles, two save-game slots and one capture buffer of the configured
// size, its settings defining one float and one string set per part, a map, player slots, and a
// flash home of the test's own.
class gcSaveDataTest : public GameCoreTest
{
protected:
    void SetUp() override
    {
        // A fatal failure in a helper only leaves that helper; the wrapper makes it end SetUp too.
        ASSERT_NO_FATAL_FAILURE(SetUpFrameServices());
        gcViewport::Initialize();
        gcBackgroundLoader::SetSynchronous(true);
        ASSERT_TRUE(eMemCard::Initialize());
        m_savedScaled = gcConfig::s_updateTimeScaled;
        gcConfig::s_updateTimeScaled = cTimeValue(20);
        gcEvent::s_nEnableEvents = 1;
        ResetNetwork();
        s_sentRegions.clear();
        s_flushesBeforeSend.clear();
        // The static pointer refers to the fixture's own array, so TearDown has to clear it before
        // the fixture goes.
        gcPlayer::s_players = m_players;
        gGameSettingsSaveIndex = 0;
        gGameSettingsRestoreIndex = 0;

        m_game = new (&m_gamePool) gcGame(nullptr);
        ASSERT_NE(m_game, nullptr);
        gcGameSettings& s = Settings();
        // The array sizes and the variable sets must be in place before Settings().Reset below,
        // which builds the profiles and capture buffers from them. Two profiles, two save slots
        // and one buffer are the bounds the out-of-range tests step over.
        s.m_profiles.SetSize(2);
        s.m_saveGameHeaders.SetSize(2, gcSaveGameHeader());
        s.m_captures.SetSize(1, cArray<unsigned char>());
        // These are the defaults a reset profile starts from: m_variables[0] reads 1, 2, 3, and
        // m_saveGameVariables[0] reads 10, 20.
        AddFloatSet(s.m_profileVariableSets, {1.0f, 2.0f, 3.0f});
        AddStringSet(s.m_profileStringSets, 2);
        AddFloatSet(s.m_saveGameVariableSets, {10.0f, 20.0f});
        AddStringSet(s.m_saveGameStringSets, 1);
        AddFloatSet(s.m_globalVariableSets, {0.5f});
        s.Reset(&m_gamePool, false);
        // Has to agree with Current(), which returns the profile at index 1. Its files are in the
        // folder Profile2.
        s.m_nCurrentProfile = 1;

        m_map = new (&m_mapPool) gcMap(m_game, gcConfig::kPresetMap);
        ASSERT_NE(m_map, nullptr);
        m_map->SetStateFlags(0);
        m_map->SetGUID(kMapA);
        m_game->m_nextLoadingScreen = cGUIDT<gcLoadingScreen>(kLoadingScreen);
        // Drops the calls made during setup, so a test finds only its own in the record.
        platform::ClearCallRecord();
    }

    // The map goes before the game it was constructed with. Next the static state the tests change
    // is put back, since it would otherwise carry over into the next test, and the base class
    // comes last.
    void TearDown() override
    {
        delete m_map;
        delete m_game;
        gcPlayer::s_players = nullptr;
        gcConfig::s_updateTimeScaled = m_savedScaled;
        gcEvent::s_nEnableEvents = 1;
        ResetNetwork();
        gcUI::s_fullscreenUI.CloseAllDialogs();
        gcViewport::Initialize();
        eAudio::Reset();
        eInput::Uninitialize();
        eVideoPlatform::Uninitialize();
        platform::flash::ResetControls();
        GameCoreTest::TearDown();
    }

    // Also used between the rows of a test, where it puts the flush counter back to 0 and closes
    // the socket the row before had opened.
    static void ResetNetwork()
    {
        gcNetGame::s_nFlags = 0;
        gcNetGame::s_hClientConnection = 0;
        gcNetGame::s_nSendBufferedCalls = 0;
        snowtools::CloseGameSocket();
    }

    gcGameSettings& Settings() { return m_game->m_settings; }
    gcProfile& Current() { return *Settings().m_profiles[1]; }

    void AddFloatSet(cBaseArrayT<gcFloatSet*>& sets, std::initializer_list<float> values)
    {
        // The set is taken from the game's pool with the settings as its owner.
        auto* set = static_cast<gcFloatSet*>(cNewObject<gcFloatSet>(&m_gamePool, &Settings()));
        set->values.SetSize(static_cast<int>(values.size()), 0.0f);
        std::copy(values.begin(), values.end(), set->values.GetData());
        // The list grows by one and the new set goes into the last place: with n sets, the new one
        // gets index n.
        const int n = sets.GetSize();
        sets.SetSize(n + 1);
        sets[n] = set;
    }

    // A set of count texts, none naming an entry: the profile strings it seeds start empty.
    void AddStringSet(cBaseArrayT<gcStringSet*>& sets, int count)
    {
        auto* set = static_cast<gcStringSet*>(cNewObject<gcStringSet>(&m_gamePool, &Settings()));
        set->SetSize(count);
        const int n = sets.GetSize();
        sets.SetSize(n + 1);
        sets[n] = set;
    }

    // A profile folder with its file (and empty save-game files), written by the scratch profile.
    void WriteProfile(const char* name)
    {
        // Writing through the scratch profile leaves the current profile's name, values and saved
        // CRC alone.
        gcProfile& scratch = Settings().m_scratchProfile;
        // Starts from defaults, so nothing of the profile written before gets into this one's
        // file.
        scratch.Reset(false);
        scratch.SetName(name);
        scratch.Save(false, true, false);
        ASSERT_EQ(eMemCard::s_status, eMemCard::kStatusOK) << name;
    }

    fs::path Home() const { return fs::path(m_flash.Path()); }

    // Reads the file straight from the host folder, past eMemCard, so a test can compare the exact
    // bytes on flash. A file that is not there gives an empty result and no error, so a test that
    // needs the file should check for that.
    Bytes HostFile(const fs::path& rel) const
    {
        std::ifstream in(Home() / rel, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    // Replaces the whole file; bytes of a longer earlier one do not stay behind the new end.
    void WriteHostFile(const fs::path& rel, const Bytes& bytes) const
    {
        std::ofstream out(Home() / rel, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::vector<std::string> FoundNames()
    {
        std::vector<std::string> names;
        // Only the first m_nFoundProfiles headers belong to the list; the entries behind them may
        // be left over from a longer one.
        for (int i = 0; i < Settings().m_nFoundProfiles; ++i) {
            names.emplace_back(Settings().m_profileHeaders[i].name);
        }
        return names;
    }

    // A disk capture file of the given length whose count word is count.
    void WriteDiskCapture(unsigned int index, std::size_t length, std::uint32_t count, unsigned char fill = 0x11)
    {
        // The fill covers the whole file and the count then overwrites its first four bytes, so
        // length must be at least 4.
        Bytes bytes(length, fill);
        for (int i = 0; i < 4; ++i) {
            // The count is stored with its high byte first: 60416 is 0xEC00 and gives the bytes 00
            // 00 EC 00.
            bytes[static_cast<std::size_t>(i)] = static_cast<unsigned char>(count >> (24 - 8 * i));
        }
        WriteHostFile("save" + std::to_string(index) + ".bin", bytes);
    }

    gcPlayer m_players[8];
    // Both pools are members of the fixture, so they are still there when TearDown deletes the
    // game and the map by hand.
    cStaticMemPool m_gamePool{"Game", 0x600000, 0};
    cDynamicMemPool m_mapPool{"Test Map", 0x100000, 0};
    gcGame* m_game = nullptr;
    gcMap* m_map = nullptr;
    cTimeValue m_savedScaled;
};

// ---- Lists ----

TEST_F(gcSaveDataTest, AnEmptySaveMemoryListsNothingAndTellsOneClear)
{
    std::vector<std::string> log;
    tSubscriber subscriber(&log);
    // Values left from an earlier listing, so that the test sees ProfileList reset both of them.
    Settings().m_nFoundProfiles = 3;
    Settings().m_nMostRecentProfile = 2;
    Settings().Subscribe(gcGameSettings::kSubscriptionProfiles, &subscriber);
    // Subscribing already reports the entries the list claims to hold, so the log is emptied to
    // leave just what the listing tells. A list that becomes empty is reported as one clear and
    // not as three removals.
    log.clear();
    Settings().ProfileList();
    EXPECT_EQ(Settings().m_nFoundProfiles, 0);
    EXPECT_EQ(Settings().m_nMostRecentProfile, -1);
    EXPECT_EQ(log, std::vector<std::string>{"clear"});
}

TEST_F(gcSaveDataTest, ListingSkipsTheGlobalProfileKeepsTwelveAndSortsByCharacterCode)
{
    // The global profile gets a folder of its own, Vexal0, next to the others. The listing must
    // not count it among the twelve.
    Settings().m_globalProfile.Save(false, true, false);
    ASSERT_EQ(eMemCard::s_status, eMemCard::kStatusOK);
    const char* const kNames[] = {"zed", "P11", "Bob", "P10", "P02", "alice", "Zoe", "P00", "amy", "Carl", "P01", "b"};
    for (const char* name : kNames) {
        WriteProfile(name);
    }
    // A folder whose name is no profile name is passed over.
    fs::create_directories(Home() / "ElevenChars");
    Settings().ProfileList();
    // Order goes by character code, so capitals come before small letters: Zoe sorts ahead of
    // alice. Numbered names fall in numeric order because they have two digits, P02 before P10.
    EXPECT_EQ(FoundNames(), (std::vector<std::string>{"Bob", "Carl", "P00", "P01", "P02", "P10", "P11", "Zoe", "alice",
                                                      "amy", "b", "zed"}));
    // Folder times are not kept by this save memory: none is the newest.
    EXPECT_EQ(Settings().m_nMostRecentProfile, -1);

    // With a thirteenth profile the list stays at twelve. Which name falls out is not checked,
    // only that the global profile has not taken a place.
    WriteProfile("c13");
    Settings().ProfileList();
    EXPECT_EQ(Settings().m_nFoundProfiles, 12);
    const std::vector<std::string> names = FoundNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "Vexal0"), 0);
}

TEST_F(gcSaveDataTest, ListingTellsSubscribersOfAdditionsAndRemovals)
{
    std::vector<std::string> log;
    tSubscriber subscriber(&log);
    Settings().Subscribe(gcGameSettings::kSubscriptionProfiles, &subscriber);
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        WriteProfile(name);
    }
    Settings().ProfileList();
    EXPECT_EQ(log, (std::vector<std::string>{"add 1", "add 2", "add 3", "add 4", "add 5"}));

    for (const char* name : {"d", "e"}) {
        fs::remove_all(Home() / name);
    }
    log.clear();
    Settings().ProfileList();
    // Both removals name item 4: once the fourth entry is gone, the fifth has moved up into its
    // place.
    EXPECT_EQ(log, (std::vector<std::string>{"remove 4", "remove 4"}));
    EXPECT_EQ(Settings().m_nFoundProfiles, 3);

    for (const char* name : {"d", "e", "f", "g"}) {
        WriteProfile(name);
    }
    log.clear();
    Settings().ProfileList();
    // The list grows from three entries to seven, and just the four new places are told; a, b and
    // c are not reported again.
    EXPECT_EQ(log, (std::vector<std::string>{"add 4", "add 5", "add 6", "add 7"}));

    // A newcomer alone hears of what the list holds.
    std::vector<std::string> newcomerLog;
    tSubscriber newcomer(&newcomerLog);
    log.clear();
    for (const char* name : {"e", "f", "g"}) {
        fs::remove_all(Home() / name);
    }
    Settings().ProfileList();
    // Drops the three removals the first subscriber has just been told of, so anything in its log
    // after this would come from the newcomer's subscription.
    log.clear();
    Settings().Subscribe(gcGameSettings::kSubscriptionProfiles, &newcomer);
    EXPECT_EQ(newcomerLog, (std::vector<std::string>{"add 1", "add 2", "add 3", "add 4"}));
    EXPECT_TRUE(log.empty());
    // Both subscribers are locals, so they must leave the settings' chain before the test returns.
    // Unlink may change the head it is given, so the result is stored back.
    cListSubscriber* head = Settings().m_pProfileSubscribers;
    cListSubscriber::Unlink(head, &newcomer);
    cListSubscriber::Unlink(head, &subscriber);
    Settings().m_pProfileSubscribers = head;
}

TEST_F(gcSaveDataTest, ADamagedFileListsWithOnlyItsNameAndTheFlag)
{
    WriteProfile("Good");
    WriteProfile("Hurt");
    // The damage is in the second save-game file and not in the profile's own: one bad file in the
    // folder is enough to flag the whole profile. Flipping all eight bits changes the byte
    // whatever it held.
    Bytes save = HostFile("Hurt/Hurt2.sav");
    ASSERT_GT(save.size(), 100u);
    save[save.size() - 1] ^= 0xFF;
    WriteHostFile("Hurt/Hurt2.sav", save);
    // A label left in the scratch profile would show up in the damaged entry if the listing passed
    // it on; that entry's label must be empty.
    Settings().m_scratchProfile.SetLabel("label");
    Settings().ProfileList();
    ASSERT_EQ(Settings().m_nFoundProfiles, 2);
    const gcProfileHeader& good = Settings().m_profileHeaders[0];
    const gcProfileHeader& hurt = Settings().m_profileHeaders[1];
    EXPECT_STREQ(good.name, "Good");
    EXPECT_EQ(good.bDamaged, 0);
    EXPECT_STREQ(hurt.name, "Hurt");
    EXPECT_EQ(hurt.bDamaged, 1);
    EXPECT_STREQ(hurt.label, "");
}

// ---- Save-game files ----

TEST_F(gcSaveDataTest, SavingASaveGameHonoursOverwriteAndListingRecoversItsHeader)
{
    gcGameSettings& s = Settings();
    Current().Save(false, true, false);
    ASSERT_EQ(eMemCard::s_status, eMemCard::kStatusOK);
    // The play time is 1234 at the capture and 5000 at the save. The header must show 1234, which
    // proves that it is taken from the capture and not from the running game.
    m_players[0].SetPlayTime(cTimeValue(1234));
    s.SaveGameCapture(0);
    ASSERT_TRUE(s.m_captureValid[0]);

    // The profile's own empty save-game file is there: without overwrite nothing is written.
    const Bytes before = HostFile("Profile2/Profile2.sav");
    // Save slot n has the file suffix n + 1: slot 0 is Profile21.sav and slot 1 is Profile22.sav.
    const Bytes emptySave = HostFile("Profile2/Profile21.sav");
    s.SaveGameSaveFile(0, 0, false);
    EXPECT_EQ(eMemCard::s_status, eMemCard::kStatusExists);
    EXPECT_EQ(HostFile("Profile2/Profile21.sav"), emptySave);
    EXPECT_EQ(s.m_saveGameHeaders[0].map, cGUID());

    m_players[0].SetPlayTime(cTimeValue(5000));
    // A changed profile value shows that saving a game also writes the profile: Profile2.sav
    // differs afterwards and the saved CRC matches the new contents.
    Current().m_variables[0][0] = 42.0f;
    s.SaveGameSaveFile(0, 0, true);
    EXPECT_EQ(eMemCard::s_status, eMemCard::kStatusOK);
    EXPECT_NE(HostFile("Profile2/Profile21.sav"), emptySave);
    EXPECT_NE(HostFile("Profile2/Profile2.sav"), before);
    EXPECT_EQ(s.m_saveGameHeaders[0].map, kMapA);
    EXPECT_EQ(s.m_saveGameHeaders[0].nPlayTime, 1234);
    EXPECT_EQ(Current().m_nSavedCRC, Current().CalcCRC());

    // Listing decodes the capture's own fields; the second slot holds an empty file.
    s.m_saveGameHeaders[0] = gcSaveGameHeader();
    s.SaveGameListGames();
    EXPECT_EQ(s.m_saveGameHeaders[0].bUnusable, 0);
    EXPECT_EQ(s.m_saveGameHeaders[0].map, kMapA);
    EXPECT_EQ(s.m_saveGameHeaders[0].nPlayTime, 1234);
    EXPECT_EQ(s.m_saveGameHeaders[0].loadingScreen, kLoadingScreen);
    EXPECT_EQ(s.m_saveGameHeaders[1].bUnusable, 0);
    EXPECT_EQ(s.m_saveGameHeaders[1].map, cGUID());

    // A damaged file is unusable; loading it leaves the capture buffer alone.
    Bytes save = HostFile("Profile2/Profile22.sav");
    save[save.size() - 1] ^= 0xFF;
    WriteHostFile("Profile2/Profile22.sav", save);
    s.SaveGameListGames();
    EXPECT_EQ(s.m_saveGameHeaders[1].bUnusable, 1);
    // A copy taken while the buffer is good. It is compared twice: after the failed load, which
    // must not have touched the buffer, and after the successful one, which must have filled it
    // again.
    const cArray<unsigned char> capture = s.m_captures[0];
    s.SaveGameLoadFile(1, 0);
    EXPECT_EQ(eMemCard::s_status, eMemCard::kStatusDataDamaged);
    EXPECT_TRUE(std::equal(capture.GetData(), capture.GetData() + capture.GetSize(), s.m_captures[0].GetData()));

    // Loading the saved file brings the capture back into the buffer.
    std::fill(s.m_captures[0].GetData(), s.m_captures[0].GetData() + s.m_captures[0].GetSize(), 0xEE);
    s.SaveGameLoadFile(0, 0);
    EXPECT_EQ(eMemCard::s_status, eMemCard::kStatusOK);
    EXPECT_TRUE(std::equal(capture.GetData(), capture.GetData() + capture.GetSize(), s.m_captures[0].GetData()));
}

TEST_F(gcSaveDataTest, ASavedHeaderAndItsListingAgreeOnTheCapturedMapWhicheverMapRuns)
{
    gcGameSettings& s = Settings();
    Current().Save(false, true, false);
    m_players[0].SetPlayTime(cTimeValue(777));
    s.SaveGameCapture(0);
    ASSERT_TRUE(s.m_captureValid[0]);

    // Another map runs by the time the capture is written to a slot.
    m_map->SetGUID(kMapB);
    m_players[0].SetPlayTime(cTimeValue(9999));
    s.SaveGameSaveFile(1, 0, true);
    ASSERT_EQ(eMemCard::s_status, eMemCard::kStatusOK);
    // Copied by value, because the listing below writes to the same header entry.
    const gcSaveGameHeader saved = s.m_saveGameHeaders[1];
    EXPECT_EQ(saved.bUnusable, 0);
    EXPECT_EQ(saved.map, kMapA);
    EXPECT_EQ(saved.nPlayTime, 777);

    s.SaveGameListGames();
    const gcSaveGameHeader& listed = s.m_saveGameHeaders[1];
    EXPECT_EQ(listed.bUnusable, saved.bUnusable);
    EXPECT_EQ(listed.map, saved.map);
    EXPECT_EQ(listed.nPlayTime, saved.nPlayTime);
}

TEST_F(gcSaveDataTest, SaveGameOperationsOutsideTheirSlotsDoNothing)
{
    gcGameSettings& s = Settings();
    s.SaveGameCapture(0);
    Current().Save(false, true, false);
    const Bytes before = HostFile("Profile2/Profile21.sav");
    // Each pair is a save slot and a capture slot. With two save slots and one capture buffer, -1
    // and 2 are outside for the first, 1 and -1 for the second.
    for (const auto& args : {std::pair{-1, 0}, std::pair{2, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
        s.SaveGameSaveFile(args.first, args.second, true);
        s.SaveGameLoadFile(args.first, args.second);
    }
    // No disk capture of the capture slot's index: nothing is saved.
    fs::remove(Home() / "save0.bin");
    s.SaveGameSaveFile(0, 0, true);
    EXPECT_EQ(HostFile("Profile2/Profile21.sav"), before);
    EXPECT_EQ(s.m_saveGameHeaders[0].map, cGUID());
}

TEST_F(gcSaveDataTest, CreatingAllSaveDataNeedsRoomForThirteenProfiles)
{
    // Thirteen one-block profile files and the banner's two blocks do not fit in ten.
    platform::flash::SetQuota(10, 128);
    // The room is checked for the whole set before the first write: the failed call leaves neither
    // the global profile nor P00 behind.
    EXPECT_FALSE(Settings().CreateAllSaveData());
    EXPECT_FALSE(fs::exists(Home() / "Vexal0"));
    EXPECT_FALSE(fs::exists(Home() / "P00"));

    platform::flash::ResetControls();
    EXPECT_TRUE(Settings().CreateAllSaveData());
    EXPECT_TRUE(fs::exists(Home() / "Vexal0" / "Vexal0.shv"));
    for (const char* name : {"P00", "P09", "P10", "P11"}) {
        EXPECT_TRUE(fs::exists(Home() / name / (std::string(name) + ".sav"))) << name;
        EXPECT_TRUE(fs::exists(Home() / name / (std::string(name) + "2.sav"))) << name;
    }
    // P00 to P11 are twelve profiles, and the global one makes thirteen.
    EXPECT_FALSE(fs::exists(Home() / "P12"));
}

TEST_F(gcSaveDataTest, ResetOverwriteWritesOnlyNumberedProfilesNoughtToEleven)
{
    Settings().ProfileResetOverwrite(12);
    Settings().ProfileResetOverwrite(-1);
    EXPECT_TRUE(fs::is_empty(Home()) || !fs::exists(Home() / "P12"));
    EXPECT_FALSE(fs::exists(Home() / "P-1"));
    Settings().ProfileResetOverwrite(10);
    EXPECT_TRUE(fs::exists(Home() / "P10" / "P10.sav"));
    // This is the first save-game file of profile P10, named P10 plus the suffix 1.
    EXPECT_TRUE(fs::exists(Home() / "P10" / "P101.sav"));
}

// ---- Profile files ----

TEST_F(gcSaveDataTest, AProfileReadBackMatchesItsSavedCRCAndZlibsCRC)
{
    gcProfile& p = Current();
    // The values differ from the defaults, 2.0 for this variable and an empty string, so reading
    // them back cannot be confused with a reset.
    p.m_variables[0][1] = 7.5f;
    p.m_strings[0][0] = cStrW(u"green");
    p.SetLabel("Tag");
    p.Save(false, true, false);
    ASSERT_EQ(eMemCard::s_status, eMemCard::kStatusOK);
    const unsigned int saved = p.m_nSavedCRC;
    EXPECT_EQ(saved, p.CalcCRC());

    // The body of the file (after the 36-byte header) zero-padded to the profile size.
    Bytes file(static_cast<std::size_t>(gcGameSettings::GetProfileSize()));
    const eMemCard::eLoadParams params{"Profile2", "Profile2.sav", gcProfile::kSaveKind, file.data(),
                                       static_cast<std::uint32_t>(file.size())};
    eMemCard::Load(params);
    ASSERT_EQ(eMemCard::s_status, eMemCard::kStatusOK);
    // The CRC covers a full profile size, although the header is not part of it: the bytes after
    // the header are taken and as many zeros as the header is long are added at the end. With a
    // size of 4,096 that is 4,060 bytes of file and 36 zeros.
    Bytes body(file.begin() + gcProfileHeader::kSize, file.end());
    body.resize(file.size(), 0);
    EXPECT_EQ(saved, crc32(0, body.data(), static_cast<uInt>(body.size())));
    gcProfileHeader header;
    header.Decode(file.data());
    EXPECT_STREQ(header.name, "Profile2");
    EXPECT_STREQ(header.label, "Tag");

    p.Reset(false);
    EXPECT_EQ(p.m_variables[0][1], 2.0f);
    // An index of -1 loads the profile under its own name and does not look at the list of found
    // profiles.
    p.Load(-1);
    ASSERT_EQ(eMemCard::s_status, eMemCard::kStatusOK);
    EXPECT_EQ(p.m_variables[0][1], 7.5f);
    EXPECT_EQ(p.m_strings[0][0], cStrW(u"green"));
    EXPECT_EQ(p.m_nSavedCRC, saved);
    EXPECT_EQ(p.CalcCRC(), saved);
}

TEST_F(gcSaveDataTest, AProfileLargerThanItsFileIsNotSavedAndItsFileAndSavedCRCStayAsTheyWere)
{
    gcProfile& p = Current();
    // A second string set of ten texts: filled to 255 characters each they take some 5,100 bytes of the
    // 4,096-byte file.
    AddStringSet(Settings().m_profileStringSets, 10);
    // The profile takes up the new string set only when it is reset, which is why the variable is
    // set after this.
    p.Reset(false);
    ASSERT_EQ(p.m_strings.GetSize(), 2);
    p.m_variables[0][1] = 7.5f;
    p.Save(false, true, false);
    ASSERT_EQ(eMemCard::s_status, eMemCard::kStatusOK);
    const Bytes before = HostFile("Profile2/Profile2.sav");
    ASSERT_FALSE(before.empty());
    const unsigned int saved = p.m_nSavedCRC;

    // One place is left for the terminator. Ten texts of 255 characters at two bytes each come to
    // 5,100 bytes.
    const std::u16string full(cStrW::kSize - 1, u'x');
    for (int i = 0; i < p.m_strings[1].GetSize(); ++i) {
        p.m_strings[1][i].Set(full.c_str());
    }
    // Changed from 7.5, so the file and the CRC would differ if any part of this save got through.
    p.m_variables[0][1] = 9.0f;
    p.Save(false, true, false);
    EXPECT_EQ(eMemCard::s_status, eMemCard::kStatusFatal);
    EXPECT_EQ(HostFile("Profile2/Profile2.sav"), before);
    EXPECT_EQ(p.m_nSavedCRC, saved);

    // Back within its size it saves again.
    p.m_strings[1][0].Set(u"short");
    for (int i = 1; i < p.m_strings[1].GetSize(); ++i) {
        p.m_strings[1][i].Set(u"");
    }
    p.Save(false, true, false);
    ASSERT_EQ(eMemCard::s_status, eMemCard::kStatusOK);
    EXPECT_NE(HostFile("Profile2/Profile2.sav"), before);
    EXPECT_EQ(p.m_nSavedCRC, p.CalcCRC());
}

TEST_F(gcSaveDataTest, ReadingValuesDropsExtrasAndKeepsDefaultsForWhatIsMissing)
{
    gcProfile& p = Current();
    struct Case
    {
        const char* what;
        // The sets put into the file, as a game with other data would have written them. The
        // expected values are what the profile holds after loading, against the defaults 1, 2, 3.
        std::vector<std::vector<float>> written;
        std::vector<float> expected;
    };
    const Case kCases[] = {
        {"more sets and values", {{5, 6, 7, 8}, {9}}, {5, 6, 7}},
        {"fewer values", {{5}}, {5, 2, 3}},
        {"no sets", {}, {1, 2, 3}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // The profile's arrays are bent into the shape the file is to have. Load must bring them
        // back to the one set of three values that the settings define, which is checked before
        // the values are compared.
        p.m_variables.SetSize(static_cast<int>(c.written.size()), cArray<float>());
        for (std::size_t i = 0; i < c.written.size(); ++i) {
            cArray<float>& values = p.m_variables[static_cast<int>(i)];
            values.RemoveAll();
            values.SetSize(static_cast<int>(c.written[i].size()), 0.0f);
            std::copy(c.written[i].begin(), c.written[i].end(), values.GetData());
        }
        p.Save(false, true, false);
        ASSERT_EQ(eMemCard::s_status, eMemCard::kStatusOK);
        p.Load(-1);
        ASSERT_EQ(eMemCard::s_status, eMemCard::kStatusOK);
        ASSERT_EQ(p.m_variables.GetSize(), 1);
        EXPECT_EQ(std::vector<float>(p.m_variables[0].GetData(), p.m_variables[0].GetData() + 3), c.expected);
    }
}

TEST_F(gcSaveDataTest, LongTitlesAreCutAndARumbleBitOfNoughtStopsTheRumble)
{
    // A file written by hand: a title of 200 characters, the rumble bit 0.
    Bytes file(static_cast<std::size_t>(gcGameSettings::GetProfileSize()), 0);
    // The parts have to be written in the order in which the profile reads them: header, the two
    // titles with their lengths, five floats, the rumble bit. The buffer starts as zeros, and
    // those are what follows the last part written.
    cOutStream out(file.data(), static_cast<int>(file.size()));
    gcProfileHeader header;
    strcpy(header.name, "Profile2");
    header.nPlayTime = 900;
    unsigned char bytes[gcProfileHeader::kSize];
    header.Encode(bytes);
    out.WriteRaw(gcProfileHeader::kSize, bytes);
    out.Write(200u, 16, true);
    for (int i = 0; i < 200; ++i) {
        // The letters cycle from a to z, so each position has a known letter. The last one kept is
        // at index 126, and 126 % 26 is 22, which makes it a w.
        out.Write(static_cast<unsigned int>(u'a' + i % 26), 16, false);
    }
    out.Write(2u, 16, true);
    out.Write(static_cast<unsigned int>(u'O'), 16, false);
    out.Write(static_cast<unsigned int>(u'K'), 16, false);
    for (int i = 0; i < 5; ++i) {
        out.Write(0.0f, true);
    }
    out.Write(0u, 1, false);
    ASSERT_FALSE(out.HasOverflowed());
    const eMemCard::eSaveParams params{"Profile2",  "Profile2.sav",
                                       u"t",        u"d",
                                       u"e",        gcProfile::kSaveKind,
                                       file.data(), static_cast<std::uint32_t>(file.size()),
                                       true,        true};
    eMemCard::Save(params);
    ASSERT_EQ(eMemCard::s_status, eMemCard::kStatusOK);

    // Player 1 gets controller 2, so the numbers differ and the test can see that the rumble is
    // stopped by controller and not by player.
    m_players[1].SetControllerId(2);
    eInputJoystick::s_state[2].m_rumbleEnabled = true;
    // Emptied so that the StopRumble call found below was made by this load.
    platform::ClearCallRecord();
    Current().Load(-1);
    ASSERT_EQ(eMemCard::s_status, eMemCard::kStatusOK);
    EXPECT_EQ(std::u16string(Current().m_firstTitle).size(), 127u);
    EXPECT_EQ(Current().m_firstTitle[126], static_cast<char16_t>(u'a' + 126 % 26));
    EXPECT_EQ(std::u16string(Current().m_secondTitle), u"OK");
    // The header's play time goes to player 0, although the rumble setting went to player 1's
    // controller.
    EXPECT_EQ(m_players[0].GetPlayTime(), cTimeValue(900));
    EXPECT_FALSE(eInputJoystick::s_state[2].m_rumbleEnabled);
    const std::vector<std::string> calls = platform::GetCallRecord();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "eInputJoystick::StopRumble(2)"), calls.end());
    // Values the file lacks keep their defaults.
    EXPECT_EQ(Current().m_variables[0][2], 3.0f);
}

TEST_F(gcSaveDataTest, ACheckSpaceSaveOnAFullCardWritesNothing)
{
    // Three blocks are too few for the profile with its save-game files.
    platform::flash::SetQuota(3, 128);
    // The first argument asks for the space check, which the other tests leave out with false. It
    // is made before anything is written, so neither a folder nor a saved CRC results.
    Current().Save(true, true, false);
    EXPECT_EQ(eMemCard::s_status, eMemCard::kStatusNoSpace);
    EXPECT_FALSE(fs::exists(Home() / "Profile2"));
    EXPECT_EQ(Current().m_nSavedCRC, 0u);
}

TEST_F(gcSaveDataTest, AFailedLoadKeepsTheProfilesNameAndLabelAndUnsafeNamesBuildNoPath)
{
    gcGameSettings& s = Settings();
    Current().SetLabel("Mine");
    s.m_nFoundProfiles = 2;
    strcpy(s.m_profileHeaders[0].name, "Ghost");
    strcpy(s.m_profileHeaders[0].label, "Boo");
    strcpy(s.m_profileHeaders[1].name, "..");
    Current().m_variables[0][0] = 99.0f;
    // Three ways to fail: index 0 names a profile that has no files, index 1 a name that would
    // lead out of the folder, and index 2 is past the two entries found. None may change the name,
    // the label or a value.
    for (int index : {0, 1, 2}) {
        SCOPED_TRACE(index);
        Current().Load(index);
        EXPECT_STREQ(Current().GetName().Get(), "Profile2");
        EXPECT_STREQ(Current().m_label, "Mine");
        EXPECT_EQ(Current().m_variables[0][0], 99.0f);
    }
    // A profile that loads takes the found name and label.
    WriteProfile("Found");
    strcpy(s.m_profileHeaders[0].name, "Found");
    Current().Load(0);
    ASSERT_EQ(eMemCard::s_status, eMemCard::kStatusOK);
    EXPECT_STREQ(Current().GetName().Get(), "Found");
    // The label comes from the list entry, which still says Boo, while the variable comes from the
    // file, which was written with defaults.
    EXPECT_STREQ(Current().m_label, "Boo");
    EXPECT_EQ(Current().m_variables[0][0], 1.0f);
}

// ---- Captures ----

TEST_F(gcSaveDataTest, OnGameCanSaveAnsweringNoughtBlocksTheCapture)
{
    gcGameSettings& s = Settings();
    int runs = 0;
    m_game->GetEvent(gcGame::kEventGameCanSave).GetStatements().Append(new tAnswer(0.0f, &runs));
    // The request is set up by hand. Without an argument SaveGameCapture works on m_nCaptureSlot,
    // and a refusal drops the request, so it is not tried again later.
    s.m_nStateFlags = gcGameSettings::kCaptureRequested;
    s.m_nCaptureSlot = 0;
    s.SaveGameCapture();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(s.m_nStateFlags, 0u);
    EXPECT_FALSE(s.m_captureValid[0]);
    EXPECT_FALSE(fs::exists(Home() / "save0.bin"));

    // With events disabled it does not run, and no capture is taken either.
    --gcEvent::s_nEnableEvents;
    s.SaveGameCapture();
    ++gcEvent::s_nEnableEvents;
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(s.m_captureValid[0]);

    // With no statement left to answer, the event does not hold the capture back.
    m_game->GetEvent(gcGame::kEventGameCanSave).GetStatements().DeleteExpressions();
    int saved = 0;
    m_game->GetEvent(gcGame::kEventGameSaved).GetStatements().Append(new tAnswer(1.0f, &saved));
    s.SaveGameCapture();
    EXPECT_TRUE(s.m_captureValid[0]);
    EXPECT_EQ(saved, 1);
}

TEST_F(gcSaveDataTest, ACaptureFillsItsBytesAndTheDiskCaptureIsExtendedWithZeros)
{
    gcGameSettings& s = Settings();
    // Marks the buffer, so that bytes the capture does not write can be recognised below.
    std::fill(s.m_captures[0].GetData(), s.m_captures[0].GetData() + s.m_captures[0].GetSize(), 0xEE);
    s.m_nCaptureSlot = 0;
    // The argument is the disk index and is separate from the buffer slot: the bytes go to buffer
    // 0 and to save3.bin, and save0.bin is not made.
    s.SaveGameCapture(3);
    EXPECT_EQ(s.m_nCaptureSlot, 0);
    EXPECT_TRUE(s.m_captureValid[0]);
    EXPECT_FALSE(fs::exists(Home() / "save0.bin"));
    const Bytes file = HostFile("save3.bin");
    // Four bytes of count and 60,416 of data make 60,420, and the next multiple of 32 is 60,448.
    ASSERT_EQ(file.size(), 60448u);
    EXPECT_EQ((std::uint32_t{file[0]} << 24) | (file[1] << 16) | (file[2] << 8) | file[3], 60416u);
    const unsigned char* buffer = s.m_captures[0].GetData();
    // The capture's length: past it the buffer keeps its old bytes and the file holds zeros.
    std::size_t length = static_cast<std::size_t>(s.m_captures[0].GetSize());
    // Walks back from the end for as long as the buffer still has its mark and the file has zero.
    // A captured byte that happens to be 0xEE stops the walk, because the file holds 0xEE there
    // too. The test on 60416 comes first and keeps the index within the file; byte i of the buffer
    // is byte i + 4 of the file.
    while (length > 0 && buffer[length - 1] == 0xEE && (length > 60416 || file[4 + length - 1] == 0)) {
        --length;
    }
    ASSERT_GT(length, 0u);
    // The cameras' records (five of them) are the bulk.
    ASSERT_LT(length, 8000u);
    EXPECT_TRUE(std::equal(buffer, buffer + length, file.begin() + 4));
    EXPECT_TRUE(std::all_of(file.begin() + 4 + static_cast<std::ptrdiff_t>(length), file.end(),
                            [](unsigned char b) { return b == 0; }));
    EXPECT_TRUE(s.GetGameSaveAvailOnDisk(3));
    EXPECT_FALSE(s.GetGameSaveAvailOnDisk(4));
    EXPECT_FALSE(s.GetGameSaveAvailOnDisk(50));
}

TEST_F(gcSaveDataTest, ACaptureTooLongForItsBufferIsDropped)
{
    gcGameSettings& s = Settings();
    s.SaveGameCapture(0);
    ASSERT_TRUE(s.m_captureValid[0]);
    ASSERT_EQ(eMemCard::s_status, eMemCard::kStatusOK);
    const Bytes file = HostFile("save0.bin");
    const cArray<unsigned char> before = s.m_captures[0];
    // Save-game strings of 254 characters, enough for more than the buffer and then the work buffer.
    std::u16string text(254, u'x');
    for (int strings : {300, 700}) {
        SCOPED_TRACE(strings);
        Current().m_saveGameStrings[0].SetSize(strings, cStrW(text.c_str()));
        int saved = 0;
        m_game->GetEvent(gcGame::kEventGameSaved).GetStatements().Append(new tAnswer(1.0f, &saved));
        s.SaveGameCapture(0);
        // Deleted within the pass, because the statement points at this pass's counter.
        m_game->GetEvent(gcGame::kEventGameSaved).GetStatements().DeleteExpressions();
        EXPECT_EQ(saved, 0);
        EXPECT_EQ(eMemCard::s_status, eMemCard::kStatusFatal) << "the earlier capture's OK would still show";
        EXPECT_TRUE(std::equal(before.GetData(), before.GetData() + before.GetSize(), s.m_captures[0].GetData()));
        EXPECT_EQ(HostFile("save0.bin"), file);
        // Put back to OK, so the fatal status seen in the next pass must come from that pass.
        eMemCard::s_status = eMemCard::kStatusOK;
    }
    // Back within its buffer the capture is taken and the status is OK again.
    Current().m_saveGameStrings[0].SetSize(1, cStrW(u"short"));
    int saved = 0;
    m_game->GetEvent(gcGame::kEventGameSaved).GetStatements().Append(new tAnswer(1.0f, &saved));
    // Starts from the failure status, so the OK below has to be set by the capture itself.
    eMemCard::s_status = eMemCard::kStatusFatal;
    s.SaveGameCapture(0);
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(eMemCard::s_status, eMemCard::kStatusOK);
}

TEST_F(gcSaveDataTest, ARestoreOnTheSameMapGivesBackTheCapturedState)
{
    gcGameSettings& s = Settings();
    m_players[0].SetPlayTime(cTimeValue(600));
    Current().m_saveGameVariables[0][1] = 21.0f;
    Current().m_saveGameStrings[0][0] = cStrW(u"cave");
    s.SaveGameCapture(5);
    ASSERT_TRUE(s.m_captureValid[0]);

    // Play time, variable and string are moved away from their captured values; the reset puts the
    // variable back to its default of 20, and the restore must bring 21.
    m_players[0].SetPlayTime(cTimeValue(9000));
    Current().ResetSaveGame(false);
    int restored = 0;
    int enabledWhenRestored = 0;
    m_game->GetEvent(gcGame::kEventGameRestored).GetStatements().Append(new tAnswer(1.0f, &restored));
    // A dialog opened since the capture is closed.
    gcUIDialog dialog(nullptr);
    ASSERT_EQ(gcViewport::s_viewports[1].GetUI().OpenDialog(&dialog, nullptr, cHandle(), cHandle(), 0, 0, 0), &dialog);
    s.SaveGameRestore(5);
    // The count must be back at 1 after the restore, or the game would go on with its events
    // switched off.
    enabledWhenRestored = gcEvent::s_nEnableEvents;
    EXPECT_EQ(restored, 1);
    EXPECT_EQ(enabledWhenRestored, 1);
    EXPECT_EQ(m_players[0].GetPlayTime(), cTimeValue(600));
    EXPECT_EQ(Current().m_saveGameVariables[0][1], 21.0f);
    EXPECT_EQ(Current().m_saveGameStrings[0][0], cStrW(u"cave"));
    EXPECT_EQ(s.m_nStateFlags, 0u);
    // The captured map is the one running, so the restore finishes within this call and does not
    // ask the map to end.
    EXPECT_EQ((m_map->GetStateFlags() & gcMap::kEndRequested), 0u);
    EXPECT_FALSE(dialog.IsOpen());
}

TEST_F(gcSaveDataTest, ARestoreOnAnotherMapEndsItAndFinishesOnTheCapturedMapFromTheSameIndex)
{
    gcGameSettings& s = Settings();
    Current().m_saveGameVariables[0][0] = 11.0f;
    s.SaveGameCapture(7);
    // Another capture at index 0 that the resumed restore must not read.
    Current().m_saveGameVariables[0][0] = 33.0f;
    // There is one buffer, so this capture replaces the bytes of the one at index 7. The values
    // tell the sources apart: 11 comes from disk index 7, and 33 from index 0 or the buffer.
    s.SaveGameCapture(0);
    Current().m_saveGameVariables[0][0] = 0.0f;

    m_map->SetGUID(kMapB);
    int restored = 0;
    m_game->GetEvent(gcGame::kEventGameRestored).GetStatements().Append(new tAnswer(1.0f, &restored));
    // Cleared, so the loading screen seen after the restore must come from the capture.
    m_game->m_nextLoadingScreen = cGUIDT<gcLoadingScreen>();
    s.SaveGameRestore(7);
    EXPECT_NE(m_map->GetStateFlags() & gcMap::kEndRequested, 0u);
    // On another map the restore stops halfway: it asks the running map to end, names the captured
    // map as the next one and stays pending. The restored event waits for the second half.
    EXPECT_EQ(s.m_nStateFlags, gcGameSettings::kRestorePending);
    EXPECT_EQ(restored, 0);
    EXPECT_EQ(m_game->m_nextMap, kMapA);
    EXPECT_EQ(m_game->m_nextLoadingScreen, kLoadingScreen);
    EXPECT_EQ(m_game->m_nMapLoadTag & 1u, 1u);
    // The index is kept in a global, so the captured map can pass it back when it resumes the
    // restore.
    EXPECT_EQ(gGameSettingsRestoreIndex, 7);

    // The captured map starts and resumes the restore.
    m_map->SetStateFlags(0);
    m_map->SetGUID(kMapA);
    s.SaveGameRestore(gGameSettingsRestoreIndex);
    EXPECT_EQ(restored, 1);
    EXPECT_EQ(s.m_nStateFlags, 0u);
    EXPECT_EQ(Current().m_saveGameVariables[0][0], 11.0f);
}

TEST_F(gcSaveDataTest, AScriptsRestoreIsCarriedOutByTheMapsUpdateOutsideTheScript)
{
    gcGameSettings& s = Settings();
    Current().m_saveGameVariables[0][0] = 11.0f;
    s.SaveGameCapture(5);
    Current().m_saveGameVariables[0][0] = 22.0f;
    int restored = 0;
    m_game->GetEvent(gcGame::kEventGameRestored).GetStatements().Append(new tAnswer(1.0f, &restored));
    gcUIDialog dialog(nullptr);
    ASSERT_EQ(gcUI::s_fullscreenUI.OpenDialog(&dialog, nullptr, cHandle(), cHandle(), 0, 0, 0), &dialog);

    // Nothing the restore frees or replaces goes while the script runs: the statements after it see the game as
    // it was.
    float seen = 0.0f;
    bool openInScript = false;
    RunScript([&] {
        // The last argument is the disk index. The answer of 1 means that the request was
        // accepted; the restore has not happened yet.
        EXPECT_EQ(gctest::SaveGameOperation(gcDoSaveGameOp::kRestoreCapture, 0.0f, 5.0f), 1.0f);
        seen = Current().m_saveGameVariables[0][0];
        openInScript = dialog.IsOpen();
    });
    EXPECT_EQ(seen, 22.0f);
    EXPECT_TRUE(openInScript);
    EXPECT_EQ(restored, 0);
    EXPECT_TRUE(s.IsRestoreAsked());

    // The map's next update carries it out, once.
    m_map->Update(cTimeValue(20), false);
    EXPECT_FALSE(s.IsRestoreAsked());
    EXPECT_EQ(restored, 1);
    EXPECT_EQ(Current().m_saveGameVariables[0][0], 11.0f);
    EXPECT_FALSE(dialog.IsOpen());
    EXPECT_EQ(s.m_nStateFlags, 0u);
    // A second update must not restore again, since the first one used up the request.
    m_map->Update(cTimeValue(20), false);
    EXPECT_EQ(restored, 1);

    // A capture the script deletes after asking for it is still the one restored.
    Current().m_saveGameVariables[0][0] = 33.0f;
    RunScript([&] {
        gctest::SaveGameOperation(gcDoSaveGameOp::kRestoreCapture, 0.0f, 5.0f);
        // Deletes the capture at the same disk index before the map's update gets to the restore.
        gctest::SaveGameOperation(gcDoSaveGameOp::kDeleteCapture, 0.0f, 5.0f);
    });
    m_map->Update(cTimeValue(20), false);
    EXPECT_EQ(restored, 2);
    EXPECT_EQ(Current().m_saveGameVariables[0][0], 11.0f);
}

TEST_F(gcSaveDataTest, AnAutosaveAtTheCapturedMapsStartWaitsForTheRestoreAndThenHoldsTheRestoredGame)
{
    gcGameSettings& s = Settings();
    Current().m_saveGameVariables[0][0] = 11.0f;
    s.SaveGameCapture(4);
    // On map B the player restores it: map B ends, the restore to finish on map A.
    m_map->SetGUID(kMapB);
    Current().m_saveGameVariables[0][0] = 22.0f;
    s.SaveGameRestore(4);
    ASSERT_EQ(s.m_nStateFlags, gcGameSettings::kRestorePending);

    // Map A starts fresh; its start's autosave to the same index comes before the restore resumes. It is not taken
    // over the capture the restore is to read.
    m_map->SetStateFlags(0);
    m_map->SetGUID(kMapA);
    // The value of a freshly started map. Had the autosave been written at once, the capture would
    // hold 0 and the player's 11 would be lost.
    Current().m_saveGameVariables[0][0] = 0.0f;
    const Bytes before = HostFile("save4.bin");
    s.SaveGameCapture(4);
    // The capture stays requested, and the file on disk does not change, until the restore has
    // finished.
    EXPECT_NE(s.m_nStateFlags & gcGameSettings::kCaptureRequested, 0u);
    EXPECT_EQ(HostFile("save4.bin"), before);
    s.SaveGameRestore(gGameSettingsRestoreIndex);
    EXPECT_EQ(Current().m_saveGameVariables[0][0], 11.0f) << "the player's save is the one restored";
    EXPECT_EQ(s.m_nStateFlags, 0u) << "the autosave was taken once the restore had finished";

    // The autosave holds the restored game.
    Current().m_saveGameVariables[0][0] = 0.0f;
    s.SaveGameRestore(4);
    EXPECT_EQ(Current().m_saveGameVariables[0][0], 11.0f);
}

TEST_F(gcSaveDataTest, AResumedRestoreWhoseCaptureHasGoneEndsThePendingStateAndSaysSo)
{
    gcGameSettings& s = Settings();
    struct Case
    {
        const char* what;
        // Makes the capture unusable between the two halves of the restore, and status is what the
        // resumed half must then report.
        std::function<void()> lose;
        int status;
    };
    const Case kCases[] = {
        {"deleted by the script that restored it", [&] { EXPECT_TRUE(s.DeleteGameSave(7)); },
         eMemCard::kStatusNotFound},
        {"a file the second read refuses", [&] { WriteDiskCapture(7, 1000, 996); }, eMemCard::kStatusDataDamaged},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // The rows share one game, so each starts again on map A with no state left from the row
        // before.
        m_map->SetGUID(kMapA);
        m_map->SetStateFlags(0);
        s.m_nStateFlags = 0;
        Current().m_saveGameVariables[0][0] = 11.0f;
        s.SaveGameCapture(7);
        m_map->SetGUID(kMapB);
        s.SaveGameRestore(7);
        ASSERT_EQ(s.m_nStateFlags, gcGameSettings::kRestorePending);
        c.lose();
        // Nothing is lost yet at this point: the loss is noticed when the captured map resumes the
        // restore. The answer is then given once, and asking takes it away.
        EXPECT_FALSE(s.TakeLostResume());

        m_map->SetStateFlags(0);
        m_map->SetGUID(kMapA);
        Current().m_saveGameVariables[0][0] = 0.0f;
        eMemCard::s_status = eMemCard::kStatusOK;
        s.SaveGameRestore(gGameSettingsRestoreIndex);
        EXPECT_EQ(s.m_nStateFlags, 0u) << "no restore stays pending";
        EXPECT_EQ(eMemCard::s_status, c.status);
        EXPECT_TRUE(s.TakeLostResume());
        EXPECT_FALSE(s.TakeLostResume()) << "told once";
        EXPECT_EQ(Current().m_saveGameVariables[0][0], 0.0f);
    }
}

TEST_F(gcSaveDataTest, ARestoreAfterACaptureThatWaitsForABatchRestoresThatCapture)
{
    gcGameSettings& s = Settings();
    Current().m_saveGameVariables[0][0] = 1.0f;
    s.SaveGameCapture(0);
    ASSERT_TRUE(s.m_captureValid[0]);
    // A batch of one object (it has no file) is on the loader when the game asks for a capture of disk capture 0.
    m_map->SetStateFlags(gcMap::kObjectLoadRequested);
    gcMap::LoadObjectBackgroundAdd(0, gcEntityTemplate::Type(), cGUID(0x7AD, 1));
    // Starts the batch. While it runs a capture cannot be taken, so the one asked for below stays
    // as a request.
    m_map->HandleObjectLoading();
    ASSERT_NE(m_map->GetStateFlags() & gcMap::kObjectLoadInProgress, 0u);
    Current().m_saveGameVariables[0][0] = 2.0f;
    // Value 1 is already on disk and value 2 is in the waiting capture, so the result shows which
    // of the two was restored.
    s.SaveGameCapture(0);
    ASSERT_NE(s.m_nStateFlags & gcGameSettings::kCaptureRequested, 0u);

    // The restore of disk capture 0 takes it first, the batch driven to its end, and restores it, not the capture
    // before it.
    s.SaveGameRestore(0);
    EXPECT_EQ(m_map->GetStateFlags() & gcMap::kObjectLoadsRunning, 0u);
    EXPECT_EQ(s.m_nStateFlags, 0u);
    EXPECT_EQ(Current().m_saveGameVariables[0][0], 2.0f);
}

TEST_F(gcSaveDataTest, ARestoreFromARefusedCaptureLeavesTheRunningGameAsItIs)
{
    gcGameSettings& s = Settings();
    // A save-game table the game has when it captures.
    auto* table =
        static_cast<gcTableTemplate*>(m_game->CreateObject(gcTableTemplate::Type(), cGUID(0x7AB, 1), false, 0, false));
    ASSERT_NE(table, nullptr);
    s.m_saveGameTables.SetSize(1, cHandleT<gcTableTemplate>());
    s.m_saveGameTables[0] = cHandleT<gcTableTemplate>(cHandle(table));
    // The captured game: another play time and save-game value, the map's objects queued to load.
    m_players[0].SetPlayTime(cTimeValue(600));
    Current().m_saveGameVariables[0][0] = 11.0f;
    // Puts one object into the queue so that the capture has something a restore could bring back.
    // The queue is emptied after the capture, and any later count above 0 would come from a
    // refused restore.
    gcMap::LoadObjectBackgroundAdd(1, gcEntityTemplate::Type(), cGUID(0x7AB, 9));
    s.SaveGameCapture(0);
    ASSERT_TRUE(s.m_captureValid[0]);
    // Kept aside because the later cases overwrite the only buffer.
    const cArray<unsigned char> withTable = s.m_captures[0];
    gcMap::s_nObjectsToLoad = 0;

    // The running game since: a template loaded into group 0, and no save-game table any more (a save of another
    // data version), so that the profile refuses the capture's.
    s.m_saveGameTables[0] = cHandleT<gcTableTemplate>();
    cGroup* templates = m_map->FindGroup(gcEntityTemplate::Type());
    ASSERT_NE(templates, nullptr);
    auto* loaded = new (&m_mapPool) gcEntityTemplate(templates);
    ASSERT_TRUE(templates->AddObject(loaded, cGUID(0x7AB, 2), false, false));
    // The group bit marks the template as loaded into group 0, which a restore taking the
    // capture's own set could unload. The test checks that the object and its bit are still there.
    loaded->AddFlags(gcMap::kObjectGroupBit | cObject::kFlagProperty);
    int restored = 0;
    m_game->GetEvent(gcGame::kEventGameRestored).GetStatements().Append(new tAnswer(1.0f, &restored));
    // The open socket lets the test see region messages, and a refused restore must send none.
    snowtools::OpenGameSocket(SeeSocketSend, nullptr);

    // Captures cut short in their dynamically loaded set, and naming no map, written as the capture writes them.
    auto writeCapture = [&](const cGUID& map, bool cutShort) {
        cArray<unsigned char>& buffer = s.m_captures[0];
        // Zeroed first, so nothing of the capture written before is left behind the parts written
        // here.
        std::fill(buffer.GetData(), buffer.GetData() + buffer.GetSize(), 0);
        cOutStream out(buffer.GetData(), buffer.GetSize());
        gcSaveGameHeader header;
        header.map = map;
        header.nPlayTime = 600;
        gcGameSettings::WriteSaveGameHeader(out, header);
        Current().WriteSaveGameVariables(out);
        // Claims 2,147,483,647 records, far more than the buffer could hold, so the reader has to
        // give up on the set.
        if (cutShort) {
            // More records than the buffer holds.
            out.Write(0x7FFFFFFF, 32, true);
        }
    };
    struct Case
    {
        const char* what;
        std::function<void()> restore;
        // The save-game value after it: what the profile read before it refused a table stays read.
        float saveGameValue;
    };
    const Case kCases[] = {
        {"a save-game table the profile refuses, from disk", [&] { s.SaveGameRestore(0); }, 11.0f},
        {"a save-game table the profile refuses, resumed across a map change",
         [&] {
             // Builds the second half of a restore by hand: the capture is in the buffer already
             // and the pending flag is set, as after a change of map.
             s.m_captures[0] = withTable;
             s.m_nStateFlags = gcGameSettings::kRestorePending;
             s.SaveGameRestore(gcGameSettings::kRestoreFromBuffer);
         },
         11.0f},
        {"a dynamically loaded set cut short",
         [&] {
             // The value written here is the 22 the row has just set, so 22 is expected whether or
             // not the variables were read before the refusal.
             writeCapture(kMapA, true);
             s.SaveGameRestore();
         },
         22.0f},
        {"a capture naming no map",
         [&] {
             writeCapture(cGUID(), false);
             s.SaveGameRestore();
         },
         22.0f},
    };
    for (const Case& c : kCases) {
        // Each case also runs on another map, where a restore that was wrongly accepted would end
        // the running map and name a new one.
        for (const cGUID& running : {kMapA, kMapB}) {
            SCOPED_TRACE(std::string(c.what) + (running == kMapA ? ", on its map" : ", on another map"));
            m_map->SetGUID(running);
            m_map->SetStateFlags(0);
            // Set to the running map, so a next map taken from the capture would show on either
            // map.
            m_game->m_nextMap = cGUIDT<gcMap>(running);
            m_players[0].SetPlayTime(cTimeValue(9000));
            Current().m_saveGameVariables[0][0] = 22.0f;
            s.m_nStateFlags = 0;
            s.m_nCaptureSlot = 0;
            s_sentRegions.clear();
            c.restore();

            // Nothing of the capture is taken: the play time, the map, its objects, regions and queue.
            EXPECT_EQ(restored, 0);
            EXPECT_EQ(m_players[0].GetPlayTime(), cTimeValue(9000));
            EXPECT_EQ(s.m_nStateFlags, 0u) << "a refused restore leaves no restore pending";
            EXPECT_EQ(m_map->GetStateFlags(), 0u) << "no end, no delete, no load of objects";
            EXPECT_EQ(m_game->m_nextMap, cGUIDT<gcMap>(running));
            EXPECT_EQ(m_map->FindObject(gcEntityTemplate::Type(), cGUID(0x7AB, 2), false), loaded);
            EXPECT_EQ(loaded->GetFlags() & gcMap::kObjectGroupBits, gcMap::kObjectGroupBit);
            EXPECT_EQ(gcMap::s_nObjectsToLoad, 0);
            EXPECT_EQ(m_map->GetRegionRequestCount(), 0);
            EXPECT_TRUE(s_sentRegions.empty());
            EXPECT_EQ(Current().m_saveGameVariables[0][0], c.saveGameValue);
        }
    }
}

TEST_F(gcSaveDataTest, ARestoreWhoseQueueIsCutShortRaisesNoRestoredEventAndLeavesNoQueueForTheNextMap)
{
    gcGameSettings& s = Settings();
    // The running game: a template loaded into group 0, which the capture names as its dynamically loaded set.
    cGroup* templates = m_map->FindGroup(gcEntityTemplate::Type());
    ASSERT_NE(templates, nullptr);
    auto* loaded = new (&m_mapPool) gcEntityTemplate(templates);
    ASSERT_TRUE(templates->AddObject(loaded, cGUID(0x7AC, 1), false, false));
    loaded->AddFlags(gcMap::kObjectGroupBit | cObject::kFlagProperty);
    // The capture's parts as the capture writes them, its queue cut short.
    cArray<unsigned char>& buffer = s.m_captures[0];
    // The parts must follow in the order in which a restore reads them: header, save-game
    // variables, dynamically loaded set, the game's replicated state, one handle, and then the
    // queue.
    cOutStream out(buffer.GetData(), buffer.GetSize());
    gcSaveGameHeader header;
    header.map = kMapA;
    gcGameSettings::WriteSaveGameHeader(out, header);
    Current().WriteSaveGameVariables(out);
    m_map->WriteDynamicallyLoadedObjects(out);
    gcReplicationVisitor writer(&out);
    m_game->MemCardReplicate(writer);
    cHandle().Write(out);
    // The queue claims far more objects than the buffer has room for. The parts before it are
    // complete, so the restore gets this far before it fails.
    out.Write(0x7FFFFFFF, 32, true);
    ASSERT_FALSE(out.HasOverflowed());
    std::fill(buffer.GetData() + out.GetByteSize(), buffer.GetData() + buffer.GetSize(), 0);
    // No capture was taken through the settings, so the buffer has to be marked as valid by hand.
    s.m_captureValid[0] = true;
    s.m_nCaptureSlot = 0;
    int restored = 0;
    m_game->GetEvent(gcGame::kEventGameRestored).GetStatements().Append(new tAnswer(1.0f, &restored));
    snowtools::OpenGameSocket(SeeSocketSend, nullptr);

    s.SaveGameRestore();
    // The parts before the queue are restored; the set they compared stays loaded, and no queue or request is left
    // for the next map to load; the regions to load next are not asked for.
    EXPECT_EQ(restored, 0);
    EXPECT_EQ(gcEvent::s_nEnableEvents, 1);
    EXPECT_EQ(s.m_nStateFlags, 0u);
    EXPECT_EQ(m_map->FindObject(gcEntityTemplate::Type(), cGUID(0x7AC, 1), false), loaded);
    EXPECT_EQ(gcMap::s_nObjectsToLoad, 0);
    EXPECT_EQ(m_map->GetStateFlags() & gcMap::kObjectLoadRequested, 0u);
    // A full restore sends two messages, the first with the flag set and the second without it.
    // The second one tells of the regions to load next, and here it must not go out.
    ASSERT_EQ(s_sentRegions.size(), 1u);
    EXPECT_TRUE(s_sentRegions[0].m_bFlag);
}

TEST_F(gcSaveDataTest, ARestoreTellsPeersOfItsRegionsUnlessThisMachineIsAClient)
{
    gcGameSettings& s = Settings();
    s.SaveGameCapture(0);
    struct Case
    {
        const char* what;
        unsigned int flags;
        std::size_t sends;
    };
    const Case kCases[] = {
        {"local game", 0, 2},
        {"server", gcNetGame::kFlagActive | gcNetGame::kFlagServer, 2},
        {"client", gcNetGame::kFlagActive | gcNetGame::kFlagClient, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // Puts the flush counter back to 0, on which the counts 0 and 1 below depend, and closes
        // the socket of the row before.
        ResetNetwork();
        gcNetGame::s_nFlags = c.flags;
        snowtools::OpenGameSocket(SeeSocketSend, nullptr);
        s_sentRegions.clear();
        s_flushesBeforeSend.clear();
        s.SaveGameRestore(0);
        ASSERT_EQ(s_sentRegions.size(), c.sends);
        if (c.sends == 2) {
            EXPECT_TRUE(s_sentRegions[0].m_bFlag);
            EXPECT_FALSE(s_sentRegions[1].m_bFlag);
            // The first message goes out before anything is flushed, and one flush falls between
            // it and the second, so the counter reads 0 and then 1.
            EXPECT_EQ(s_flushesBeforeSend[0], 0);
            EXPECT_EQ(s_flushesBeforeSend[1], 1);
        }
    }
}

TEST_F(gcSaveDataTest, ARestoreOfAnIndexWithoutACaptureChangesNothing)
{
    gcGameSettings& s = Settings();
    s.SaveGameCapture(0);
    const cArray<unsigned char> before = s.m_captures[0];
    Current().m_saveGameVariables[0][0] = 77.0f;
    gcUIDialog dialog(nullptr);
    ASSERT_EQ(gcUI::s_fullscreenUI.OpenDialog(&dialog, nullptr, cHandle(), cHandle(), 0, 0, 0), &dialog);
    // Only index 0 has a capture. The list mixes small, large and negative numbers, and each of
    // them must leave the values, the flags, the buffer and the dialog alone.
    for (int index : {1, 49, 50, 99, -2}) {
        s.SaveGameRestore(index);
    }
    EXPECT_EQ(Current().m_saveGameVariables[0][0], 77.0f);
    EXPECT_EQ(s.m_nStateFlags, 0u);
    EXPECT_TRUE(std::equal(before.GetData(), before.GetData() + before.GetSize(), s.m_captures[0].GetData()));
    EXPECT_TRUE(dialog.IsOpen()) << "no dialog is closed for a restore that does not happen";
    // The dialog is a local and the fullscreen UI is static, so it is closed before the test
    // returns.
    gcUI::s_fullscreenUI.CloseAllDialogs();
}

TEST_F(gcSaveDataTest, TheDiskReaderTakesFilesWhoseCountFitsThem)
{
    gcGameSettings& s = Settings();
    struct Case
    {
        const char* what;
        std::size_t length;
        std::uint32_t count;
        bool accepted;
    };
    // The rows bear out these rules: the file is at least 60,448 bytes long and a multiple of 32,
    // the count is above 0 and no larger than the buffer, and the count plus its own four bytes
    // fits the file.
    const Case kCases[] = {
        {"minimum file", 60448, 60416, true},
        {"minimum file, shorter count", 60448, 1000, true},
        {"minimum file, count past its end", 60448, 60445, false},
        {"longer capture, its own length", 70016, 70000, true},
        {"longer capture, a unit more", 70048, 70000, true},
        {"longer file, not whole units", 70017, 70000, false},
        {"count of nothing", 60448, 0, false},
        {"short file", 60416, 100, false},
        {"count larger than the buffer", 294944, 294912, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        WriteDiskCapture(9, c.length, c.count);
        eMemCard::s_status = eMemCard::kStatusOK;
        EXPECT_EQ(s.GetGameSaveAvailOnDisk(9), c.accepted);
        // A file no capture could make is a damaged one; an empty slot is not.
        EXPECT_EQ(eMemCard::s_status, c.accepted || c.count == 0 ? eMemCard::kStatusOK : eMemCard::kStatusDataDamaged);
    }
    // A capture longer than 60444 bytes is saved and restored whole.
    Bytes payload(70000);
    for (std::size_t i = 0; i < payload.size(); ++i) {
        // A pattern in which neighbouring bytes differ, so data that came back shifted or cut
        // would not compare equal.
        payload[i] = static_cast<unsigned char>(i * 13 + 1);
    }
    cOutStream out(payload.data(), static_cast<int>(payload.size()));
    // The position is counted in bits, so 70,000 bytes are 560,000. Moving it makes the stream
    // count the whole payload as written, though the bytes were filled in directly.
    out.SetPosition(static_cast<int>(payload.size()) * 8);
    s.SaveCaptureToDisk(out, 12, 0);
    // 70,000 bytes and the four of the count are rounded up to the next multiple of 32, which is
    // 70,016.
    EXPECT_EQ(HostFile("save12.bin").size(), 70016u);
    EXPECT_TRUE(s.GetGameSaveAvailOnDisk(12));
    EXPECT_TRUE(s.RestoreCaptureFromDisk(12, 1));
    EXPECT_TRUE(std::equal(payload.begin(), payload.end(), s.m_captures[0].GetData()));
    // An empty capture keeps its bytes but counts nothing.
    s.SaveCaptureToDisk(out, 13, 1);
    EXPECT_FALSE(s.GetGameSaveAvailOnDisk(13));
}
