/*
 * Places six game variables and appends seven statements to the start map's started event: one
 * lobby operation, then one assignment for each variable. The variables and their values stand in
 * two separate arrays joined only by index.
 */
#include "tools/sampledisc/SampleNetworkBindings.h"

#include "tools/sampledisc/SampleDiscLayout.h"
#include "tools/sampledisc/SampleStateMachines.h"
#include "tools/testsupport/DataValueWriter.h"
#include "tools/testsupport/NetworkScriptWriter.h"
#include "tools/testsupport/ScriptWriter.h"

#include <iterator>
#include <vector>

namespace snowsample {

namespace {

using snowtools::ChunkFileWriter;
using snowtools::ScriptObject;

constexpr GameVariable kBindings[] = {{{0x4E455400, 1}, "NetMode"},        {{0x4E455400, 2}, "NetAuthority"},
                                      {{0x4E455400, 3}, "NetConnections"}, {{0x4E455400, 4}, "NetQuality"},
                                      {{0x4E455400, 5}, "LobbyConnected"}, {{0x4E455400, 6}, "HeadsetAvailable"}};

} // namespace

void AddSampleNetworkBindings(SampleDisc& disc)
{
    PlaceGameVariables(disc, kBindings, std::size(kBindings));
    constexpr int32_t kGoOffline = 1;
    constexpr int32_t kGameModeSet = 0;
    constexpr int32_t kAuthority = 2;
    constexpr int32_t kActiveConnections = 9;
    constexpr int32_t kQuality = 25;
    constexpr int32_t kConnectedOrManaged = 1;
    constexpr int32_t kHeadsetAvailable = 0;
    constexpr int32_t kLobbyConnectionStatusTypeId = 386;
    // Value i goes into kBindings[i], so the third one, network state code 9, lands in
    // "NetConnections". This array takes its length from the list, while the loop below counts
    // kBindings: a variable added there needs its value here at the same position, or the loop
    // would read past the end.
    const ScriptObject values[] = {
        snowtools::NetworkStateObject(kGameModeSet),
        snowtools::NetworkStateObject(kAuthority),
        snowtools::NetworkStateObject(kActiveConnections),
        snowtools::NetworkStateObject(kQuality),
        snowtools::LobbyValueObject(kLobbyConnectionStatusTypeId, {kConnectedOrManaged}),
        snowtools::HeadsetValueObject(kHeadsetAvailable),
    };
    // Pushed ahead of the loop, so the lobby operation comes before the statements that read the
    // lobby's and the network's state.
    disc.mapStartedStatements.push_back(snowtools::LobbyOpObject(kGoOffline));
    for (size_t i = 0; i < std::size(kBindings); ++i) {
        disc.mapStartedStatements.push_back(
            snowtools::SetValueObject(0, snowtools::ValVariableObject(GameVariableRef(kBindings[i])), values[i]));
    }
}

} // namespace snowsample
