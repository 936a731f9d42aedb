// The cinematic, movie and 2-D sound statements: their records, the network-role test, chaining and
// stopping of runs, the movie's message to peers and its name, and the sound's pitch and fades.

#include "core/objects/cManager.h"
#include "engine/platform/audio/eAudio.h"
#include "engine/platform/audio/eAudioChannel.h"
#include "engine/platform/audio/eSoundData.h"
#include "engine/platform/audio/eSoundDataGroup.h"
#include "engine/platform/input/eInputKeyboard.h"
#include "engine/platform/media/eMovie.h"
#include "engine/render/video/eVideoPlatform.h"
#include "game/cinematic/gcCinematic.h"
#include "game/cinematic/gcCinematicEvent.h"
#include "game/cinematic/gcCinematicInstance.h"
#include "game/cinematic/gcExternalCinematic.h"
#include "game/cinematic/gcStreamedCinematicConfig.h"
#include "game/core/gcGame.h"
#include "game/core/gcMap.h"
#include "game/entity/relationships/gcObjectRelationship.h"
#include "game/core/gcRegion.h"
#include "game/script/core/gcExpressionFrame.h"
#include "game/script/media/gcDoPlay2dSound.h"
#include "game/script/media/gcDoPlayCinematic.h"
#include "game/script/media/gcDoPlayMovie.h"
#include "game/script/media/gcMediaAction.h"
#include "game/script/tests/EntityActionTest.h"
#include "game/script/tests/ScriptTestClasses.h"
#include "net/gcMsgPlayMovie.h"
#include "net/gcNetGame.h"
#include "platform/gx/GXControl.h"
#include "platform/movie/THPControl.h"
#include "platform/os/StandInRecord.h"
#include "platform/settings/SCControl.h"
#include "platform/vi/VI.h"
#include "platform/vi/VIControl.h"
#include "tools/testsupport/MediaConsoleWriter.h"
#include "tools/testsupport/NetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using snowtools::NumberObject;

// A text value giving a fixed text.
class tText : public gcStringValue
{
public:
    tText(cBase* owner, std::u16string text) : gcStringValue(owner), m_text(std::move(text)) {}
    void AssignCopy(const cBase*) override {}
    using gcStringValue::Get;
    // Copies as much of the text as fits and then writes the terminator, so the capacity must be
    // at least 1. With "Welcome" and a capacity of 4 the loop copies "Wel", stops at i = 3 because
    // 3 + 1 is not below 4, and the terminator goes into buffer[3].
    void Get(char16_t* buffer, int capacity) const override
    {
        int i = 0;
        for (; i + 1 < capacity && i < static_cast<int>(m_text.size()); ++i) {
            buffer[i] = m_text[static_cast<std::size_t>(i)];
        }
        buffer[i] = u'\0';
    }
    std::u16string m_text;
};

// Sound data as the disc's sound files give it.
class tSound : public eSoundData
{
public:
    using eSoundData::eSoundData;
    void AssignCopy(const cBase*) override {}
};

// A relationship that yields its target whatever class is asked for, as a careless one might.
class tAnyRelationship : public gcObjectRelationship
{
public:
    using gcObjectRelationship::gcObjectRelationship;
    void AssignCopy(const cBase*) override {}
    // Both arguments are ignored, so the class the caller asks for is not checked here. A caller
    // that relies on the type of the result has to test it itself, which is what the sound
    // statement is held to below.
    cBase* Get(bool, const cType*) const override { return s_target; }
    void Set(cObject*) const override {}
    // Static, so a test can change what an already attached relationship yields. It outlives the
    // test, so whoever sets it puts it back to null before the scene's objects go away.
    static inline cBase* s_target = nullptr;
};

// The message the socket was last asked to send to every connection.
struct tSent
{
    int count = 0;
    // -1 marks that no message has been seen yet, for the type and the method alike.
    int typeId = -1;
    int method = -1;
    std::string name;
    bool skippable = false;
};
// At file scope because the send callback is a plain function. SetUp replaces it with a fresh
// record, so counts start from zero in each test, but they add up within one.
tSent s_sent;

// Handed to OpenGameSocket. It counts each message and overwrites the type and method with those
// of the latest one. The name and the skippable flag change only for a movie message, so after
// another kind they still hold the earlier values.
void OnSendToAll(const nwSocket&, nwConnection::nwSendMethod method, const nwMsg& msg, unsigned int, nwConnectionHandle,
                 void*)
{
    ++s_sent.count;
    s_sent.typeId = msg.GetTypeId();
    s_sent.method = method;
    if (const auto* movie = dynamic_cast<const gcMsgPlayMovie*>(&msg)) {
        // Assigning to a std::string copies the characters, so the record stays valid after the
        // message is gone.
        s_sent.name = movie->m_name.Get();
        s_sent.skippable = movie->m_bSkippable;
    }
}

class gcMediaActionTest : public EntityActionTest
{
protected:
    void SetUp() override
    {
        EntityActionTest::SetUp();
        platform::ResetStandIns();
        platform::movie::Reset();
        s_sent = tSent{};
        m_sounds = new (&Scene().GetPool()) eSoundDataGroup(nullptr);
    }
    // Takes things down in order of use: runs, then sounds, then the group that holds the sound
    // data, and the base scene last, since its pool holds the group. The network flags are static
    // and would otherwise carry a role into the next test.
    void TearDown() override
    {
        while (gcCinematicInstance* instance = gcCinematicInstance::s_pFirstActive) {
            // Stopping a run starts the cinematic chained behind it. Without clearing the chain
            // first, the stop would put a new run on the list and that cinematic's statements
            // would run during tear-down.
            instance->m_chainedCinematic = cHandle();
            instance->Stop(false);
        }
        eAudio::StopAllSounds();
        delete m_sounds;
        snowtools::CloseGameSocket();
        gcNetGame::s_nFlags = 0;
        platform::ResetStandIns();
        EntityActionTest::TearDown();
    }

