/*
 * Registers the template's type and names the controller type made from it; copying is left to the
 * base class.
 */
#include "engine/physics/eKeyframedControllerTemplate.h"

#include "engine/physics/eKeyframedController.h"

SNOW_DEFINE_TYPE(eKeyframedControllerTemplate, ePhysicsControllerTemplate, 569, nullptr, nullptr, 0x02)

void eKeyframedControllerTemplate::AssignCopy(const cBase* source)
{
    // A source of another type changes nothing.
    if (const auto* other = dcast<const eKeyframedControllerTemplate*>(source)) {
        ePhysicsControllerTemplate::operator=(*other);
    }
}

const cType* eKeyframedControllerTemplate::GetInstanceType() const
{
    return eKeyframedController::Type();
}
