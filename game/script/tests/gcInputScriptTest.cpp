// The keyboard and mouse values read through real input updates fed by the devices' host seams.

#include "engine/platform/input/eInput.h"
#include "engine/platform/input/eInputKeyboard.h"
#include "engine/platform/input/eInputJoystick.h"
#include "engine/platform/input/eInputMouse.h"
#include "core/objects/cManager.h"
#include "game/core/gcGame.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/entity/players/gcPlayer.h"
#include "game/script/players/gcInputActions.h"
#include "game/script/players/gcInputValues.h"
#include "game/script/tests/ExpressionTestSupport.h"
#include "tools/testsupport/PlayerScriptWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

namespace sw = snowtools;
using snowtools::ChunkFileWriter;
using snowtools::ScriptBase;
using snowtools::ScriptObject;

// The host feeds are plain functions without a context argument, so what they feed lies in these
// globals. A test sets them and then calls Frame(), which makes the devices read them.
std::vector<int> g_keys;
int g_mouseButtons = 0;
int g_moveX = 0;
int g_moveY = 0;

// Writes only the keys that are down and no zeros for the rest, so a release depends on the raw
// values being zero again before the next feed. The keys index the array unchecked and must lie
// within the key count.
void FeedKeyboard()
{
    for (int key : g_keys) {
        eInputKeyboard::s_state.m_keys[key].m_raw = 255;
    }
}

void FeedMouse()
{
    // One bit for each button, up to but not including the wheel, which has the index after the
    // last button. With g_mouseButtons = 2 only button 1 gets 255; the others are written as 0, so
    // buttons are released here directly.
    for (int button = 0; button < eInputMouse::kWheel; ++button) {
        eInputMouse::s_state.m_buttons[button].m_raw = (g_mouseButtons >> button) & 1 ? 255 : 0;
    }
    eInputMouse::s_state.m_moveX = g_moveX;
    eInputMouse::s_state.m_moveY = g_moveY;
}

// The time one Frame() passes to the update, in ticks.
constexpr int kTicks = 20;

} // namespace

class gcInputScriptTest : public ExpressionTest
{
protected:
    void SetUp() override
    {
        ExpressionTest::SetUp();
        eInput::Reset();
        // The hooks and the globals are static and outlive a test, so both are set afresh here and
        // the hooks are taken out again in TearDown.
        eInputKeyboard::s_pHostFeed = FeedKeyboard;
        eInputMouse::s_pHostFeed = FeedMouse;
        g_keys.clear();
        g_mouseButtons = g_moveX = g_moveY = 0;
    }
    void TearDown() override
    {
        eInputKeyboard::s_pHostFeed = nullptr;
        eInputMouse::s_pHostFeed = nullptr;
        eInput::Reset();
        ExpressionTest::TearDown();
    }
    static void Frame() { eInput::Update(kTicks, true, true); }
    // Builds a record, reads it into a new value and evaluates that. Anything that lasts from one
    // call to the next, such as a held time, therefore lives in the device state and not in the
    // value. -99 stands for a value that could not be read and matches no result expected in these
    // tests.
    float Key(int state, int key = gcValKeyboardState::kDefaultKey)
    {
        bool ok = false;
        auto* value = Read<gcValKeyboardState>(sw::ValKeyboardStateObject(state, key), &ok);
        EXPECT_TRUE(ok);
        return value != nullptr ? value->Evaluate() : -99.0f;
    }
    float Mouse(int state, int button = 1)
    {
        bool ok = false;
        auto* value = Read<gcValMouseState>(sw::ValMouseStateObject(state, button), &ok);
        EXPECT_TRUE(ok);
        return value != nullptr ? value->Evaluate() : -99.0f;
    }
};

TEST_F(gcInputScriptTest, BothValuesRefuseOtherBlockVersionsWhole)
{
    // Two numbers, as many as either value takes: a state and a key or button. The same body
    // therefore serves both types.
    const ScriptObject fields = [](ChunkFileWriter& w) {
        w.S32(0);
        w.S32(1);
    };
    ExpectFrameRefusals(sw::kValKeyboardStateTypeId, 1, ScriptBase::kValue, fields);
    ExpectFrameRefusals(sw::kValMouseStateTypeId, 1, ScriptBase::kValue, fields);
}

