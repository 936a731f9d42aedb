// Reads arbitrary bytes as physics controller blocks of every kind: a controller, the named constraint and motor
// configurations, a controller template (whose lists may name the harness's configuration classes), a simulated
// controller configuration inside a template, a simulated controller template, the keyframed controller, its
// configuration and template, the body-world constraint and simple motor configurations and instances, and fluid
// volumes in their own and in the older room form. The first byte chooses the reader of each of up to three blocks
// in a row; the harness writes the file header. A template that reads is given the harness's mesh (every inverse
// mass and inertia must come out finite), copied, and made into a model's controller, kept, replaced and destroyed.
// A constraint or motor configuration that reads is copied and made into an instance of a controller without
// bodies, which must do nothing; a fluid volume that reads is tried on the harness's ball above, across and under
// it, and its forces must come out finite. Everything read is freed again.

#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "engine/collision/shapes/eMeshShape.h"
#include "engine/collision/shapes/eSphereShape.h"
#include "engine/model/eDynamicMesh.h"
#include "engine/model/eDynamicModel.h"
#include "engine/physics/bodies/eRigidBodyState.h"
#include "engine/physics/constraints/eBodyWorldConstraint.h"
#include "engine/physics/constraints/eBodyWorldConstraintConfig.h"
#include "engine/physics/constraints/ePhysicsConstraintConfig.h"
#include "engine/physics/constraints/ePhysicsMotorConfig.h"
#include "engine/physics/constraints/eSimpleMotor.h"
#include "engine/physics/constraints/eSimpleMotorConfig.h"
#include "engine/physics/controllers/eKeyframedController.h"
#include "engine/physics/controllers/eKeyframedControllerConfig.h"
#include "engine/physics/controllers/eKeyframedControllerTemplate.h"
#include "engine/physics/controllers/ePhysicsController.h"
#include "engine/physics/controllers/ePhysicsControllerTemplate.h"
#include "engine/physics/controllers/eRigidBodyController.h"
#include "engine/physics/controllers/eSimulatedControllerConfig.h"
#include "engine/physics/controllers/eSimulatedControllerTemplate.h"
#include "engine/physics/tests/QuietController.h"
#include "engine/world/geometry/eBspTree.h"
#include "engine/world/scene/eFluidVolume.h"
#include "fuzz/FuzzBlocks.h"
#include "fuzz/FuzzInput.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// Concrete members of the abstract family, under ids no engine class uses.
class fController : public tQuietController
{
    SNOW_TYPE(fController)
public:
    explicit fController(cBase* owner) : tQuietController(owner) {}
    void AssignCopy(const cBase* source) override
    {
        if (const fController* other = dcast<const fController*>(source)) {
            ePhysicsController::operator=(*other);
        }
    }
};

class fTemplate : public ePhysicsControllerTemplate
{
    SNOW_TYPE(fTemplate)
public:
    explicit fTemplate(cBase* owner) : ePhysicsControllerTemplate(owner) {}
    void AssignCopy(const cBase* source) override
    {
        if (const fTemplate* other = dcast<const fTemplate*>(source)) {
            ePhysicsControllerTemplate::operator=(*other);
        }
    }
    const cType* GetInstanceType() const override { return fController::Type(); }
};

class fSimulatedConfig : public eSimulatedControllerConfig
{
    SNOW_TYPE(fSimulatedConfig)
public:
    explicit fSimulatedConfig(cBase* owner) : eSimulatedControllerConfig(owner) {}
    void AssignCopy(const cBase* source) override
    {
        if (const fSimulatedConfig* other = dcast<const fSimulatedConfig*>(source)) {
            eSimulatedControllerConfig::operator=(*other);
        }
    }
};

class fConstraintConfig : public ePhysicsConstraintConfig
{
    SNOW_TYPE(fConstraintConfig)
public:
    explicit fConstraintConfig(cBase* owner) : ePhysicsConstraintConfig(owner) {}
    void AssignCopy(const cBase* source) override
    {
        if (const fConstraintConfig* other = dcast<const fConstraintConfig*>(source)) {
            ePhysicsConstraintConfig::operator=(*other);
        }
    }
    const cType* GetInstanceType() const override { return nullptr; }
};

