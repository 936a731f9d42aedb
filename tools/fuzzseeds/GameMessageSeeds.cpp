// Seeds of the game-message fuzz target: each message's payload behind the byte that picks the message
// (index times two) and the direction (plus one from the server), naming the target's template and placed
// entity by key where a message names an entity.

#include "tools/fuzzseeds/FuzzSeedSupport.h"

#include "core/files/cOutStream.h"
#include "core/objects/cGUID.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// Each key is two numbers joined by XOR: 0x7F0011 ^ 0x618 is 0x7F0609 and 0x7F0012 ^ 0x618 is
// 0x7F060A. They have to equal the keys the target gives its template and placed entity, or the
// messages below name entities it does not hold.
constexpr unsigned int kTemplateKey = 0x7F0011u ^ 0x618u;
constexpr unsigned int kPlacedKey = 0x7F0012u ^ 0x618u;

// The target's message indexes.
enum : uint8_t
{
    // The numbers are part of the seed format, since Seed puts them in the first byte: with a
    // changed value the same payload is read as another message. The highest, 25, gives 51 with
    // the server bit and so fits in the byte.
    kLoadMap = 0,
    kLoadedState = 1,
    kRequestLoadedState = 2,
    kLoadRegions = 3,
    kRequestPlayerId = 4,
    kAssignPlayerId = 5,
    kConnected = 6,
    kUpdateGameState = 7,
    kUpdateMapState = 8,
    kUpdateRegionState = 9,
    kUpdatePlayerState = 10,
    kAckPlayerState = 11,
    kSpawn = 12,
    kDestroy = 13,
    kMoveTo = 14,
    kAttach = 15,
    kAssignControl = 16,
    kSynchronize = 17,
    kCheckSynchronization = 18,
    kPlayMovie = 19,
    kCinematicEnded = 20,
    kPlayCinematic = 21,
    kSendMessage = 22,
    kUpdateEntityState = 23,
    kUpdateEntityStateSimulated = 24,
    kAckEntityState = 25,
};

// Runs write on a stream over a local buffer and returns the message byte followed by the bytes
// the stream reports as used. For kSpawn the byte is 24 from the client and 25 from the server.
// The callback runs before this returns, so the lambdas below can capture the ids by reference.
std::vector<uint8_t> Seed(uint8_t message, bool fromServer, const std::function<void(cOutStream&)>& write)
{
    // Has to hold the largest payload, the one in SendMessageSeeds: its text takes 400 bytes, and
    // the fields before it 479 bits plus eight floats. A longer text or more fields there call for
    // a larger buffer.
    unsigned char buffer[512] = {};
    cOutStream out(buffer, sizeof(buffer));
    write(out);
    // Prefixed copies the range into a new vector, so the result does not point into the local
    // buffer.
    return snowseeds::Prefixed({static_cast<uint8_t>(message * 2 + (fromServer ? 1 : 0))}, buffer,
                               buffer + out.GetByteSize());
}

// Writes the length in 16 bits, then 8 bits for each character and no terminator, so "Bert" takes
// 48 bits. The length field limits a text to 65535 characters.
void Text(cOutStream& out, const std::string& text)
{
    out.Write(static_cast<unsigned int>(text.size()), 16, true);
    for (char c : text) {
        out.Write(static_cast<int>(c), 8, false);
    }
}

// One seed file: its name within the folder and its complete contents, message byte included.
// Names must differ across all groups, since they share one folder and WriteSeed truncates an
// existing file: of two seeds with the same name only the later would remain. The name is kept as
// a pointer, so it has to outlive the seed, as a string literal does.
struct tSeed
{
    const char* name;
    std::vector<uint8_t> bytes;
};

// The map handshake: the map to load, the loaded state, its request and the regions to load.
std::vector<tSeed> HandshakeSeeds(const cGUID& map, const cGUID& region)
{
    return {
        {"load_map_server.bin", Seed(kLoadMap, true,
                                     [&](cOutStream& out) {
                                         // The order and width of the writes are the message's
                                         // layout, the second argument being the width in bits. No
                                         // field is labelled, so a write left out or given another
                                         // width changes how the ones after it are read.
                                         map.Write(out);
                                         out.Write(0u, 32, true);
                                         cGUID().Write(out);
                                         region.Write(out);
                                         cGUID().Write(out);
                                     })},
        {"loaded_state_client.bin", Seed(kLoadedState, false,
                                         [&](cOutStream& out) {
                                             out.Write(1u, 1, false);
                                             map.Write(out);
                                             out.Write(3u, 32, true);
                                             region.Write(out);
                                             cGUID().Write(out);
                                             out.Write(1u, 1, false);
                                         })},
        {"request_loaded_state_server.bin", Seed(kRequestLoadedState, true, [](cOutStream&) {})},
        {"load_regions_server.bin", Seed(kLoadRegions, true,
                                         [&](cOutStream& out) {
                                             region.Write(out);
                                             cGUID().Write(out);
                                             out.Write(1u, 1, false);
                                         })},
    };
}