TEST_F(gcInputScriptTest, ValuesMadeWithoutDataReadTheSpaceBarAndTheSecondButton)
{
    // Both inputs are down before the values are made, so a 1 shows that the defaults of a value
    // made without a record point at exactly this key and this button.
    g_keys = {gcValKeyboardState::kDefaultKey};
    g_mouseButtons = 1 << 1;
    Frame();
    auto* key = dcast<gcValKeyboardState*>(gcValKeyboardState::New(&m_pool.pool, nullptr));
    auto* button = dcast<gcValMouseState*>(gcValMouseState::New(&m_pool.pool, nullptr));
    ASSERT_NE(key, nullptr);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(key->Evaluate(), 1.0f);
    EXPECT_EQ(button->Evaluate(), 1.0f);
    delete key;
    delete button;
}

TEST_F(gcInputScriptTest, AHeldKeyIsPressedInItsFirstFrameOnlyAndCountsItsHeldTime)
{
    constexpr int kKey = 61;
    g_keys = {kKey};
    Frame();
    // In the first frame states 0, 1 and 4 all give 1, while 2, the release, gives 0. One frame
    // later state 0 has fallen back to 0 although the key is still held.
    EXPECT_EQ(Key(0, kKey), 1.0f);
    EXPECT_EQ(Key(1, kKey), 1.0f);
    EXPECT_EQ(Key(4, kKey), 1.0f);
    EXPECT_EQ(Key(2, kKey), 0.0f);
    // Kept as the base for the next check, which compares only the growth over one further update
    // and so does not depend on what the first frame already counts.
    const float first = Key(5, kKey);
    Frame();
    EXPECT_EQ(Key(0, kKey), 0.0f);
    EXPECT_FLOAT_EQ(Key(5, kKey) - first, kTicks * cTimeValue::SECONDS_PER_TICK);
    g_keys.clear();
    Frame();
    // The release shows in the update that first sees the key up, and the held time is back at 0
    // in that same update.
    EXPECT_EQ(Key(2, kKey), 1.0f);
    EXPECT_EQ(Key(5, kKey), 0.0f);
    // A second press soon after the first is a double press.
    g_keys = {kKey};
    Frame();
    EXPECT_EQ(Key(3, kKey), 1.0f);
}

TEST_F(gcInputScriptTest, TheDevicesAsAWholeAndTheCursor)
{
    // Neither device is present on this console; the first reading update reports the change.
    Frame();
    // State 7 tells whether the device is there and state 8 whether that has just changed. SetUp
    // has reset the input, so the update above is the first one; after the next one state 8 is 0
    // again.
    EXPECT_EQ(Key(7), 0.0f);
    EXPECT_EQ(Key(8), 1.0f);
    EXPECT_EQ(Mouse(7), 0.0f);
    EXPECT_EQ(Mouse(8), 1.0f);
    Frame();
    EXPECT_EQ(Key(8), 0.0f);
    // Idle times in seconds.
    eInputKeyboard::s_state.m_idleTime = 60;
    // Set directly and read before another update can change them. 60 gives 0.1 and 1200 gives
    // 2.0, so 600 units make one second.
    eInputMouse::s_state.m_idleTime = 1200;
    EXPECT_FLOAT_EQ(Key(6), 0.1f);
    EXPECT_FLOAT_EQ(Mouse(6), 2.0f);

    g_moveX = 12;
    g_moveY = -5;
    Frame();
    EXPECT_EQ(Mouse(9), 12.0f);
    EXPECT_EQ(Mouse(10), -5.0f);
    // The updates before this one fed no movement, so states 14 and 15 give the same 12 and -5 as
    // the movement of this single update.
    EXPECT_EQ(Mouse(14), 12.0f);
    EXPECT_EQ(Mouse(15), -5.0f);
    EXPECT_EQ(Mouse(13), 1.0f);
    // Resets the mouse alone, after which state 13 no longer reports the movement.
    eInputMouse::Reset();
    EXPECT_EQ(Mouse(13), 0.0f);

    eInputMouse::BeginDrag(mVec2(0.0f, 0.0f), eColor(0xFFFFFFFFu), cHandleT<eMaterial>());
    EXPECT_EQ(Mouse(11), 1.0f);
    // State 12 is 1 while the box has no extent, which holds from the start of a drag until its
    // end point moves away. State 11 is 1 for as long as the drag lasts.
    EXPECT_EQ(Mouse(12), 1.0f);
    eInputMouse::UpdateDrag(mVec2(4.0f, 4.0f));
    EXPECT_EQ(Mouse(12), 0.0f);
    eInputMouse::EndDrag();
    EXPECT_EQ(Mouse(11), 0.0f);

    EXPECT_EQ(Mouse(16), 0.0f);
    eInputMouse::s_state.m_hideCount = 1;
    EXPECT_EQ(Mouse(16), 1.0f);
    eInputMouse::s_state.m_hideCount = 0;
    EXPECT_EQ(Mouse(16), 0.0f);
}

