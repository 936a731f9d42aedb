/*
 * Runs script statements that tie players to input channels, entities and viewports. A statement's
 * fields are filled by ReadFields, and Evaluate later turns them into integers, checks the player
 * index and only then touches gcPlayer. The controller statement keeps three things in step: each
 * player's own controller id, the local slot table with its join parameters, and the default
 * controller. ProbeLocalJoin supplies new devices to it, and Release undoes what binding and
 * assigning set up. The entity and viewport statements hold no state beyond their arguments.
 */
#include "game/script/players/gcPlayerActions.h"

#include "engine/platform/eUser.h"
#include "engine/platform/input/eInputJoystick.h"
#include "engine/platform/input/eInputKeyboard.h"
#include "engine/platform/input/eInputMouse.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/players/gcPlayer.h"
#include "game/script/core/gcExpressionFrame.h"
#include "net/gcNetGame.h"

GC_DEFINE_GAME_TYPE(gcDoPlayerAssignController, 331)
GC_DEFINE_GAME_TYPE(gcDoPlayerSetEntity, 167)
GC_DEFINE_GAME_TYPE(gcDoPlayerSetViewport, 168)
GC_DEFINE_GAME_TYPE(gcDoPlayerWarp, 476)

namespace {

// The join buttons a script's probe looks for: the copies of A and plus on a remote, the two enter keys, the
// mouse's second button.
constexpr eInputJoystick::eButton kJoinButtons[] = {eInputJoystick::kCopyA, eInputJoystick::kCopyPlus};
constexpr int kJoinKeys[] = {61, 94};
constexpr int kJoinMouseButton = 1;

// The local device on which a join button went down this frame; the keyboard and the mouse report channel 0.
// -1 when none did.
int ProbeLocalJoin()
{
    // Remotes are scanned before the keyboard and mouse, lowest channel first. If channel 2 and an
    // enter key go down in the same frame, the result is 2.
    for (int channel = 0; channel < eInputJoystick::kMaxControllers; ++channel) {
        for (eInputJoystick::eButton button : kJoinButtons) {
            if (eInputJoystick::s_state[channel].m_buttons[button].m_pressed) {
                return channel;
            }
        }
    }
    for (int key : kJoinKeys) {
        if (eInputKeyboard::s_state.m_keys[key].m_pressed) {
            return 0;
        }
    }
    // A result of 0 can mean remote 0, the keyboard or the mouse, and callers cannot tell which.
    return eInputMouse::s_state.m_buttons[kJoinMouseButton].m_pressed ? 0 : -1;
}

// Takes every channel, join slot and join parameter from first on, and the default controller with the first.
void Release(int first)
{
    for (int i = first; i < gcPlayer::kMaxPlayers; ++i) {
        if (gcPlayer* player = gcPlayer::Get(i)) {
            player->SetControllerId(-1);
        }
    }
    for (int i = first; i < gcPlayer::kNumLocalControllers; ++i) {
        gcPlayer::s_nLocalControllerId[i] = -1;
        gcPlayer::s_fLocalJoinParam[i] = 0.0f;
    }
    // Release(1) skips this, so the default controller survives along with player 0's channel,
    // slot 0 and its parameter.
    if (first == 0) {
        gcPlayer::s_nDefaultController = -1;
    }
}

} // namespace

// ---- gcDoPlayerAssignController ----

bool gcDoPlayerAssignController::ReadFields(cReadBlock& block, cMemPool*)
{
    // Only the operation decides whether the record is accepted; what the two argument reads
    // return is not looked at.
    if (!block.Read(m_nOp)) {
        return false;
    }
    m_A.Read(block);
    m_B.Read(block);
    return true;
}

