/*
 * Runs the script statements that set up remotes and the mouse. Each statement loads its fields in
 * ReadFields, exposes its references through VisitFields, and in Evaluate turns its script values
 * into calls on the static input classes or writes to their shared state. The two remote
 * statements first settle a channel number through SelectChannel, which can be -1 or any number a
 * script supplies, so code that indexes the remote array must check it. Records of older versions
 * are converted while loading, so Evaluate knows only the current operation numbers.
 */
#include "game/script/players/gcInputActions.h"

#include "engine/platform/input/eInputMouse.h"
#include "engine/render/material/eMaterial.h"
#include "engine/render/text/eSprite.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/players/gcPlayer.h"
#include "game/script/core/gcExpressionFrame.h"

#include "game/script/core/gcTruncateToInt.h"

#include <algorithm>
#include <cstdint>

GC_DEFINE_GAME_TYPE(gcDoInputOp, 529)
GC_DEFINE_GAME_TYPE(gcDoSetControllerCustomBasis, 628)
GC_DEFINE_GAME_TYPE(gcDoMouseOp, 524)

namespace {

float Value(const gcDesiredValue& value)
{
    return gcExpressionFrame::Evaluate(value.Get());
}

bool On(const gcDesiredValue& value)
{
    // Any value other than exactly 0.0 counts as on, negative ones included.
    return Value(value) != 0.0f;
}

// The remote channel the statement works on; -1 for an entity without a player.
int SelectChannel(int source, const gcDesiredEntity& entity, const gcDesiredValue& channel)
{
    switch (static_cast<gcChannelSource>(source)) {
    case gcChannelSource::kEntityPlayer: {
        const gcEntity* selected = entity.Get(true);
        // No entity at all falls back to the default controller, while an entity without a player
        // gives -1 below. The two cases must stay apart, because the opacity operation takes a
        // negative channel as all remotes.
        if (selected == nullptr) {
            return gcPlayer::s_nDefaultController;
        }
        const gcPlayer* player = selected->GetPlayer();
        return player != nullptr ? player->GetControllerId() : -1;
    }
    case gcChannelSource::kValue:
        // The script's number is passed on without a range check, so callers must expect values
        // outside the remotes.
        return channel.EvaluateToInt();
    default:
        return gcPlayer::s_nDefaultController;
    }
}

// The sprite selected, as a handle; the null handle when nothing or no sprite is found.
cHandleT<eSprite> SelectedSprite(const gcDesiredSprite& sprite)
{
    // The result is stored as it is, so selecting nothing clears the sprite that was set before.
    return cHandleT<eSprite>(sprite.Get(true));
}

} // namespace

// ---- gcDoInputOp ----

bool gcDoInputOp::ReadFields(cReadBlock& block, cMemPool* pool)
{
    const unsigned int version = block.GetVersion();
    gcExpressionFrame::ReadMember(block, pool, m_entity);
    // Versions before 5 have no channel source; the member keeps its initial value, the entity's
    // player, unless the upgrade below changes it.
    if (version >= 5 && !block.Read(m_nChannelSource)) {
        return false;
    }
    // These must be read in the order they are stored. The chain stops at the first failed read
    // and leaves the later members as they were.
    if (!block.Read(m_nOp) || !block.Read(m_nAnalog) || !block.Read(m_nAxis) || !block.Read(m_nAxisElement) ||
        !block.Read(m_nButton)) {
        return false;
    }
    // The channel value is stored apart from its source, after the button, so the two version 5
    // reads can't be merged.
    if (version >= 5) {
        m_channel.Read(block);
    }
    if (version >= 3) {
        m_B.Read(block);
        m_C.Read(block);
    }
    if (version >= 4) {
        gcExpressionFrame::ReadMember(block, pool, m_sprite);
    }
    // Added at the end of the record in version 6; older records keep the mode the constructor
    // set.
    if (version >= 6 && !block.Read(m_nMotionPlusMode)) {
        return false;
    }
    if (version <= 4) {
        // Older data switched the pointer and set its sprite with operations of their own, the channel in
        // the first argument.
        if (m_nOp == kOldEnablePointer) {
            // An old record with operation 11, channel 2 in m_B and 1 in m_C becomes operation 9
            // on channel 2 with 1 in m_B. The channel has to be moved out before m_C overwrites
            // m_B, and m_C is then emptied because its content has moved.
            m_nOp = kEnablePointer;
            m_nChannelSource = static_cast<int>(gcChannelSource::kValue);
            m_channel = m_B;
            m_B = m_C;
            m_C.Set(nullptr);
        } else if (m_nOp == kOldPointerSprite) {
            // Operation 13 becomes 12. Only the channel has to move, since the sprite has a member
            // of its own.
            m_nOp = kPointerSprite;
            m_nChannelSource = static_cast<int>(gcChannelSource::kValue);
            m_channel = m_B;
            m_B.Set(nullptr);
        }
    }
    return true;
}