TEST_F(gcInputScriptTest, StatesPastTheTablesAndIndexesOutsideTheDevicesGiveZero)
{
    // Every key and button down, so that a stray read would show.
    for (int key = 0; key < eInputKeyboard::kKeyCount; ++key) {
        g_keys.push_back(key);
    }
    // The four lowest bits, buttons 0 to 3. The wheel, index 4, gets nothing and stays centred.
    g_mouseButtons = 0xF;
    g_moveX = 3;
    Frame();
    struct Case
    {
        int state;
        int index;
    };
    // Key 72 is a valid key that is held down, so in the first four cases the 0 comes from the
    // state alone. Keyboard states end at 8, and keys run from 0 to 106, which makes 107 the first
    // index outside.
    for (const Case& c : {Case{9, 72}, Case{16, 72}, Case{17, 72}, Case{-1, 72}, Case{0, 107}, Case{0, -1},
                          Case{1, 0x7FFFFFFF}, Case{5, -107}}) {
        SCOPED_TRACE(::testing::Message() << "keyboard state " << c.state << " key " << c.index);
        EXPECT_EQ(Key(c.state, c.index), 0.0f);
    }
    // The mouse has more states than the keyboard: 16 is still valid and 17 is the first past the
    // end. Index 5 is the first after the wheel.
    for (const Case& c : {Case{17, 1}, Case{-1, 1}, Case{-15, 1}, Case{0, 5}, Case{0, -1}, Case{1, -4}}) {
        SCOPED_TRACE(::testing::Message() << "mouse state " << c.state << " button " << c.index);
        EXPECT_EQ(Mouse(c.state, c.index), 0.0f);
    }
    // The ends of the ranges still read.
    EXPECT_EQ(Key(0, 106), 1.0f);
    EXPECT_EQ(Key(0, 0), 1.0f);
    EXPECT_EQ(Mouse(0, 3), 1.0f);
    EXPECT_EQ(Mouse(1, 4), 0.0f); // the wheel, centred
}

// The input statements on the remotes' and the mouse's state; the default controller and the simulated
// pointer put back around every test.
class gcInputActionTest : public gcInputScriptTest
{
protected:
    void SetUp() override
    {
        gcInputScriptTest::SetUp();
        m_savedDefault = gcPlayer::s_nDefaultController;
        // Starts each test with -1 in place of a controller, so a test that relies on the default
        // one has to set it itself.
        gcPlayer::s_nDefaultController = -1;
        eInputJoystick::s_bSimulatedPointer = false;
    }
    void TearDown() override
    {
        gcPlayer::s_nDefaultController = m_savedDefault;
        eInputJoystick::s_bSimulatedPointer = false;
        gcInputScriptTest::TearDown();
    }
    // Reads the record into a T and evaluates it once. The statements tested here give 0 whatever
    // they do, so their effect has to be checked on the device state afterwards.
    template <class T> float Run(const ScriptObject& record)
    {
        bool ok = false;
        auto* action = Read<T>(record, &ok);
        EXPECT_TRUE(ok);
        return action != nullptr ? action->Evaluate() : -99.0f;
    }
    // An operation on the channel the value gives, with B (and C).
    float Op(int op, float channel, ScriptObject b = {}, ScriptObject c = {})
    {
        sw::InputOpData d;
        // 2 makes the statement take its channel from the value in d.channel.
        d.channelSource = 2;
        d.op = op;
        d.channel = N(channel);
        d.b = b;
        d.c = c;
        return Run<gcDoInputOp>(sw::DoInputOpObject(d));
    }
    static ScriptObject N(float value) { return sw::NumberObject(value); }
    static float Alpha(int remote) { return eInputJoystick::s_state[remote].m_pointerAlpha; }
    // Puts the same known opacity on each remote, so that a write to the wrong one shows. It is
    // static so that lambdas without a capture can call it.
    static void SetAlphas(float alpha)
    {
        for (eInputJoystick::eInputState& remote : eInputJoystick::s_state) {
            remote.m_pointerAlpha = alpha;
        }
    }
    int m_savedDefault = -1;
};