float gcDoPlayerAssignController::Evaluate() const
{
    // Compared unsigned: negative operations fall past the table.
    switch (static_cast<unsigned int>(m_nOp)) {
    case kProbeAndSetDefault: {
        const int device = ProbeLocalJoin();
        // Without a press the earlier default controller and current user stay as they were, and
        // the script gets -1.
        if (device >= 0) {
            gcPlayer::s_nDefaultController = device;
            eUser::s_nCurUserId = static_cast<unsigned short>(device);
        }
        return static_cast<float>(device);
    }
    case kBindLocal: {
        const int slot = gcPlayer::BindLocalController();
        // A negative slot means nothing was bound. It goes back to the script unchanged and no
        // assignment is made.
        if (slot >= 0) {
            gcPlayer::AssignLocalController(slot, true);
        }
        return static_cast<float>(slot);
    }
    case kReleaseAll:
        Release(0);
        return 1.0f;
    case kSetJoinParam: {
        // B is evaluated before A, and even when A turns out to be out of range, so any side
        // effect of B's expression still happens.
        const float value = gcExpressionFrame::Evaluate(m_B.Get());
        const int index = m_A.EvaluateToInt();
        // Only the eight parameters there are take a value.
        if (gcExpressionFrame::InRange(index, gcPlayer::kNumLocalControllers)) {
            gcPlayer::s_fLocalJoinParam[index] = value;
        }
        return 1.0f;
    }
    case kReleaseAllButFirst:
        Release(1);
        return 1.0f;
    case kAssign: {
        const int channel = m_B.EvaluateToInt();
        const int p = m_A.EvaluateToInt();
        // The range test must come first: p also indexes the slot table below, not just Get.
        gcPlayer* player = gcExpressionFrame::InRange(p, gcPlayer::kMaxPlayers) ? gcPlayer::Get(p) : nullptr;
        if (player != nullptr) {
            // The player's channel and the slot table change together, as Release clears both.
            player->AssignController(channel, true);
            gcPlayer::s_nLocalControllerId[p] = channel;
        }
        return 1.0f;
    }
    case kProbe:
        return static_cast<float>(ProbeLocalJoin());
    case kFindPlayer: {
        const int channel = m_A.EvaluateToInt();
        // The lowest matching player wins. An argument of -1 finds the first player whose id is
        // -1, the value Release hands out.
        for (int i = 0; i < gcPlayer::kMaxPlayers; ++i) {
            const gcPlayer* player = gcPlayer::Get(i);
            if (player != nullptr && player->GetControllerId() == channel) {
                return static_cast<float>(i);
            }
        }
        return -1.0f;
    }
    default:
        return 1.0f;
    }
}

// ---- gcDoPlayerSetEntity ----

bool gcDoPlayerSetEntity::ReadFields(cReadBlock& block, cMemPool* pool)
{
    gcExpressionFrame::ReadMembers(block, pool, m_player, m_entity);
    return true;
}

void gcDoPlayerSetEntity::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    m_player.VisitReferences(flags, this, visit, context, mode);
    gcVisitChild(&m_entity, flags, this, visit, context, mode);
}

float gcDoPlayerSetEntity::Evaluate() const
{
    // Tested before the arguments are evaluated, so a client runs neither expression.
    if ((gcNetGame::s_nFlags & gcNetGame::kFlagClient) != 0) {
        return 0.0f;
    }
    const int p = m_player.EvaluateToInt();
    gcPlayer* player = gcExpressionFrame::InRange(p, gcPlayer::kMaxPlayers) ? gcPlayer::Get(p) : nullptr;
    if (player == nullptr) {
        return 0.0f;
    }
    gcEntity* entity = m_entity.Get(true);
    // With no entity selected the player is given an empty handle, which replaces the one it had;
    // this still counts as success.
    player->SetEntity(entity != nullptr ? cHandleT<gcEntity>(entity) : cHandleT<gcEntity>());
    return 1.0f;
}

// ---- gcDoPlayerSetViewport ----

bool gcDoPlayerSetViewport::ReadFields(cReadBlock& block, cMemPool*)
{
    m_player.Read(block);
    m_viewport.Read(block);
    return true;
}

void gcDoPlayerSetViewport::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    m_player.VisitReferences(flags, this, visit, context, mode);
    m_viewport.VisitReferences(flags, this, visit, context, mode);
}

float gcDoPlayerSetViewport::Evaluate() const
{
    const int p = m_player.EvaluateToInt();
    gcPlayer* player = gcExpressionFrame::InRange(p, gcPlayer::kMaxPlayers) ? gcPlayer::Get(p) : nullptr;
    if (player == nullptr) {
        return 0.0f;
    }
    const int v = m_viewport.EvaluateToInt();
    // A viewport of 5 or -1 fails the test and the player keeps the present one.
    if (gcExpressionFrame::InRange(v, kNumViewports)) {
        player->SetViewport(v);
    }
    return 0.0f;
}
