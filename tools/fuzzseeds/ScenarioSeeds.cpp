// Seeds of the scenario fuzz target (fuzz/ScenarioFuzz.cpp), in its input layout (fuzz/ScenarioFuzz.h): the sample
// disc's scene played as it is, and scenes where a handler runs an action inside whatever runs it: a timer whose end
// restores a capture, a dialog closed by its own shown list, a spawn destroyed at once, movies with cinematics while
// one plays, region loads inside region loads, network stops and mode changes from the map's start and from a
// cinematic's end, a map switch that captures on the next map's start, a map whose start loads it again. And peer
// seeds, the game a host with a remote peer: a peer that joins as a player while the join handlers run actions, one
// that reports its loaded state and ends the cinematic the host plays, one that destroys, moves and messages the
// placed entities, one that sends what only a server may send, and one whose host stops its session and changes its
// network mode as the peer joins, the peer sending on.

#include "core/files/cOutStream.h"
#include "core/objects/cGUID.h"
#include "core/objects/cObjectKey.h"
#include "fuzz/ScenarioFuzz.h"
#include "net/gcMsgCinematicEnded.h"
#include "net/gcMsgEntityDestroy.h"
#include "net/gcMsgEntityMoveTo.h"
#include "net/gcMsgEntitySendMessage.h"
#include "net/gcMsgLoadMap.h"
#include "net/gcMsgPlayMovie.h"
#include "net/socket/nwConnection.h"
#include "tools/fuzzseeds/FuzzSeedSupport.h"
#include "tools/sampledisc/SampleDisc.h"
#include "tools/sampledisc/SampleEntities.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using namespace scenariofuzz;
using Bytes = std::vector<uint8_t>;

// A statement: its family, then the bytes it reads.
Bytes Statement(Family family, std::initializer_list<uint8_t> bytes)
{
    Bytes statement{family};
    statement.insert(statement.end(), bytes);
    return statement;
}

// A handler's record: the handler, its event byte where it has one, the count and the statements.
Bytes Handler(scenariofuzz::Handler handler, const std::vector<Bytes>& statements, int event = -1)
{
    Bytes record{handler};
    if (handler == kGameEvent || handler == kTimerEvent) {
        record.push_back(static_cast<uint8_t>(event));
    }
    record.push_back(static_cast<uint8_t>(statements.size()));
    for (const Bytes& statement : statements) {
        record.insert(record.end(), statement.begin(), statement.end());
    }
    return record;
}

// A whole input: frames (1 + frames % 120 are played), the remote's seed, then the handlers.
Bytes Scenario(uint8_t frames, uint8_t remote, const std::vector<Bytes>& handlers)
{
    Bytes input{frames, remote};
    for (const Bytes& handler : handlers) {
        input.insert(input.end(), handler.begin(), handler.end());
    }
    return input;
}

// A whole input in peer mode.
Bytes PeerScenario(uint8_t frames, uint8_t remote, const std::vector<Bytes>& records)
{
    Bytes input = Scenario(frames, remote, records);
    input[0] |= 0x80;
    return input;
}

// A message of the peer before the host's map frame frame: its id, method and payload.
Bytes PeerMessage(uint8_t frame, unsigned int id, int method, const std::vector<unsigned char>& payload)
{
    Bytes record{kPeerMessage, frame, static_cast<uint8_t>(id), static_cast<uint8_t>(method),
                 static_cast<uint8_t>(payload.size())};
    record.insert(record.end(), payload.begin(), payload.end());
    return record;
}

// A payload written field by field as the message's class writes it.
std::vector<unsigned char> Fields(const std::function<void(cOutStream&)>& write)
{
    unsigned char bytes[255] = {};
    cOutStream out(bytes, sizeof(bytes));
    write(out);
    return std::vector<unsigned char>(bytes, bytes + out.GetByteSize());
}

constexpr int kUnreliable = nwConnection::kUnreliable;
constexpr int kReliable = nwConnection::kReliable;

cGUID GuidOf(const snowsample::Guid& guid)
{
    return cGUID(guid.high, guid.low);
}

// The key a placed entity travels under.
unsigned int Key(const snowsample::Guid& guid)
{
    return cObjectKey(GuidOf(guid)).m_key;
}

void Text(cOutStream& out, const std::string& text)
{
    out.Write(static_cast<unsigned int>(text.size()), 16, true);
    for (char c : text) {
        out.Write(static_cast<int>(c), 8, false);
    }
}

// The target's own requests: controller 0 asks for a player, on the current or a stale map instance; the start map
// reported loaded and running, the village named, a reply wanted.
const std::vector<unsigned char> kJoin{1, 0};
const std::vector<unsigned char> kStaleJoin{0x81, 0};
const std::vector<unsigned char> kLoaded{3, 4};

std::vector<unsigned char> Destroy(const snowsample::Guid& entity)
{
    return Fields([&](cOutStream& out) { out.Write(Key(entity), 32, true); });
}