TEST_F(gcInputActionTest, AcceptedVersionsReadAndOthersAreRefused)
{
    // The ranges are tested at both ends: 2 to 6 for the input operation and the custom basis, 1
    // to 2 for the mouse operation, with 1, 7, 0 and 3 as the nearest versions outside.
    for (uint32_t version : {2u, 3u, 4u, 5u, 6u}) {
        sw::InputOpData d;
        d.version = version;
        // The flag starts with the opposite of the expected result, here and in the loops below,
        // so a read that never sets it fails the test.
        bool ok = false;
        Read<gcDoInputOp>(sw::DoInputOpObject(d), &ok);
        EXPECT_TRUE(ok) << version;
        ok = false;
        Read<gcDoSetControllerCustomBasis>(sw::DoSetControllerCustomBasisObject(0, 0, 0, {}, {}, version), &ok);
        EXPECT_TRUE(ok) << version;
    }
    for (uint32_t version : {1u, 2u}) {
        bool ok = false;
        Read<gcDoMouseOp>(sw::DoMouseOpObject(0, 0xFFFFFFFFu, {}, version), &ok);
        EXPECT_TRUE(ok) << version;
    }
    for (uint32_t version : {1u, 7u}) {
        sw::InputOpData d;
        d.version = version;
        bool ok = true;
        Read<gcDoInputOp>(sw::DoInputOpObject(d), &ok);
        EXPECT_FALSE(ok) << version;
        ok = true;
        Read<gcDoSetControllerCustomBasis>(sw::DoSetControllerCustomBasisObject(0, 0, 0, {}, {}, version), &ok);
        EXPECT_FALSE(ok) << version;
    }
    for (uint32_t version : {0u, 3u}) {
        bool ok = true;
        Read<gcDoMouseOp>(sw::DoMouseOpObject(0, 0xFFFFFFFFu, {}, version), &ok);
        EXPECT_FALSE(ok) << version;
    }
}