    // A cinematic with a handle whose runs last until stopped (one event far ahead).
    gcCinematic* MakeCinematic()
    {
        auto* cinematic = Scene().Keep(new (&Scene().GetPool()) gcCinematic(nullptr));
        AddEvent(cinematic);
        return cinematic;
    }
    static void AddEvent(gcCinematic* cinematic)
    {
        cinematic->m_events.SetSize(1);
        // The pool is found from the cinematic's address instead of being passed in, so this also
        // serves a cinematic embedded in another object, as in the external cinematic test.
        auto* event = new (cMemPool::GetPoolFromPtr(cinematic)) gcCinematicEvent(cinematic);
        event->m_time = 60000;
        cinematic->m_events[0] = event;
    }
    // Each call places a new entity, so two calls give two different initiators even though they
    // stand at the same position.
    gcEntity* Prop()
    {
        return Scene().Place(Scene().GetMap(), Scene().GetPropTemplate(), EntityActionScene::At(0, 0, 0), 0);
    }

    // The active runs, oldest first, as (cinematic, initiator, chained cinematic).
    struct tRun
    {
        const gcCinematic* cinematic;
        cHandle initiator;
        cHandle chained;
        // Compares the cinematic, the initiator and the chained cinematic, so a test that lists
        // the expected runs also checks that nothing unexpected is chained.
        friend bool operator==(const tRun&, const tRun&) = default;
    };
    // Takes a snapshot of the active list. The list may close on itself, so the walk ends either
    // at a null link or on coming back to the first run; without the second check a circular list
    // would be walked for ever.
    static std::vector<tRun> Runs()
    {
        std::vector<tRun> runs;
        gcCinematicInstance* first = gcCinematicInstance::s_pFirstActive;
        for (gcCinematicInstance* i = first; i != nullptr;) {
            runs.push_back({i->GetCinematic(), i->GetInitiator(), i->m_chainedCinematic});
            i = i->GetNextActive();
            if (i == first) {
                break;
            }
        }
        return runs;
    }

    // Builds a record, reads it back through the statement's own reader and then puts the
    // cinematic's handle in directly. A null cinematic leaves the handle as it was read. With
    // initiator set, the statement must be evaluated while a Run is alive whose pObject[0] is the
    // wanted entity.
    gcDoPlayCinematic* Cinematic(int op, const gcCinematic* cinematic, bool initiator, uint32_t version = 5)
    {
        snowtools::PlayCinematicData d;
        d.operation = op;
        if (initiator) {
            d.initiator = snowtools::EntitySelectorObject(gcDesiredObjectHelper::kInitiator);
        }
        auto* action = Read<gcDoPlayCinematic>(snowtools::PlayCinematicObject(d, version));
        if (action != nullptr && cinematic != nullptr) {
            action->m_cinematic = cHandle(cinematic);
        }
        return action;
    }

    // Whether the current map has guid next or pending in its streamed-cinematic queue.
    static bool Queued(const cGUID& guid)
    {
        const gcMap* map = gcMap::Get();
        // There may be no pending configuration, so it is tested for null before its GUID is
        // compared. A queued cinematic may be in either place, and the tests accept both.
        const gcStreamedCinematicConfig* pending = map->GetPendingStreamedCinematic();
        return map->GetNextStreamedCinematic() == guid || (pending != nullptr && pending->m_guid == guid);
    }

    eSoundDataGroup* m_sounds = nullptr;
};

TEST_F(gcMediaActionTest, PlayChainsOntoTheInitiatorsRunAndALaterPlayReplacesTheChoice)
{
    gcCinematic* first = MakeCinematic();
    gcCinematic* second = MakeCinematic();
    gcCinematic* third = MakeCinematic();
    gcEntity* entity = Prop();
    // The initiator selector resolves through this run's parameters, so the run has to stay alive
    // across the evaluations below.
    EntityActionScene::Run run;
    run.params.pObject[0] = entity;
    const cHandle initiator(entity);

    EXPECT_EQ(Cinematic(gcDoPlayCinematic::kPlay, first, true)->Evaluate(), 0.0f);
    EXPECT_EQ(Runs(), (std::vector<tRun>{{first, initiator, cHandle()}}));
    Cinematic(gcDoPlayCinematic::kPlay, second, true)->Evaluate();
    EXPECT_EQ(Runs(), (std::vector<tRun>{{first, initiator, cHandle(second)}}));
    // The initiator still has its one run, so this play only overwrites the chained handle: second
    // is dropped without ever having started.
    Cinematic(gcDoPlayCinematic::kPlay, third, true)->Evaluate();
    EXPECT_EQ(Runs(), (std::vector<tRun>{{first, initiator, cHandle(third)}}));

    // Without a selector the initiator is null: a run of its own, then chaining onto that one.
    Cinematic(gcDoPlayCinematic::kPlay, second, false)->Evaluate();
    // Null counts as an initiator of its own: the previous play started a run for it, so this one
    // chains first behind that run and leaves the entity's run and its chain alone.
    Cinematic(gcDoPlayCinematic::kPlay, first, false)->Evaluate();
    EXPECT_EQ(Runs(), (std::vector<tRun>{{first, initiator, cHandle(third)}, {second, cHandle(), cHandle(first)}}));

    // A handle that names no cinematic plays nothing.
    Cinematic(gcDoPlayCinematic::kPlay, nullptr, false)->Evaluate();
    EXPECT_EQ(Runs().size(), 2u);
}