// A nested list: its count, then its statements. (An if's first list counts from one: its byte is one less.)
Bytes List(const std::vector<Bytes>& statements)
{
    Bytes list{static_cast<uint8_t>(statements.size())};
    for (const Bytes& statement : statements) {
        list.insert(list.end(), statement.begin(), statement.end());
    }
    return list;
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes joined;
    for (const Bytes& part : parts) {
        joined.insert(joined.end(), part.begin(), part.end());
    }
    return joined;
}

// The save statement's operations, in the order the target lists them.
constexpr uint8_t kCapture = 0;
constexpr uint8_t kRestore = 1;
constexpr uint8_t kDeleteCapture = 2;
// The game's events by their place in the game's file, less one (the target adds it back).
constexpr int kOnMapStarted = 0;
constexpr int kOnGameRestored = 10;
constexpr int kOnCinematicEnded = 22;

Bytes Save(uint8_t op, uint8_t slot = 0)
{
    return Statement(kSave, {op, slot, 0});
}

// A dialog statement: kind, flags, transition, dialog, duration, then the shown and hidden lists.
Bytes Dialog(uint8_t kind, uint8_t dialog, const std::vector<Bytes>& shown, const std::vector<Bytes>& hidden = {})
{
    return Join({Statement(kDialog, {kind, 0x51, 0, dialog, 2}), List(shown), List(hidden)});
}

Bytes LoadRegions(uint8_t set, bool blocking, const std::vector<Bytes>& pre, const std::vector<Bytes>& post)
{
    return Join({Statement(kLoadRegions, {set, static_cast<uint8_t>(blocking ? 1 : 0)}), List(pre), List(post)});
}

