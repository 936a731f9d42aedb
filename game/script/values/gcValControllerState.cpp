/*
 * Turns one state of a game controller into a float. Evaluate gets a controller number from
 * GetController and passes it to EvaluateController, which reads the input records shared by the
 * whole program. A negative number stands for all remotes, whose readings are then added up,
 * except for the idle time and the controller number. The static Evaluate serves callers that
 * already have a number. Reading is not free of side effects: the rumble state writes to the
 * remote's record.
 */
#include "game/script/values/gcValControllerState.h"

#include "core/files/cReadBlock.h"
#include "core/system/cSaturate.h"
#include "game/cinematic/gcStreamedCinematic.h"
#include "game/core/gcMap.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/players/gcPlayer.h"

SNOW_DEFINE_TYPE(gcValControllerState, gcValue, 137)

namespace {

float Flag(bool set)
{
    return set ? 1.0f : 0.0f;
}

} // namespace

gcValControllerState::gcValControllerState(cBase* owner)
    : gcValue(owner), m_nSource(kSourceEntity), m_nState(kJustPressed), m_nButton(eInputJoystick::kA), m_entity(this),
      m_controllerIndex(this)
{
}

gcValControllerState::~gcValControllerState() = default;

bool gcValControllerState::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 3);
    const unsigned int version = block.GetVersion();
    // The version is tested first, so the base record is read only from a block whose layout is
    // known.
    if ((version != 2 && version != 3) || !gcValue::Read(file, pool)) {
        block.Skip();
        return false;
    }
    // A freshly built value reading a version 2 record therefore stays on kSourceEntity.
    if (version == 3) {
        block.Read(m_nSource);
    }
    int state = m_nState;
    int button = m_nButton;
    block.Read(state);
    block.Read(button);
    // Cast without a range check; a state outside the enum ends in the default case of
    // EvaluateController and reads 0.0.
    m_nState = static_cast<gcState>(state);
    m_nButton = static_cast<eInputJoystick::eButton>(button);
    // The selector's own refusal is not the value's: the index after it is still read.
    m_entity.Read(block);
    if (version == 3) {
        m_controllerIndex.Read(block);
    }
    return block.Finish();
}

void gcValControllerState::AssignCopy(const cBase* source)
{
    const gcValControllerState& other = *static_cast<const gcValControllerState*>(source);
    gcValue::operator=(other);
    m_nSource = other.m_nSource;
    m_nState = other.m_nState;
    m_nButton = other.m_nButton;
    m_entity = other.m_entity;
    m_controllerIndex = other.m_controllerIndex;
}

void gcValControllerState::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                           unsigned int mode)
{
    if (visit != nullptr) {
        // The value reports itself under the outer referrer, while its two children below get this
        // value as their referrer.
        visit(referrer, this, context);
    }
    gcVisitChild(&m_entity, flags, this, visit, context, mode);
    m_controllerIndex.VisitReferences(flags, this, visit, context, mode);
}

int gcValControllerState::GetController() const
{
    switch (m_nSource) {
    case kSourceDefault:
        return gcPlayer::s_nDefaultController;
    case kSourceEntity:
        // With no primary selection, or during a fullscreen cinematic, the entity is not looked up
        // at all.
        if (m_entity.m_record.nPrimary == gcDesiredEntityHelper::kNone || gcStreamedCinematic::IsFullscreenPlaying()) {
            return gcPlayer::s_nDefaultController;
        }
        return GetEntityControllerId(m_entity.Get(true));
    case kSourceValue: {
        const gcValue* index = m_controllerIndex.Get();
        // The saturating cast keeps a huge float from overflowing the int. A negative result
        // selects all remotes, and a missing value selects remote 0.
        return index != nullptr ? cSaturateCast<int>(index->Evaluate()) : 0;
    }
    default:
        // An unknown source is treated as all remotes.
        return -1;
    }
}

float gcValControllerState::Evaluate() const
{
    const int controller = GetController();
    // Answered before the negative case is split off, so all remotes give -1.0 here, while the
    // static Evaluate adds the four numbers to 6.0.
    if (m_nState == kControllerNumber) {
        return static_cast<float>(controller);
    }
    if (controller >= 0) {
        return EvaluateController(controller, m_nState, m_nButton);
    }
    if (m_nState == kIdleTime) {
        return EvaluateController(-1, kIdleTime, m_nButton);
    }
    // Flag states count the remotes whose flag is set.
    float sum = 0.0f;
    // Analog values and held times add up too: 0.5 on one remote and 0.25 on another give 0.75.
    // With kRumblePulse the loop starts the pulse on all four and returns 0.0.
    for (int i = 0; i < eInputJoystick::kMaxControllers; ++i) {
        sum += EvaluateController(i, m_nState, m_nButton);
    }
    return sum;
}