TEST_F(gcInputActionTest, PointerOpacityIsClampedAndANegativeChannelSetsEveryRemote)
{
    struct Case
    {
        float channel;
        float b;
        float expected[4];
    };
    // B is limited to 0 to 1: 1.7 becomes 1.0 and -0.2 becomes 0.0. The channel loses its
    // fraction, so 3.9 means remote 3.
    const Case cases[] = {
        {1.0f, 1.7f, {0.5f, 1.0f, 0.5f, 0.5f}},
        {1.0f, -0.2f, {0.5f, 0.0f, 0.5f, 0.5f}},
        {3.9f, 0.25f, {0.5f, 0.5f, 0.5f, 0.25f}},
        {-1.0f, 0.75f, {0.75f, 0.75f, 0.75f, 0.75f}},
        // Past the last remote nothing is written.
        {4.0f, 0.0f, {0.5f, 0.5f, 0.5f, 0.5f}},
        {100000.0f, 0.0f, {0.5f, 0.5f, 0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "channel " << c.channel << " B " << c.b);
        SetAlphas(0.5f);
        EXPECT_EQ(Op(gcDoInputOp::kPointerOpacity, c.channel, N(c.b)), 0.0f);
        // The expected array has four elements, so a larger kMaxControllers would need longer rows
        // above.
        for (int remote = 0; remote < eInputJoystick::kMaxControllers; ++remote) {
            EXPECT_EQ(Alpha(remote), c.expected[remote]) << remote;
        }
    }
}

TEST_F(gcInputActionTest, OldPointerRecordsAreUpgradedAndNewOnesKeptAsRead)
{
    // Version 4, operation 11 with (2.0, 1.0): operation 9 on channel 2 with B = 1.0.
    sw::InputOpData old;
    old.version = 4;
    old.op = gcDoInputOp::kOldEnablePointer;
    // In this old form B holds the channel and C the on or off value. The upgrade moves B to the
    // channel and C to B, which leaves C empty.
    old.b = N(2.0f);
    old.c = N(1.0f);
    bool ok = false;
    auto* upgraded = Read<gcDoInputOp>(sw::DoInputOpObject(old), &ok);
    ASSERT_TRUE(ok);
    ASSERT_NE(upgraded, nullptr);
    EXPECT_EQ(upgraded->m_nOp, gcDoInputOp::kEnablePointer);
    EXPECT_EQ(upgraded->m_nChannelSource, 2);
    EXPECT_EQ(upgraded->m_C.Get(), nullptr);
    EXPECT_EQ(upgraded->Evaluate(), 0.0f);
    EXPECT_TRUE(eInputJoystick::s_state[2].m_pointerEnabled);
    EXPECT_FALSE(eInputJoystick::s_state[1].m_pointerEnabled);

    // Operation 13 becomes 12 on the channel of the first argument; the second stays.
    old.op = gcDoInputOp::kOldPointerSprite;
    auto* sprite = Read<gcDoInputOp>(sw::DoInputOpObject(old), &ok);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->m_nOp, gcDoInputOp::kPointerSprite);
    // Unlike operation 11, this one moves only its first argument. C stays where it was and B is
    // left empty.
    EXPECT_EQ(sprite->m_B.Get(), nullptr);
    EXPECT_NE(sprite->m_C.Get(), nullptr);
    EXPECT_EQ(sprite->m_channel.EvaluateToInt(), 2);

    // The same record as version 5 is not changed: operation 11 does nothing.
    eInputJoystick::s_state[2].m_pointerEnabled = false;
    sw::InputOpData kept = old;
    kept.version = 5;
    kept.op = gcDoInputOp::kOldEnablePointer;
    kept.channelSource = 2;
    kept.channel = N(2.0f);
    auto* same = Read<gcDoInputOp>(sw::DoInputOpObject(kept), &ok);
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->m_nOp, gcDoInputOp::kOldEnablePointer);
    EXPECT_EQ(same->Evaluate(), 0.0f);
    EXPECT_FALSE(eInputJoystick::s_state[2].m_pointerEnabled);

    // Version 2 has no arguments: operation 9 switches the default controller's pointer off.
    gcPlayer::s_nDefaultController = 1;
    // Switched on beforehand so that the change is visible. The record carries neither a channel
    // nor B: the missing channel means the default controller, and the missing B counts as off.
    eInputJoystick::s_state[1].m_pointerEnabled = true;
    sw::InputOpData bare;
    bare.version = 2;
    bare.op = gcDoInputOp::kEnablePointer;
    EXPECT_EQ(Run<gcDoInputOp>(sw::DoInputOpObject(bare)), 0.0f);
    EXPECT_FALSE(eInputJoystick::s_state[1].m_pointerEnabled);
}

