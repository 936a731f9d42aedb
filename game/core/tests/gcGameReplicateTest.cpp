// The game's replicated state (time scale, variables, external variables) and its part of a save
// capture and restore.

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cGroup.h"
#include "core/objects/cManager.h"
#include "core/objects/eConfigBase.h"
#include "engine/platform/audio/eAudio.h"
#include "game/core/gcConfig.h"
#include "game/core/gcGame.h"
#include "game/entity/players/gcPlayer.h"
#include "game/core/gcMap.h"
#include "game/core/gcReplicationVisitor.h"
#include "game/script/core/gcEvent.h"
#include "game/script/definitions/gcExternalVariable.h"
#include "game/script/definitions/gcVariable.h"
#include "game/ui/managers/gcUI.h"
#include "game/ui/managers/gcViewport.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "net/gcNetGame.h"
#include "platform/os/StandInRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A map that notes when the game hands it the capture, and what the events' switch was then.
class tCaptureMap : public gcMap
{
public:
    tCaptureMap() : gcMap(nullptr) {}
    void MemCardReplicate(gcReplicationVisitor& visitor) override
    {
        platform::RecordCall("map");
        m_enableEvents = gcEvent::s_nEnableEvents;
        m_position = visitor.m_pOutStream != nullptr
                         ? visitor.m_pOutStream->GetPosition()
                         : (visitor.m_pInStream != nullptr ? visitor.m_pInStream->GetPosition() : -1);
    }
    int m_enableEvents = 0;
    int m_position = -1;
};

// A map whose part of a restore cannot be passed over: the stream's place is lost there.
class tLostMap : public gcMap
{
public:
    tLostMap() : gcMap(nullptr) {}
    void MemCardReplicate(gcReplicationVisitor& visitor) override
    {
        platform::RecordCall("map");
        if (visitor.IsReading()) {
            m_position = visitor.m_pInStream->GetPosition();
            visitor.Lose();
        }
    }
    int m_position = -1;
};

class gcGameReplicateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::ResetStandIns();
        gcNetGame::s_nFlags = 0;
        gcEvent::s_nEnableEvents = 1;
        gcReplicationGroup::s_nUpdateCount = 0;
        gcConfig::SetUpdateTimeScale(1.0f);
        for (float value : {0.0f, 1.0f, -3.5f, 1000.25f}) {
            m_variables.push_back(Add<gcVariable>(value));
        }
        m_externals.push_back(Add<gcExternalVariable>(-0.125f));
    }
    void TearDown() override
    {
        gcNetGame::s_nFlags = 0;
        gcEvent::s_nEnableEvents = 1;
        gcReplicationGroup::s_nUpdateCount = 0;
        gcConfig::SetUpdateTimeScale(1.0f);
        platform::ResetStandIns();
    }

    template <class T> T* Add(float value)
    {
        cGroup* group = m_game.FindGroup(T::Type());
        auto* variable = new T(group);
        variable->fValue = value;
        EXPECT_TRUE(group->AddObject(variable, cGUID(0x5641, ++m_nextGuid), false, false));
        return variable;
    }
    std::vector<float> Values() const
    {
        std::vector<float> values;
        for (const gcVariable* v : m_variables) {
            values.push_back(v->fValue);
        }
        for (const gcExternalVariable* v : m_externals) {
            values.push_back(v->fValue);
        }
        return values;
    }
    void SetValues(float value)
    {
        for (gcVariable* v : m_variables) {
            v->fValue = value;
        }
        for (gcExternalVariable* v : m_externals) {
            v->fValue = value;
        }
    }
    // The game's replication in mode over m_buffer; the bits written.
    int Write(unsigned int mode, bool force = true)
    {
        cOutStream out(m_buffer, sizeof(m_buffer));
        gcReplicationVisitor visitor(mode);
        visitor.SetMemCardStream(&out);
        visitor.m_bForce = force;
        visitor.m_nConnectionSlot = (mode & gcReplicationVisitor::kNetworkMask) != 0 ? 0 : -1;
        m_game.Replicate(&visitor);
        return out.GetPosition();
    }
    // Reads m_buffer (bits long) in mode; the bits read.
    int Read(unsigned int mode, int bits)
    {
        cInStream in(m_buffer, (bits + 7) / 8);
        gcReplicationVisitor visitor(mode);
        visitor.SetMemCardStream(&in);
        visitor.m_nConnectionSlot = (mode & gcReplicationVisitor::kNetworkMask) != 0 ? 0 : -1;
        m_game.Replicate(&visitor);
        return in.GetPosition();
    }
    static unsigned int Bit(cInStream& in)
    {
        unsigned int bit = 0;
        in.Read(bit, 1, false);
        return bit;
    }

    gcGame m_game;
    std::vector<gcVariable*> m_variables;
    std::vector<gcExternalVariable*> m_externals;
    unsigned int m_nextGuid = 0;
    unsigned char m_buffer[1024] = {};
};

