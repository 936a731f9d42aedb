#include "engine/world/scene/eAnimation.h"

SNOW_DEFINE_TYPE(eAnimation, cObject, 46, "Animations", "anm", 0x01)

void eAnimation::AssignCopy(const cBase* source)
{
    if (const eAnimation* other = dcast<const eAnimation*>(source)) {
        cObject::operator=(*other);
    }
}
