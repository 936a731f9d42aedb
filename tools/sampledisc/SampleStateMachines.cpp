/*
 * Describes a lamp's behaviour as data: an enumeration of system messages, float variables, and
 * two state machines that are written into the game's and the start map's groups. Small builders
 * assemble handlers and states, and each handler holds a function that writes its script
 * statements once a writer is passed to it. References made with Embed take the function that
 * writes their object, which lets the lamp machine name itself and the village machine name the
 * lamp as its parent. AddSampleStateMachines hands all of this to the disc, whose writers call
 * back into the functions here.
 */
#include "tools/sampledisc/SampleStateMachines.h"

#include "tools/sampledisc/SampleDisc.h"
#include "tools/sampledisc/SampleEntityValues.h"
#include "tools/sampledisc/SampleStaticModels.h"
#include "tools/testsupport/CameraActionWriter.h"
#include "tools/testsupport/DataValueWriter.h"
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

// The map's group that holds them, in its factory's group order.
constexpr GroupSlot kMapStateMachineGroup{18, 183};

// The system messages by index: enter, exit, update, state timer, no state; then the rest up to the
// interface's (first update 12, confirm 20 to pointer left 48).
constexpr const char* kMessageNames[] = {"Enter",
                                         "Exit",
                                         "Update",
                                         "Timer",
                                         "NoState",
                                         "Deselected",
                                         "AddedToWorld",
                                         "Destroyed",
                                         "Attached",
                                         "Detached",
                                         "Activated",
                                         "Deactivated",
                                         "FirstUpdate",
                                         "System13",
                                         "System14",
                                         "System15",
                                         "System16",
                                         "System17",
                                         "System18",
                                         "System19",
                                         "UIConfirm",
                                         "UIBack",
                                         "UIShown",
                                         "UIHidden",
                                         "UIFocused",
                                         "UIUnfocused",
                                         "UIUpdateUI",
                                         "UIUpdate",
                                         "UIFocusChanged",
                                         "UIItemSelected",
                                         "UICheckChanged",
                                         "UIPrimaryPressed",
                                         "UIPrimaryReleased",
                                         "UIPrimaryDoublePressed",
                                         "UISecondaryPressed",
                                         "UISecondaryReleased",
                                         "UISecondaryDoublePressed",
                                         "UIThirdPressed",
                                         "UIThirdReleased",
                                         "UIThirdDoublePressed",
                                         "UIFourthPressed",
                                         "UIPrimaryHeld",
                                         "UISecondaryHeld",
                                         "UIThirdHeld",
                                         "DynamicObjectLoaded",
                                         "System45",
                                         "System46",
                                         "UIPointerEntered",
                                         "UIPointerLeft"};
// These are positions in kMessageNames, so a name inserted near the front of that table would
// shift them.
constexpr uint32_t kEnter = 0;
constexpr uint32_t kUpdate = kUpdateMessage;
constexpr uint32_t kTimer = kTimerMessage;
// The kind given to every handler built here: each one carries its statements in actions.
constexpr uint32_t kRunActions = 1;

// The lamp's states: Off, On and Dim in slots 0 to 2 (tag 1); the village lamp's Flicker and Glow in slots 0 and 1
// (tag 2).
constexpr uint32_t kOff = 0x10000;
constexpr uint32_t kOn = 0x10001;
constexpr uint32_t kDim = 0x10002;
// The tag fills the high half and the slot the low half: Glow, 0x20001, is tag 2, slot 1. The
// separate tag keeps the village lamp's own states apart from the ones it inherits.
constexpr uint32_t kFlicker = 0x20000;
constexpr uint32_t kGlow = 0x20001;

// The names go out in table order, so a name's place is its message index; the System13 to
// System19 entries hold the places that put UIConfirm at 20.
void SystemMessages(ChunkFileWriter& w)
{
    snowtools::WriteEnumerationBlock(w, "SystemMessages", {std::begin(kMessageNames), std::end(kMessageNames)});
}

} // namespace

snowtools::RefData SystemMessagesRef()
{
    return Embed(kEnumerationTypeId, kSystemMessages, "SystemMessages", SystemMessages);
}