// Player slots and the replicated game, map, region and player state.
std::vector<tSeed> PlayerAndStateSeeds(const cGUID& map, const cGUID& region)
{
    return {
        {"request_player_id_client.bin", Seed(kRequestPlayerId, false,
                                              [](cOutStream& out) {
                                                  out.Write(1u, 5, false);
                                                  // Text sends all 35 characters with their true
                                                  // length, so shortening the name is left to the
                                                  // receiver.
                                                  Text(out, "Anna with a name longer than a slot");
                                                  out.Write(0.5f, false);
                                                  out.Write(3u, 32, false);
                                              })},
        {"assign_player_id_server.bin", Seed(kAssignPlayerId, true,
                                             [](cOutStream& out) {
                                                 out.Write(0u, 5, true);
                                                 out.Write(1u, 4, true);
                                                 out.Write(kPlacedKey, 32, true);
                                                 Text(out, "Bert");
                                             })},
        {"connected_server.bin", Seed(kConnected, true, [](cOutStream& out) { out.Write(1, 8, true); })},
        {"update_game_state_server.bin",
         Seed(kUpdateGameState, true, [](cOutStream& out) { out.Write(1u, 1, false); })},
        {"update_map_state_server.bin", Seed(kUpdateMapState, true,
                                             [&](cOutStream& out) {
                                                 map.Write(out);
                                                 out.Write(1u, 1, false);
                                             })},
        {"update_region_state_server.bin", Seed(kUpdateRegionState, true,
                                                [&](cOutStream& out) {
                                                    region.Write(out);
                                                    out.Write(1u, 1, false);
                                                })},
        {"update_player_state_client.bin", Seed(kUpdatePlayerState, false,
                                                [](cOutStream& out) {
                                                    // Starts with 1 in one bit and 2 in four bits, as
                                                    // ack_player_state_client.bin does. Change both
                                                    // together to keep the acknowledgement in line with
                                                    // the update.
                                                    out.Write(1u, 1, false);
                                                    out.Write(2u, 4, true);
                                                    out.Write(1u, 1, false);
                                                    out.Write(0u, 1, false);
                                                    out.Write(kPlacedKey, 32, true);
                                                    Text(out, "Cleo");
                                                })},
        {"ack_player_state_client.bin", Seed(kAckPlayerState, false,
                                             [](cOutStream& out) {
                                                 out.Write(1u, 1, false);
                                                 out.Write(2u, 4, true);
                                             })},
    };
}