TEST_F(gcInputActionTest, TheSimulatedPointerSpritesAndOperationsOutsideTheTable)
{
    // The simulated pointer is a single flag for the whole device class, so the channel plays no
    // part, not even 9, which lies past the last remote.
    EXPECT_EQ(Op(gcDoInputOp::kSimulatedPointer, 9.0f, N(1.0f)), 0.0f);
    EXPECT_TRUE(eInputJoystick::s_bSimulatedPointer);
    EXPECT_EQ(Op(gcDoInputOp::kSimulatedPointer, 0.0f, N(0.0f)), 0.0f);
    EXPECT_FALSE(eInputJoystick::s_bSimulatedPointer);

    // A sprite selector finding nothing clears the pointer sprite; channels without a remote write nothing.
    for (float channel : {-1.0f, 4.0f, 0.0f, 3.0f}) {
        EXPECT_EQ(Op(gcDoInputOp::kPointerSprite, channel), 0.0f);
    }
    EXPECT_EQ(eInputJoystick::s_state[0].m_pointerSprite.cHandle::Get(), nullptr);

    SetAlphas(0.5f);
    // 11 and 13 are the old numbers, which have a meaning only while an old record is being read.
    // The others lie outside the table. Both arguments are 1, so an operation wrongly taken for
    // another would enable the pointer or raise the opacity from 0.5.
    for (int op : {-1, 11, 13, 23, 0x7FFFFFFF}) {
        EXPECT_EQ(Op(op, 0.0f, N(1.0f), N(1.0f)), 0.0f) << op;
        EXPECT_FALSE(eInputJoystick::s_state[0].m_pointerEnabled) << op;
        EXPECT_EQ(Alpha(0), 0.5f) << op;
    }
    // The device operations take any channel, that of a player without a controller too.
    for (int op = 0; op <= gcDoInputOp::kMotionPlusConfigureRevision; ++op) {
        // One channel below the remotes, one valid and one above, tried with each operation number
        // of the table. Only the returned 0 is checked.
        for (float channel : {-1.0f, 0.0f, 7.0f}) {
            EXPECT_EQ(Op(op, channel, N(1.0f), N(0.5f)), 0.0f) << op;
        }
    }
}

