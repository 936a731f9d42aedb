#pragma once
// The script value that reads the game controllers (Wii Remotes).

#include "engine/platform/input/eInputJoystick.h"
#include "game/script/core/gcValue.h"
#include "game/script/selectors/gcDesiredEntity.h"
#include "game/script/selectors/gcDesiredValue.h"

class gcEntity;

// Reads one reading (a button edge, an analog input, a time, a remote's status) of the controller
// its source chooses, or the sum over all four remotes.
class gcValControllerState : public gcValue
{
    SNOW_TYPE(gcValControllerState)
public:
    // What to read; stored in script data.
    enum gcState : int
    {
        kJustPressed = 0,
        kAnalog = 1,
        kJustReleased = 2,
        kDoublePressed = 3,
        kLastPressed = 4,
        kAnalogAlso = 5,
        kHeldTime = 6,
        kIdleTime = 7,
        kConnected = 8,
        kConnectionChanged = 9,
        kControllerNumber = 10,
        kRumblePulse = 11,
        kButtonBinding = 12,
        kBatteryLow = 13,
        kBatteryWarning = 14,
        kExtension = 15,
        kMotionPlusAngle0 = 16,
        kMotionPlusAngle1 = 17,
        kMotionPlusAngle2 = 18,
        kPointerScalar = 19,
        kPointerActive = 20,
    };

    // Which controller is read; stored in script data.
    enum eSource : int
    {
        kSourceDefault = 0, // the default controller
        kSourceEntity = 1,  // the controller of the player owning the selected entity
        kSourceValue = 2,   // the number a value computes
    };

    // Ticks of the rumble pulse state 11 starts: a third of a second.
    static constexpr int kRumblePulseTicks = cTimeValue::TICKS_PER_SECOND / 3;
    // The low-battery countdown's start: state 14 is 1.0 in the frame it equals this.
    static constexpr int kBatteryWarningTicks = cTimeValue::TICKS_PER_SECOND * 60;

    // Source 1, state 0, button A.
    explicit gcValControllerState(cBase* owner);
    // Deletes the controller-index value (and the selector's parts with it).
    ~gcValControllerState() override;

    // cBase: block version 2 or 3: the value record, in version 3 the source, then state, button,
    // the entity selector and, in version 3, the controller-index value. A version-2 record leaves
    // the source as it is. Other versions are skipped and give false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: source, state, button, the entity selector and a deep copy of the controller index.
    void AssignCopy(const cBase* source) override;
    // cBase: itself, then the entity selector and the controller-index value.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // gcExpression: the reading of the controller the source chooses; with all controllers the
    // sum over the four remotes (state 7: the smallest idle time; state 10: -1).
    float Evaluate() const override;

    // The reading for a controller number (negative: all); state 10 for all gives 0 + 1 + 2 + 3.
    static float Evaluate(gcState state, eInputJoystick::eButton button, int controller);
    // The reading of one remote (0 to 3; -1 only for state 7). Another remote number, or a button
    // outside the remote's record for the states that read a button's record, reads 0.0 and
    // changes nothing.
    static float EvaluateController(int controller, gcState state, eInputJoystick::eButton button);
    // The controller of the player owning entity or the first entity it is attached to that has a
    // player: the default controller for no entity, -1 (all) when none has a player.
    static int GetEntityControllerId(gcEntity* entity);

    int m_nSource;
    gcState m_nState;
    eInputJoystick::eButton m_nButton;
    gcDesiredEntity m_entity;
    gcDesiredValue m_controllerIndex;

private:
    // The controller number the source chooses.
    int GetController() const;
};
