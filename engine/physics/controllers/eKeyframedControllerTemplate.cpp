/*
 * Ties the keyframed controller to its template: the base's CreateAndResetInstance asks
 * GetInstanceType for the class to create. The data is just the base template's block inside an
 * outer one.
 */
#include "engine/physics/controllers/eKeyframedControllerTemplate.h"

#include "core/files/cReadBlock.h"
#include "engine/physics/controllers/eKeyframedController.h"

SNOW_DEFINE_TYPE(eKeyframedControllerTemplate, ePhysicsControllerTemplate, 569, nullptr, nullptr, 0x02)

bool eKeyframedControllerTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (block.GetVersion() != 1 || !ePhysicsControllerTemplate::Read(file, pool) ||
        file.GetCurrentPos() > block.GetEnd()) {
        block.Skip();
        return false;
    }
    return block.Finish();
}

// Replaces the base version, which would store the mesh, so GetMesh is unaffected by this call.
void eKeyframedControllerTemplate::SetMesh(cHandleT<eDynamicMesh>) {}

void eKeyframedControllerTemplate::AssignCopy(const cBase* source)
{
    if (const auto* other = dcast<const eKeyframedControllerTemplate*>(source)) {
        ePhysicsControllerTemplate::operator=(*other);
    }
}

const cType* eKeyframedControllerTemplate::GetInstanceType() const
{
    return eKeyframedController::Type();
}