TEST_F(gcInputActionTest, TheCustomBasisTakesTheAxesAsGivenOrAPreset)
{
    const std::vector<ScriptObject> axes = {N(2.0f), N(0.0f), N(0.0f), N(0.0f), N(3.0f),
                                            N(1.0f), N(1.0f), N(1.0f), N(1.0f)};
    // The leading 2 takes the channel from the last argument, so N(1.0f) selects remote 1. The
    // next two numbers are the kind and the preset.
    EXPECT_EQ(Run<gcDoSetControllerCustomBasis>(sw::DoSetControllerCustomBasisObject(2, 0, 0, axes, N(1.0f))), 0.0f);
    const mVec3* basis = eInputJoystick::s_state[1].m_customBasis;
    // The nine values fill three vectors in order, x, y, z each. They are stored as given, neither
    // scaled to length 1 nor made perpendicular: the first keeps its length of 2.
    EXPECT_EQ(basis[0], mVec3(2.0f, 0.0f, 0.0f));
    EXPECT_EQ(basis[1], mVec3(0.0f, 3.0f, 1.0f));
    EXPECT_EQ(basis[2], mVec3(1.0f, 1.0f, 1.0f));

    // Kind 1, preset 0: the identity whatever the values hold.
    EXPECT_EQ(Run<gcDoSetControllerCustomBasis>(sw::DoSetControllerCustomBasisObject(2, 1, 0, axes, N(1.0f))), 0.0f);
    EXPECT_EQ(basis[0], mVec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(basis[1], mVec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(basis[2], mVec3(0.0f, 0.0f, 1.0f));

    // Other presets and kinds leave the basis.
    for (int kind : {1, 2, -1}) {
        // Preset 9 is not known and neither are kinds 2 and -1. The second vector tells the
        // outcomes apart: it stays (0, 1, 0) from the identity, whereas taking the axes would make
        // it (0, 3, 1).
        EXPECT_EQ(Run<gcDoSetControllerCustomBasis>(sw::DoSetControllerCustomBasisObject(2, kind, 9, axes, N(1.0f))),
                  0.0f);
        EXPECT_EQ(basis[1], mVec3(0.0f, 1.0f, 0.0f));
    }
}

TEST_F(gcInputActionTest, TheMouseDragsABoxFromTheCursor)
{
    // The position is set directly, without an update, so the box must start at exactly these
    // coordinates.
    eInputMouse::s_state.m_posX = 10;
    eInputMouse::s_state.m_posY = -4;
    EXPECT_EQ(Run<gcDoMouseOp>(sw::DoMouseOpObject(0, 0x80FF0000u)), 0.0f);
    EXPECT_TRUE(eInputMouse::IsDragging());
    EXPECT_EQ(eInputMouse::s_state.m_dragStart.x, 10.0f);
    EXPECT_EQ(eInputMouse::s_state.m_dragStart.y, -4.0f);
    EXPECT_EQ(eInputMouse::s_state.m_dragColour.GetColor(), 0x80FF0000u);
    EXPECT_EQ(Mouse(gcValMouseState::kDragEmpty), 1.0f);
    // Moving along x alone is enough for the box to count as no longer empty.
    eInputMouse::s_state.m_posX = 30;
    EXPECT_EQ(Run<gcDoMouseOp>(sw::DoMouseOpObject(1)), 0.0f);
    EXPECT_EQ(eInputMouse::s_state.m_dragEnd.x, 30.0f);
    EXPECT_EQ(Mouse(gcValMouseState::kDragEmpty), 0.0f);
    // Ends the drag through a record of version 1, so the older form is evaluated here as well and
    // not just read.
    EXPECT_EQ(Run<gcDoMouseOp>(sw::DoMouseOpObject(2, 0xFFFFFFFFu, {}, 1)), 0.0f);
    EXPECT_FALSE(eInputMouse::IsDragging());
    // A selector finding no sprite clears the cursor; other operations do nothing.
    for (int op : {3, 4, 5, -1}) {
        EXPECT_EQ(Run<gcDoMouseOp>(sw::DoMouseOpObject(op)), 0.0f) << op;
    }
    EXPECT_EQ(eInputMouse::s_state.m_cursorSprite.cHandle::Get(), nullptr);
    EXPECT_FALSE(eInputMouse::IsDragging());
}

// The game's cursor reference is data: an object of another class there is no sprite for the mouse.
TEST_F(gcInputActionTest, TheGamesCursorIsTakenOnlyWhenItIsASprite)
{
    // The game below lives on the stack, so the previous pointer has to be put back before the
    // function ends.
    gcGame* saved = gcGame::s_pGame;
    gcGame game(nullptr);
    gcGame::s_pGame = &game;
    gcEnumeration other(nullptr);
    // The object needs to be registered to have a handle. The check for a word other than 0 below
    // then proves that the reference is really set, so an empty cursor at the end can only come
    // from the object's class.
    ASSERT_TRUE(cManager::Add(&other));
    game.SetReference(gcGame::kRefMouseCursor, &other);
    ASSERT_NE(game.GetReferenceHandle(gcGame::kRefMouseCursor).GetWord(), 0u);
    ASSERT_EQ(gcGame::Get(), &game);
    eInputMouse::s_state.m_cursorSprite = cHandleT<eSprite>();
    // Operation 4 takes the cursor from the game's reference.
    EXPECT_EQ(Run<gcDoMouseOp>(sw::DoMouseOpObject(4)), 0.0f);
    EXPECT_EQ(eInputMouse::s_state.m_cursorSprite.GetWord(), 0u) << "an enumeration was handed on as the cursor sprite";
    gcGame::s_pGame = saved;
}

TEST_F(gcInputActionTest, CopiesOwnTheirValues)
{
    sw::InputOpData d;
    d.channelSource = 2;
    d.op = gcDoInputOp::kPointerOpacity;
    d.channel = N(3.0f);
    d.b = N(0.25f);
    bool ok = false;
    auto* source = Read<gcDoInputOp>(sw::DoInputOpObject(d), &ok);
    ASSERT_NE(source, nullptr);
    // The function runs on the copy and evaluates it, which works only if the copy has its own
    // channel and B values.
    ExpectCopyOutlivesSource(source, [](cBase* copy) {
        // Starts from 1.0, so the 0.25 on remote 3 must have been written by the copy.
        SetAlphas(1.0f);
        auto* op = dcast<gcDoInputOp*>(copy);
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->Evaluate(), 0.0f);
        EXPECT_EQ(Alpha(3), 0.25f);
    });
    auto* basis = Read<gcDoSetControllerCustomBasis>(
        sw::DoSetControllerCustomBasisObject(2, 0, 0, std::vector<ScriptObject>(9, N(4.0f)), N(0.0f)), &ok);
    ASSERT_NE(basis, nullptr);
    ExpectCopyOutlivesSource(basis, [](cBase* copy) {
        auto* op = dcast<gcDoSetControllerCustomBasis*>(copy);
        ASSERT_NE(op, nullptr);
        op->Evaluate();
        // The third vector comes from the last three of the nine values, so a copy that took over
        // only the first ones would fail.
        EXPECT_EQ(eInputJoystick::s_state[0].m_customBasis[2], mVec3(4.0f, 4.0f, 4.0f));
    });
}
