// Plays a whole game scenario through the game's own start-up and frame loop, the one `snowvale` runs: the sample
// disc's content (entities of several templates, a rigid body, state machines, a timer, a table, string tables,
// dialogs with lists and buttons, a cinematic, a movie, captures, two regions), with short statement lists drawn
// from the input hung on the handlers scripts can hang: every game event (map start and end, cinematic, streamed
// cinematic and voice-over events, saves and restores, players, network errors, ...), the map's start and its
// players' joins, both regions' load events, the four events of a timer of the harness's own, and the lists that
// statements hold themselves (a dialog's shown and hidden lists, a region set's pre- and post-load lists, an if's
// branches). The statements come from every action family the game reads: spawn, destroy and switch entities, fade
// and reset them, start and stop timers, capture, restore and delete saves, load region sets and maps, play and stop
// cinematics and movies, show and close dialogs, network stops and mode changes, function calls. The game then
// plays up to 120 map frames with remote 0's input drawn from the input, and the run is ended; a run whose map
// frames stop coming (a map whose start loads it again, a long modal loop) is ended after 3,000 frames of any loop or
// its eighth map load.
//
// In peer mode (the input's first bit) the game is a host with one client over the network stand-in's in-memory
// link: the process holds one game, so the client is a remote peer (fuzz/FuzzPeer.h) that connects to the host's
// game socket with the socket protocol's handshake and, between the host's map frames, sends the game messages the
// input holds, with what a client knows of the host's map where a message names it. What a peer may make its host do
// is fuzzed along with the scripts; the peer acts only between map frames, so the frame bounds hold for both.
//
// After every map frame a few invariants are checked; a broken one aborts with its name: every dialog on a
// manager's stack names that manager and the focus is one of them, the screen fader is clear while no dialog or
// script fades, every active entity stands in the active table once, no movie is left open, no cinematic run
// outlives its cinematic, and the host holds one connection at most for its peer. Whatever the run made goes back
// to the game's pools when the run ends, the peer's endpoint with it.
//
// The input's layout is in fuzz/ScenarioFuzz.h.

#include "core/files/cFileSystem.h"
#include "core/memory/cMemPool.h"
#include "core/system/cReset.h"
#include "engine/platform/input/eInputKeyboard.h"
#include "fuzz/FuzzDisc.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzPeer.h"
#include "fuzz/ScenarioFuzz.h"
#include "game/cinematic/gcCinematic.h"
#include "game/cinematic/gcCinematicInstance.h"
#include "game/core/gcBackgroundLoader.h"
#include "game/core/gcConfiguration.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameCore.h"
#include "game/core/gcMap.h"
#include "game/entity/core/gcEntity.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "game/ui/managers/gcUI.h"
#include "game/ui/managers/gcViewport.h"
#include "net/gcMsgLoadedState.h"
#include "net/gcMsgRequestPlayerId.h"
#include "platform/disc/DVDControl.h"
#include "platform/flash/NANDControl.h"
#include "platform/gx/GXControl.h"
#include "platform/homemenu/HBMControl.h"
#include "platform/movie/THPControl.h"
#include "platform/net/NetControl.h"
#include "platform/os/OSControl.h"
#include "platform/os/StandInRecord.h"
#include "platform/remote/WPADControl.h"
#include "platform/settings/SCControl.h"
#include "platform/vi/VI.h"
#include "platform/vi/VIControl.h"
#include "tools/sampledisc/SampleCinematics.h"
#include "tools/sampledisc/SampleDialogs.h"
#include "tools/sampledisc/SampleDisc.h"
#include "tools/sampledisc/SampleEntities.h"
#include "tools/sampledisc/SampleFallingBody.h"
#include "tools/sampledisc/SampleFunctions.h"
#include "tools/sampledisc/SampleHeightmap.h"
#include "tools/sampledisc/SampleMap.h"
#include "tools/sampledisc/SampleParticleSystems.h"
#include "tools/sampledisc/SampleScripts.h"
#include "tools/sampledisc/SampleTimers.h"
#include "tools/testsupport/CinematicWriter.h"
#include "tools/testsupport/DialogWriter.h"
#include "tools/testsupport/EntityActionWriter.h"
#include "tools/testsupport/FlowWriter.h"
#include "tools/testsupport/GlobalPool.h"
#include "tools/testsupport/LoadingWriter.h"
#include "tools/testsupport/MediaConsoleWriter.h"
#include "tools/testsupport/NetTestSupport.h"
#include "tools/testsupport/NetworkScriptWriter.h"
#include "tools/testsupport/RenderKindWriter.h"
#include "tools/testsupport/SaveGameWriter.h"
#include "tools/testsupport/ScriptWriter.h"
#include "tools/testsupport/ShowDialogWriter.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using snowtools::ChunkFileWriter;
using snowtools::FieldWriter;
using snowtools::ScriptObject;
using namespace scenariofuzz;