namespace {

snowtools::RefData Messages()
{
    return SystemMessagesRef();
}

// Declared ahead because LampRef passes this function on, while its body calls LampRef for the
// machine's own states.
void Lamp(ChunkFileWriter& w);

// The count of switches starts at 0; ArmOnEnter raises it.
void LampSwitches(ChunkFileWriter& w)
{
    snowtools::WriteFloatDefinitionBlock(w, "LampSwitches", 0.0f);
}

snowtools::RefData LampSwitchesRef()
{
    return Embed(snowtools::kVariableTypeId, kLampSwitches, "LampSwitches", LampSwitches);
}

snowtools::RefData LampRef()
{
    return Embed(snowtools::kStateMachineTypeId, kLampMachine, "Lamp", Lamp);
}

// On message, a change-state statement moves to the lamp's state target, which then times out after
// seconds (a negative number: without a delay of its own).
StateHandlerData ChangeOn(uint32_t message, uint32_t target, float seconds)
{
    StateHandlerData h;
    // The enumeration entry has tag 1 above the message index: the update message, 2, becomes
    // 0x10002.
    h.message = SubRefData{Messages(), 0x10000u | message};
    h.kind = kRunActions;
    // Target and seconds are captured by value, since the function runs after ChangeOn has
    // returned.
    h.actions = [target, seconds](ChunkFileWriter& w) {
        w.S32(snowtools::kEventTypeId);
        // Only a negative number leaves the delay out; 0 is still written as a delay of zero.
        const snowtools::ScriptObject delay = seconds >= 0.0f ? snowtools::NumberObject(seconds) : nullptr;
        snowtools::WriteEventBlock(w, {snowtools::ChangeStateObject(SubRefData{LampRef(), target}, delay)});
    };
    return h;
}

// On entering a state: the state timer is set to what seconds gives, and the lamps' switch count goes up by one.
StateHandlerData ArmOnEnter(snowtools::ScriptObject seconds)
{
    StateHandlerData h;
    h.message = SubRefData{Messages(), 0x10000u | kEnter};
    h.kind = kRunActions;
    h.actions = [seconds](ChunkFileWriter& w) {
        w.S32(snowtools::kEventTypeId);
        // The first argument selects the operation: 0 replaces the timer's value, 1 adds to the
        // variable.
        snowtools::WriteEventBlock(w, {snowtools::SetValueObject(0, snowtools::ValStateTimerObject(), seconds),
                                       snowtools::SetValueObject(1, snowtools::ValVariableObject(LampSwitchesRef()),
                                                                 snowtools::NumberObject(1.0f))});
    };
    return h;
}

// Leaves base unset; a state that stands for one of the parent's gets it from VillageLamp
// afterwards.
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
    // On and Dim arm their own timers when entered: On for half a second, Dim for a drawn time.
    const snowtools::ScriptObject dimTime =
        snowtools::ValRandomNumberObject(1, false, snowtools::NumberObject(0.5f), snowtools::NumberObject(1.5f));
    // Off leaves on an update with a delay of 1 second. On then arms 0.5 seconds and its timer
    // leads to Dim, which draws 0.5 to 1.5 seconds and leads back to On. Those two changes pass -1
    // because the entered state arms its own timer. Off has no enter handler, so it adds nothing
    // to the switch count.
    m.states = {State("Off", kOff, {ChangeOn(kUpdate, kOn, 1.0f)}),
                State("On", kOn, {ArmOnEnter(snowtools::NumberObject(0.5f)), ChangeOn(kTimer, kDim, -1.0f)}),
                State("Dim", kDim, {ArmOnEnter(dimTime), ChangeOn(kTimer, kOn, -1.0f)})};
    snowtools::WriteStateMachineBlock(w, m);
}

