#pragma once
// Base of the templates that physics controllers are made from. Read with a dynamic model template and shared by
// every model made from it, a template owns one configuration per physically driven collision body of the model's
// mesh, the constraint and motor configurations and the collision mask its controllers start with.

#include "core/containers/cBaseArray.h"
#include "core/objects/cBase.h"
#include "core/objects/cHandle.h"
#include "engine/physics/constraints/ePhysicsConstraintConfig.h"
#include "engine/physics/constraints/ePhysicsMotorConfig.h"
#include "engine/physics/controllers/ePhysicsControllerConfig.h"

class eDynamicMesh;
class eDynamicModel;
class ePhysicsController;

class ePhysicsControllerTemplate : public cBase
{
    SNOW_TYPE(ePhysicsControllerTemplate)
public:
    static constexpr unsigned int kDefaultCollisionMask = 1;

    // Three empty lists, collision mask 1, no mesh.
    explicit ePhysicsControllerTemplate(cBase* owner);
    // Destroys the motor configurations, then the constraint configurations, then the configurations.
    ~ePhysicsControllerTemplate() override;
    // Deep copies of the three lists, the collision mask and the mesh.
    ePhysicsControllerTemplate& operator=(const ePhysicsControllerTemplate& other);

    // cBase: one block, versions 1 to 5: version 1 holds the first configuration's name; from 2 the configurations,
    // from 3 the constraint configurations, from 4 the motor configurations, from 5 the collision mask. Fields a
    // version does not carry keep their values. Another version is skipped and answers false with the template
    // unchanged; damaged contents answer false.
    bool Read(cFile& file, cMemPool* pool) override;

    // The mesh of the model template this template belongs to, given whenever that template is reset. Stored here.
    virtual void SetMesh(cHandleT<eDynamicMesh> mesh);
    // The class of the controller to make from this template.
    virtual const cType* GetInstanceType() const = 0;

    // Makes the model's controller in slot from the template: null destroys what the slot holds; a controller
    // made from this very template is kept; anything else is destroyed and replaced by a new instance of the
    // template's instance type, owned by the model. A controller left in the slot is then reset. A destroyed
    // controller is taken out of the physics world first. The slot stays empty when no instance can be made.
    static void CreateAndResetInstance(cMemPool* pool, eDynamicModel* model, const ePhysicsControllerTemplate* tmpl,
                                       ePhysicsController** slot);

    const cHandleT<eDynamicMesh>& GetMesh() const { return m_mesh; }
    unsigned int GetCollisionMask() const { return m_nCollisionMask; }
    int GetConfigCount() const { return m_configs.GetSize(); }
    ePhysicsControllerConfig* GetConfig(int i) const { return m_configs[i]; }

    // Fields, in order. Owned; their owner link is the template.
    cBaseArrayT<ePhysicsControllerConfig*> m_configs;
    cBaseArrayT<ePhysicsConstraintConfig*> m_constraintConfigs;
    cBaseArrayT<ePhysicsMotorConfig*> m_motorConfigs;
    // Copied into each instance when it is reset.
    unsigned int m_nCollisionMask;
    cHandleT<eDynamicMesh> m_mesh;
};