void Broken(const char* invariant)
{
    std::fprintf(stderr, "ScenarioFuzz: invariant broken: %s\n", invariant);
    std::abort();
}

// The input as a stream of bytes; past its end every byte reads as zero.
class Bytes
{
public:
    Bytes(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    std::uint8_t Next() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    // A number from 0 to count - 1.
    int Pick(int count) { return Next() % count; }
    bool AtEnd() const { return m_pos >= m_size; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// ---- The harness's own objects ----

// A timer of the harness's own in the region's timer group, its four events' statements drawn from the input.
constexpr snowsample::Guid kFuzzTimer{0x54494D00, 0x100};
constexpr snowsample::GroupSlot kRegionTimerGroup{5, 222};
constexpr int kTimerTicks = 90;

snowtools::EntityRef TimerRef()
{
    snowtools::EntityRef ref;
    ref.type = static_cast<int16_t>(snowsample::kTimerTypeId);
    ref.high = kFuzzTimer.high;
    ref.low = kFuzzTimer.low;
    ref.name = "FuzzTimer";
    return ref;
}

// ---- Statements ----

std::vector<ScriptObject> Statements(Bytes& in, int count, int depth);

ScriptObject Number(float value)
{
    return snowtools::NumberObject(value);
}

snowtools::EntityRef TemplateRef(int which)
{
    const snowsample::Guid templates[] = {snowsample::kWalkerTemplate, snowsample::kSentryTemplate,
                                          snowsample::kSparksEmitterTemplate, snowsample::kCrateEntityTemplate};
    return snowsample::Reference(snowtools::kEntityTemplateTypeId, templates[which % 4]);
}

ScriptObject Spawn(Bytes& in)
{
    snowtools::EntitySpawnData spawn;
    spawn.entityTemplate.object = TemplateRef(in.Next());
    spawn.placement = 1;
    spawn.spawnPoint.object = snowsample::Reference(snowsample::kPointId, snowsample::kSpawnPoint);
    spawn.activate = in.Pick(2);
    spawn.storeResult = in.Pick(2);
    spawn.tempObject = in.Pick(4);
    return [spawn](ChunkFileWriter& w) { snowtools::WriteEntitySpawn(w, spawn); };
}

// Switches on, fades, destroys, resets, wakes or puts to sleep the entities of a category mask, or the event's
// initiator, a temp-object slot's entity or one of the placed ones.
ScriptObject Activate(Bytes& in)
{
    snowtools::EntityActivateData activate;
    activate.operation = in.Pick(6);
    const int target = in.Pick(3);
    const int which = in.Pick(7);
    if (target == 0) {
        activate.categoryMask = 1u + static_cast<std::uint32_t>(which);
        activate.targetMode = 1;
    } else {
        activate.targetMode = 0;
        activate.entity = snowtools::EntitySelector(target == 1 ? 1 : static_cast<int8_t>(10 + which % 4));
    }
    const bool timed = in.Pick(2) != 0;
    const float time = static_cast<float>(in.Pick(4)) * 0.25f;
    if (timed) {
        activate.time = snowtools::Arg(time);
    }
    return [activate](ChunkFileWriter& w) { snowtools::WriteEntityActivate(w, activate); };
}

ScriptObject Timer(Bytes& in)
{
    const bool sample = in.Pick(2) != 0;
    snowtools::EntityRef timer = TimerRef();
    if (sample) {
        timer = snowsample::Reference(snowsample::kTimerTypeId, snowsample::kCountdownTimer);
    }
    return snowtools::TimerActivateObject(snowtools::TimerSelector(7, timer), in.Pick(2), in.Pick(2));
}

ScriptObject Save(Bytes& in)
{
    // Capture, restore and delete the two captures; the region states and the globals; the autosave switch.
    const int ops[] = {0, 1, 27, 19, 25, 26, 21, 15};
    const int op = ops[in.Pick(8)];
    return snowtools::DoSaveGameOpObject(op, Number(static_cast<float>(in.Pick(2))),
                                         Number(static_cast<float>(in.Pick(2))));
}

ScriptObject LoadRegions(Bytes& in, int depth)
{
    snowtools::LoadRegionSetData load;
    const std::uint32_t ids[] = {snowsample::kSampleRegionSetId, snowsample::kVillageAndMeadowSetId, 7};
    load.id = ids[in.Pick(3)];
    load.blocking = in.Pick(2) != 0;
    if (depth < kMaxDepth) {
        load.preLoad = Statements(in, in.Pick(2), depth + 1);
        load.postLoad = Statements(in, in.Pick(2), depth + 1);
    }
    return snowtools::LoadRegionSetObject(load);
}

ScriptObject LoadMap(Bytes& in)
{
    snowtools::LoadMapData load;
    const snowsample::Guid& map = snowsample::kMaps[in.Pick(2)];
    load.map = {map.high, map.low};
    load.operation = in.Pick(3);
    return snowtools::LoadMapObject(load);
}

ScriptObject Cinematic(Bytes& in)
{
    snowtools::PlayCinematicData play;
    play.operation = in.Pick(4);
    play.cinematic = snowsample::Ref(snowtools::kCinematicTypeId, snowsample::kWelcomeCinematic, "Welcome");
    return snowtools::PlayCinematicObject(play);
}

ScriptObject Movie(Bytes& in)
{
    snowtools::PlayMovieData movie;
    movie.name = in.Pick(4) == 0 ? "Missing" : "Snowfall";
    movie.skippable = in.Pick(2) != 0;
    movie.mode = in.Pick(5);
    if (movie.mode == 1 || movie.mode == 2) {
        movie.cinematic = snowsample::Ref(snowtools::kCinematicTypeId, snowsample::kWelcomeCinematic, "Welcome");
    }
    return snowtools::PlayMovieObject(movie);
}

ScriptObject Dialog(Bytes& in, int depth)
{
    snowtools::ShowDialogData show;
    // Open, close, or close every dialog; with or without a transition.
    show.kind = static_cast<std::uint32_t>(in.Pick(6));
    show.flags = static_cast<std::uint32_t>(in.Next()) | (static_cast<std::uint32_t>(in.Pick(2)) << 8);
    show.events = false;
    show.store = false;
    show.slot = 0;
    show.dialogPrimary = 7;
    const snowsample::Guid dialogs[] = {snowsample::kTitleDialog, snowsample::kNoticeDialog,
                                        snowsample::kLoadingDialog};
    const snowsample::Guid& dialog = dialogs[in.Pick(3)];
    show.dialog.type = static_cast<int16_t>(snowtools::kDialogTypeId);
    show.dialog.high = dialog.high;
    show.dialog.low = dialog.low;
    show.dialog.name = "Dialog";
    show.duration = static_cast<float>(in.Pick(4)) * 0.25f;
    if (depth < kMaxDepth) {
        show.shown = Statements(in, in.Pick(3), depth + 1);
        show.hidden = Statements(in, in.Pick(3), depth + 1);
    }
    return snowtools::ShowDialogObject(show);
}

ScriptObject Network(Bytes& in)
{
    // Stop, the four modes, the shared seed.
    const int ops[] = {0, 8, 9, 10, 11, 12};
    return snowtools::NetworkOpObject(ops[in.Pick(6)], Number(static_cast<float>(in.Pick(3))));
}

ScriptObject Call(Bytes&)
{
    return snowtools::FunctionCallObject(
        snowsample::Ref(snowtools::kFunctionTypeId, snowsample::kSixTimesSeven, "SixTimesSeven"));
}

ScriptObject If(Bytes& in, int depth)
{
    std::vector<ScriptObject> then;
    std::vector<ScriptObject> otherwise;
    if (depth < kMaxDepth) {
        then = Statements(in, 1 + in.Pick(2), depth + 1);
        otherwise = Statements(in, in.Pick(2), depth + 1);
    }
    return snowtools::IfObject(Number(static_cast<float>(in.Pick(2))), then, otherwise);
}

ScriptObject Statement(Bytes& in, int depth)
{
    switch (in.Pick(kNumFamilies)) {
    case kSpawn:
        return Spawn(in);
    case kActivate:
        return Activate(in);
    case kTimer:
        return Timer(in);
    case kSave:
        return Save(in);
    case kLoadRegions:
        return LoadRegions(in, depth);
    case kLoadMap:
        return LoadMap(in);
    case kCinematic:
        return Cinematic(in);
    case kMovie:
        return Movie(in);
    case kDialog:
        return Dialog(in, depth);
    case kNetwork:
        return Network(in);
    case kCall:
        return Call(in);
    default:
        return If(in, depth);
    }
}

std::vector<ScriptObject> Statements(Bytes& in, int count, int depth)
{
    std::vector<ScriptObject> statements;
    for (int i = 0; i < count; ++i) {
        statements.push_back(Statement(in, depth));
    }
    return statements;
}

// ---- The scenario ----

// A message the peer sends before the host's map frame `frame` (counted from 0).
struct PeerMessage
{
    int frame = 0;
    unsigned int id = 0;
    int method = 0;
    std::vector<std::uint8_t> payload;
};

struct Scenario
{
    int frames = 1;
    bool peer = false;
    std::uint8_t remoteSeed = 0;
    std::vector<PeerMessage> peerMessages;
    snowsample::SampleDisc disc;
    std::vector<ScriptObject> timerEvents[4];
};

void TimerData(ChunkFileWriter& w, const Scenario& s)
{
    w.BeginBlock(1);
    snowtools::WriteObjectPart(w, "FuzzTimer");
    w.U32(0);
    w.S32(kTimerTicks);
    for (const std::vector<ScriptObject>& event : s.timerEvents) {
        snowtools::WriteEventBlock(w, event);
    }
    w.EndBlock();
}

void Decode(Bytes& in, Scenario& s)
{
    const std::uint8_t first = in.Next();
    s.frames = 1 + (first & 0x7F) % 120;
    s.peer = (first & 0x80) != 0;
    s.remoteSeed = in.Next();
    while (!in.AtEnd()) {
        const int handler = in.Pick(kNumHandlers);
        if (handler == kPeerMessage) {
            PeerMessage message;
            message.frame = in.Pick(120);
            message.id = static_cast<unsigned int>(in.Pick(kNumMessageIds));
            message.method = in.Pick(3);
            const int length = in.Next();
            for (int i = 0; i < length && !in.AtEnd(); ++i) {
                message.payload.push_back(in.Next());
            }
            s.peerMessages.push_back(std::move(message));
            continue;
        }
        int which = 0;
        if (handler == kGameEvent) {
            which = 1 + in.Pick(34);
        } else if (handler == kTimerEvent) {
            which = in.Pick(4);
        }
        std::vector<ScriptObject> statements = Statements(in, in.Pick(4), 0);
        std::vector<FieldWriter>* list = nullptr;
        switch (handler) {
        case kGameEvent:
            list = &s.disc.gameEventStatements[which];
            break;
        case kMapStarted:
            list = &s.disc.mapStartedStatements;
            break;
        case kRegionLoaded:
            list = &s.disc.regionLoadedStatements;
            break;
        case kMeadowLoaded:
            list = &s.disc.meadowLoadedStatements;
            break;
        case kPlayerJoining:
            list = &s.disc.playerJoiningStatements;
            break;
        case kPlayerJoined:
            list = &s.disc.playerJoinedStatements;
            break;
        case kTimerEvent:
            list = &s.timerEvents[which];
            break;
        default:
            list = &s.disc.gameStartedStatements;
            break;
        }
        list->insert(list->end(), statements.begin(), statements.end());
    }
}

// ---- The run ----

struct Run
{
    int frames = 0;
    int limit = 0;
    std::uint32_t remote = 0;
    // Frames of every loop that reads input: map frames, loading screens, movies, waits.
    int loopFrames = 0;
    // Maps loaded behind a loading screen, and whether the last loop frame saw one load.
    int mapLoads = 0;
    bool mapLoading = false;
    // In peer mode: the remote peer and what it sends.
    std::unique_ptr<FuzzPeer> peer;
    const std::vector<PeerMessage>* peerMessages = nullptr;
};

// Every loop that reads input counts: a run whose map frames stop coming (a long load, a modal loop) is still
// asked to end once it has played this many frames of any kind.
constexpr int kMaxLoopFrames = 3000;
// Loading screens take a few frames only (see WaitForLoadingScreen): a map whose start loads a map again is ended
// by the count of its loads.
constexpr int kMaxMapLoads = 8;
Run s_run;

// Remote 0's next frame: buttons and the pointer from a small generator seeded by the input.
void PushRemoteFrame()
{
    s_run.remote = s_run.remote * 1103515245u + 12345u;
    const std::uint32_t bits = s_run.remote >> 8;
    KPADStatus sample = platform::remote::RestingStatus();
    sample.hold = bits & 0x9F1Fu;
    sample.dpd_valid_fg = static_cast<std::int8_t>((bits >> 16) & 1u);
    sample.pos.x = static_cast<float>(static_cast<int>((bits >> 17) & 0xFu) - 8) / 8.0f;
    sample.pos.y = static_cast<float>(static_cast<int>((bits >> 21) & 0xFu) - 8) / 8.0f;
    platform::remote::PushFrame(0, platform::remote::Frame::Of(sample));
}

void CheckDialogs(const gcUI& ui)
{
    const int open = ui.GetNumOpenDialogs();
    for (int i = 0; i < open; ++i) {
        const gcUIDialog* dialog = ui.GetDialog(i);
        if (dialog == nullptr || dialog->m_pUI != &ui) {
            Broken("every dialog on a stack names its manager");
        }
    }
    const gcUIDialog* focused = ui.GetFocusedDialog();
    if (focused != nullptr && !ui.IsDialogOpen(focused)) {
        Broken("the focus is a dialog on the stack");
    }
    // No statement the harness draws fades the screen by itself: once every dialog has closed, whatever a
    // dialog's fade raised is down again.
    gcUIFader& fader = const_cast<gcUI&>(ui).GetScreenFader();
    if (open == 0 && fader.IsActive() && fader.m_remainingTime == cTimeValue(0) && fader.m_level > 0.0f) {
        Broken("the screen fader is clear once no dialog is open");
    }
}

void CheckFrame()
{
    CheckDialogs(gcUI::s_fullscreenUI);
    for (gcViewport& viewport : gcViewport::s_viewports) {
        CheckDialogs(viewport.GetUI());
    }
    for (int i = 0; i < gcEntity::s_nActiveEntities; ++i) {
        const gcEntity* entity = gcEntity::s_pActiveEntities[i];
        for (int j = i + 1; j < gcEntity::s_nActiveEntities; ++j) {
            if (gcEntity::s_pActiveEntities[j] == entity) {
                Broken("every active entity stands in the active table once");
            }
        }
    }
    if (platform::movie::Open()) {
        Broken("no movie is left open after a frame");
    }
    if (s_run.peer != nullptr && s_run.peer->HostConnections() > 1) {
        Broken("the host holds one connection for its peer");
    }
    if (gcCinematicInstance* first = gcCinematicInstance::s_pFirstActive) {
        gcCinematicInstance* run = first;
        int count = 0;
        do {
            if (run->GetCinematic() == nullptr && !run->IsDeletePending()) {
                Broken("no cinematic run outlives its cinematic");
            }
            run = run->GetNextActive();
        } while (run != nullptr && run != first && ++count < 4096);
    }
}

// A client learns the map's instance from its host: the messages that name it are written here with the host's
// current map and load tag (off by one when the record asks for a stale one).
std::vector<std::uint8_t> ClientPayload(const PeerMessage& message)
{
    const auto at = [&message](std::size_t i) { return i < message.payload.size() ? message.payload[i] : 0; };
    const gcMap* map = gcMap::Get();
    const unsigned int tag = (map != nullptr ? map->GetLoadTag() : 0u) + ((at(0) & 0x80) != 0 ? 1u : 0u);
    if (message.id == kJoinRequest) {
        gcMsgRequestPlayerId request;
        request.m_nControllerId = at(0) % 6 - 1;
        std::snprintf(request.m_name, sizeof(request.m_name), "%s", (at(1) & 1) != 0 ? "" : "Peer");
        request.m_fJoinParam = static_cast<float>(at(1) >> 1);
        request.m_nMapLoadTag = tag;
        return snowtools::MessagePayload(request);
    }
    gcMsgLoadedState loaded;
    loaded.m_bWantsReply = (at(0) & 1) != 0;
    loaded.m_bRunning = (at(0) & 2) != 0;
    loaded.m_nLoadTag = tag;
    if (map != nullptr && (at(0) & 4) == 0) {
        loaded.m_map = map->GetGUID();
    }
    for (int i = 0; i < gcMsgLoadedState::kNumRegions; ++i) {
        const snowsample::Guid& region = (at(1) >> i & 1) != 0 ? snowsample::kMeadowRegion : snowsample::kRegion;
        if ((at(1) >> (2 + i) & 1) != 0) {
            loaded.m_regions[i] = cGUID(region.high, region.low);
        }
    }
    return snowtools::MessagePayload(loaded);
}

void SendPeerMessage(const PeerMessage& message)
{
    if (message.id == kJoinRequest) {
        s_run.peer->Send(gcMsgRequestPlayerId::kTypeId, message.method, ClientPayload(message));
    } else if (message.id == kLoadedReport) {
        s_run.peer->Send(gcMsgLoadedState::kTypeId, message.method, ClientPayload(message));
    } else {
        s_run.peer->Send(message.id, message.method, message.payload);
    }
}

void OnFrame(gcMap* map)
{
    if (map == nullptr) {
        return;
    }
    CheckFrame();
    if (++s_run.frames >= s_run.limit) {
        platform::os::RequestEndOfRun(true);
        return;
    }
    PushRemoteFrame();
    if (s_run.peer != nullptr) {
        // The peer's part of the frame: what the host sent, then the messages due before its next frame.
        s_run.peer->Update();
        for (const PeerMessage& message : *s_run.peerMessages) {
            if (message.frame == s_run.frames) {
                SendPeerMessage(message);
            }
        }
    }
}

// A loading screen's frames do nothing but wait for the loader's thread; spun flat out they would take the
// thread's core from it and play a hundred frames of the same screen. Each such frame waits a little for the thread.
void WaitForLoadingScreen()
{
    const gcBackgroundLoader* loader = gcBackgroundLoader::GetIfCreated();
    const bool mapLoading = loader != nullptr && loader->RunsMapJob();
    if (mapLoading && !s_run.mapLoading && ++s_run.mapLoads == kMaxMapLoads) {
        platform::os::RequestEndOfRun(true);
    }
    s_run.mapLoading = mapLoading;
    if (loader == nullptr || !loader->IsRunning() ||
        !(mapLoading || loader->IsGameLoad() || !loader->GetLoadingScreenJob().IsNull())) {
        return;
    }
    for (int i = 0; i < 100 && loader->IsRunning(); ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

void OnLoopFrame()
{
    WaitForLoadingScreen();
    if (++s_run.loopFrames == kMaxLoopFrames) {
        platform::os::RequestEndOfRun(true);
    }
}

void OnLoaded(gcGame*)
{
    gcViewport& viewport = gcViewport::s_viewports[0];
    viewport.m_bActive = true;
    viewport.m_bDrawWorld = true;
    platform::remote::Connect(0, WPAD_DEV_CORE);
    PushRemoteFrame();
}

// Every record the sample's content placed is written alike for every input: each is written once here and
// copied into each input's files after.
void Prerecord(snowsample::SampleDisc& content)
{
    const auto prerecord = [](FieldWriter& write) {
        if (write) {
            write = snowtools::Prerecorded(write);
        }
    };
    const auto prerecordAll = [&prerecord](std::vector<FieldWriter>& writes) {
        for (FieldWriter& write : writes) {
            prerecord(write);
        }
    };
    for (std::vector<snowtools::GroupRecord>* groups :
         {&content.mapGroups, &content.regionGroups, &content.gameGroups}) {
        for (snowtools::GroupRecord& group : *groups) {
            prerecordAll(group.entries);
        }
    }
    for (std::vector<FieldWriter>& statements : content.gameEventStatements) {
        prerecordAll(statements);
    }
    for (std::vector<FieldWriter>* writes :
         {&content.mapWeatherEffects, &content.gameStartedStatements, &content.mapStartedStatements,
          &content.regionLoadedStatements, &content.meadowLoadedStatements, &content.playerJoiningStatements,
          &content.playerJoinedStatements, &content.profileStringSets}) {
        prerecordAll(*writes);
    }
    for (FieldWriter* write : {&content.mapSunLight, &content.regionRoomSet, &content.gameSystemMessages,
                               &content.gameRegionLoadingDialog}) {
        prerecord(*write);
    }
}

// Whether a group entry is the reference record to the object guid.
bool Places(const FieldWriter& entry, const snowsample::Guid& guid)
{
    // Its type id and a word, then the GUID.
    ChunkFileWriter w;
    entry(w);
    return w.Position() >= 12 && w.WordAt(4) == guid.high && w.WordAt(8) == guid.low;
}

// What no statement names and every frame pays for stays off the disc: the terrain (the entities standing on it
// swept against it every frame were half of each frame's work; they fall instead) and the weather.
void LeaveOutUnreachable(snowsample::SampleDisc& content)
{
    std::vector<FieldWriter>& instances = content.regionGroups.at(snowsample::kRegionStaticInstanceGroup.slot).entries;
    std::erase_if(instances, [](const FieldWriter& entry) { return Places(entry, snowsample::kTerrainInstance); });
    content.mapWeatherEffects.clear();
}

constexpr const char* kMoviePath = "Movies/Snowfall.thp";
constexpr std::uint32_t kMovieFrames = 4;

// The disc's files that no input changes, written once; the rest (the game's, the map's and the regions') are
// written for every input, from the content with its records prerecorded.
struct Disc
{
    Disc()
    {
        content = snowsample::SampleDiscContent();
        LeaveOutUnreachable(content);
        // The safety screen's pages are left out: its thousand frames would be every run's whole cost.
        for (snowsample::DiscFile& file : snowsample::FinishSampleDisc(content)) {
            if (file.path.rfind("Warning", 0) == 0) {
                continue;
            }
            // The movie is a few frames long: its sixty frames of playing were a wait that every map start paid.
            if (file.path == kMoviePath) {
                const std::vector<unsigned char> movie = platform::movie::MovieFile(32, 16, kMovieFrames);
                file.data = ChunkFileWriter();
                file.data.Bytes(movie.data(), movie.size());
            }
            if (!file.data.WriteFile(folder.root + "/" + file.path)) {
                std::abort();
            }
        }
        // Written: each input's disc adds only the game's, the map's and the regions' files.
        content.files.clear();
        snowsample::SampleDisc recorded = content;
        Prerecord(recorded);
        // The copies must be the records themselves: the sample's own files come out byte for byte the same.
        std::vector<snowsample::DiscFile> expected = snowsample::FinishSampleDisc(content);
        std::vector<snowsample::DiscFile> copied = snowsample::FinishSampleDisc(recorded);
        if (expected.size() != copied.size()) {
            Broken("the prerecorded sample writes the sample's files");
        }
        for (std::size_t i = 0; i < expected.size(); ++i) {
            if (expected[i].path != copied[i].path || expected[i].data.Data() != copied[i].data.Data()) {
                Broken("the prerecorded sample writes the sample's files");
            }
        }
        content = std::move(recorded);
        // Once: the drive's table of the disc's files then only grows while inputs reach files no input reached
        // before, and an input allocates no more than it frees.
        platform::disc::SetRoot(folder.root.c_str());
    }

    FuzzDisc folder{"scenario"};
    std::string flash = FuzzTempFolder("scenario_flash");
    snowsample::SampleDisc content;
};

void StartRun(const Disc& disc, const Scenario& scenario)
{
    platform::disc::Reset();
    // Saves of one input are not the next input's: the flash home starts empty.
    std::error_code error;
    std::filesystem::remove_all(disc.flash, error);
    std::filesystem::create_directories(disc.flash, error);
    platform::flash::SetHomeFolder(disc.flash);
    platform::settings::Reset();
    platform::os::ClearExitRequests();
    platform::vi::Reset();
    // Flips wait for the stand-in's immediate retrace, not for the clock.
    platform::settings::SetEuRgb60Mode(1);
    platform::vi::SetTvFormat(VI_EURGB60);
    platform::gx::SetRasterizing(false);
    cResetOSStateForTest();
    cFileSystem::Initialize(nullptr);
    delete gcConfiguration::s_pInstance;
    // Every run builds the configuration root in the global pool, which gives nothing back by itself.
    snowtools::EmptyGlobalPool();
    // The peer mode's host makes its game socket on the in-memory link; otherwise the console's answer, none. The
    // peer's endpoint comes from the emptied global pool.
    platform::net::Reset();
    if (scenario.peer) {
        platform::net::SetGameTransport(NET_KIND_LINK);
        s_run.peer = std::make_unique<FuzzPeer>();
        s_run.peerMessages = &scenario.peerMessages;
    }
    gcMap::s_pOnFrameDrawn = OnFrame;
    gcGame::s_pOnGameLoaded = OnLoaded;
    eInputKeyboard::s_pHostFeed = OnLoopFrame;
}

void EndRun()
{
    gcMap::s_pOnFrameDrawn = nullptr;
    gcGame::s_pOnGameLoaded = nullptr;
    eInputKeyboard::s_pHostFeed = nullptr;
    platform::os::RequestEndOfRun(false);
    platform::os::ClearExitRequests();
    platform::remote::Disconnect(0);
    s_run.peer.reset();
    platform::net::Reset();
    // The movie player's and the home menu's logs would grow by every input that plays a movie or opens the menu.
    platform::movie::ClearCalls();
    platform::homemenu::Reset();
    if (gcGame::s_pGame != nullptr) {
        Broken("the game is gone once the run has ended");
    }
    if (std::getenv("SCENARIO_FUZZ_VERBOSE") != nullptr) {
        std::fprintf(stderr, "ScenarioFuzz: %d of %d map frames, %d frames of any loop, %d maps loaded\n", s_run.frames,
                     s_run.limit, s_run.loopFrames, s_run.mapLoads);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Disc disc;
    const FuzzInput scope;
    if (size > 4096) {
        return 0;
    }
    const auto start = std::chrono::steady_clock::now();
    Bytes in(data, size);
    Scenario scenario;
    scenario.disc = disc.content;
    Decode(in, scenario);
    scenario.disc.PlaceInRegion(kRegionTimerGroup, [&scenario](ChunkFileWriter& w) {
        snowtools::WriteRef(w, snowsample::Embed(snowsample::kTimerTypeId, kFuzzTimer, "FuzzTimer",
                                                 [&scenario](ChunkFileWriter& t) { TimerData(t, scenario); }));
    });
    // Only the files the input changes: the game's, the map's and its regions'.
    for (snowsample::DiscFile& file : snowsample::FinishSampleDisc(scenario.disc)) {
        if (file.path.rfind("Games/", 0) == 0 || file.path.rfind("Maps/", 0) == 0 ||
            file.path.rfind("Regions/", 0) == 0) {
            if (!file.data.WriteFile(disc.folder.root + "/" + file.path)) {
                return 0;
            }
        }
    }

    const auto written = std::chrono::steady_clock::now();
    s_run = {};
    s_run.limit = scenario.frames;
    s_run.remote = scenario.remoteSeed;
    StartRun(disc, scenario);
    char name[] = "snowvale";
    char server[] = "/server";
    char* argv[] = {name, server, nullptr};
    const int result = gcGameCore::Run(scenario.peer ? 2 : 1, argv);
    if (std::getenv("SCENARIO_FUZZ_VERBOSE") != nullptr) {
        std::fprintf(stderr, "ScenarioFuzz: run ended with %d\n", result);
    }
    EndRun();
    if (std::getenv("SCENARIO_FUZZ_VERBOSE") != nullptr) {
        const auto end = std::chrono::steady_clock::now();
        std::fprintf(stderr, "ScenarioFuzz: disc %.1f ms, run %.1f ms\n",
                     std::chrono::duration<double, std::milli>(written - start).count(),
                     std::chrono::duration<double, std::milli>(end - written).count());
    }
    return 0;
}
