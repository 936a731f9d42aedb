#pragma once
// The input layout of the scenario fuzz target (fuzz/ScenarioFuzz.cpp), shared with its seed writer: byte 0 the map
// frames to play (1 + (byte & 0x7F) % 120) and, in its top bit, peer mode; byte 1 the remote's seed; then records
// until the input ends. A record is a byte (a Handler), for kGameEvent and kTimerEvent a byte choosing the event,
// and a byte (0 to 3 statements); a statement is a byte (a Family) and the bytes its family reads, in the order
// below. A kPeerMessage record is instead a message of the remote peer: the host's map frame it goes before (byte %
// 120, from 0; a message for frame 0 goes before the peer has connected and reaches nobody), its message id (byte %
// kNumMessageIds, see below), its send method (byte % 3: unreliable, sequenced, reliable), a length byte and that
// many payload bytes, the message's fields as its class writes them. Missing bytes read as zero; every choice is a
// byte modulo the number of choices.
//
// In peer mode the game runs as a host ("/server") on the network stand-in's in-memory link, and a remote peer
// (fuzz/FuzzPeer.h, an endpoint speaking the socket protocol, not a second game) connects to its game socket after
// the first map frame and sends the records' messages between the host's map frames.

#include <cstdint>

namespace scenariofuzz {

enum Handler : std::uint8_t
{
    kGameEvent,     // the event byte: the game's events 1 ("OnMapStarted") to 34 ("OnPlayerLeft"), 1 + byte % 34
    kMapStarted,    // the map's "OnMapStarted", after the sample's own statements
    kRegionLoaded,  // the village's "OnRegionLoaded"
    kMeadowLoaded,  // the meadow's "OnRegionLoaded"
    kPlayerJoining, // the map's "OnPlayerJoining"
    kPlayerJoined,  // the map's "OnPlayerJoined"
    kTimerEvent,    // the event byte: the harness timer's "OnStarted", "OnUpdated", "OnStopped", "OnCompleted"
    kGameStarted,   // the game's "OnGameStarted", after the sample's own statements
    kPeerMessage,   // not a handler: a message of the peer (peer mode only; read and dropped otherwise), see below
    kNumHandlers,
};

enum Family : std::uint8_t
{
    kSpawn,       // template (walker, sentry, sparks, crate), activate, store, temp slot (4)
    kActivate,    // operation (6), target (categories, initiator, temp slots 10 to 13); the mask or slot, timed, time
    kTimer,       // which (the harness's, the sample's countdown), start, reset
    kSave,        // operation (capture, restore, delete capture, clear regions, save and load globals, autosave,
                  // slot), A, B
    kLoadRegions, // set (the village, the village and the meadow, none), blocking, then pre- and post-load lists:
                  // a count (0 or 1) and its statements each
    kLoadMap,     // map (start, second), operation (3)
    kCinematic,   // operation (4)
    kMovie,       // name (missing or the movie), skippable, mode (5)
    kDialog,      // kind (6), flags byte, transition bit, dialog (title, notice, loading), duration (4), then shown and
                  // hidden lists: a count (0 to 2) and its statements each
    kNetwork,     // operation (stop, four modes, share seed), value (3)
    kCall,        // nothing: the sample's function
    kIf,          // then list: a count (1 or 2) and its statements; else list: a count (0 or 1) and its statements;
                  // the condition (0 or 1)
    kNumFamilies,
};

// A peer's message id: the network layer's and the game's ids 0 to 35 (the payload sent as it is), or one of
// two messages that name the host's map instance, written by the target with the host's current map and load tag
// from the payload's first two bytes (A, B): a request for a player (controller A % 6 - 1, the name "Peer" or, with
// B's bit 0, none, join parameter B >> 1) and a loaded-state report (A's bit 0 wants a reply, bit 1 running, bit 2
// names no map; B's bits 0 and 1 pick the village or the meadow for region 0 and 1, bits 2 and 3 name them). A's
// bit 7 makes the load tag a stale one.
constexpr int kJoinRequest = 36;
constexpr int kLoadedReport = 37;
constexpr int kNumMessageIds = 38;

// Statement lists nest at most this deep; deeper lists are empty and read no bytes.
constexpr int kMaxDepth = 2;

} // namespace scenariofuzz
