// The controller-state value: which controller each source chooses, the readings of the remotes'
// records, its data record and copies; and the optional value slot it embeds.

#include "engine/platform/input/eInputJoystick.h"
#include "game/core/gcMap.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/players/gcPlayer.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcValNumber.h"
#include "game/script/selectors/gcDesiredValue.h"
#include "game/script/tests/ScriptFileTest.h"
#include "game/script/values/gcValControllerState.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <utility>
#include <vector>

namespace {

using State = gcValControllerState::gcState;
using Button = eInputJoystick::eButton;

// The entity selector's record: outer block 3 { selector base 1 { no relationship }, entity record
// 2 { primary, two steps, null handle }, relationship entry 5 { record 1 { kind 1, modifier 0, no
// enumeration, sub-handle 0 }, offset 1 { none } } }.
void EntitySelector(snowtools::ChunkFileWriter& w, int8_t primary, uint32_t outer = 3)
{
    w.BeginBlock(outer);
    w.BeginBlock(1);
    w.NoObject();
    w.EndBlock();
    w.BeginBlock(2);
    w.U8(static_cast<uint8_t>(primary));
    w.U8(0);
    w.U8(0);
    w.S16(-1);
    w.S16(0);
    w.EndBlock();
    w.BeginBlock(5);
    w.BeginBlock(1);
    w.U8(1);
    w.U8(0);
    w.S16(-1);
    w.S16(0);
    w.U32(0);
    w.EndBlock();
    w.BeginBlock(1);
    w.NoObject();
    w.EndBlock();
    w.EndBlock();
    w.EndBlock();
}

// A controller-state record of version 2 or 3, as a polymorphic object.
tWrite::Body ControllerState(uint32_t version, int32_t source, int32_t state, int32_t button, int8_t primary,
                             tWrite::Body index)
{
    // Version 3 puts the source before the state and a block with the index expression after the
    // selector. Version 2 has neither, so source and index are ignored for it. The captures are
    // copies because the returned writer runs after this call has ended.
    return [=](snowtools::ChunkFileWriter& w) {
        w.BeginObject(137, version);
        tWrite::ValueRecord(w);
        if (version == 3) {
            w.S32(source);
        }
        w.S32(state);
        w.S32(button);
        EntitySelector(w, primary);
        if (version == 3) {
            w.BeginBlock(1);
            index(w);
            w.EndBlock();
        }
        w.EndBlock();
    };
}

// Readings come from the static records of the remotes and players, so the tests write those
// records directly and the fixture resets them around each test.
class ControllerStateTest : public ScriptFileTest
{
protected:
    void SetUp() override
    {
        ScriptFileTest::SetUp();
        // Reset records with every remote away, so that each test connects the ones it needs.
        for (eInputJoystick::eInputState& remote : eInputJoystick::s_state) {
            remote = eInputJoystick::eInputState();
            remote.m_present = false;
        }
        // The default controller is 2 so that reading it cannot be confused with the 0 that an
        // empty index or an unreadable state gives.
        gcPlayer::s_nDefaultController = 2;
        for (int i = 0; i < gcPlayer::kMaxPlayers; ++i) {
            gcPlayer::s_players[i].SetControllerId(i);
        }
    }
    void TearDown() override
    {
        // These statics outlive the fixture, so a test that left a button pressed or a remote
        // absent would change the tests after it.
        for (eInputJoystick::eInputState& remote : eInputJoystick::s_state) {
            remote = eInputJoystick::eInputState();
        }
        gcPlayer::s_nDefaultController = 0;
        for (int i = 0; i < gcPlayer::kMaxPlayers; ++i) {
            gcPlayer::s_players[i].SetControllerId(0);
        }
        ScriptFileTest::TearDown();
    }

