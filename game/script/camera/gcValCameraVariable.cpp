#include "game/script/camera/gcValCameraVariable.h"

#include "game/cinematic/gcCamera.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcExpression.h"

GC_DEFINE_GAME_TYPE(gcValCameraVariable, 595)
GC_DEFINE_GAME_TYPE(gcValCameraIsValid, 455)
GC_DEFINE_GAME_TYPE(gcValCameraValue, 207)
GC_DEFINE_GAME_TYPE(gcValCameraFollowEntity3rdVariable, 202)

// ---- gcValCameraVariable ----

bool gcValCameraVariable::ReadFields(cReadBlock& block, cMemPool*)
{
    // The selector's own result is not the value's. The lock state and the property are kept only when
    // both were read from this record: after a selector that claimed more than the record holds they
    // would come from the next one, or from nothing.
    camera.Read(block);
    bool lock = bLockState;
    int property = nProperty;
    if (!block.Read(lock) || !block.Read(property) || block.IsPastEnd()) {
        return false;
    }
    bLockState = lock;
    nProperty = property;
    return true;
}

void gcValCameraVariable::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    gcVisitChild(&camera, flags, this, visit, context, mode);
}

float gcValCameraVariable::Compute() const
{
    const gcCamera* target = camera.Get(true);
    return target != nullptr ? target->GetVariable(nProperty) : 0.0f;
}

void gcValCameraVariable::Set(float x)
{
    // The camera belongs to this machine's viewport: no network test.
    if (gcCamera* target = camera.Get(true)) {
        target->SetVariable(nProperty, x, bLockState);
    }
}

// ---- gcValCameraIsValid ----

bool gcValCameraIsValid::ReadFields(cReadBlock& block, cMemPool*)
{
    camera.Read(block);
    return true;
}

void gcValCameraIsValid::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    gcVisitChild(&camera, flags, this, visit, context, mode);
}

float gcValCameraIsValid::Compute() const
{
    return camera.Get(false) != nullptr ? 1.0f : 0.0f;
}