void gcDoInputOp::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    // Only members that can refer to other objects are visited; the plain integers are skipped.
    gcVisitChild(&m_entity, flags, this, visit, context, mode);
    m_channel.VisitReferences(flags, this, visit, context, mode);
    m_B.VisitReferences(flags, this, visit, context, mode);
    m_C.VisitReferences(flags, this, visit, context, mode);
    gcVisitChild(&m_sprite, flags, this, visit, context, mode);
}

float gcDoInputOp::Evaluate() const
{
    // The simulated pointer is one switch for all remotes, so no channel is worked out and the
    // entity and channel expressions aren't evaluated. The -1 is not used by that operation.
    const int c = m_nOp == kSimulatedPointer ? -1 : SelectChannel(m_nChannelSource, m_entity, m_channel);
    // Compared unsigned: negative operations fall past the table.
    switch (static_cast<unsigned int>(m_nOp)) {
    case kCapture:
        eInputJoystick::PlatformCapture(c);
        break;
    case kBindAnalog:
        eInputJoystick::BindAnalog(c, static_cast<eInputJoystick::eAnalog>(m_nAnalog),
                                   static_cast<eInputJoystick::eAxis>(m_nAxis),
                                   static_cast<eInputJoystick::eAxisElement>(m_nAxisElement));
        break;
    case kUnbindButton:
        // Binding and unbinding share one call; the last argument tells them apart.
        eInputJoystick::BindButton(c, static_cast<eInputJoystick::eButton>(m_nButton), false);
        break;
    case kBindButton:
        eInputJoystick::BindButton(c, static_cast<eInputJoystick::eButton>(m_nButton), true);
        break;
    case kBindReset:
        eInputJoystick::BindReset(c);
        break;
    case kAccelParam: {
        // C is evaluated in its own statement, before B. Inside one call C++ would leave the order
        // of the arguments open, which matters if the expressions have side effects.
        const float C = Value(m_C);
        eInputJoystick::SetAccelParam(c, Value(m_B), C);
        break;
    }
    case kPointerParam: {
        const float C = Value(m_C);
        eInputJoystick::SetPointerParam(c, Value(m_B), C);
        break;
    }
    case kZeroMainAccel:
        eInputJoystick::ZeroMainAccelPosVel(c);
        break;
    case kZeroExtAccel:
        eInputJoystick::ZeroExtAccelPosVel(c);
        break;
    case kEnablePointer:
        eInputJoystick::EnablePointer(c, On(m_B));
        break;
    case kAimingMode:
        eInputJoystick::EnableAimingMode(c, On(m_B));
        break;
    case kPointerSprite:
        // A channel without a remote writes nothing.
        if (gcExpressionFrame::InRange(c, eInputJoystick::kMaxControllers)) {
            eInputJoystick::s_state[c].m_pointerSprite = SelectedSprite(m_sprite);
        }
        break;
    case kSimulatedPointer:
        eInputJoystick::s_bSimulatedPointer = On(m_B);
        break;
    case kPointerOpacity: {
        // Limits the opacity to the range 0 to 1: 1.5 becomes 1.0 and -0.2 becomes 0.0.
        const float opacity = std::clamp(Value(m_B), 0.0f, 1.0f);
        // Here a negative channel means every remote, unlike the pointer sprite, which then writes
        // nothing. An entity without a player gives -1 and so also changes all of them.
        if (c < 0) {
            for (eInputJoystick::eInputState& remote : eInputJoystick::s_state) {
                remote.m_pointerAlpha = opacity;
            }
        } else if (c < eInputJoystick::kMaxControllers) {
            // Above the last remote nothing is written.
            eInputJoystick::s_state[c].m_pointerAlpha = opacity;
        }
        break;
    }
    case kMotionPlusCalibrate:
        eInputJoystick::MotionPlusCalibrate(c, On(m_B));
        break;
    case kMotionPlusZeroPlay:
        eInputJoystick::MotionPlusSetZeroPlayParam(c, Value(m_B));
        break;
    case kMotionPlusZeroDrift:
        // The conversion to unsigned wraps negative numbers: -1 is passed as 4294967295 where
        // unsigned int has 32 bits.
        eInputJoystick::MotionPlusSetZeroDriftMode(c, static_cast<unsigned int>(gcTruncateToInt(Value(m_B))));
        break;
    case kMotionPlusReset:
        eInputJoystick::MotionPlusReset(c);
        break;
    case kMotionPlusEnable:
        eInputJoystick::MotionPlusEnable(c, On(m_B));
        break;
    case kMotionPlusRevisionMode:
        eInputJoystick::MotionPlusEnableRevisionMode(c, static_cast<eInputJoystick::eMotionPlusMode>(m_nMotionPlusMode),
                                                     On(m_B));
        break;
    case kMotionPlusConfigureRevision: {
        // C before B again, in a separate statement to fix the order.
        const float C = Value(m_C);
        eInputJoystick::MotionPlusConfigureRevisionMode(
            c, static_cast<eInputJoystick::eMotionPlusMode>(m_nMotionPlusMode), Value(m_B), C);
        break;
    }
    default:
        // Operations 11 and 13 also end here and do nothing. They are renumbered only when a
        // record of version 4 or lower is loaded.
        break;
    }
    return 0.0f;
}