    // Evaluates value inside an event run whose initiator is initiator.
    static float EvaluateFor(const gcValue& value, cBase* initiator)
    {
        gcEventParams params;
        // Slot 0 is the event's initiator, which a fresh value's entity selector picks. A null
        // here is the case of no entity.
        params.pObject[0] = initiator;
        gcEventStackData data;
        return gcEvent::EvaluateInStackItem(&value, params, data);
    }
    static eInput::eButtonState& ButtonOf(int remote, Button button)
    {
        return eInputJoystick::s_state[remote].m_buttons[button];
    }
};

TEST_F(ControllerStateTest, ReadingsOfOneRemoteAndOfAll)
{
    ButtonOf(0, eInputJoystick::kA).m_pressed = true;
    ButtonOf(3, eInputJoystick::kA).m_pressed = true;
    ButtonOf(1, eInputJoystick::kB).m_released = true;
    ButtonOf(1, eInputJoystick::kB).m_doubleTapped = true;
    ButtonOf(2, eInputJoystick::kStickAX).m_value = -0.5f;
    // Time readings are divided by 600: 300 held gives 0.5, and 900 idle gives 1.5.
    ButtonOf(2, eInputJoystick::kA).m_heldTime = cTimeValue(300);
    ButtonOf(2, eInputJoystick::kAnyButton).m_pressed = true;
    eInputJoystick::s_state[1].m_lastPressedButton = eInputJoystick::kB;
    eInputJoystick::s_state[0].m_present = true;
    eInputJoystick::s_state[0].m_pointerEnabled = true;
    eInputJoystick::s_state[1].m_pointerEnabled = true;
    eInputJoystick::s_state[3].m_present = true;
    eInputJoystick::s_state[3].m_presenceChanged = true;
    eInputJoystick::s_state[2].m_batteryLow = true;
    eInputJoystick::s_state[2].m_pointerAlpha = 0.25f;
    // Remote 1 has the smallest idle time, 900, so it is the one that state 7 reports for all
    // remotes, although it is not marked as present.
    const int idle[4] = {1200, 900, 1500, 3000};
    for (int i = 0; i < 4; ++i) {
        eInputJoystick::s_state[i].m_idleTime = cTimeValue(idle[i]);
    }

    struct Case
    {
        int state;
        Button button;
        int controller;
        float expected;
    };
    // Controller -1 means all remotes, and how they combine depends on the state. States 0, 8 and
    // 10 add up: A was just pressed on remotes 0 and 3, which gives 2, and the same two are
    // present, which gives 2 as well. State 7 takes the smallest value instead. State 20 counts a
    // pointer only on a remote that is present, so remote 0 counts and remote 1 does not.
    const Case cases[] = {
        {0, eInputJoystick::kA, 0, 1.0f},
        {0, eInputJoystick::kA, 1, 0.0f},
        {0, eInputJoystick::kA, -1, 2.0f}, // remotes that just pressed A
        {0, eInputJoystick::kAnyButton, 2, 1.0f},
        {1, eInputJoystick::kStickAX, 2, -0.5f},
        {5, eInputJoystick::kStickAX, -1, -0.5f},
        {2, eInputJoystick::kB, 1, 1.0f},
        {3, eInputJoystick::kB, -1, 1.0f},
        {4, eInputJoystick::kB, 1, 1.0f},
        {4, eInputJoystick::kA, 1, 0.0f},
        {6, eInputJoystick::kA, 2, 0.5f},
        {7, eInputJoystick::kA, 1, 1.5f},
        {7, eInputJoystick::kA, -1, 1.5f}, // the most recently used remote
        {8, eInputJoystick::kA, -1, 2.0f},
        {9, eInputJoystick::kA, 3, 1.0f},
        {10, eInputJoystick::kA, 3, 3.0f},
        {10, eInputJoystick::kA, -1, 6.0f}, // 0 + 1 + 2 + 3
        {12, eInputJoystick::kPlus, 0, 12.0f},
        {13, eInputJoystick::kA, -1, 1.0f},
        {19, eInputJoystick::kA, 2, 0.25f},
        {20, eInputJoystick::kA, -1, 1.0f}, // remote 1's pointer is on but it is not connected
        {21, eInputJoystick::kA, 0, 0.0f},
        {99, eInputJoystick::kA, -1, 0.0f},
        {-1, eInputJoystick::kA, 0, 0.0f},
        // Outside the four remotes and the remote's record: nothing to read.
        {0, eInputJoystick::kA, 4, 0.0f},
        {8, eInputJoystick::kA, 7, 0.0f},
        {1, static_cast<Button>(eInputJoystick::kButtonCount), 2, 0.0f},
        {0, static_cast<Button>(-1), -1, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " button " << c.button << " controller "
                                        << c.controller);
        // The cast lets codes outside the enumeration through; 99 and -1 have to give 0.
        EXPECT_EQ(gcValControllerState::Evaluate(static_cast<State>(c.state), c.button, c.controller), c.expected);
    }
}

TEST_F(ControllerStateTest, RumblePulseAndBatteryWarning)
{
    // This state acts rather than reads: Evaluate sets the chosen remote's pulse time to 200 and
    // returns 0. Controller -1 sets it on all four.
    EXPECT_EQ(gcValControllerState::Evaluate(State::kRumblePulse, eInputJoystick::kA, 1), 0.0f);
    EXPECT_EQ(static_cast<int>(eInputJoystick::s_state[1].m_rumblePulseTime), 200);
    EXPECT_EQ(static_cast<int>(eInputJoystick::s_state[0].m_rumblePulseTime), 0);
    EXPECT_EQ(gcValControllerState::Evaluate(State::kRumblePulse, eInputJoystick::kA, -1), 0.0f);
    for (const eInputJoystick::eInputState& remote : eInputJoystick::s_state) {
        EXPECT_EQ(static_cast<int>(remote.m_rumblePulseTime), 200);
    }
    // A remote number beyond the four writes nothing.
    for (eInputJoystick::eInputState& remote : eInputJoystick::s_state) {
        // The step before left 200 in every record, so they are cleared to make a stray write
        // visible.
        remote.m_rumblePulseTime = cTimeValue(0);
    }
    EXPECT_EQ(gcValControllerState::Evaluate(State::kRumblePulse, eInputJoystick::kA, 4), 0.0f);
    for (const eInputJoystick::eInputState& remote : eInputJoystick::s_state) {
        EXPECT_EQ(static_cast<int>(remote.m_rumblePulseTime), 0);
    }

    // The warning is true for exactly 36000 and not from there on: 35999 and 36001 both give 0.
    // Whoever polls this state sees it only while the time has that one value.
    for (int ticks : {36000, 35999, 0, 36001}) {
        eInputJoystick::s_state[0].m_batteryWarningTime = cTimeValue(ticks);
        EXPECT_EQ(gcValControllerState::Evaluate(State::kBatteryWarning, eInputJoystick::kA, 0),
                  ticks == 36000 ? 1.0f : 0.0f)
            << ticks;
    }
}

TEST_F(ControllerStateTest, SourcesChooseTheController)
{
    gcValControllerState value(nullptr);
    // Later tests rely on these defaults: source 1 takes the controller from the entity selector,
    // state 0 is just pressed, and button 14 is A.
    EXPECT_EQ(value.m_nSource, 1);
    EXPECT_EQ(value.m_nState, 0);
    EXPECT_EQ(value.m_nButton, 14);

    // Source 0, state 10: the default controller.
    value.m_nSource = 0;
    // This state returns the number of the chosen controller itself, so it shows the choice
    // directly.
    value.m_nState = State::kControllerNumber;
    EXPECT_EQ(value.Evaluate(), 2.0f);
    // Any other code: all controllers, which state 10 gives as -1.
    value.m_nSource = 3;
    EXPECT_EQ(value.Evaluate(), -1.0f);

    // Source 2: the value truncated toward zero; empty gives 0; beyond the remotes reads nothing.
    value.m_nSource = 2;
    EXPECT_EQ(value.Evaluate(), 0.0f);
    auto* index = new gcValNumber(&value);
    // The slot owns the number from here on, so the test does not delete it. The pointer is kept
    // to change the index between evaluations.
    value.m_controllerIndex.Set(index);
    struct Case
    {
        float index;
        float number;
        float pressed;
    };
    ButtonOf(1, eInputJoystick::kA).m_pressed = true;
    // 1.9 becomes 1, the remote where A is pressed. -0.9 becomes 0 and no longer counts as
    // negative, so only remote 0 is read, while -3 stays negative and reads all. 1e20 is held at
    // the largest int, and NaN becomes 0.
    const Case cases[] = {
        {1.9f, 1.0f, 1.0f}, {-0.9f, 0.0f, 0.0f},          {-3.0f, -3.0f, 1.0f}, // negative: all remotes
        {4.0f, 4.0f, 0.0f}, {1e20f, 2147483647.0f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        index->SetValue(c.index);
        value.m_nState = State::kControllerNumber;
        EXPECT_EQ(value.Evaluate(), c.number);
        value.m_nState = State::kJustPressed;
        EXPECT_EQ(value.Evaluate(), c.pressed);
    }
}

TEST_F(ControllerStateTest, TheSelectedEntityDecidesThroughItsPlayer)
{
    gcEntity noPlayer(nullptr);
    gcEntity playerEntity(nullptr);
    playerEntity.SetPlayerIndex(3);
    gcEntity attached(nullptr);
    attached.AttachToParent(&playerEntity, -1, false);
    gcEntity beyond(nullptr);
    beyond.SetPlayerIndex(9);
    // Player 3 gets controller 1 so that player index and controller id differ; a mix-up of the
    // two would give 3.
    gcPlayer::s_players[3].SetControllerId(1);

    ButtonOf(0, eInputJoystick::kA).m_pressed = true;
    ButtonOf(1, eInputJoystick::kA).m_pressed = true;
    ButtonOf(3, eInputJoystick::kA).m_pressed = true;

    gcValControllerState value(nullptr);
    EXPECT_EQ(EvaluateFor(value, &noPlayer), 3.0f) << "no player: every remote that just pressed A";
    EXPECT_EQ(EvaluateFor(value, &attached), 1.0f) << "attached to player 3's entity: controller 1";
    value.m_nState = State::kControllerNumber;
    EXPECT_EQ(EvaluateFor(value, &attached), 1.0f);
    // Player index 9 names none of the players, which counts as no player: all controllers, -1.
    EXPECT_EQ(EvaluateFor(value, &beyond), -1.0f);
    EXPECT_EQ(EvaluateFor(value, nullptr), 2.0f) << "no entity: the default controller";
    EXPECT_EQ(gcValControllerState::GetEntityControllerId(nullptr), 2);
    EXPECT_EQ(gcValControllerState::GetEntityControllerId(&noPlayer), -1);

    // Primary 0 reads the default controller.
    value.m_entity.m_record.nPrimary = gcDesiredEntityHelper::kNone;
    EXPECT_EQ(EvaluateFor(value, &attached), 2.0f);
    // Put back, because primary 0 gives the default controller anyway and would hide the effect of
    // the map flags below.
    value.m_entity.m_record.nPrimary = gcDesiredEntityHelper::kInitiator;

    // While a full-screen streamed cinematic shows or is queued, the default controller reads.
    gcMap map(nullptr);
    // 0x4000 and 0x1000 count only when both are set, while 0x200000 is enough alone. The map is
    // not passed to the value; constructing it is what lets Evaluate see its flags.
    const unsigned int bits[] = {0x4000 | 0x1000, 0x200000, 0x4000, 0x1000};
    for (unsigned int b : bits) {
        map.SetStateFlags(gcMap::kInitialState | b);
        const bool fullScreen = b != 0x4000 && b != 0x1000;
        EXPECT_EQ(EvaluateFor(value, &attached), fullScreen ? 2.0f : 1.0f) << b;
    }
    // A remote number above 3 from a player reads nothing for the other states.
    gcPlayer::s_players[3].SetControllerId(5);
    // Back to the plain flags, so that the player's controller is read and not the default.
    // Controller 5 is beyond the four remotes and gives 0.
    map.SetStateFlags(gcMap::kInitialState);
    value.m_nState = State::kJustPressed;
    EXPECT_EQ(EvaluateFor(value, &attached), 0.0f);
}

TEST_F(ControllerStateTest, RecordVersionsAndCopies)
{
    struct Case
    {
        uint32_t version;
        bool ok;
        int source;
    };
    // Version 2 has no source field and keeps the default 1, although 2 is handed to the writer.
    // Versions 1 and 4 are refused, but the object is still made, with the default source.
    const Case cases[] = {{3, true, 2}, {2, true, 1}, {1, false, 1}, {4, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        tPool pool("controller state");
        cBase* object = nullptr;
        ReadBack(
            [&](snowtools::ChunkFileWriter& w) {
                if (c.version == 2 || c.version == 3) {
                    ControllerState(c.version, 2, 10, 15, 0, tWrite::Number(1.5f))(w);
                } else {
                    // One word of body is enough here: the version is refused, and the 7 must not
                    // end up as the source.
                    w.BeginObject(137, c.version);
                    w.S32(7);
                    w.EndBlock();
                }
            },
            [&](cReadBlock& outer, cFile&) { EXPECT_EQ(outer.ReadBase(&pool.pool, nullptr, object), c.ok); });
        auto* value = dcast<gcValControllerState*>(object);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->m_nSource, c.source);
        if (c.ok) {
            EXPECT_EQ(value->m_nState, 10);
            EXPECT_EQ(value->m_nButton, 15);
            EXPECT_EQ(value->m_entity.m_record.nPrimary, 0);
            EXPECT_EQ(value->m_controllerIndex.Get() != nullptr, c.version == 3);
            // Version 3 uses source 2 with index 1.5, which becomes 1. Version 2 uses source 1
            // with primary 0, which is the default controller, 2.
            EXPECT_EQ(value->Evaluate(), c.version == 3 ? 1.0f : 2.0f);
        }

        // Copies are deep: the copy's index value is its own, in its own pool.
        if (c.version == 3) {
            tPool other("copy");
            cBase* copied = value->Copy(&other.pool, nullptr);
            auto* copy = dcast<gcValControllerState*>(copied);
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(copy->m_nSource, 2);
            EXPECT_EQ(copy->m_nButton, 15);
            ASSERT_NE(copy->m_controllerIndex.Get(), nullptr);
            EXPECT_NE(copy->m_controllerIndex.Get(), value->m_controllerIndex.Get());
            EXPECT_EQ(copy->m_controllerIndex.Get()->GetOwner(), copy);
            EXPECT_EQ(cMemPool::GetPoolFromPtr(copy->m_controllerIndex.Get()), &other.pool);
            delete copy;
            // Nothing left in the pool means that deleting the copy freed its index value as well.
            EXPECT_EQ(other.Used(), 0u);
        }
        delete object;
        EXPECT_EQ(pool.Used(), 0u);
    }
}

TEST_F(ControllerStateTest, VisitsItselfThenTheSelectorAndTheIndex)
{
    gcValControllerState value(nullptr);
    auto* index = new gcValNumber(&value);
    value.m_controllerIndex.Set(index);
    std::vector<std::pair<cBase*, cBase*>> seen;
    // The order of visits is part of the check, since the vectors compare element by element. The
    // callback captures nothing, so the list travels through the context pointer.
    value.VisitReferences(
        0, nullptr,
        [](cBase* referrer, cBase* object, void* context) {
            static_cast<std::vector<std::pair<cBase*, cBase*>>*>(context)->push_back({referrer, object});
        },
        &seen, 0);
    const std::vector<std::pair<cBase*, cBase*>> expected = {{nullptr, &value},
                                                             {&value, &value.m_entity},
                                                             {&value.m_entity, &value.m_entity.m_relationshipEntry},
                                                             {&value, index}};
    EXPECT_EQ(seen, expected);
}

TEST_F(ControllerStateTest, DesiredValueSlot)
{
    tPool pool("desired value");
    auto* owner = new (&pool.pool) gcValNumber(nullptr);
    // Embedded in pool memory, as inside an object of the pool.
    void* memory = cPoolNew(&pool.pool, sizeof(gcDesiredValue), alignof(gcDesiredValue), nullptr, 0);
    // The slot needs pool memory because Read makes its value in the pool that the slot itself
    // lies in.
    ASSERT_NE(memory, nullptr);
    auto* slot = new (memory) gcDesiredValue(owner);

    char text[8] = "x";
    // GetText appends: the x stays and an empty slot adds 0, while the slot holding a number
    // further down adds nothing.
    slot->GetText(text, sizeof(text));
    EXPECT_STREQ(text, "x0");

    // Read: a value made in the slot's pool with the slot's owner; "none" empties it again.
    ReadBack(
        [&](snowtools::ChunkFileWriter& w) {
            w.BeginBlock(1);
            tWrite::Number(3.0f)(w);
            w.EndBlock();
        },
        [&](cReadBlock& outer, cFile&) { slot->Read(outer); });
    ASSERT_NE(slot->Get(), nullptr);
    EXPECT_EQ(slot->Get()->Evaluate(), 3.0f);
    EXPECT_EQ(slot->Get()->GetOwner(), owner);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(slot->Get()), &pool.pool);
    std::strcpy(text, "x");
    slot->GetText(text, sizeof(text));
    EXPECT_STREQ(text, "x");

    // Assignment: a deep copy with the target's own owner; an empty source empties the target.
    gcValNumber otherOwner(nullptr);
    // target has an owner of its own, which must stay through every assignment: the copied value
    // gets this owner, not the source's.
    gcDesiredValue target(&otherOwner);
    target = *slot;
    ASSERT_NE(target.Get(), nullptr);
    EXPECT_NE(target.Get(), slot->Get());
    EXPECT_EQ(target.Get()->GetOwner(), &otherOwner);
    EXPECT_EQ(target.Get()->Evaluate(), 3.0f);
    const gcValue* held = target.Get();
    const gcDesiredValue& same = target;
    // Assigning a slot to itself must leave the held value alone; freeing it before copying would
    // leave nothing to copy.
    target = same;
    EXPECT_EQ(target.Get(), held);
    gcDesiredValue empty(nullptr);
    target = empty;
    EXPECT_EQ(target.Get(), nullptr);
    EXPECT_EQ(target.GetOwner(), &otherOwner);

    ReadBack(
        [&](snowtools::ChunkFileWriter& w) {
            w.BeginBlock(1);
            w.NoObject();
            w.EndBlock();
        },
        [&](cReadBlock& outer, cFile&) { slot->Read(outer); });
    EXPECT_EQ(slot->Get(), nullptr);
    EXPECT_EQ(slot->GetOwner(), owner);

    // The slot was built by placement new, so it is destroyed by hand before its memory goes back
    // to the pool. The owner goes last, and the pool must then be empty.
    slot->~gcDesiredValue();
    cPoolDelete(memory);
    delete owner;
    EXPECT_EQ(pool.Used(), 0u);
}

} // namespace
