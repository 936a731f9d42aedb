#include "tools/sampledisc/SamplePlayers.h"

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

    const std::vector<ScriptObject> statements = {
        DoPlayerAssignControllerObject(kAssign, NumberObject(0.0f), NumberObject(0.0f)),
        DoPlayerSetEntityObject(NumberObject(0.0f), EntitySelector(kTempSlot0)),
        DoPlayerSetViewportObject(NumberObject(0.0f), NumberObject(0.0f)),
        DoInputOpObject(opacity),
        DoUserOpObject(kMakeCurrent, NumberObject(0.0f)),
    };
    for (const ScriptObject& statement : statements) {
        disc.mapStartedStatements.push_back(statement);
    }
}

} // namespace snowsample