TEST_F(gcMediaActionTest, TheNetworkRoleTestLetsAClientPlayOnlyDuringAFullScreenStreamedCinematic)
{
    gcCinematic* cinematic = MakeCinematic();
    // One statement serves all the cases, since the role and the map's state are looked at when it
    // is evaluated, not when it is read.
    gcDoPlayCinematic* play = Cinematic(gcDoPlayCinematic::kPlay, cinematic, false);
    // A client needs both flags. The fourth case sets only the full-screen one and must not play.
    const unsigned int kBoth = gcMap::kCinematicFullScreen | gcMap::kCinematicLoadStarted;
    const struct
    {
        const char* what;
        unsigned int net;
        unsigned int map;
        bool plays;
    } kCases[] = {
        {"offline", 0, 0, true},
        {"host", gcNetGame::kFlagActive | gcNetGame::kFlagServer, 0, true},
        {"client", gcNetGame::kFlagActive | gcNetGame::kFlagClient, 0, false},
        {"client, full-screen load only", gcNetGame::kFlagActive | gcNetGame::kFlagClient, gcMap::kCinematicFullScreen,
         false},
        {"client during a full-screen streamed cinematic", gcNetGame::kFlagActive | gcNetGame::kFlagClient, kBoth,
         true},
    };
    // The map's own flags are kept and the case's flags are added on top, then the kept value is
    // put back, so that no case inherits state from the one before it.
    const unsigned int mapFlags = gcMap::Get()->GetStateFlags();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        gcNetGame::s_nFlags = c.net;
        gcMap::Get()->SetStateFlags(mapFlags | c.map);
        EXPECT_EQ(play->Evaluate(), 0.0f);
        EXPECT_EQ(Runs().size(), c.plays ? 1u : 0u);
        gcNetGame::s_nFlags = 0;
        gcMap::Get()->SetStateFlags(mapFlags);
        // The head is read again on each pass because a stopped run leaves the list. Nothing is
        // chained here, as each case plays at most once, so the loop ends.
        while (gcCinematicInstance* instance = gcCinematicInstance::s_pFirstActive) {
            instance->Stop(false);
        }
    }
}

TEST_F(gcMediaActionTest, StopEndsTheInitiatorsRunsOrWithNoInitiatorEveryRunOfTheCinematic)
{
    gcCinematic* cinematic = MakeCinematic();
    gcCinematic* other = MakeCinematic();
    gcEntity* a = Prop();
    gcEntity* b = Prop();
    for (const cHandle& initiator : {cHandle(a), cHandle(b), cHandle(), cHandle(a)}) {
        // With the last argument true a play starts a run of its own even if the initiator already
        // has one. So a gets two runs of this cinematic side by side, where false would have
        // chained the second behind the first.
        gcMap::Get()->PlayCinematic(cinematic, initiator, 0.0f, true);
    }
    gcMap::Get()->PlayCinematic(other, cHandle(a), 0.0f, true);
    ASSERT_EQ(Runs().size(), 5u);

    EntityActionScene::Run run;
    run.params.pObject[0] = a;
    // Ends both of a's runs of this cinematic, the first and the fourth started. The runs of b and
    // of the null initiator stay, and so does a's run of the other cinematic.
    EXPECT_EQ(Cinematic(gcDoPlayCinematic::kStop, cinematic, true)->Evaluate(), 0.0f);
    EXPECT_EQ(Runs(), (std::vector<tRun>{{cinematic, cHandle(b), cHandle()},
                                         {cinematic, cHandle(), cHandle()},
                                         {other, cHandle(a), cHandle()}}));
    // Without a selector the initiator is null, which for a stop means everyone: b's run ends as
    // well as the one that was started with no initiator. The other cinematic is still untouched.
    Cinematic(gcDoPlayCinematic::kStop, cinematic, false)->Evaluate();
    EXPECT_EQ(Runs(), (std::vector<tRun>{{other, cHandle(a), cHandle()}}));
}

TEST_F(gcMediaActionTest, AStopEndsTheRunsPlayingWhenItBeganThoughTheirEndedStatementsPlayTheCinematicAgain)
{
    // A cinematic that loops by playing itself again when it ends: the stop ends the run that plays now,
    // and the run its ended statements start plays on instead of being stopped in turn without end.
    gcCinematic* cinematic = MakeCinematic();
    cinematic->m_onEnded.GetStatements().Append(new (cMemPool::GetPoolFromPtr(cinematic)) tHook(cinematic));
    int ended = 0;
    tHook::s_hook = [&](const tHook*) {
        // Bounded here, so that a stop chasing the new runs ends too.
        if (++ended < 20) {
            // The replay takes its initiator from the ended event's parameters, so it belongs to a
            // again and would match the very stop that is still in progress.
            const cHandle initiator(dcast<cObject*>(gcEvent::GetCurParams()->pObject[0]));
            gcMap::Get()->PlayCinematic(cinematic, initiator, 0.0f, false);
        }
        return 1.0f;
    };
    gcEntity* a = Prop();
    gcMap::Get()->PlayCinematic(cinematic, cHandle(a), 0.0f, true);

    EntityActionScene::Run run;
    run.params.pObject[0] = a;
    Cinematic(gcDoPlayCinematic::kStop, cinematic, true)->Evaluate();
    // The hook refers to locals of this test, so it must be cleared before they go out of scope.
    // TearDown stops the surviving replay, which runs the ended statements once more.
    tHook::s_hook = nullptr;
    // One ended run means that the stop took the run it found and left the replay alone. A stop
    // that kept looking for matching runs would have counted up to 20.
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(Runs(), (std::vector<tRun>{{cinematic, cHandle(a), cHandle()}}));
}

TEST_F(gcMediaActionTest, AStopAlsoEndsAReplayChainedBehindARunButNotAnotherSuccessor)
{
    gcCinematic* cinematic = MakeCinematic();
    gcCinematic* other = MakeCinematic();
    gcEntity* a = Prop();
    gcEntity* b = Prop();
    // A replay of the cinematic is chained behind a's run, another cinematic behind b's.
    const std::pair<gcEntity*, gcCinematic*> kPlays[] = {{a, cinematic}, {a, cinematic}, {b, cinematic}, {b, other}};
    for (const auto& [initiator, played] : kPlays) {
        gcMap::Get()->PlayCinematic(played, cHandle(initiator), 0.0f, false);
    }
    ASSERT_EQ(Runs(), (std::vector<tRun>{{cinematic, cHandle(a), cHandle(cinematic)},
                                         {cinematic, cHandle(b), cHandle(other)}}));
    // Ending a's run must not let its chained replay start, since that is the cinematic being
    // stopped. Ending b's run does start the other cinematic, which takes over b as its initiator.
    Cinematic(gcDoPlayCinematic::kStop, cinematic, false)->Evaluate();
    EXPECT_EQ(Runs(), (std::vector<tRun>{{other, cHandle(b), cHandle()}}));
}