// ---- gcDoSetControllerCustomBasis ----

gcDoSetControllerCustomBasis::gcDoSetControllerCustomBasis(cBase* owner)
    : gcRecordFrame(owner), m_entity(this), m_axes{{gcDesiredValue(this), gcDesiredValue(this), gcDesiredValue(this)},
                                                   {gcDesiredValue(this), gcDesiredValue(this), gcDesiredValue(this)},
                                                   {gcDesiredValue(this), gcDesiredValue(this), gcDesiredValue(this)}},
      m_channel(this)
{
}

bool gcDoSetControllerCustomBasis::ReadFields(cReadBlock& block, cMemPool* pool)
{
    gcExpressionFrame::ReadMember(block, pool, m_entity);
    if (!block.Read(m_nChannelSource) || !block.Read(m_nKind) || !block.Read(m_nPreset)) {
        return false;
    }
    // Stored axis by axis with x, y, z inside each, so the fourth value read is m_axes[1][0], the
    // x of the second axis. This order must match Evaluate and the stored data.
    for (auto& axis : m_axes) {
        for (gcDesiredValue& value : axis) {
            value.Read(block);
        }
    }
    m_channel.Read(block);
    return true;
}

void gcDoSetControllerCustomBasis::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    gcVisitChild(&m_entity, flags, this, visit, context, mode);
    for (auto& axis : m_axes) {
        for (gcDesiredValue& value : axis) {
            value.VisitReferences(flags, this, visit, context, mode);
        }
    }
    m_channel.VisitReferences(flags, this, visit, context, mode);
}

