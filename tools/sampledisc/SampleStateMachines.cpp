#include "tools/sampledisc/SampleStateMachines.h"

#include "tools/sampledisc/SampleDisc.h"
#include "tools/testsupport/ScriptWriter.h"
#include "tools/testsupport/EnumerationWriter.h"
#include "tools/testsupport/StateMachineWriter.h"

#include <iterator>

using snowtools::ChunkFileWriter;
using snowtools::StateData;
using snowtools::StateHandlerData;
using snowtools::StateMachineData;
using snowtools::SubRefData;

namespace snowsample {

namespace {

// The game's and the map's groups that hold them, in their factories' group order.
constexpr GroupSlot kGameEnumerationGroup{10, 172};
constexpr GroupSlot kGameStateMachineGroup{11, 183};
constexpr GroupSlot kMapStateMachineGroup{18, 183};

// The system messages by index: enter, exit, update, state timer, no state.
constexpr const char* kMessageNames[] = {"Enter", "Exit", "Update", "Timer", "NoState"};
constexpr uint32_t kUpdate = 2;
constexpr uint32_t kTimer = 3;
constexpr uint32_t kRunActions = 1;

// The lamp's states: Off, On and Dim in slots 0 to 2 (tag 1); the village lamp's Flicker in slot 0 (tag 2).
constexpr uint32_t kOff = 0x10000;
constexpr uint32_t kOn = 0x10001;
constexpr uint32_t kDim = 0x10002;
constexpr uint32_t kFlicker = 0x20000;

void SystemMessages(ChunkFileWriter& w)
{
    snowtools::WriteEnumerationBlock(w, "SystemMessages", {std::begin(kMessageNames), std::end(kMessageNames)});
}

snowtools::RefData Messages()
{
    return Embed(kEnumerationTypeId, kSystemMessages, "SystemMessages", SystemMessages);
}

void Lamp(ChunkFileWriter& w);

snowtools::RefData LampRef()
{
    return Embed(snowtools::kStateMachineTypeId, kLampMachine, "Lamp", Lamp);
}

// On message, a change-state statement moves to the lamp's state target, which then times out after
// seconds.
StateHandlerData ChangeOn(uint32_t message, uint32_t target, float seconds)
{
    StateHandlerData h;
    h.message = SubRefData{Messages(), 0x10000u | message};
    h.kind = kRunActions;
    h.actions = [target, seconds](ChunkFileWriter& w) {
        w.S32(snowtools::kEventTypeId);
        snowtools::WriteEventBlock(
            w, {snowtools::ChangeStateObject(SubRefData{LampRef(), target}, snowtools::NumberObject(seconds))});
    };
    return h;
}

StateData State(const char* name, uint32_t id, std::vector<StateHandlerData> handlers)
{
    StateData s;
    s.name = name;
    s.id = id;
    s.handlers = std::move(handlers);
    return s;
}

void Lamp(ChunkFileWriter& w)
{
    StateMachineData m;
    m.name = "Lamp";
    m.initial = SubRefData{LampRef(), kOff};
    m.states = {State("Off", kOff, {ChangeOn(kUpdate, kOn, 1.0f)}), State("On", kOn, {ChangeOn(kTimer, kDim, 0.5f)}),
                State("Dim", kDim, {ChangeOn(kTimer, kOn, 1.0f)})};
    snowtools::WriteStateMachineBlock(w, m);
}

void VillageLamp(ChunkFileWriter& w)
{
    StateMachineData m;
    m.name = "VillageLamp";
    m.parent = LampRef();
    m.initial = SubRefData{LampRef(), kOff};
    StateData flicker = State("Flicker", kFlicker, {ChangeOn(kTimer, kOn, 0.25f)});
    flicker.base = SubRefData{LampRef(), kDim};
    m.states = {flicker};
    snowtools::WriteStateMachineBlock(w, m);
}

} // namespace

void AddSampleStateMachines(SampleDisc& disc)
{
    disc.PlaceInGame(kGameEnumerationGroup, [](ChunkFileWriter& w) { snowtools::WriteRef(w, Messages()); });
    disc.PlaceInGame(kGameStateMachineGroup, [](ChunkFileWriter& w) { snowtools::WriteRef(w, LampRef()); });
    disc.gameSystemMessages = [](ChunkFileWriter& w) {
        snowtools::WriteRef(w, Ref(kEnumerationTypeId, kSystemMessages, "SystemMessages"));
    };
    disc.PlaceInMap(kMapStateMachineGroup, [](ChunkFileWriter& w) {
        snowtools::WriteRef(w, Embed(snowtools::kStateMachineTypeId, kVillageLampMachine, "VillageLamp", VillageLamp));
    });
}

} // namespace snowsample