TEST_F(gcMediaActionTest, ARunThatItsStartedStatementsStopIsNotHandedBack)
{
    // The game's started statements stop every run of the cinematic: the new run is gone when the play
    // returns, and the caller (a movie keeps and updates its accompanying run) is handed none.
    gcCinematic* cinematic = MakeCinematic();
    // This event belongs to the game and not to the cinematic, so the hook appended to it would
    // also run for later plays. Its statements are deleted below for that reason.
    gcEvent& started = gcGame::s_pGame->GetEvent(gcGame::kEventCinematicStarted);
    started.GetStatements().Append(new (cMemPool::GetPoolFromPtr(cinematic)) tHook(cinematic));
    int runs = 0;
    tHook::s_hook = [&](const tHook*) {
        ++runs;
        // Runs while PlayCinematic is still starting the run, so the instance is already gone when
        // the play comes to return it. Handing it back would give the caller a dead pointer.
        gcMediaAction::StopCinematic(cinematic, cHandle());
        return 1.0f;
    };
    EXPECT_EQ(gcMap::Get()->PlayCinematic(cinematic, cHandle(), 0.0f, false), nullptr);
    tHook::s_hook = nullptr;
    started.GetStatements().DeleteExpressions();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(Runs().empty());
}

TEST_F(gcMediaActionTest, AMoviesRunStoppedBetweenItsUpdatesIsLetGo)
{
    // The statements of the subtitle dialog, which the movie updates after the run every frame, may
    // stop the run (a confirm that skips the cinematic): the movie lets it go and plays on to its end.
    // The movie plays into the video layer's copy buffer.
    struct tVideo
    {
        // A constructor cannot report failure by a return value, so the result is kept in ok and
        // asserted by the test. The television mode is set before Preinitialize runs.
        tVideo()
        {
            platform::vi::Reset();
            platform::gx::Reset();
            platform::gx::SetRasterizing(false);
            platform::settings::SetEuRgb60Mode(1);
            platform::vi::SetTvFormat(VI_EURGB60);
            ok = eVideoPlatform::Preinitialize();
        }
        // Runs at every exit from the test body, including a failed assertion, and before
        // TearDown.
        ~tVideo()
        {
            eMovie::SetDrawCallback(nullptr);
            eVideoPlatform::Uninitialize();
            platform::settings::Reset();
        }
        bool ok = false;
    } video;
    ASSERT_TRUE(video.ok);
    const std::vector<unsigned char> bytes = platform::movie::MovieFile(64, 32, 30);
    // The file's path has to match the one made from the record's name: "Intro" becomes
    // Movies/Intro.thp.
    ASSERT_TRUE(m_disc.Write("Movies/Intro.thp", std::vector<std::uint8_t>(bytes.begin(), bytes.end())));

    gcCinematic* cinematic = MakeCinematic();
    snowtools::PlayMovieData d;
    d.name = "Intro";
    d.skippable = false;
    d.mode = gcDoPlayMovie::kCinematic;
    gcDoPlayMovie* movie = Read<gcDoPlayMovie>(snowtools::PlayMovieObject(d));
    ASSERT_NE(movie, nullptr);
    movie->m_cinematic = cHandle(cinematic);

    // Stands in for those statements, in the input update of the fifth frame: they stop the run and
    // start another cinematic, whose run the movie must leave alone.
    static gcCinematic* s_stopped = nullptr;
    static gcCinematic* s_started = nullptr;
    static int s_frames = 0;
    gcCinematic* other = MakeCinematic();
    s_stopped = cinematic;
    s_started = other;
    s_frames = 0;
    eInputKeyboard::s_pHostFeed = [] {
        // Tests for exactly 5, so the stop and the new play happen once, in the middle of the
        // movie and outside the movie's own update of its run.
        if (++s_frames == 5) {
            gcMediaAction::StopCinematic(s_stopped, cHandle());
            // Started right after the stop, while the movie may still remember its old run. If the
            // movie stopped or updated whatever run is active, this one would suffer for it.
            gcMap::Get()->PlayCinematic(s_started, cHandle(), 0.0f, true);
        }
    };
    EXPECT_EQ(movie->Evaluate(), 0.0f);
    eInputKeyboard::s_pHostFeed = nullptr;
    // Frames after the fifth show that losing its run did not end the movie.
    EXPECT_GT(s_frames, 5);
    EXPECT_EQ(gcDoPlayMovie::s_nLastResult, 1);
    // The accompanying run is gone and the other one is left as it was started, so the movie's end
    // did not stop a run that is not its own.
    EXPECT_EQ(Runs(), (std::vector<tRun>{{other, cHandle(), cHandle()}}));
}

TEST_F(gcMediaActionTest, ExternalCinematicsPlayAndStopTheCinematicTheyEmbed)
{
    auto* external = Scene().Keep(new (&Scene().GetPool()) gcExternalCinematic(nullptr));
    AddEvent(&external->m_cinematic);
    // The ordinary cinematic handle is left unset, because the external operations go through
    // m_externalCinematic instead.
    gcDoPlayCinematic* play = Cinematic(gcDoPlayCinematic::kPlayExternal, nullptr, false);
    play->m_externalCinematic = cHandle(external);
    play->Evaluate();
    // The run refers to the embedded cinematic by its address inside the external object, so the
    // external object has to outlive the run.
    EXPECT_EQ(Runs(), (std::vector<tRun>{{&external->m_cinematic, cHandle(), cHandle()}}));
    play->m_nOperation = gcDoPlayCinematic::kStopExternal;
    play->Evaluate();
    EXPECT_TRUE(Runs().empty());
}