float gcValControllerState::Evaluate(gcState state, eInputJoystick::eButton button, int controller)
{
    if (controller >= 0) {
        return EvaluateController(controller, state, button);
    }
    // Idle time must not be summed; -1 is passed on to get a single time for all remotes.
    if (state == kIdleTime) {
        return EvaluateController(-1, kIdleTime, button);
    }
    float sum = 0.0f;
    for (int i = 0; i < eInputJoystick::kMaxControllers; ++i) {
        sum += EvaluateController(i, state, button);
    }
    return sum;
}

float gcValControllerState::EvaluateController(int controller, gcState state, eInputJoystick::eButton button)
{
    // Comes before the range check, so a number with no remote behind it is still returned: 7
    // gives 7.0.
    if (state == kControllerNumber) {
        return static_cast<float>(controller);
    }
    // Has to precede the range check, which would turn -1 into 0.0.
    if (state == kIdleTime && controller < 0) {
        return eInputJoystick::GetIdleTime(-1).GetSeconds();
    }
    // Numbers beyond the four remotes have no record to read or write.
    if (controller < 0 || controller >= eInputJoystick::kMaxControllers) {
        return 0.0f;
    }
    eInputJoystick::eInputState& remote = eInputJoystick::s_state[controller];
    const bool buttonInRange = button >= 0 && button < eInputJoystick::kButtonCount;
    // A bad button only leaves record null instead of returning, because states such as kConnected
    // need no button.
    const eInput::eButtonState* record = buttonInRange ? &remote.m_buttons[button] : nullptr;
    switch (state) {
    case kJustPressed:
        return record != nullptr ? Flag(record->m_pressed) : 0.0f;
    case kAnalog:
    case kAnalogAlso:
        return record != nullptr ? record->m_value : 0.0f;
    case kJustReleased:
        return record != nullptr ? Flag(record->m_released) : 0.0f;
    case kDoublePressed:
        return record != nullptr ? Flag(record->m_doubleTapped) : 0.0f;
    case kLastPressed:
        return Flag(remote.m_lastPressedButton == button);
    case kHeldTime:
        return record != nullptr ? record->m_heldTime.GetSeconds() : 0.0f;
    case kIdleTime:
        return eInputJoystick::GetIdleTime(controller).GetSeconds();
    case kConnected:
        return Flag(remote.m_present);
    case kConnectionChanged:
        return Flag(remote.m_presenceChanged);
    case kRumblePulse:
        // Sets the full pulse time on each evaluation, so a value that is polled keeps renewing
        // the pulse.
        remote.m_rumblePulseTime = cTimeValue(kRumblePulseTicks);
        return 0.0f;
    case kButtonBinding:
        return static_cast<float>(eInputJoystick::GetButtonBinding(controller, button));
    case kBatteryLow:
        return Flag(remote.m_batteryLow);
    case kBatteryWarning:
        return Flag(static_cast<int>(remote.m_batteryWarningTime) == kBatteryWarningTicks);
    case kExtension:
        return eInputJoystick::GetControllerExtension(controller);
    case kMotionPlusAngle0:
    case kMotionPlusAngle1:
    case kMotionPlusAngle2:
        // The three angle states are consecutive, so the difference is an index from 0 to 2:
        // kMotionPlusAngle2 gives 18 - 16 = 2.
        return eInputJoystick::MotionPlusGetCustomAngleYL(controller, state - kMotionPlusAngle0);
    case kPointerScalar:
        return remote.m_pointerAlpha;
    case kPointerActive:
        return Flag(remote.m_present && remote.m_pointerEnabled);
    default:
        return 0.0f;
    }
}

int gcValControllerState::GetEntityControllerId(gcEntity* entity)
{
    if (entity == nullptr) {
        return gcPlayer::s_nDefaultController;
    }
    // The walk ends at the first entity with a player index. If that index has no player object
    // the result is -1, and the parents above are not tried.
    for (const gcEntity* e = entity; e != nullptr; e = e->GetParent()) {
        const int index = e->GetPlayerIndex();
        if (index >= 0) {
            const gcPlayer* player = gcPlayer::Get(index);
            return player != nullptr ? player->GetControllerId() : -1;
        }
    }
    return -1;
}
