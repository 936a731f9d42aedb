#pragma once
// The value that reads and sets the movement state all of an entity's controllers share.

#include "game/script/selectors/gcDesiredEntity.h"
#include "game/script/values/gcValueFrame.h"

#include <cstdint>

class gcEntity;

// A property of the entity's common controller state chosen by a code: desired orientation, turn
// smoothing, move direction and speed, navigation-mesh tracking, a flag of the scripts' own, time scale
// and path look-ahead time. Needs a primary controller; only the machine that controls the entity sets it.
class gcValEntityControllerVariable : public gcValueFrame<gcValEntityControllerVariable, gcLValue>
{
    SNOW_TYPE(gcValEntityControllerVariable)
public:
    static constexpr unsigned int kVersion = 2;
    static constexpr unsigned int kLowestVersion = 2;

    enum eCode : int32_t
    {
        kDesiredHeading = 0,
        kDesiredPitch = 1,
        kDesiredRoll = 2,
        kMoveHeading = 3,
        kMovePitch = 4,
        kRelativeMoveHeading = 5,
        kSmoothing = 7,
        kMoveSpeed = 10,
        kNavMeshTracking = 11,
        kScriptFlag = 12,
        kTimeScale = 13,
        kLookAheadTime = 14,
    };
    // The common state's flag that belongs to scripts alone.
    static constexpr unsigned int kScriptFlagBit = 0x80;

    // The initiator, desired heading.
    explicit gcValEntityControllerVariable(cBase* owner) : gcValueFrame(owner), entity(this) {}
    gcValEntityControllerVariable(const gcValEntityControllerVariable&) = delete;
    // The selector deeply, and the code.
    gcValEntityControllerVariable& operator=(const gcValEntityControllerVariable&) = default;

    // The entity selector, then the code.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // The property; 0.0 without an entity, a primary controller or a listed code.
    float Compute() const;
    // gcLValue: writes the property with its wrap or clamp; nothing for an entity this machine does not
    // control, without a primary controller, for an unlisted code, or for a NaN where the motion would take it.
    void Set(float x) override;

    gcDesiredEntity entity;
    int32_t code = kDesiredHeading;

    // The entity whose desired heading a script wrote last, for the program's report.
    static inline cHandleT<gcEntity> s_lastTurned;
};