TEST_F(gcGameReplicateTest, ASaveCaptureHoldsTheTimeScaleThenTheVariablesInFixedCompactForm)
{
    gcConfig::SetUpdateTimeScale(0.625f);
    const int bits = Write(gcReplicationVisitor::kModeSaveWrite);

    // Each block: its presence bit, then its fields. 0 and 1 take two bits each in the compact
    // form; any other value a flag bit and 17 + 11 bits.
    EXPECT_EQ(bits, (1 + 1 + 32) + (1 + 2 + 2 + 29 + 29) + (1 + 29));
    cInStream in(m_buffer, (bits + 7) / 8);
    EXPECT_EQ(Bit(in), 1u);
    float scale = 0.0f;
    in.Read(scale, true);
    EXPECT_EQ(scale, 0.625f);
    EXPECT_EQ(Bit(in), 1u);
    for (float expected : {0.0f, 1.0f, -3.5f, 1000.25f}) {
        float value = -1.0f;
        in.Read(value, 17, 11, true);
        EXPECT_EQ(value, expected);
    }
    EXPECT_EQ(Bit(in), 1u);
    float external = 0.0f;
    in.Read(external, 17, 11, true);
    EXPECT_EQ(external, -0.125f);
    EXPECT_EQ(in.GetPosition(), bits);

    // The restore puts every value back and scales the update time to the nearest tick (12.5
    // rounds away from zero); the records stay as they were.
    gcConfig::SetUpdateTimeScale(1.0f);
    SetValues(7.0f);
    EXPECT_EQ(Read(gcReplicationVisitor::kModeSaveRead, bits), bits);
    EXPECT_EQ(gcConfig::s_fUpdateTimeScale, 0.625f);
    EXPECT_EQ(static_cast<int>(eConfigBase::s_updateTime), 20);
    EXPECT_EQ(static_cast<int>(gcConfig::s_updateTimeScaled), 13);
    EXPECT_EQ(Values(), (std::vector<float>{0.0f, 1.0f, -3.5f, 1000.25f, -0.125f}));
    for (const gcReplicationGroup& record : m_game.m_replication) {
        EXPECT_EQ(record.m_nDigest[0], 0);
        EXPECT_EQ(record.m_nUpdateStamp[0], 0);
        EXPECT_EQ(record.m_nRepeatCount[0], 0);
    }
}

TEST_F(gcGameReplicateTest, NetworkModesCarryNoTimeScale)
{
    gcConfig::SetUpdateTimeScale(2.0f);
    const int variableBits = (1 + 2 + 2 + 29 + 29) + (1 + 29);
    struct Case
    {
        unsigned int mode;
        int bits;
    };
    // An acknowledgement before 30 counts have passed sends none; the slot reset writes nothing.
    const Case cases[] = {
        {gcReplicationVisitor::kModeSaveWrite, 34 + variableBits},
        {gcReplicationVisitor::kModeUpdateWrite, variableBits},
        {gcReplicationVisitor::kModeAckWrite, 2},
        {gcReplicationVisitor::kModeResetSlot, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Write(c.mode), c.bits) << std::hex << c.mode;
    }

    // A network update read takes the variables and leaves the time scale alone.
    Write(gcReplicationVisitor::kModeUpdateWrite);
    SetValues(9.0f);
    EXPECT_EQ(Read(gcReplicationVisitor::kModeUpdateRead, variableBits), variableBits);
    EXPECT_EQ(Values(), (std::vector<float>{0.0f, 1.0f, -3.5f, 1000.25f, -0.125f}));
    EXPECT_EQ(gcConfig::s_fUpdateTimeScale, 2.0f);
}

