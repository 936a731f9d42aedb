#include "engine/world/camera/eLensFlare.h"

SNOW_DEFINE_TYPE(eLensFlare, cObject, 411, "LensFlares", "lfl", 0x01)

void eLensFlare::AssignCopy(const cBase* source)
{
    if (const eLensFlare* other = dcast<const eLensFlare*>(source)) {
        cObject::operator=(*other);
    }
}
