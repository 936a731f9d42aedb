#include "tools/sampledisc/SamplePlayers.h"

#include "tools/sampledisc/SampleEntities.h"
#include "tools/sampledisc/SampleMap.h"
#include "tools/sampledisc/SampleScripts.h"
#include "tools/testsupport/DataValueWriter.h"
#include "tools/testsupport/EntityActionWriter.h"
#include "tools/testsupport/EntityValueWriter.h"
#include "tools/testsupport/NetworkScriptWriter.h"
#include "tools/testsupport/PlayerScriptWriter.h"

namespace snowsample {

void AddSamplePlayers(SampleDisc& disc)
{
    using namespace snowtools;
    constexpr int32_t kAssign = 5;
    constexpr int32_t kPointerOpacity = 15;
    constexpr int32_t kChannelFromValue = 2;
    constexpr int32_t kMakeCurrent = 1;
    // The walker the spawns left in the event's first temp-object slot.
    constexpr int8_t kTempSlot0 = 11;

    InputOpData opacity;
    opacity.channelSource = kChannelFromValue;
    opacity.op = kPointerOpacity;
    opacity.channel = NumberObject(0.0f);
    opacity.b = NumberObject(0.6f);

    // Controller 0 is bound to local slot 0 (and player 0) as the game starts, before the start map: the map's
    // start then gives each bound local slot a free player, player 0 here. Bound from the map's own
    // "OnMapStarted", which runs before that step, the slot would go to player 1 as well.
    disc.gameStartedStatements.push_back(
        DoPlayerAssignControllerObject(kAssign, NumberObject(0.0f), NumberObject(0.0f)));
    const std::vector<ScriptObject> statements = {
        DoPlayerSetEntityObject(NumberObject(0.0f), EntitySelector(kTempSlot0)),
        DoPlayerSetViewportObject(NumberObject(0.0f), NumberObject(0.0f)),
        DoInputOpObject(opacity),
        DoUserOpObject(kMakeCurrent, NumberObject(0.0f)),
    };
    for (const ScriptObject& statement : statements) {
        disc.mapStartedStatements.push_back(statement);
    }

    // Local players join too: the host's own slot as its map starts, when a client may already be connected, and a
    // client's slot once it plays. Only a slot that joins driving nothing (a client's, while a connection is up)
    // gets a walker of its own, spawned at the spawn point, and only a slot driven from another machine makes the
    // host share a fresh random seed: the host's own slot keeps the map's walker whatever the timing, and a plain
    // run keeps its own seed.
    constexpr int32_t kArgument = 0;
    constexpr int32_t kActiveConnections = 9;
    constexpr int32_t kShareSeed = 12;
    constexpr int8_t kInitiator = 1;
    EntitySpawnData spawn;
    spawn.entityTemplate.object = Reference(kEntityTemplateTypeId, kWalkerTemplate);
    spawn.placement = 1;
    spawn.spawnPoint.object = Reference(kPointId, kSpawnPoint);
    spawn.storeResult = 1;
    spawn.tempObject = 0;
    const ScriptObject spawnWalker = [spawn](ChunkFileWriter& w) { WriteEntitySpawn(w, spawn); };
    // The joining player's entity is the events' initiator.
    const ScriptObject drivesOne = EntityIsValidObject(EntitySelector(kInitiator), TemplateSelectorData{}, 0);
    const ScriptObject drivenHere = EntityIsLocallyControlledObject(EntitySelector(kInitiator));
    disc.playerJoiningStatements.push_back(
        IfObject(NetworkStateObject(kActiveConnections),
                 {IfObject(drivesOne, {},
                           {spawnWalker,
                            DoPlayerSetEntityObject(ValEventVarObject(kArgument, 0), EntitySelector(kTempSlot0))})}));
    disc.playerJoinedStatements.push_back(
        IfObject(NetworkStateObject(kActiveConnections), {IfObject(drivenHere, {}, {NetworkOpObject(kShareSeed)})}));
}

} // namespace snowsample
