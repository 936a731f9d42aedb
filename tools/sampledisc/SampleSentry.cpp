/*
 * Builds the controller template of the sentry and the objects it leans on: three enumerations, an
 * animation set, an attack set and a state machine. SentryController embeds the sets and the
 * machine, while AddSampleSentry places the enumerations and the machine in the game. Once
 * running, the machine swings between Watch and Rest, and on Watch's timer the sentry plays its
 * clip, messages itself and attacks. Much of the data is held as closures that write it when
 * called, so they capture by value.
 */
#include "tools/sampledisc/SampleSentry.h"

#include "tools/sampledisc/SampleDisc.h"
#include "tools/sampledisc/SampleDynamicModels.h"
#include "tools/sampledisc/SampleStateMachines.h"
#include "tools/sampledisc/SampleWalker.h"
#include "tools/testsupport/AttackWriter.h"
#include "tools/testsupport/EntityControlWriter.h"
#include "tools/testsupport/EnumerationWriter.h"
#include "tools/testsupport/ScriptWriter.h"
#include "tools/testsupport/StateMachineWriter.h"

using snowtools::ChunkFileWriter;
using snowtools::StateData;
using snowtools::StateHandlerData;
using snowtools::SubRefData;

namespace snowsample {

namespace {

constexpr int32_t kStationaryControllerTemplateTypeId = 258;
constexpr Guid kSentryMessages{0x53454E00, 1};
constexpr Guid kSentryAnimations{0x53454E00, 2};
constexpr Guid kSentryAttacks{0x53454E00, 3};
constexpr uint32_t kRunActions = 1;
// The machine's states: Idle, Watch and Rest in slots 0 to 2.
constexpr uint32_t kIdle = 0x10000;
constexpr uint32_t kWatch = 0x10001;
constexpr uint32_t kRest = 0x10002;
// Entries are numbered like the states above, from 0x10000 up, so entry n of an enumeration is
// 0x10000 + n.
constexpr uint32_t kFirstEntry = 0x10000;

snowtools::RefData EnumerationRef(const Guid& guid, const char* name, const char* entry)
{
    // The enumeration gets exactly one entry, so its only valid entry number is kFirstEntry.
    return Embed(kEnumerationTypeId, guid, name,
                 [name, entry](ChunkFileWriter& w) { snowtools::WriteEnumerationBlock(w, name, {entry}); });
}
snowtools::RefData Messages()
{
    return EnumerationRef(kSentryMessages, "SentryMessages", "Alert");
}
snowtools::RefData Animations()
{
    return EnumerationRef(kSentryAnimations, "SentryAnimations", "Wave");
}
snowtools::RefData Attacks()
{
    return EnumerationRef(kSentryAttacks, "SentryAttacks", "Strike");
}

// The first entry of an enumeration the game holds.
snowtools::EntityEntryData Entry(const Guid& enumeration, const char* name)
{
    snowtools::EntityEntryData d;
    // Only the key and name are given, no content, so the enumeration has to be in the game
    // already. AddSampleSentry puts it there.
    d.enumeration.type = static_cast<int16_t>(kEnumerationTypeId);
    d.enumeration.high = enumeration.high;
    d.enumeration.low = enumeration.low;
    d.enumeration.name = name;
    // As each of the sentry's enumerations has one entry, this picks Alert, Wave or Strike,
    // depending on the enumeration passed.
    d.sub = kFirstEntry;
    return d;
}

// The entity whose machine runs the statement.
snowtools::EntitySelectorData Self()
{
    return snowtools::EntitySelector(1);
}

snowtools::AnimationConfigData Wave()
{
    // Used both as the sentry's one animation and as the animation of its strike. The clip is the
    // walker's "Stride", named by reference, so the sentry brings no clip of its own.
    snowtools::AnimationConfigData d;
    d.soundCount = 0;
    d.sounds = 0;
    d.events = false;
    d.animation = [](ChunkFileWriter& w) { snowtools::WriteRef(w, Ref(kAnimationId, kWalkerStride, "Stride")); };
    return d;
}

// Declared ahead because the machine refers to itself: its initial state and its state changes
// name it through MachineRef, which in turn needs this writer.
void Machine(ChunkFileWriter& w);

snowtools::RefData MachineRef()
{
    // Machine calls MachineRef again, so the writer may only be handed over here and not run;
    // running it while making the reference would never end.
    return Embed(snowtools::kStateMachineTypeId, kSentryMachine, "Sentry", Machine);
}

StateHandlerData Handler(uint32_t message, const snowtools::RefData& messages,
                         std::vector<snowtools::ScriptObject> statements)
{
    StateHandlerData h;
    // The message is a plain index into the enumeration: 0 becomes 0x10000, the first entry. State
    // ids, by contrast, already include 0x10000 and are passed to ChangeTo unchanged.
    h.message = SubRefData{messages, kFirstEntry + message};
    h.kind = kRunActions;
    // The statements are copied into the closure, because the parameter is gone once Handler
    // returns and the handler is written later.
    h.actions = [statements](ChunkFileWriter& w) {
        w.S32(snowtools::kEventTypeId);
        snowtools::WriteEventBlock(w, statements);
    };
    return h;
}

snowtools::ScriptObject ChangeTo(uint32_t state, float seconds)
{
    return snowtools::ChangeStateObject(SubRefData{MachineRef(), state}, snowtools::NumberObject(seconds));
}

// On the state timer: the clip, the message sent and posted, the attack started and another queued.
std::vector<snowtools::ScriptObject> Watch()
{
    snowtools::EntityAnimationData play;
    play.entity = Self();
    play.animation = Entry(kSentryAnimations, "SentryAnimations");
    play.blend = snowtools::Arg(0.25f);
    snowtools::EntityMessageData send;
    send.entity = Self();
    send.message = Entry(kSentryMessages, "SentryMessages");
    send.arguments = {snowtools::Arg(1.0f)};
    // A copy of send, so both carry Alert and the argument 1.0 and differ only in how they are
    // delivered.
    snowtools::EntityMessageData post = send;
    post.delivery = 1;
    snowtools::EntityAttackData start;
    start.entity = Self();
    start.attack = Entry(kSentryAttacks, "SentryAttacks");
    start.mode = 3;
    snowtools::EntityAttackData queue = start;
    queue.mode = 1;
    // The change to Rest stands last, so the clip, messages and attacks are all issued before the
    // machine is told to leave Watch.
    return {[play](ChunkFileWriter& w) { snowtools::WriteEntityPlayAnimation(w, play); },
            [send](ChunkFileWriter& w) { snowtools::WriteEntitySendMessage(w, send); },
            [post](ChunkFileWriter& w) { snowtools::WriteEntitySendMessage(w, post); },
            [start](ChunkFileWriter& w) { snowtools::WriteEntityAttack(w, start); },
            [queue](ChunkFileWriter& w) { snowtools::WriteEntityAttack(w, queue); },
            ChangeTo(kRest, 0.5f)};
}

StateData State(const char* name, uint32_t id, std::vector<StateHandlerData> handlers)
{
    StateData s;
    s.name = name;
    s.id = id;
    s.handlers = std::move(handlers);
    return s;
}

// Idle waits for the first update; Watch acts when its timer runs out, Rest sends it back. Both hear the alert.
void Machine(ChunkFileWriter& w)
{
    // Message 0 is Alert, and the statement list is empty: Watch and Rest accept the messages the
    // sentry sends itself, but nothing follows from them. Idle has no such handler.
    const StateHandlerData alert = Handler(0, Messages(), {});
    snowtools::StateMachineData m;
    m.name = "Sentry";
    m.initial = SubRefData{MachineRef(), kIdle};
    // The position in this list must agree with the slot in the id: Watch is second and has
    // 0x10001. No handler leads back to Idle, so after the first update the machine goes Watch,
    // Rest, Watch and so on, passing 0.5 seconds with each change.
    m.states = {State("Idle", kIdle, {Handler(kUpdateMessage, SystemMessagesRef(), {ChangeTo(kWatch, 0.5f)})}),
                State("Watch", kWatch, {Handler(kTimerMessage, SystemMessagesRef(), Watch()), alert}),
                State("Rest", kRest, {Handler(kTimerMessage, SystemMessagesRef(), {ChangeTo(kWatch, 0.5f)}), alert})};
    snowtools::WriteStateMachineBlock(w, m);
}

} // namespace

snowtools::ControllerTemplateData SentryController()
{
    snowtools::ControllerTemplateData c;
    c.typeId = kStationaryControllerTemplateTypeId;
    c.kinds = {{1, {}}};
    c.animationSets = [](ChunkFileWriter& w) {
        // The number of sets comes first, then the type id and block of the one set. A second set
        // would need the count raised and its own id and block after this one. The attack sets
        // below follow the same layout.
        w.U32(1);
        w.S32(snowtools::kAnimationConfigSetTypeId);
        snowtools::WriteAnimationConfigSet(w, {Wave()}, 1, 1,
                                           [](ChunkFileWriter& out) { snowtools::WriteRef(out, Animations()); });
    };
    c.attackSets = [](ChunkFileWriter& w) {
        snowtools::AttackData strike;
        strike.animation = Wave();
        strike.windowEnd = 300;
        w.U32(1);
        w.S32(snowtools::kAttackSetTypeId);
        snowtools::WriteAttackSet(w, {strike}, 1, 1, [](ChunkFileWriter& out) { snowtools::WriteRef(out, Attacks()); });
    };
    // The same machine under the same key as the one AddSampleSentry places in the game, since
    // both come from MachineRef.
    c.stateMachines[0] = [](ChunkFileWriter& w) { snowtools::WriteRef(w, MachineRef()); };
    return c;
}

void AddSampleSentry(SampleDisc& disc)
{
    for (snowtools::RefData (*ref)() : {Messages, Animations, Attacks}) {
        // The function pointer is captured by value, as the loop variable ends with each pass and
        // a reference to it would dangle if the writer ran later.
        disc.PlaceInGame(kGameEnumerationGroup, [ref](ChunkFileWriter& w) { snowtools::WriteRef(w, ref()); });
    }
    disc.PlaceInGame(kGameStateMachineGroup, [](ChunkFileWriter& w) { snowtools::WriteRef(w, MachineRef()); });
}

} // namespace snowsample