// On entering a state: the lamp takes its readings, the doorway between the rooms opens or closes, then the state
// it stands for enters.
StateHandlerData DoorwayOnEnter(bool open)
{
    StateHandlerData h;
    h.message = SubRefData{Messages(), 0x10000u | kEnter};
    h.kind = kRunActions;
    h.actions = [open](ChunkFileWriter& w) {
        snowtools::PortalActivateData portal;
        portal.activate = open ? 1 : 0;
        // The reference is copied field by field, its data included, so that the statement can
        // bring the doorway with it.
        const snowtools::RefData doorway = DoorwayRef();
        portal.portal.object.type = doorway.typeId;
        portal.portal.object.high = doorway.high;
        portal.portal.object.low = doorway.low;
        portal.portal.object.name = doorway.name;
        portal.portal.object.memorySize = doorway.memorySize;
        portal.portal.object.data = doorway.data;
        // The lamp reads the village's entities first, then the doorway follows it.
        std::vector<snowtools::ScriptObject> statements = LampReadingStatements();
        statements.push_back([portal](ChunkFileWriter& out) { snowtools::WritePortalActivate(out, portal); });
        // The parent's enter handler arms the timer and counts the switch. Without this statement
        // Flicker's timer handler would have no drawn time to wait for.
        statements.push_back(snowtools::ParentHandlerObject());
        w.S32(snowtools::kEventTypeId);
        snowtools::WriteEventBlock(w, statements);
    };
    return h;
}

void VillageLamp(ChunkFileWriter& w)
{
    StateMachineData m;
    m.name = "VillageLamp";
    m.parent = LampRef();
    // The starting state is the parent's own Off, which this machine does not replace.
    m.initial = SubRefData{LampRef(), kOff};
    // Flicker takes Dim's drawn time, then goes back on; it closes the doorway, and Glow, standing for On, opens it.
    StateData flicker = State("Flicker", kFlicker, {DoorwayOnEnter(false), ChangeOn(kTimer, kOn, -1.0f)});
    // Standing for Dim, Flicker is entered when the lamp's On changes to Dim. Its timer handler
    // names the lamp's On, for which Glow stands in turn.
    flicker.base = SubRefData{LampRef(), kDim};
    StateData glow = State("Glow", kGlow, {DoorwayOnEnter(true)});
    // Glow has no timer handler of its own, so moving on to Dim is left to the one in On.
    glow.base = SubRefData{LampRef(), kOn};
    m.states = {flicker, glow};
    snowtools::WriteStateMachineBlock(w, m);
}

} // namespace

snowtools::RefData GameVariableRef(const GameVariable& variable)
{
    // The function keeps the pointer, not the characters, so the name must outlive the writing of
    // the disc; the GameVariable itself need not.
    const char* name = variable.name;
    return Embed(snowtools::kVariableTypeId, variable.guid, name,
                 [name](ChunkFileWriter& w) { snowtools::WriteFloatDefinitionBlock(w, name, 0.0f); });
}

void PlaceGameVariables(SampleDisc& disc, const GameVariable* variables, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        // A copy for the function to hold, so the caller's array may go once this returns. A count
        // of 0 places nothing.
        const GameVariable variable = variables[i];
        disc.PlaceInGame(kGameVariableGroup,
                         [variable](ChunkFileWriter& w) { snowtools::WriteRef(w, GameVariableRef(variable)); });
    }
}

void AddSampleStateMachines(SampleDisc& disc)
{
    disc.PlaceInGame(kGameEnumerationGroup, [](ChunkFileWriter& w) { snowtools::WriteRef(w, Messages()); });
    disc.PlaceInGame(kGameVariableGroup, [](ChunkFileWriter& w) { snowtools::WriteRef(w, LampSwitchesRef()); });
    disc.PlaceInGame(kGameStateMachineGroup, [](ChunkFileWriter& w) { snowtools::WriteRef(w, LampRef()); });
    // A plain reference without a data function: the enumeration's data travels with the embedded
    // references, such as the one placed in the enumeration group above.
    disc.gameSystemMessages = [](ChunkFileWriter& w) {
        snowtools::WriteRef(w, Ref(kEnumerationTypeId, kSystemMessages, "SystemMessages"));
    };
    // The village lamp goes in the map, and its references to the lamp carry the lamp's data as
    // well.
    disc.PlaceInMap(kMapStateMachineGroup, [](ChunkFileWriter& w) {
        snowtools::WriteRef(w, Embed(snowtools::kStateMachineTypeId, kVillageLampMachine, "VillageLamp", VillageLamp));
    });
}

} // namespace snowsample