// Entities: spawns, destroys, moves, attachments, control, state and acknowledgements.
std::vector<tSeed> EntitySeeds()
{
    return {
        {"spawn_client.bin", Seed(kSpawn, false,
                                  [](cOutStream& out) {
                                      out.Write(kTemplateKey, 32, true);
                                      out.Write(0x1234u, 32, true);
                                  })},
        {"spawn_server.bin", Seed(kSpawn, true,
                                  [](cOutStream& out) {
                                      out.Write(kTemplateKey, 32, true);
                                      out.Write(0x1235u, 32, true);
                                  })},
        {"destroy_placed_client.bin", Seed(kDestroy, false, [](cOutStream& out) { out.Write(kPlacedKey, 32, true); })},
        {"move_to_snap_server.bin", Seed(kMoveTo, true,
                                         [](cOutStream& out) {
                                             out.Write(kPlacedKey, 32, true);
                                             // With 0 here, six numbers follow. The lerp seed has
                                             // 1 and a different tail: a second key, a 10-bit and
                                             // a 32-bit number and one more bit. Value and tail
                                             // belong together.
                                             out.Write(0u, 2, false);
                                             for (int i = 0; i < 3; ++i) {
                                                 // Gives 0, 2048 and 4096 in 25 bits each, and the
                                                 // next loop 0, 4 and 8 in 11 bits each. With the key
                                                 // and the 2-bit field the payload comes to 32 + 2 +
                                                 // 75 + 33 = 142 bits.
                                                 out.Write(i * 2048, 25, true);
                                             }
                                             for (int i = 0; i < 3; ++i) {
                                                 out.Write(i * 4, 11, true);
                                             }
                                         })},
        {"move_to_lerp_client.bin", Seed(kMoveTo, false,
                                         [](cOutStream& out) {
                                             out.Write(kPlacedKey, 32, true);
                                             out.Write(1u, 2, false);
                                             out.Write(kPlacedKey, 32, true);
                                             out.Write(-1, 10, true);
                                             out.Write(600u, 32, true);
                                             out.Write(1u, 1, false);
                                         })},
        {"attach_to_itself_server.bin", Seed(kAttach, true,
                                             [](cOutStream& out) {
                                                 // Both keys are kPlacedKey, so the attachment has
                                                 // the same entity on either side, a cycle of length
                                                 // one.
                                                 out.Write(kPlacedKey, 32, true);
                                                 out.Write(kPlacedKey, 32, true);
                                                 out.Write(-1, 9, true);
                                                 out.Write(1u, 1, false);
                                             })},
        {"assign_control_server.bin", Seed(kAssignControl, true,
                                           [](cOutStream& out) {
                                               out.Write(kPlacedKey, 32, true);
                                               out.Write(2, 8, true);
                                           })},
        {"update_entity_state_server.bin", Seed(kUpdateEntityState, true,
                                                [](cOutStream& out) {
                                                    // This seed and the client one below differ in
                                                    // shape. Here both one-bit fields are 1 and the
                                                    // template key follows the second; there both are 0
                                                    // and the 8-bit field comes straight after. The key
                                                    // 0x2345 is neither kTemplateKey nor kPlacedKey,
                                                    // while the client seed names the placed entity.
                                                    out.Write(1u, 1, false);
                                                    out.Write(0x2345u, 32, true);
                                                    out.Write(1u, 1, false);
                                                    out.Write(kTemplateKey, 32, true);
                                                    out.Write(0u, 8, false);
                                                })},
        {"update_entity_state_client.bin", Seed(kUpdateEntityState, false,
                                                [](cOutStream& out) {
                                                    out.Write(0u, 1, false);
                                                    out.Write(kPlacedKey, 32, true);
                                                    out.Write(0u, 1, false);
                                                    out.Write(0xFFu, 8, false);
                                                })},
        {"update_simulated_client.bin", Seed(kUpdateEntityStateSimulated, false,
                                             [](cOutStream& out) {
                                                 out.Write(1u, 1, false);
                                                 out.Write(kPlacedKey, 32, true);
                                                 out.Write(0u, 1, false);
                                             })},
        {"ack_entity_state_unknown_client.bin", Seed(kAckEntityState, false,
                                                     [](cOutStream& out) {
                                                         // A key that no other seed here uses. The two bits
                                                         // after it are 1 and 0, the reverse of
                                                         // ack_entity_state_server.bin, where the final 1 is
                                                         // followed by the template key and an 8-bit field.
                                                         out.Write(0x3456u, 32, true);
                                                         out.Write(1u, 1, false);
                                                         out.Write(0u, 1, false);
                                                     })},
        {"ack_entity_state_server.bin", Seed(kAckEntityState, true,
                                             [](cOutStream& out) {
                                                 out.Write(kPlacedKey, 32, true);
                                                 out.Write(0u, 1, false);
                                                 out.Write(1u, 1, false);
                                                 out.Write(kTemplateKey, 32, true);
                                                 out.Write(0xAAu, 8, false);
                                             })},
    };
}