float gcDoSetControllerCustomBasis::Evaluate() const
{
    const int c = SelectChannel(m_nChannelSource, m_entity, m_channel);
    // A kind that is neither vectors nor preset leaves the basis alone, though the channel has
    // already been evaluated by then.
    if (m_nKind == kVectors) {
        mVec3 rows[3];
        for (int i = 0; i < 3; ++i) {
            // Evaluated z, y, x in separate statements, so the order is fixed: m_axes[0][2] comes
            // first and m_axes[2][0] last. Folding them into the constructor call would leave the
            // order to the compiler.
            const float z = Value(m_axes[i][2]);
            const float y = Value(m_axes[i][1]);
            const float x = Value(m_axes[i][0]);
            rows[i] = mVec3(x, y, z);
        }
        eInputJoystick::MotionPlusSetCustomBasis(c, rows[0], rows[1], rows[2]);
    } else if (m_nKind == kPreset) {
        switch (m_nPreset) {
        case kIdentity:
            // The identity preset uses the same call as the vectors kind, with the unit axes; the
            // other two presets have calls of their own.
            eInputJoystick::MotionPlusSetCustomBasis(c, mVec3(1.0f, 0.0f, 0.0f), mVec3(0.0f, 1.0f, 0.0f),
                                                     mVec3(0.0f, 0.0f, 1.0f));
            break;
        case kGolf:
            eInputJoystick::MotionPlusSetCustomGolfBasis(c);
            break;
        case kPingPong:
            eInputJoystick::MotionPlusSetCustomPingPongBasis(c);
            break;
        default:
            break;
        }
    }
    return 0.0f;
}

// ---- gcDoMouseOp ----

bool gcDoMouseOp::ReadFields(cReadBlock& block, cMemPool* pool)
{
    // Read into a plain integer first, so a failed read leaves m_boxColour unchanged.
    std::uint32_t colour = 0;
    if (!block.Read(m_nOp) || !block.Read(colour)) {
        return false;
    }
    m_boxColour = eColor(colour);
    // Reset before reading, so that no earlier material can remain in the handle.
    m_boxMaterial = cHandleT<eMaterial>();
    m_boxMaterial.Read(block, pool);
    // Version 1 records end after the material and leave the sprite selector as constructed.
    if (block.GetVersion() >= 2) {
        gcExpressionFrame::ReadMember(block, pool, m_sprite);
    }
    return true;
}

void gcDoMouseOp::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    gcVisitChild(&m_sprite, flags, this, visit, context, mode);
    // The qualified call uses the Get of the base handle class, so the material is visited without
    // going through the typed handle.
    gcVisitChild(m_boxMaterial.cHandle::Get(), flags, this, visit, context, mode);
}

float gcDoMouseOp::Evaluate() const
{
    // Taken once before the switch, so a drag starts and updates from the position at the time the
    // statement runs. The integer position is converted to float for the drag calls.
    const mVec2 cursor(static_cast<float>(eInputMouse::s_state.m_posX),
                       static_cast<float>(eInputMouse::s_state.m_posY));
    switch (m_nOp) {
    case kBeginDrag:
        // Colour and material are handed over only when the drag begins; an update passes nothing
        // but the cursor.
        eInputMouse::BeginDrag(cursor, m_boxColour, m_boxMaterial);
        break;
    case kUpdateDrag:
        eInputMouse::UpdateDrag(cursor);
        break;
    case kEndDrag:
        eInputMouse::EndDrag();
        break;
    case kCursorSprite:
        // Selecting no sprite stores the null handle and so removes the current cursor sprite.
        eInputMouse::s_state.m_cursorSprite = SelectedSprite(m_sprite);
        break;
    case kGameCursorSprite:
        // A game still being read has no cursor yet: the current one stays.
        if (const gcGame* game = gcGame::Get()) {
            // The game's references are plain: only a sprite is a cursor.
            const cObject* cursor = game->GetReferenceHandle(gcGame::kRefMouseCursor).Get();
            // Once there is a game this writes in every case, so the previous cursor sprite isn't
            // kept as it is without a game.
            eInputMouse::s_state.m_cursorSprite = cHandleT<eSprite>(dcast<const eSprite*>(cursor));
        }
        break;
    default:
        break;
    }
    return 0.0f;
}