TEST_F(gcGameReplicateTest, UpdatesSendChangedVariablesNoSoonerThanThirtyCountsApart)
{
    const int variableBlock = 1 + 2 + 2 + 29 + 29;
    const int externalBlock = 1 + 29;
    gcReplicationGroup::s_nUpdateCount = 100;
    // First write: both blocks, digests stored, repeats pending.
    EXPECT_EQ(Write(gcReplicationVisitor::kModeUpdateWrite, false), variableBlock + externalBlock);
    EXPECT_NE(m_game.m_replication[gcGame::kVariablesBlock].m_nDigest[0], 0);
    EXPECT_EQ(m_game.m_replication[gcGame::kVariablesBlock].m_nRepeatCount[0], 2);

    // A change within the interval waits: one bit per block.
    m_variables[2]->fValue = 4.5f;
    gcReplicationGroup::s_nUpdateCount = 129;
    EXPECT_EQ(Write(gcReplicationVisitor::kModeUpdateWrite, false), 2);
    // Thirty counts on, the changed variables go; the unchanged external ones still repeat.
    gcReplicationGroup::s_nUpdateCount = 130;
    EXPECT_EQ(Write(gcReplicationVisitor::kModeUpdateWrite, false), variableBlock + externalBlock);
    EXPECT_EQ(m_game.m_replication[gcGame::kVariablesBlock].m_nRepeatCount[0], 2);
    EXPECT_EQ(m_game.m_replication[gcGame::kExternalVariablesBlock].m_nRepeatCount[0], 1);
}

TEST_F(gcGameReplicateTest, ASaveCaptureOnANetworkClientWritesNothingForTheGame)
{
    gcNetGame::s_nFlags = gcNetGame::kFlagClient;
    cOutStream out(m_buffer, sizeof(m_buffer));
    gcReplicationVisitor writer(&out);
    m_game.MemCardReplicate(writer);
    EXPECT_EQ(out.GetPosition(), 0);
    EXPECT_TRUE(platform::GetCallRecord().empty());
    EXPECT_EQ(gcEvent::s_nEnableEvents, 1);

    // Nor does a restore read or change anything.
    SetValues(5.0f);
    const unsigned char ones[64] = {0xFF, 0xFF, 0xFF, 0xFF};
    cInStream in(ones, sizeof(ones));
    gcReplicationVisitor reader(&in);
    m_game.MemCardReplicate(reader);
    EXPECT_EQ(in.GetPosition(), 0);
    EXPECT_EQ(Values(), (std::vector<float>(5, 5.0f)));
}

TEST_F(gcGameReplicateTest, ACaptureRunsAudioTheGameTheMapPlayersAndCinematicsWithEventsOff)
{
    auto* map = new tCaptureMap();
    ASSERT_EQ(gcMap::Get(), map);
    gcConfig::SetUpdateTimeScale(0.5f);

    // The audio state comes first, exactly as the mixer writes it.
    unsigned char audio[512] = {};
    cOutStream audioOut(audio, sizeof(audio));
    eAudio::Write(audioOut);
    const int audioBits = audioOut.GetPosition();
    const int gameBits = Write(gcReplicationVisitor::kModeSaveWrite);
    std::vector<unsigned char> game(m_buffer, m_buffer + (gameBits + 7) / 8);
    // The interfaces' spawned dialogs (none: an end bit for each of the six managers).
    unsigned char dynamic[64] = {};
    cOutStream dynamicOut(dynamic, sizeof(dynamic));
    gcReplicationVisitor dynamicWriter(&dynamicOut);
    gcViewport::MemoryCardReplicateDynamic(dynamicWriter);
    const int dynamicBits = dynamicOut.GetPosition();
    EXPECT_EQ(dynamicBits, 6);
    // Then the eight player slots, empty here.
    unsigned char players[64] = {};
    cOutStream playersOut(players, sizeof(players));
    gcReplicationVisitor playerWriter(&playersOut);
    gcPlayer::MemCardReplicate(playerWriter);
    const int playerBits = playersOut.GetPosition();
    // Then the full-screen interface and the five cameras with theirs.
    std::vector<unsigned char> views(16384);
    cOutStream viewsOut(views.data(), static_cast<int>(views.size()));
    gcReplicationVisitor viewsWriter(&viewsOut);
    gcViewport::MemCardReplicate(viewsWriter);
    const int viewBits = viewsOut.GetPosition();

    platform::ClearCallRecord();
    unsigned char capture[16384] = {};
    cOutStream out(capture, sizeof(capture));
    gcReplicationVisitor writer(&out);
    m_game.MemCardReplicate(writer);
    // The playing cinematic runs close the capture: none here, so only their list's end bit.
    EXPECT_EQ(out.GetPosition(), audioBits + dynamicBits + gameBits + playerBits + viewBits + 1);
    EXPECT_EQ(map->m_position, audioBits + gameBits + dynamicBits);
    EXPECT_EQ(map->m_enableEvents, 0) << "events are off while the map replicates";
    EXPECT_EQ(gcEvent::s_nEnableEvents, 1);
    EXPECT_EQ(platform::GetCallRecord(), (std::vector<std::string>{"map", "gcPlayer::MemCardReplicate"}));
    cInStream check(capture, sizeof(capture));
    for (int i = 0; i < audioBits; ++i) {
        ASSERT_EQ(Bit(check), static_cast<unsigned int>((audio[i / 8] >> (i % 8)) & 1)) << "audio bit " << i;
    }
    for (int i = 0; i < gameBits; ++i) {
        ASSERT_EQ(Bit(check), static_cast<unsigned int>((game[i / 8] >> (i % 8)) & 1)) << "game bit " << i;
    }

    // The restore reads the same layout back.
    gcConfig::SetUpdateTimeScale(1.0f);
    SetValues(3.0f);
    platform::ClearCallRecord();
    cInStream in(capture, out.GetByteSize());
    gcReplicationVisitor reader(&in);
    m_game.MemCardReplicate(reader);
    EXPECT_EQ(in.GetPosition(), audioBits + dynamicBits + gameBits + playerBits + viewBits + 1);
    EXPECT_FALSE(in.IsOverrun());
    EXPECT_EQ(gcConfig::s_fUpdateTimeScale, 0.5f);
    EXPECT_EQ(Values(), (std::vector<float>{0.0f, 1.0f, -3.5f, 1000.25f, -0.125f}));
    EXPECT_EQ(map->m_enableEvents, 0);
    EXPECT_EQ(gcEvent::s_nEnableEvents, 1);
    EXPECT_EQ(platform::GetCallRecord(), (std::vector<std::string>{"map", "gcPlayer::MemCardReplicate"}));
    delete map;
}

