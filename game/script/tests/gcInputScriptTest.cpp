// The keyboard and mouse values read through real input updates fed by the devices' host seams.

#include "engine/platform/input/eInput.h"
#include "engine/platform/input/eInputKeyboard.h"
#include "engine/platform/input/eInputMouse.h"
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

std::vector<int> g_keys;
int g_mouseButtons = 0;
int g_moveX = 0;
int g_moveY = 0;

void FeedKeyboard()
{
    for (int key : g_keys) {
        eInputKeyboard::s_state.m_keys[key].m_raw = 255;
    }
}

void FeedMouse()
{
    for (int button = 0; button < eInputMouse::kWheel; ++button) {
        eInputMouse::s_state.m_buttons[button].m_raw = (g_mouseButtons >> button) & 1 ? 255 : 0;
    }
    eInputMouse::s_state.m_moveX = g_moveX;
    eInputMouse::s_state.m_moveY = g_moveY;
}

constexpr int kTicks = 20;

} // namespace

class gcInputScriptTest : public ExpressionTest
{
protected:
    void SetUp() override
    {
        ExpressionTest::SetUp();
        eInput::Reset();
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
    const ScriptObject fields = [](ChunkFileWriter& w) {
        w.S32(0);
        w.S32(1);
    };
    ExpectFrameRefusals(sw::kValKeyboardStateTypeId, 1, ScriptBase::kValue, fields);
    ExpectFrameRefusals(sw::kValMouseStateTypeId, 1, ScriptBase::kValue, fields);
}

TEST_F(gcInputScriptTest, ValuesMadeWithoutDataReadTheSpaceBarAndTheSecondButton)
{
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
    EXPECT_EQ(Key(0, kKey), 1.0f);
    EXPECT_EQ(Key(1, kKey), 1.0f);
    EXPECT_EQ(Key(4, kKey), 1.0f);
    EXPECT_EQ(Key(2, kKey), 0.0f);
    const float first = Key(5, kKey);
    Frame();
    EXPECT_EQ(Key(0, kKey), 0.0f);
    EXPECT_FLOAT_EQ(Key(5, kKey) - first, kTicks * cTimeValue::SECONDS_PER_TICK);
    g_keys.clear();
    Frame();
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
    EXPECT_EQ(Key(7), 0.0f);
    EXPECT_EQ(Key(8), 1.0f);
    EXPECT_EQ(Mouse(7), 0.0f);
    EXPECT_EQ(Mouse(8), 1.0f);
    Frame();
    EXPECT_EQ(Key(8), 0.0f);
    // Idle times in seconds.
    eInputKeyboard::s_state.m_idleTime = 60;
    eInputMouse::s_state.m_idleTime = 1200;
    EXPECT_FLOAT_EQ(Key(6), 0.1f);
    EXPECT_FLOAT_EQ(Mouse(6), 2.0f);

    g_moveX = 12;
    g_moveY = -5;
    Frame();
    EXPECT_EQ(Mouse(9), 12.0f);
    EXPECT_EQ(Mouse(10), -5.0f);
    EXPECT_EQ(Mouse(14), 12.0f);
    EXPECT_EQ(Mouse(15), -5.0f);
    EXPECT_EQ(Mouse(13), 1.0f);
    eInputMouse::Reset();
    EXPECT_EQ(Mouse(13), 0.0f);

    eInputMouse::BeginDrag(mVec2(0.0f, 0.0f), eColor(0xFFFFFFFFu), cHandleT<eMaterial>());
    EXPECT_EQ(Mouse(11), 1.0f);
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
    g_mouseButtons = 0xF;
    g_moveX = 3;
    Frame();
    struct Case
    {
        int state;
        int index;
    };
    for (const Case& c : {Case{9, 72}, Case{16, 72}, Case{17, 72}, Case{-1, 72}, Case{0, 107}, Case{0, -1},
                          Case{1, 0x7FFFFFFF}, Case{5, -107}}) {
        SCOPED_TRACE(::testing::Message() << "keyboard state " << c.state << " key " << c.index);
        EXPECT_EQ(Key(c.state, c.index), 0.0f);
    }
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