bool WriteScenarioSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "ScenarioFuzz";
    bool ok = true;
    auto seed = [&](const std::string& name, const Bytes& bytes) {
        ok = snowseeds::WriteSeed(folder, name, bytes) && ok;
    };

    seed("sample.bin", Scenario(119, 0, {}));
    seed("timer_end_restores.bin", Scenario(119, 1,
                                            {Handler(kMapStarted, {Save(kCapture), Statement(kTimer, {0, 1, 0})}),
                                             Handler(kTimerEvent, {Save(kRestore)}, 3)}));
    seed("dialog_closed_by_its_shown_list.bin",
         Scenario(60, 2, {Handler(kMapStarted, {Dialog(0, 1, {Dialog(1, 1, {})}, {Save(kCapture)})})}));
    seed("spawn_destroyed_at_once.bin",
         Scenario(90, 3,
                  {Handler(kMapStarted, {Statement(kSpawn, {0, 1, 1, 0}), Statement(kActivate, {2, 2, 0, 1, 1}),
                                         Statement(kActivate, {2, 2, 0, 0, 0})})}));
    seed("movies_beside_a_cinematic.bin",
         Scenario(119, 4,
                  {Handler(kMapStarted,
                           {Statement(kCinematic, {0}), Statement(kMovie, {1, 1, 3}), Statement(kMovie, {1, 0, 4})}),
                   Handler(kGameEvent, {Statement(kMovie, {1, 1, 3})}, kOnCinematicEnded)}));
    seed("region_loads_inside_region_loads.bin",
         Scenario(119, 5,
                  {Handler(kRegionLoaded, {LoadRegions(1, true, {}, {LoadRegions(0, false, {}, {})})}),
                   Handler(kMeadowLoaded, {Save(kCapture), LoadRegions(0, true, {Save(kRestore)}, {})})}));
    seed("network_stop_and_modes.bin",
         Scenario(80, 6,
                  {Handler(kMapStarted, {Statement(kNetwork, {2, 1}), Statement(kNetwork, {0, 0})}),
                   Handler(kGameEvent, {Statement(kNetwork, {4, 0})}, kOnCinematicEnded)}));
    seed("map_switch_captures_on_the_next_start.bin",
         Scenario(119, 7,
                  {Handler(kMapStarted, {Save(kCapture), Statement(kTimer, {0, 1, 0})}),
                   Handler(kTimerEvent, {Statement(kLoadMap, {1, 0})}, 3),
                   Handler(kGameEvent, {Save(kCapture), Save(kDeleteCapture)}, kOnMapStarted),
                   Handler(kGameEvent, {Save(kRestore)}, kOnGameRestored)}));
    // Each start of the map loads it again, so no map frame comes: the run still ends by its frames of any loop.
    seed("map_start_loads_itself.bin", Scenario(119, 1, {Handler(kMapStarted, {Statement(kLoadMap, {0, 2})})}));
    seed("calls_and_branches.bin",
         Scenario(30, 8,
                  {Handler(kGameStarted, {Statement(kCall, {})}),
                   Handler(kPlayerJoined, {Join({Statement(kIf, {0}), Statement(kCall, {}), {0, 1}})})}));

    seed("peer_joins.bin",
         PeerScenario(119, 9,
                      {Handler(kPlayerJoining, {Statement(kSpawn, {0, 1, 1, 0}), Save(kCapture)}),
                       Handler(kPlayerJoined, {Dialog(0, 1, {Save(kRestore)}), Statement(kActivate, {2, 1, 0, 0, 0})}),
                       PeerMessage(2, kJoinRequest, kReliable, kJoin),
                       PeerMessage(40, kJoinRequest, kReliable, kStaleJoin)}));
    seed("peer_loaded_state_and_cinematic_end.bin",
         PeerScenario(
             100, 10,
             {Handler(kMapStarted, {Statement(kCinematic, {0})}),
              Handler(kGameEvent, {Statement(kMovie, {1, 1, 3}), Statement(kNetwork, {4, 0})}, kOnCinematicEnded),
              PeerMessage(2, kLoadedReport, kReliable, kLoaded), PeerMessage(3, gcMsgCinematicEnded::kTypeId, kReliable, {}),
              PeerMessage(6, gcMsgCinematicEnded::kTypeId, kUnreliable, {})}));
    seed("peer_entity_messages.bin",
         PeerScenario(90, 11,
                      {Handler(kMapStarted, {Statement(kSpawn, {1, 1, 1, 1})}),
                       PeerMessage(2, kJoinRequest, kReliable, kJoin),
                       PeerMessage(4, gcMsgEntityDestroy::kTypeId, kReliable, Destroy(snowsample::kWalkerA)),
                       PeerMessage(5, gcMsgEntityMoveTo::kTypeId, kUnreliable, Fields([](cOutStream& out) {
                                       out.Write(Key(snowsample::kSentry), 32, true);
                                       out.Write(0u, 2, false);
                                       for (int i = 0; i < 3; ++i) {
                                           out.Write(i * 2048, 25, true);
                                       }
                                       for (int i = 0; i < 3; ++i) {
                                           out.Write(i * 4, 11, true);
                                       }
                                   })),
                       PeerMessage(6, gcMsgEntitySendMessage::kTypeId, kReliable, Fields([](cOutStream& out) {
                                       out.Write(Key(snowsample::kWalkerB), 32, true);
                                       out.Write(0u, 2, false);
                                       out.Write(0u, 32, true);
                                       out.Write(0x10002u, 32, true);
                                       for (int i = 0; i < 8; ++i) {
                                           out.Write(static_cast<float>(i), true);
                                       }
                                   }))}));
    seed("peer_sends_what_only_a_server_sends.bin",
         PeerScenario(60, 12,
                      {PeerMessage(2, gcMsgLoadMap::kTypeId, kReliable, Fields([](cOutStream& out) {
                                       GuidOf(snowsample::kMaps[1]).Write(out);
                                       out.Write(2u, 32, true);
                                       for (int i = 0; i < 3; ++i) {
                                           cGUID().Write(out);
                                       }
                                   })),
                       PeerMessage(3, gcMsgPlayMovie::kTypeId, kReliable, Fields([](cOutStream& out) {
                                       Text(out, "Snowfall");
                                       out.Write(1u, 1, false);
                                   }))}));
    seed("peer_host_stops_as_the_peer_joins.bin",
         PeerScenario(119, 13,
                      {Handler(kPlayerJoined, {Statement(kNetwork, {0, 0}), Statement(kNetwork, {1, 0})}),
                       PeerMessage(2, kJoinRequest, kReliable, kJoin),
                       PeerMessage(30, kLoadedReport, kReliable, kLoaded),
                       PeerMessage(60, kJoinRequest, kReliable, kJoin)}));

    // Inputs the target found, kept as found. A game event's script opens a spawned dialog after the last map has
    // ended; it still stands on the full-screen interface when the game is deleted.
    seed("found_dialog_open_at_game_end.bin",
         Bytes{0x3c, 0x02, 0x08, 0x02, 0x00, 0x64, 0x00, 0x00, 0x63, 0x6f, 0x6e, 0x6e, 0x65, 0x63, 0x74, 0x00, 0x01,
               0x64, 0x04, 0x00, 0x00, 0xff, 0x51, 0x01, 0xfe, 0xfe, 0xf7, 0xfe, 0xae, 0xff, 0xaf, 0x03, 0x00});
    // A host's "OnControllerChanged", fired in the loop that waits for the start dialogs, opens the notice, which
    // keeps the focus until the run is ended.
    seed("found_notice_open_at_game_end.bin", Bytes{0xc8, 0x01, 0x00, 0x05, 0x02, 0x08, 0x00, 0x01, 0x01, 0x01});

    // Whole records the mutator may splice in: a capture, a restore, a dialog closing all, a blocking region load, a
    // network stop, and the peer's join, cinematic end and destroy.
    ok = snowseeds::WriteDictionary(root / "ScenarioFuzz.dict",
                                    {Save(kCapture), Save(kRestore), Statement(kDialog, {2, 0, 0, 0, 0, 0, 0}),
                                     Statement(kLoadRegions, {1, 1, 0, 0}), Statement(kNetwork, {0, 0}),
                                     PeerMessage(2, kJoinRequest, kReliable, kJoin),
                                     PeerMessage(3, gcMsgCinematicEnded::kTypeId, kReliable, {}),
                                     PeerMessage(4, gcMsgEntityDestroy::kTypeId, kReliable, Destroy(snowsample::kWalkerA))}) &&
         ok;
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(Scenario, WriteScenarioSeeds);