TEST_F(gcGameReplicateTest, ARestoreReadsNothingAfterAPartWhoseEndCannotBeFound)
{
    auto* map = new tLostMap();
    ASSERT_EQ(gcMap::Get(), map);
    unsigned char capture[16384] = {};
    cOutStream out(capture, sizeof(capture));
    gcReplicationVisitor writer(&out);
    m_game.MemCardReplicate(writer);

    struct Case
    {
        const char* what;
        int bytes;                        // of the capture given to the restore
        std::vector<float> values;        // the game's variables after it
        std::vector<std::string> reached; // the parts read
    };
    const Case kCases[] = {
        // What came before the map is restored; the players, cameras and cinematics after it are not read
        // from bits that are not theirs.
        {"a map part whose end is unknown", out.GetByteSize(), {0.0f, 1.0f, -3.5f, 1000.25f, -0.125f}, {"map"}},
        // Cut short in the audio: nothing after it is taken as zeros.
        {"a capture cut in the audio", 2, std::vector<float>(5, 3.0f), {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        SetValues(3.0f);
        map->m_position = -1;
        platform::ClearCallRecord();
        cInStream in(capture, c.bytes);
        gcReplicationVisitor reader(&in);
        m_game.MemCardReplicate(reader);
        EXPECT_EQ(Values(), c.values);
        EXPECT_EQ(platform::GetCallRecord(), c.reached);
        if (!c.reached.empty()) {
            EXPECT_EQ(in.GetPosition(), map->m_position);
        }
        EXPECT_TRUE(reader.IsLost());
        EXPECT_EQ(gcEvent::s_nEnableEvents, 1);
    }
    delete map;
}

TEST_F(gcGameReplicateTest, ARestoreClosesTheCinematicSkipDialogACaptureLeavesItOpen)
{
    gcUIDialog dialog(&m_game);
    // In the instance table, so that the game's reference names it.
    dialog.SetGUID(cGUID(0x534B4900, 1));
    ASSERT_TRUE(cManager::Add(&dialog));
    m_game.m_references[gcGame::kRefCinematicSkipDialog] = cHandle(&dialog);
    ASSERT_EQ(gcUI::s_fullscreenUI.OpenDialog(&dialog, nullptr, cHandle(), cHandle(), 0.0f, 0.0f, 0.0f), &dialog);

    unsigned char capture[16384] = {};
    cOutStream out(capture, sizeof(capture));
    gcReplicationVisitor writer(&out);
    m_game.MemCardReplicate(writer);
    EXPECT_TRUE(dialog.IsOpen()) << "a capture leaves the game as it is";

    cInStream in(capture, out.GetByteSize());
    gcReplicationVisitor reader(&in);
    m_game.MemCardReplicate(reader);
    EXPECT_FALSE(dialog.IsOpen());
    EXPECT_EQ(gcUI::s_fullscreenUI.GetNumOpenDialogs(), 0);
    m_game.m_references[gcGame::kRefCinematicSkipDialog] = cHandle();
    gcUI::s_fullscreenUI.CloseAllDialogs();
}

} // namespace
