#pragma once
// The statements that configure the input devices: a remote's pointer, motion sensors, bindings, pointer
// sprite and opacity; a remote's custom MotionPlus basis; the mouse's drag box and cursor sprite.

#include "engine/platform/input/eInputJoystick.h"
#include "engine/render/video/eColor.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcRecordFrame.h"
#include "game/script/selectors/gcDesiredEntity.h"
#include "game/script/selectors/gcDesiredObjectT.h"
#include "game/script/selectors/gcDesiredValue.h"

class eMaterial;

// Where the input statements take their remote channel from.
enum class gcChannelSource : int
{
    kDefaultController = 0,
    kEntityPlayer = 1,
    kValue = 2,
};

// One operation on one remote (or, for the simulated-pointer switch, on all). Always 0.0.
class gcDoInputOp : public gcRecordFrame<gcDoInputOp, gcAction>
{
    SNOW_TYPE(gcDoInputOp)
public:
    static constexpr unsigned int kVersion = 6;
    static constexpr unsigned int kLowestVersion = 2;

    enum eOp : int
    {
        kCapture = 0,
        kBindAnalog = 1,
        kUnbindButton = 2,
        kBindButton = 3,
        kBindReset = 4,
        kAccelParam = 5,
        kPointerParam = 6,
        kZeroMainAccel = 7,
        kZeroExtAccel = 8,
        kEnablePointer = 9,
        kAimingMode = 10,
        kOldEnablePointer = 11,
        kPointerSprite = 12,
        kOldPointerSprite = 13,
        kSimulatedPointer = 14,
        kPointerOpacity = 15,
        kMotionPlusCalibrate = 16,
        kMotionPlusZeroPlay = 17,
        kMotionPlusZeroDrift = 18,
        kMotionPlusReset = 19,
        kMotionPlusEnable = 20,
        kMotionPlusRevisionMode = 21,
        kMotionPlusConfigureRevision = 22,
    };

    explicit gcDoInputOp(cBase* owner)
        : gcRecordFrame(owner), m_entity(this), m_channel(this), m_B(this), m_C(this), m_sprite(this)
    {
    }
    gcDoInputOp(const gcDoInputOp&) = delete;
    gcDoInputOp& operator=(const gcDoInputOp&) = default;

    // The record frame: the fields each version has, then the upgrade of versions 2 to 4.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The record frame: the entity selector, the three values, the sprite selector.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: the channel, then the operation; 0.0 on every path.
    float Evaluate() const override;

    gcDesiredEntity m_entity;
    int m_nChannelSource = static_cast<int>(gcChannelSource::kEntityPlayer);
    int m_nOp = kCapture;
    int m_nAnalog = 0;
    int m_nAxis = 0;
    int m_nAxisElement = 0;
    int m_nButton = 14;
    gcDesiredValue m_channel;
    gcDesiredValue m_B;
    gcDesiredValue m_C;
    gcDesiredSprite m_sprite;
    int m_nMotionPlusMode = eInputJoystick::kMotionPlusDirection;
};

// A remote's custom MotionPlus basis from three axis vectors or a preset. Always 0.0.
class gcDoSetControllerCustomBasis : public gcRecordFrame<gcDoSetControllerCustomBasis, gcAction>
{
    SNOW_TYPE(gcDoSetControllerCustomBasis)
public:
    static constexpr unsigned int kVersion = 6;
    static constexpr unsigned int kLowestVersion = 2;

    enum eKind : int
    {
        kVectors = 0,
        kPreset = 1,
    };
    enum ePreset : int
    {
        kIdentity = 0,
        kGolf = 1,
        kPingPong = 2,
    };

    explicit gcDoSetControllerCustomBasis(cBase* owner);
    gcDoSetControllerCustomBasis(const gcDoSetControllerCustomBasis&) = delete;
    gcDoSetControllerCustomBasis& operator=(const gcDoSetControllerCustomBasis&) = default;

    // The record frame: entity, channel source, kind, preset, the nine axis values, the channel value.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The record frame: the entity selector and all ten values.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: the channel, then the basis; 0.0 on every path.
    float Evaluate() const override;

    gcDesiredEntity m_entity;
    int m_nChannelSource = static_cast<int>(gcChannelSource::kEntityPlayer);
    int m_nKind = kVectors;
    int m_nPreset = kIdentity;
    // Three axes of x, y, z.
    gcDesiredValue m_axes[3][3];
    gcDesiredValue m_channel;
};

// The mouse's drag box and cursor sprite. Always 0.0.
class gcDoMouseOp : public gcRecordFrame<gcDoMouseOp, gcAction>
{
    SNOW_TYPE(gcDoMouseOp)
public:
    static constexpr unsigned int kVersion = 2;
    static constexpr unsigned int kLowestVersion = 1;

    enum eOp : int
    {
        kBeginDrag = 0,
        kUpdateDrag = 1,
        kEndDrag = 2,
        kCursorSprite = 3,
        kGameCursorSprite = 4,
    };

    explicit gcDoMouseOp(cBase* owner) : gcRecordFrame(owner), m_boxColour(0xFFFFFFFFu), m_sprite(this) {}
    gcDoMouseOp(const gcDoMouseOp&) = delete;
    gcDoMouseOp& operator=(const gcDoMouseOp&) = default;

    // The record frame: operation, colour, material handle, and in version 2 the sprite selector.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The record frame: the sprite selector and the material.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: the cursor position, then the operation; 0.0 on every path.
    float Evaluate() const override;

    int m_nOp = kBeginDrag;
    eColor m_boxColour;
    cHandleT<eMaterial> m_boxMaterial;
    gcDesiredSprite m_sprite;
};
