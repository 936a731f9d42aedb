/*
 * Owns the configurations that physics controllers are built from, reads them from versioned data
 * and makes the controllers. Read takes the fields in file order and stops at the first failure.
 * CreateAndResetInstance keeps a model's slot in step with its template: a controller of another
 * template goes, an empty slot is filled through the instance type's new function, and what the
 * slot then holds is reset.
 */
#include "engine/physics/controllers/ePhysicsControllerTemplate.h"

#include "core/files/cReadBlock.h"
#include "core/objects/cName.h"
#include "engine/model/eDynamicModel.h"
#include "engine/physics/constraints/ePhysicsConstraintConfig.h"
#include "engine/physics/constraints/ePhysicsMotorConfig.h"
#include "engine/physics/controllers/ePhysicsController.h"
#include "engine/physics/controllers/ePhysicsControllerConfig.h"

SNOW_DEFINE_ABSTRACT_TYPE(ePhysicsControllerTemplate, cBase, 559)

ePhysicsControllerTemplate::ePhysicsControllerTemplate(cBase* owner)
    : cBase(owner), m_configs(this), m_constraintConfigs(this), m_motorConfigs(this),
      m_nCollisionMask(kDefaultCollisionMask)
{
}

ePhysicsControllerTemplate::~ePhysicsControllerTemplate()
{
    // Emptied here, while all members of this class still exist, instead of by the lists' own
    // destructors.
    m_motorConfigs.RemoveAll();
    m_constraintConfigs.RemoveAll();
    m_configs.RemoveAll();
}

ePhysicsControllerTemplate& ePhysicsControllerTemplate::operator=(const ePhysicsControllerTemplate& other)
{
    m_configs = other.m_configs;
    m_constraintConfigs = other.m_constraintConfigs;
    m_motorConfigs = other.m_motorConfigs;
    m_nCollisionMask = other.m_nCollisionMask;
    m_mesh = other.m_mesh;
    return *this;
}

bool ePhysicsControllerTemplate::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 5);
    const unsigned int version = block.GetVersion();
    if (version < 1 || version > 5) {
        block.Skip();
        return false;
    }
    bool ok = true;
    if (version == 1) {
        cName name;
        ok = name.Read(block);
        // Old data names the one configuration its concrete template made before reading; without one the
        // name has nowhere to go.
        if (ok && m_configs.GetSize() > 0 && m_configs[0] != nullptr) {
            m_configs[0]->m_name = name;
        }
    }
    // A refused configuration costs only itself; a count the block cannot hold fails the template.
    if (ok && version >= 2) {
        ok = m_configs.ReadEach(block);
    }
    // From version 2 on, each version adds one field at the end: version 3 carries configurations
    // and constraint configurations, and leaves the motors and the mask as they were.
    if (ok && version >= 3) {
        ok = m_constraintConfigs.ReadEach(block);
    }
    if (ok && version >= 4) {
        ok = m_motorConfigs.ReadEach(block);
    }
    // Starts as the present mask, so storing it below changes nothing for versions before 5. A
    // failed read does not reach that store.
    unsigned int mask = m_nCollisionMask;
    if (ok && version >= 5) {
        ok = block.Read(mask);
    }
    if (!ok || file.GetCurrentPos() > block.GetEnd()) {
        block.Skip();
        return false;
    }
    m_nCollisionMask = mask;
    return block.Finish();
}

void ePhysicsControllerTemplate::SetMesh(cHandleT<eDynamicMesh> mesh)
{
    m_mesh = mesh;
}

void ePhysicsControllerTemplate::CreateAndResetInstance(cMemPool* pool, eDynamicModel* model,
                                                        const ePhysicsControllerTemplate* tmpl,
                                                        ePhysicsController** slot)
{
    ePhysicsController* controller = *slot;
    // The pointers are compared, not the contents: an equal but separate template also means a new
    // controller.
    if (controller != nullptr && (tmpl == nullptr || controller->GetTemplate() != tmpl)) {
        // The world must never reach a controller that no longer exists.
        controller->RemoveFromWorld();
        // The slot is cleared along with this, since the returns below may leave it without a new
        // controller.
        delete controller;
        *slot = nullptr;
        controller = nullptr;
    }
    if (tmpl == nullptr) {
        return;
    }
    if (controller == nullptr) {
        // A missing type or new function ends as a null instance, and the slot stays empty.
        const cType* type = tmpl->GetInstanceType();
        cNewFunc newFunc = type != nullptr ? type->GetNewFunc() : nullptr;
        cBase* created = newFunc != nullptr ? newFunc(pool, model) : nullptr;
        controller = dcast<ePhysicsController*>(created);
        if (controller == nullptr) {
            // Only a controller class can fill the slot.
            delete created;
            return;
        }
        // Both links must be set before Reset, which may depend on them: the keyframed controller
        // takes its bodies from m_pModel there.
        controller->m_pTemplate = tmpl;
        controller->m_pModel = model;
        *slot = controller;
    }
    // A kept controller comes through here too, so a call with an unchanged template is a plain
    // reset.
    controller->Reset(pool, true);
}