// An entity message with every field in use and a text longer than the receiver keeps.
std::vector<tSeed> SendMessageSeeds()
{
    return {
        {"send_message_client.bin", Seed(kSendMessage, false,
                                         [](cOutStream& out) {
                                             out.Write(kPlacedKey, 32, true);
                                             out.Write(3u, 2, false);
                                             out.Write(kTemplateKey, 32, true);
                                             out.Write(0x10002u, 32, true);
                                             for (int i = 0; i < 8; ++i) {
                                                 out.Write(static_cast<float>(i), true);
                                             }
                                             // This loop, the key and the loop after it make eight
                                             // 32-bit words, of which the fifth is kPlacedKey and
                                             // the others are 0. With more or fewer zeros in
                                             // front, the key would land in another word.
                                             for (int i = 0; i < 2; ++i) {
                                                 out.Write(0u, 32, true);
                                                 out.Write(0u, 32, true);
                                             }
                                             out.Write(kPlacedKey, 32, true);
                                             for (int i = 0; i < 3; ++i) {
                                                 out.Write(0u, 32, true);
                                             }
                                             // The bit is 1 and six numbers follow, with the
                                             // values and widths of move_to_snap_server.bin. The
                                             // last argument of the 25-bit writes is false here
                                             // and true there, so the two loops are not
                                             // interchangeable.
                                             out.Write(1u, 1, false);
                                             for (int i = 0; i < 3; ++i) {
                                                 out.Write(i * 2048, 25, false);
                                             }
                                             for (int i = 0; i < 3; ++i) {
                                                 out.Write(i * 4, 11, true);
                                             }
                                             // The count and the loop bound must stay equal: a
                                             // larger count would announce characters that do not
                                             // follow, a smaller one would leave some over. The
                                             // characters take 16 bits each, so Text cannot write
                                             // them. They run through the alphabet, starting again
                                             // at i = 26 and ending with r at i = 199.
                                             out.Write(200u, 16, true);
                                             for (int i = 0; i < 200; ++i) {
                                                 out.Write(static_cast<unsigned int>('a' + i % 26), 16, false);
                                             }
                                         })},
    };
}

// The shared random seed, movies and cinematics.
std::vector<tSeed> CinematicAndSyncSeeds(const cGUID& region)
{
    return {
        {"synchronize_server.bin", Seed(kSynchronize, true,
                                        [](cOutStream& out) {
                                            out.Write(0x1234567u, 32, true);
                                            out.Write(40u, 32, true);
                                        })},
        {"check_synchronization_client.bin", Seed(kCheckSynchronization, false, [](cOutStream&) {})},
        {"play_movie_path_server.bin", Seed(kPlayMovie, true,
                                            [](cOutStream& out) {
                                                Text(out, "../intro");
                                                out.Write(1u, 1, false);
                                                out.Write(0u, 32, true);
                                                out.Write(kPlacedKey, 32, true);
                                                // The f suffix picks the float overload, which takes
                                                // no width.
                                                out.Write(0.0f, true);
                                            })},
        {"cinematic_ended_client.bin", Seed(kCinematicEnded, false, [](cOutStream&) {})},
        {"play_cinematic_starting_server.bin",
         Seed(kPlayCinematic, true, [](cOutStream& out) { out.Write(0u, 1, false); })},
        {"play_cinematic_started_client.bin", Seed(kPlayCinematic, false,
                                                   [&](cOutStream& out) {
                                                       // With 1 in this bit, the region id, two 32-bit
                                                       // values, two more bits and a float follow. The
                                                       // starting seed above has 0 and nothing after it.
                                                       out.Write(1u, 1, false);
                                                       region.Write(out);
                                                       out.Write(0u, 32, true);
                                                       out.Write(kPlacedKey, 32, true);
                                                       out.Write(1u, 1, false);
                                                       out.Write(1u, 1, false);
                                                       out.Write(0.0f, true);
                                                   })},
    };
}

// Builds the seeds of all five groups in memory, then writes them into one folder. When it returns
// false, WriteRegisteredSeeds names this group and runs no further writers.
bool WriteGameMessageSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "GameMessageFuzz";
    std::error_code error;
    // The error is not examined here: WriteSeed creates the same folder again, which does nothing
    // when it exists, and includes a failure in its own result.
    std::filesystem::create_directories(folder, error);
    const cGUID map(0x7F0020u, 0x618u);
    const cGUID region(0x7F0021u, 0x618u);
    const std::vector<tSeed> groups[] = {HandshakeSeeds(map, region), PlayerAndStateSeeds(map, region), EntitySeeds(),
                                         SendMessageSeeds(), CinematicAndSyncSeeds(region)};
    bool ok = true;
    for (const std::vector<tSeed>& seeds : groups) {
        for (const tSeed& seed : seeds) {
            // WriteSeed stands before && so that it runs even when ok is already false. With ok
            // first, one file that cannot be written would keep all later seeds from being
            // written.
            ok = snowseeds::WriteSeed(folder, seed.name, seed.bytes) && ok;
        }
    }
    return ok;
}

} // namespace

// The writer has internal linkage, so this static registrar is what makes it reachable from
// WriteRegisteredSeeds. The first argument becomes both part of the variable's name and the text
// printed when the writer fails.
SNOW_FUZZ_SEEDS(GameMessage, WriteGameMessageSeeds);