TEST_F(gcMediaActionTest, AVersion2RecordHasNoExternalCinematicAndTakesConfigurationEntryZeroOfGroupZero)
{
    const cGUID guids[] = {cGUID(0x5C, 1), cGUID(0x5C, 2)};
    gcStreamedCinematicConfigGroup* group = gcMap::Get()->AddStreamedCinematicGroup();
    ASSERT_NE(group, nullptr);
    group->AddEntry(guids[0], false, false);
    group->AddEntry(guids[1], false, false);

    // The same data is written as version 2 and later as version 5. It asks for entry 1, so the
    // GUID that ends up queued tells whether the entry was read: guids[0] means it was not,
    // guids[1] means it was.
    snowtools::PlayCinematicData d;
    d.externalCinematic.typeId = 521;
    d.configGroup = NumberObject(0.0f);
    d.configEntry = NumberObject(1.0f);
    for (int op :
         {gcDoPlayCinematic::kPlayExternal, gcDoPlayCinematic::kStopExternal, gcDoPlayCinematic::kQueueConfigEntry}) {
        d.operation = op;
        bool ok = false;
        auto* action = Read<gcDoPlayCinematic>(snowtools::PlayCinematicObject(d, 2), &ok);
        ASSERT_TRUE(ok);
        EXPECT_TRUE(action->m_externalCinematic.IsNull());
        EXPECT_EQ(action->m_configEntry.Get(), nullptr);
        // With a null external handle, playing and stopping do nothing and still return 0. The
        // last operation of the loop is the one that queues an entry.
        EXPECT_EQ(action->Evaluate(), 0.0f);
    }
    EXPECT_TRUE(Runs().empty());
    EXPECT_TRUE(Queued(guids[0]));

    // Version 5 reads both values: entry 1.
    d.operation = gcDoPlayCinematic::kQueueConfigEntry;
    Read<gcDoPlayCinematic>(snowtools::PlayCinematicObject(d, 5))->Evaluate();
    EXPECT_TRUE(Queued(guids[1]));
}

