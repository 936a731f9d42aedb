#include "engine/world/scene/eSky.h"

SNOW_DEFINE_TYPE(eSky, cObject, 473, "Skies", "sky", 0)

void eSky::AssignCopy(const cBase* source)
{
    if (const eSky* other = dcast<const eSky*>(source)) {
        cObject::operator=(*other);
    }
}