class fMotorConfig : public ePhysicsMotorConfig
{
    SNOW_TYPE(fMotorConfig)
public:
    explicit fMotorConfig(cBase* owner) : ePhysicsMotorConfig(owner) {}
    void AssignCopy(const cBase* source) override
    {
        if (const fMotorConfig* other = dcast<const fMotorConfig*>(source)) {
            ePhysicsMotorConfig::operator=(*other);
        }
    }
    const cType* GetInstanceType() const override { return nullptr; }
};

class fSimulatedTemplate : public eSimulatedControllerTemplate
{
    SNOW_TYPE(fSimulatedTemplate)
public:
    explicit fSimulatedTemplate(cBase* owner) : eSimulatedControllerTemplate(owner) {}
    void AssignCopy(const cBase* source) override
    {
        if (const fSimulatedTemplate* other = dcast<const fSimulatedTemplate*>(source)) {
            eSimulatedControllerTemplate::operator=(*other);
        }
    }
    const cType* GetInstanceType() const override { return fController::Type(); }
};

SNOW_DEFINE_TYPE(fController, ePhysicsController, 740)
SNOW_DEFINE_TYPE(fTemplate, ePhysicsControllerTemplate, 741)
SNOW_DEFINE_TYPE(fSimulatedConfig, eSimulatedControllerConfig, 742)
SNOW_DEFINE_TYPE(fConstraintConfig, ePhysicsConstraintConfig, 744)
SNOW_DEFINE_TYPE(fMotorConfig, ePhysicsMotorConfig, 745)
SNOW_DEFINE_TYPE(fSimulatedTemplate, eSimulatedControllerTemplate, 746)

void Check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// Objects every input uses, made once outside the checked pool: a mesh with a sphere "Ball" and a triangle mesh
// "Ground", filed so that handles resolve to it, and the model controllers are made for.
struct Harness
{
    cDynamicMemPool kept{"PhysicsFuzzKept", 0x10000, 0};
    eDynamicMesh* mesh = nullptr;
    eDynamicModel* model = nullptr;

    Harness()
    {
        for (const cType* type :
             {fController::Type(), fTemplate::Type(), fSimulatedConfig::Type(), fConstraintConfig::Type(),
              fMotorConfig::Type(), fSimulatedTemplate::Type(), eKeyframedControllerTemplate::Type(),
              eSphereShape::Type(), eMeshShape::Type(), eKeyframedController::Type(),
              eKeyframedControllerConfig::Type(), eBodyWorldConstraintConfig::Type(), eBodyWorldConstraint::Type(),
              eSimpleMotorConfig::Type(), eSimpleMotor::Type(), eBspTree::Type(), eFluidVolume::Type()}) {
            Check(type != nullptr);
        }
        mesh = new (&kept) eDynamicMesh(nullptr);
        mesh->SetGUID(cGUID(0x5CE0u, 1));
        Check(cManager::Add(mesh));
        Check(mesh->m_collisionShapes.SetSize(2));
        auto* ball = new (&kept) eSphereShape(mesh);
        ball->m_name.SetText("Ball");
        ball->SetRadius(0.5f);
        auto* ground = new (&kept) eMeshShape(mesh);
        ground->m_name.SetText("Ground");
        mesh->m_collisionShapes[0] = ball;
        mesh->m_collisionShapes[1] = ground;
        model = new (&kept) eDynamicModel(nullptr);
        // A body of a rigid-body controller with the ball's shape, for the fluids.
        body.m_pShape = ball;
        body.m_nFlags = eRigidBodyState::kFlagSimulated | eRigidBodyState::kFlagPlaced;
        body.m_linearVelocity.Set(1.0f, -2.0f, 0.5f);
        body.m_angularVelocity.Set(0.0f, 0.0f, 0.0f);
        config = new (&kept) eRigidBodyControllerConfig(nullptr);
        config->m_fInvMass = 0.5f;
        config->m_invInertia.Set(1.0f, 1.0f, 1.0f);
        config->m_nFlags = eSimulatedControllerConfig::kFlagSplitDrag;
        controller = new (&kept) eRigidBodyController(nullptr);
        Check(controller->m_states.SetSize(1, eSimulatedState{}));
        controller->m_states[0].m_pBody = &body;
        controller->m_states[0].m_pConfig = config;
        body.m_pController = controller;
        empty = new (&kept) eRigidBodyController(nullptr);
    }