TEST_F(gcMediaActionTest, TheConfigurationEntryComesFromTheRegionThatOwnsTheActionAndOutOfRangeIsNone)
{
    gcStreamedCinematicConfigGroup* mapGroup = gcMap::Get()->AddStreamedCinematicGroup();
    mapGroup->AddEntry(cGUID(0x5C, 1), false, false);
    gcRegion* region = Scene().GetRegion(0);
    gcStreamedCinematicConfigGroup* regionGroup = region->AddStreamedCinematicGroup();
    regionGroup->AddEntry(cGUID(0x5C, 2), false, false);

    // Made through the factory so that the region can be given as its owner. The owner decides
    // which object's configuration groups are searched.
    auto* owned = static_cast<gcDoPlayCinematic*>(gcDoPlayCinematic::GetNewFunc()(&m_actionPool, region));
    m_actions.emplace_back(owned);
    // Neither the group nor the entry is given a value, so both count as 0. The map and the region
    // each have such an entry, and the region's must win.
    owned->m_nOperation = gcDoPlayCinematic::kQueueConfigEntry;
    owned->Evaluate();
    EXPECT_TRUE(Queued(cGUID(0x5C, 2)));

    // Only entry 0 of group 0 exists, so each pair misses by one step below or above. NAN compares
    // false with every number, so a check that only rejects values below 0 or too large would let
    // it through.
    const struct
    {
        float group;
        float entry;
    } kMissing[] = {{-1.0f, 0.0f}, {0.0f, -1.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {NAN, 0.0f}};
    for (const auto& c : kMissing) {
        snowtools::PlayCinematicData d;
        d.operation = gcDoPlayCinematic::kQueueConfigEntry;
        d.configGroup = NumberObject(c.group);
        d.configEntry = NumberObject(c.entry);
        Read<gcDoPlayCinematic>(snowtools::PlayCinematicObject(d))->Evaluate();
        // The map's single entry must not be queued, which shows that a bad index is refused and
        // not clamped to the nearest valid one.
        EXPECT_FALSE(Queued(cGUID(0x5C, 1))) << c.group << " " << c.entry;
    }
}

TEST_F(gcMediaActionTest, CopiesOwnTheWholeParameterListAndVisitsReachEveryPart)
{
    snowtools::PlayCinematicData d;
    // Two parameters, so that the checks on the second one show the copy goes past the first
    // element of the list.
    d.params = {NumberObject(2.0f), NumberObject(3.0f)};
    d.initiator = snowtools::EntitySelectorObject(gcDesiredObjectHelper::kInitiator);
    d.configGroup = NumberObject(4.0f);
    auto* action = Read<gcDoPlayCinematic>(snowtools::PlayCinematicObject(d));
    ASSERT_NE(action, nullptr);
    ASSERT_EQ(action->m_params.GetSize(), 2);
    std::unique_ptr<cBase> copy(action->Copy(&m_actionPool, nullptr));
    auto* c = static_cast<gcDoPlayCinematic*>(copy.get());
    ASSERT_EQ(c->m_params.GetSize(), 2);
    // Different pointers with equal values: the copy has its own expressions. If they were shared,
    // deleting the copy at the end of the test would leave the original with dangling pointers.
    EXPECT_NE(c->m_params[1], action->m_params[1]);
    EXPECT_EQ(c->m_params[1]->Evaluate(), 3.0f);
    EXPECT_NE(static_cast<gcDesiredObject*>(c->m_pInitiator), static_cast<gcDesiredObject*>(action->m_pInitiator));
    int visits = 0;
    // The visitor captures nothing and gets the counter through the user pointer.
    c->VisitReferences(
        0, nullptr, [](cBase*, cBase*, void* n) { ++*static_cast<int*>(n); }, &visits, 0);
    // The action, the initiator selector, two parameters and the group value.
    EXPECT_GE(visits, 5);
}

// ---- Movies ----

TEST_F(gcMediaActionTest, AHostSendsAndFlushesBeforeTheRoleTestAndAClientSendsNothing)
{
    ASSERT_TRUE(snowtools::OpenGameSocket(OnSendToAll));
    // Gives the host somebody to send to.
    ASSERT_NE(snowtools::AddConnection(), 0u);
    snowtools::PlayMovieData d;
    d.name = "Intro";
    d.skippable = false;
    d.mode = gcDoPlayMovie::kCinematic; // the handle names nothing: no movie here
    gcDoPlayMovie* movie = Read<gcDoPlayMovie>(snowtools::PlayMovieObject(d));
    ASSERT_NE(movie, nullptr);

    gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagServer;
    EXPECT_EQ(movie->Evaluate(), 0.0f);
    EXPECT_EQ(s_sent.count, 1);
    EXPECT_EQ(s_sent.typeId, gcMsgPlayMovie::kTypeId);
    EXPECT_EQ(s_sent.method, nwConnection::kReliable);
    EXPECT_EQ(s_sent.name, "Intro");
    EXPECT_FALSE(s_sent.skippable);
    // The flush must come after the send. Evaluate returns only when the movie is over, so a
    // message left in the queue could reach the peers long after the host began to play.
    EXPECT_EQ(platform::GetCallRecord(), (std::vector<std::string>{"gcNetGame::SendToAll(5)", "nwSocket::FlushAll"}));
    EXPECT_EQ(platform::movie::CountCalls("THPSimpleOpen"), 0) << "mode 1 without its cinematic plays nothing";

    // Clears the call list but not s_sent, so the count must still be 1 after the client's turn.
    platform::ClearCallRecord();
    gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagClient;
    movie->Evaluate();
    EXPECT_EQ(s_sent.count, 1);
    EXPECT_TRUE(platform::GetCallRecord().empty());
}

TEST_F(gcMediaActionTest, TheMovieNameComesFromTheTextWhenThereIsOneAndMayNotLeaveTheMovieFolder)
{
    // A sound playing before the movie plays on after it: the movie pauses and resumes every sound.
    ASSERT_TRUE(eAudio::Initialize(0));
    auto* sound = new (&Scene().GetPool()) tSound(m_sounds);
    m_sounds->AddObject(sound, cGUID(0x38, 1), false, false);
    cManager::Add(sound);
    // Set by hand because this sound does not come through the disc loader.
    sound->AddFlags(cObject::kFlagLoaded);
    sound->m_length = 6000;
    const int channel = eAudio::PlaySound(cHandleT<eSoundData>(sound), nullptr, 0, 0, false, 1.0f, -1);
    ASSERT_GE(channel, 0);

    snowtools::PlayMovieData d;
    d.name = "Field";
    gcDoPlayMovie* movie = Read<gcDoPlayMovie>(snowtools::PlayMovieObject(d));
    ASSERT_NE(movie, nullptr);
    // The text replaces the field as soon as there is one, even an empty one. Narrowing keeps the
    // low byte: 0x0165 becomes 0x65, the letter e, so that case opens Welcome. The refused names
    // would lead out of the movie folder, by a leading slash or by a parent segment with either
    // kind of slash.
    const struct
    {
        const char* what;
        const char16_t* text; // null: no text value
        const char* opened;   // the first path the player was asked for; null: none
    } kCases[] = {
        {"no text: the field", nullptr, "Movies/Field.thp"},
        {"an empty text: the empty name", u"", "Movies/.thp"},
        {"a text", u"Welcome", "Movies/Welcome.thp"},
        {"wide characters keep their low 8 bits", u"W\u0165lcome", "Movies/Welcome.thp"},
        {"a sub-folder", u"Intro/Part1", "Movies/Intro/Part1.thp"},
        {"an absolute name", u"/Saves/x", nullptr},
        {"a parent segment", u"Intro/../../Saves/x", nullptr},
        {"a parent segment at the start", u"..", nullptr},
        {"a backslash parent segment", u"a\\..\\b", nullptr},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        platform::movie::Reset();
        // The previous case's text is deleted before the holder gets the new one. On the first
        // pass there is none, and deleting null does nothing.
        delete static_cast<gcStringValue*>(movie->m_pText);
        movie->m_pText.Store(c.text != nullptr ? new (&m_actionPool) tText(movie, c.text) : nullptr);
        EXPECT_EQ(movie->Evaluate(), 0.0f);
        const std::vector<std::string> opened = platform::movie::OpenedPaths();
        if (c.opened == nullptr) {
            EXPECT_TRUE(opened.empty());
        } else {
            ASSERT_FALSE(opened.empty());
            // Only the first path is compared, so the player is free to try further ones when this
            // file cannot be opened.
            EXPECT_EQ(opened.front(), c.opened);
        }
        // Checked for refused names as well: every way out of the statement has to undo the pause
        // it made, or the sound would stay silent for good.
        EXPECT_EQ(eAudio::s_nAllPausedCount, 0);
        EXPECT_FALSE(eAudio::GetChannel(channel)->HasFlags(eAudioChannel::kFlagPaused | eAudioChannel::kFlagPausing));
    }
}

TEST_F(gcMediaActionTest, AModeWhoseCinematicCannotBeHadPlaysNoMovie)
{
    const struct
    {
        const char* what;
        int mode;
        bool plays;
    } kCases[] = {
        {"no cinematic", gcDoPlayMovie::kNoCinematic, true},
        {"an unlisted mode counts as none", 9, true},
        {"an external cinematic that names nothing", gcDoPlayMovie::kExternalCinematic, false},
        {"a zero streamed GUID", gcDoPlayMovie::kStreamedCinematic, false},
        {"no configuration entry", gcDoPlayMovie::kConfigEntry, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        platform::movie::Reset();
        // Fresh data for each case, with the cinematic fields left at their defaults, so every
        // mode that needs a cinematic finds none.
        snowtools::PlayMovieData d;
        d.name = "Intro";
        d.mode = c.mode;
        Read<gcDoPlayMovie>(snowtools::PlayMovieObject(d))->Evaluate();
        // Counts attempts to open the movie. No movie file is written in this test, so an attempt
        // is all that can be expected.
        EXPECT_EQ(platform::movie::CountCalls("THPSimpleOpen") > 0, c.plays);
    }
}

TEST_F(gcMediaActionTest, NarrowNamesStopAt255Characters)
{
    std::u16string longText(300, u'a');
    // One more than the longest name, for the terminator. Of the 300 characters 255 are kept, and
    // the cut still counts as success.
    char name[gcDoPlayMovie::kMaxNameLength + 1];
    EXPECT_TRUE(gcDoPlayMovie::NarrowName(longText.c_str(), name));
    EXPECT_EQ(std::string(name), std::string(255, 'a'));
}

TEST_F(gcMediaActionTest, MovieRecordsOfEachVersionReadTheirFieldsInFileOrder)
{
    snowtools::PlayMovieData d;
    d.name = "Clip";
    d.skippable = false;
    d.mode = 3;
    d.streamedHigh = 0x5C;
    d.streamedLow = 9;
    d.param = NumberObject(1.5f);
    d.configGroup = NumberObject(2.0f);
    d.configEntry = NumberObject(3.0f);
    // Version 2 brings the mode, the streamed GUID and the parameter, version 3 the entry and
    // version 4 the group. The three numbers differ, so a value read into the wrong field shows
    // up. A value the record lacks is null and evaluates to 0.
    for (uint32_t version = 1; version <= 4; ++version) {
        SCOPED_TRACE(version);
        bool ok = false;
        gcDoPlayMovie* movie = Read<gcDoPlayMovie>(snowtools::PlayMovieObject(d, version), &ok);
        ASSERT_TRUE(ok);
        EXPECT_STREQ(movie->m_name.Get(), "Clip");
        EXPECT_FALSE(movie->m_bSkippable);
        EXPECT_EQ(movie->m_nMode, version >= 2 ? 3 : 0);
        EXPECT_EQ(movie->m_streamedCinematic == cGUID(0x5C, 9), version >= 2);
        EXPECT_EQ(gcExpressionFrame::Evaluate(movie->m_param.Get()), version >= 2 ? 1.5f : 0.0f);
        EXPECT_EQ(gcExpressionFrame::Evaluate(movie->m_configGroup.Get()), version >= 4 ? 2.0f : 0.0f);
        EXPECT_EQ(gcExpressionFrame::Evaluate(movie->m_configEntry.Get()), version >= 3 ? 3.0f : 0.0f);
    }
}

// ---- 2-D sounds ----

class gcPlay2dSoundTest : public gcMediaActionTest
{
protected:
    void SetUp() override
    {
        gcMediaActionTest::SetUp();
        ASSERT_TRUE(eAudio::Initialize(0));
        m_sound = new (&Scene().GetPool()) tSound(m_sounds);
        m_sounds->AddObject(m_sound, cGUID(0x38, 2), false, false);
        cManager::Add(m_sound);
        m_sound->AddFlags(cObject::kFlagLoaded);
        // Two seconds: the tests below get 2.0 from this length, so the unit is 1/600 of a second.
        m_sound->m_length = 1200;
        // Selectors resolve only inside a run.
        m_run = std::make_unique<EntityActionScene::Run>();
    }
    void TearDown() override
    {
        // The run goes first, while the scene it was made in still exists. The base then stops the
        // sounds before it deletes the group.
        m_run.reset();
        gcMediaActionTest::TearDown();
    }
    // Goes through a record like the cinematic helper does, then points the selector straight at
    // the fixture's sound. An empty fade or pitch leaves that value out of the statement.
    gcDoPlay2dSound* Sound(int op, snowtools::ScriptObject fade = {}, snowtools::ScriptObject pitch = {})
    {
        snowtools::Play2dSoundData d;
        d.operation = op;
        d.fade = std::move(fade);
        d.pitch = std::move(pitch);
        auto* action = Read<gcDoPlay2dSound>(snowtools::Play2dSoundObject(d));
        if (action != nullptr) {
            action->m_sound.m_record.hObject = cHandle(m_sound);
        }
        return action;
    }
    // The channels that play the sound now.
    std::vector<const eAudioChannel*> Playing() const
    {
        std::vector<const eAudioChannel*> playing;
        for (int i = 0; i < eAudio::s_nChannels; ++i) {
            const eAudioChannel* c = eAudio::GetChannel(i);
            // A channel that fades out stays active until the fade is over. Leaving out the
            // stopping ones lets a test see the effect of a stop at once, with or without a fade.
            if (c->HasFlags(eAudioChannel::kFlagActive) && !c->HasFlags(eAudioChannel::kFlagStopping)) {
                playing.push_back(c);
            }
        }
        return playing;
    }

    eSoundData* m_sound = nullptr;
    std::unique_ptr<EntityActionScene::Run> m_run;
};

TEST_F(gcPlay2dSoundTest, PitchTwelvePlaysAtTwiceTheRateAndGivesTheTimeOnePassTakes)
{
    const float ratio = std::pow(gcDoPlay2dSound::kSemitone, 12.0f);
    // The twelfth power of the single-precision step is slightly above 2, so the time below comes
    // out just under one second: 2.0 / 2.0000011 is about 0.9999989.
    EXPECT_NEAR(ratio, 2.0000011f, 1e-6f);
    const float seconds = Sound(gcDoPlay2dSound::kPlay, {}, NumberObject(12.0f))->Evaluate();
    EXPECT_FLOAT_EQ(seconds, 2.0f / ratio);
    EXPECT_LT(seconds, 1.0f);
    const std::vector<const eAudioChannel*> playing = Playing();
    ASSERT_EQ(playing.size(), 1u);
    // Compared exactly, so the statement has to compute the same power as this test does.
    EXPECT_EQ(playing[0]->m_fFrequencyRatio, ratio);
    EXPECT_EQ(playing[0]->m_pEmitter, nullptr);
    EXPECT_EQ(playing[0]->m_nRemote, -1);
    EXPECT_FALSE(playing[0]->HasFlags(eAudioChannel::kFlagWorld));

    // No pitch: the sound's own rate and length.
    EXPECT_FLOAT_EQ(Sound(gcDoPlay2dSound::kPlay)->Evaluate(), 2.0f);
}

TEST_F(gcPlay2dSoundTest, FadesAreTakenInTicksForEveryOperation)
{
    const struct
    {
        const char* what;
        snowtools::ScriptObject fade;
        int ticks;
    } kCases[] = {{"empty", {}, 0}, {"half a second", NumberObject(0.5f), 300}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        Sound(gcDoPlay2dSound::kPlay, c.fade)->Evaluate();
        ASSERT_EQ(Playing().size(), 1u);
        const eAudioFader& fader = Playing()[0]->m_volumeFader;
        if (c.ticks == 0) {
            EXPECT_EQ(fader.m_fCurrent, 1.0f) << "full volume at once";
        } else {
            // Half a second at 600 ticks per second is 300.
            EXPECT_EQ(static_cast<int>(fader.m_time), c.ticks);
        }
        Sound(gcDoPlay2dSound::kStopSound, c.fade)->Evaluate();
        EXPECT_TRUE(Playing().empty());
        // Cuts off the channel that is still fading out, so the next case starts with no channel
        // in use.
        eAudio::StopAllSounds();
    }
}

TEST_F(gcPlay2dSoundTest, StopGroupStopsEveryChannelOfTheGroupAndStopSoundOnlyThatSound)
{
    auto* other = new (&Scene().GetPool()) tSound(m_sounds);
    m_sounds->AddObject(other, cGUID(0x38, 3), false, false);
    cManager::Add(other);
    other->AddFlags(cObject::kFlagLoaded);
    other->m_length = 1200;
    Sound(gcDoPlay2dSound::kPlay)->Evaluate();
    Sound(gcDoPlay2dSound::kPlay)->Evaluate();
    // Played directly, because the Sound helper names only the fixture's own sound.
    ASSERT_GE(eAudio::PlaySound(cHandleT<eSoundData>(other), nullptr, 0, 0, false, 1.0f, -1), 0);
    ASSERT_EQ(Playing().size(), 3u);

    // One stop ends both channels that play the fixture's sound and leaves the other sound of the
    // same data group playing.
    Sound(gcDoPlay2dSound::kStopSound)->Evaluate();
    ASSERT_EQ(Playing().size(), 1u);
    EXPECT_EQ(Playing()[0]->m_soundData.Get(), other);

    Sound(gcDoPlay2dSound::kPlay)->Evaluate();
    EXPECT_EQ(Sound(gcDoPlay2dSound::kStopGroup)->Evaluate(), 0.0f);
    EXPECT_TRUE(Playing().empty());

    // A group outside the audio system's stops nothing.
    Sound(gcDoPlay2dSound::kPlay)->Evaluate();
    gcDoPlay2dSound* stop = Sound(gcDoPlay2dSound::kStopGroup);
    stop->m_nGroup = 7;
    stop->Evaluate();
    EXPECT_EQ(Playing().size(), 1u);
}

TEST_F(gcPlay2dSoundTest, OnlySoundDataIsPlayedWhateverTheSelectorNames)
{
    gcDoPlay2dSound* play = Sound(gcDoPlay2dSound::kPlay);
    // A cinematic is an object with a handle, but no sound.
    play->m_sound.m_record.hObject = cHandle(MakeCinematic());
    EXPECT_EQ(play->Evaluate(), 0.0f);
    play->m_sound.m_record.hObject = cHandle();
    EXPECT_EQ(play->Evaluate(), 0.0f);
    EXPECT_TRUE(Playing().empty());

    // A nested selector's object is held to the same test.
    play->m_sound.m_record.hObject = cHandle(m_sound);
    // From here the selector's result comes from the relationship. The outer handle still names a
    // good sound, so the 0 below shows that the nested object is the one tested.
    play->m_sound.SetRelationship(new (&m_actionPool) tAnyRelationship(&play->m_sound));
    tAnyRelationship::s_target = MakeCinematic();
    EXPECT_EQ(play->Evaluate(), 0.0f);
    EXPECT_TRUE(Playing().empty());
    tAnyRelationship::s_target = m_sound;
    // The same relationship now yields a real sound, and the result is its length, 1200 / 600 = 2
    // seconds.
    EXPECT_EQ(play->Evaluate(), 2.0f);
    EXPECT_EQ(Playing().size(), 1u);
    tAnyRelationship::s_target = nullptr;
}

TEST_F(gcPlay2dSoundTest, Version8RecordsHaveNoPitch)
{
    snowtools::Play2dSoundData d;
    // The data has a pitch, but a version 8 record has no place for it. That the group still reads
    // as 3 shows that the reader did not look for a pitch there.
    d.pitch = NumberObject(12.0f);
    d.group = 3;
    bool ok = false;
    auto* action = Read<gcDoPlay2dSound>(snowtools::Play2dSoundObject(d, 8), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(action->m_pitch.Get(), nullptr);
    EXPECT_EQ(action->m_nGroup, 3);
    // A statement that was made and not read from a record starts out with the 2-D group.
    EXPECT_EQ(Make<gcDoPlay2dSound>()->m_nGroup, eAudio::kGroup2D);
}

} // namespace
