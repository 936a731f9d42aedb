#include "engine/world/camera/eCameraEffect.h"

SNOW_DEFINE_TYPE(eCameraEffect, cObject, 97, "CameraEffects", "cfx", 0x05)

eCameraEffect::eCameraEffect(cBase* owner) : cObject(owner) {}

void eCameraEffect::AssignCopy(const cBase* source)
{
    if (const eCameraEffect* other = dcast<const eCameraEffect*>(source)) {
        cObject::operator=(*other);
    }
}