    // Written through the controller while the harness itself stays const.
    mutable eRigidBodyState body;
    eRigidBodyControllerConfig* config = nullptr;
    eRigidBodyController* controller = nullptr;
    // Without bodies: what its constraints and motors are given.
    eRigidBodyController* empty = nullptr;
};

bool Finite(const mVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Whether the volume's forces must come out finite: beyond moderate values the fourth power of the buoyancy
// overflows by itself, and planes whose normals are not unit vectors give no meaningful boundary.
bool IsModerate(const eFluidVolume* volume)
{
    if (!(std::fabs(volume->m_fDensityScale) < 1e6f) || !(std::fabs(volume->m_fExtraDrag) < 1e6f)) {
        return false;
    }
    const auto* region = dcast<const eBspTree*>(volume->m_pRegion);
    for (int i = 0; region != nullptr && i < region->m_planes.GetSize(); ++i) {
        const mPlane& plane = region->m_planes[i];
        const float length2 = plane.normal.Dot(plane.normal);
        if (!(std::fabs(length2 - 1.0f) < 1e-3f) || !(std::fabs(plane.GetD()) < 1e6f)) {
            return false;
        }
    }
    return true;
}

// Tries the volume on the harness's ball above, across and under the fluid's surface at the origin.
void TryFluid(const Harness& harness, const eFluidVolume* volume)
{
    eRigidBodyController* controller = harness.controller;
    for (const float z : {3.0f, 0.25f, -4.0f}) {
        mOCS frame = mOCS::Identity();
        frame.origin.Set(0.5f, -0.5f, z);
        controller->ClearExternalForces();
        (void)controller->AddFluidForces(mOCS::Identity(), volume, frame, mVec3(0.0f, 0.0f, -9.8f),
                                         harness.body.m_pShape, nullptr, harness.config, 0);
        Check(!IsModerate(volume) || Finite(controller->m_states[0].m_force));
    }
    controller->ClearExternalForces();
}

// Copies a configuration and makes it into an instance of a controller without bodies, which must do nothing.
template <class Config, class Instance> void ExerciseInstance(const Harness& harness, cMemPool& pool, Config* config)
{
    cBase* copy = config->Copy(&pool, nullptr);
    Check(copy == nullptr || copy->IsExactlyA(Config::Type()));
    delete copy;
    cBase* made = config->GetInstanceType()->GetNewFunc()(&pool, harness.empty);
    auto* instance = dcast<Instance*>(made);
    if (instance != nullptr) {
        instance->Initialize(config, harness.empty);
        Check(instance->Apply(1.0f / 120.0f));
    }
    delete made;
}

// Gives the template the mesh, checks what it derived, copies it and makes the model's controller from it.
void Exercise(const Harness& harness, cMemPool& pool, ePhysicsControllerTemplate* tmpl)
{
    tmpl->SetMesh(cHandleT<eDynamicMesh>(harness.mesh));
    for (int i = 0; i < tmpl->GetConfigCount(); ++i) {
        const auto* config = dcast<const eSimulatedControllerConfig*>(tmpl->GetConfig(i));
        if (config != nullptr) {
            // An inverse that would be infinite makes the body or axis immovable instead.
            Check(std::isfinite(config->m_fInvMass));
            Check(std::isfinite(config->m_invInertia.x) && std::isfinite(config->m_invInertia.y) &&
                  std::isfinite(config->m_invInertia.z));
        }
    }
    cBase* copy = tmpl->Copy(&pool, nullptr);
    auto* copied = dcast<ePhysicsControllerTemplate*>(copy);
    if (copied != nullptr) {
        Check(copied->GetConfigCount() == tmpl->GetConfigCount());
        Check(copied->GetCollisionMask() == tmpl->GetCollisionMask());
    }
    ePhysicsController* slot = nullptr;
    ePhysicsControllerTemplate::CreateAndResetInstance(&pool, harness.model, tmpl, &slot);
    ePhysicsController* made = slot;
    ePhysicsControllerTemplate::CreateAndResetInstance(&pool, harness.model, tmpl, &slot);
    Check(slot == made);
    if (copied != nullptr) {
        ePhysicsControllerTemplate::CreateAndResetInstance(&pool, harness.model, copied, &slot);
        Check(slot == nullptr || slot->GetTemplate() == copied);
    }
    ePhysicsControllerTemplate::CreateAndResetInstance(&pool, harness.model, nullptr, &slot);
    Check(slot == nullptr);
    delete copy;
}

template <class T> void ReadAndDelete(cMemPool& pool, cFile& file, cBase* owner = nullptr)
{
    T* object = new (&pool) T(owner);
    if (object != nullptr) {
        (void)object->Read(file, &pool);
    }
    delete object;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzDisc disc("physics");
    static cDynamicMemPool pool("PhysicsFuzz", 0x100000, 0);
    static const Harness harness;
    const FuzzInput scope;
    if (size < 1) {
        return 0;
    }
    const uint8_t mode = data[0];
    if (!FuzzWriteDataFile(disc, "/Physics/fuzz.dat", data + 1, size - 1)) {
        return 0;
    }
    FuzzReadBlocks("/Physics/fuzz.dat", mode, 14, pool, [&](int kind, cFile& file) {
        switch (kind) {
        case 0:
            ReadAndDelete<fController>(pool, file);
            break;
        case 1:
            ReadAndDelete<fConstraintConfig>(pool, file);
            break;
        case 2:
            ReadAndDelete<fMotorConfig>(pool, file);
            break;
        case 3:
        case 5:
        case 6: {
            ePhysicsControllerTemplate* tmpl = nullptr;
            if (kind == 3) {
                tmpl = new (&pool) fTemplate(nullptr);
            } else if (kind == 5) {
                tmpl = new (&pool) fSimulatedTemplate(nullptr);
            } else {
                tmpl = new (&pool) eKeyframedControllerTemplate(nullptr);
            }
            if (tmpl != nullptr && tmpl->Read(file, &pool)) {
                Exercise(harness, pool, tmpl);
            }
            delete tmpl;
            break;
        }
        case 7:
            ReadAndDelete<eKeyframedController>(pool, file);
            break;
        case 8:
            ReadAndDelete<eKeyframedControllerConfig>(pool, file);
            break;
        case 9: {
            auto* config = new (&pool) eBodyWorldConstraintConfig(nullptr);
            if (config != nullptr && config->Read(file, &pool)) {
                ExerciseInstance<eBodyWorldConstraintConfig, eBodyWorldConstraint>(harness, pool, config);
            }
            delete config;
            break;
        }
        case 10: {
            auto* config = new (&pool) eSimpleMotorConfig(nullptr);
            if (config != nullptr && config->Read(file, &pool)) {
                ExerciseInstance<eSimpleMotorConfig, eSimpleMotor>(harness, pool, config);
            }
            delete config;
            break;
        }
        case 11:
            ReadAndDelete<eBodyWorldConstraint>(pool, file);
            ReadAndDelete<eSimpleMotor>(pool, file);
            break;
        case 12: {
            auto* volume = new (&pool) eFluidVolume(nullptr);
            if (volume != nullptr && volume->Read(file, &pool)) {
                TryFluid(harness, volume);
            }
            delete volume;
            break;
        }
        case 13: {
            // The older room form: the volume's own block nested in the room's.
            auto* volume = new (&pool) eFluidVolume(nullptr);
            bool read = false;
            {
                cReadBlock room(file, 3);
                read = volume != nullptr && room.GetVersion() != cReadBlock::kBadVersion && volume->ReadOld(room);
                room.Skip();
            }
            if (read) {
                TryFluid(harness, volume);
            }
            delete volume;
            break;
        }
        default: {
            // A configuration inside a simulated template, which an old block's mask may reach.
            fSimulatedTemplate* owner = new (&pool) fSimulatedTemplate(nullptr);
            if (owner == nullptr || !owner->m_configs.SetSize(1)) {
                delete owner;
                break;
            }
            auto* config = new (&pool) fSimulatedConfig(owner);
            owner->m_configs[0] = config;
            if (config != nullptr && config->Read(file, &pool)) {
                Exercise(harness, pool, owner);
            }
            delete owner;
            break;
        }
        }
    });
    return 0;
}
