#pragma once
// The camera values: whether a camera selector finds a camera, the script variables of a camera's newest
// state, and two values that data still names but that report nothing.

#include "game/script/selectors/gcDesiredCamera.h"
#include "game/script/values/gcValueFrame.h"

// Reads (any lock) and writes (only while the camera's lock flag equals nLockState) one script variable of
// the selected camera: its current angles, and the offsets, follow settings and flags of its newest state.
class gcValCameraVariable : public gcValueFrame<gcValCameraVariable, gcLValue>
{
    SNOW_TYPE(gcValCameraVariable)
public:
    static constexpr unsigned int kVersion = 1;

    // The initiator's camera, lock state 0, property 0.
    explicit gcValCameraVariable(cBase* owner) : gcValueFrame(owner), camera(this) {}
    gcValCameraVariable(const gcValCameraVariable&) = delete;
    gcValCameraVariable& operator=(const gcValCameraVariable&) = default;

    // The camera selector, the lock byte, the 32-bit property.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The camera selector.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // The property's value; 0.0 without a camera and for a property outside 0 to 32.
    float Compute() const;
    // gcLValue: writes x into a writable property; a flag becomes set for any x but 0.0.
    void Set(float x) override;

    gcDesiredCamera camera;
    bool bLockState = false;
    int nProperty = 0;
};

// 1.0 when the camera selector finds a camera, else 0.0.
class gcValCameraIsValid : public gcValueFrame<gcValCameraIsValid>
{
    SNOW_TYPE(gcValCameraIsValid)
public:
    static constexpr unsigned int kVersion = 1;

    explicit gcValCameraIsValid(cBase* owner) : gcValueFrame(owner), camera(this) {}
    gcValCameraIsValid(const gcValCameraIsValid&) = delete;
    gcValCameraIsValid& operator=(const gcValCameraIsValid&) = default;

    // The camera selector.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The camera selector.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    float Compute() const;

    gcDesiredCamera camera;
};

// Kept for the data that names it: always 0.0.
class gcValCameraValue : public gcValueFrame<gcValCameraValue>
{
    SNOW_TYPE(gcValCameraValue)
public:
    static constexpr unsigned int kVersion = 3;

    explicit gcValCameraValue(cBase* owner) : gcValueFrame(owner) {}
    gcValCameraValue(const gcValCameraValue&) = delete;
    gcValCameraValue& operator=(const gcValCameraValue&) = default;

    // No fields of its own.
    bool ReadFields(cReadBlock&, cMemPool*) { return true; }
    float Compute() const { return 0.0f; }
};

// Kept for the data that names it: always 0.0, and setting it changes nothing.
class gcValCameraFollowEntity3rdVariable : public gcValueFrame<gcValCameraFollowEntity3rdVariable, gcLValue>
{
    SNOW_TYPE(gcValCameraFollowEntity3rdVariable)
public:
    static constexpr unsigned int kVersion = 2;

    explicit gcValCameraFollowEntity3rdVariable(cBase* owner) : gcValueFrame(owner) {}
    gcValCameraFollowEntity3rdVariable(const gcValCameraFollowEntity3rdVariable&) = delete;
    gcValCameraFollowEntity3rdVariable& operator=(const gcValCameraFollowEntity3rdVariable&) = default;

    // No fields of its own.
    bool ReadFields(cReadBlock&, cMemPool*) { return true; }
    float Compute() const { return 0.0f; }
    // gcLValue: nothing.
    void Set(float) override {}
};
