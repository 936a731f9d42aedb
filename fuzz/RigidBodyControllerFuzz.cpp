// Reads arbitrary bytes as the rigid-body and projectile controllers' data. A first byte with bit 7 set makes the
// rest a rigid-body movement record (bit 0: the exact form) read by an entity whose model runs a rigid body: the
// entity's frame and the body's state must stay finite whatever arrived, and the record the controller writes
// afterwards must read back. Otherwise the first byte chooses the reader of each of up to three blocks in a row of
// a data file: a projectile template element (owned by an entity template, so that the old versions take its
// mask), a rigid-body template element, or either controller's block; a template that reads is copied.

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "engine/collision/shapes/eSphereShape.h"
#include "engine/model/eDynamicMesh.h"
#include "engine/model/eDynamicModelTemplate.h"
#include "engine/physics/bodies/eRigidBodyState.h"
#include "engine/physics/controllers/eRigidBodyController.h"
#include "fuzz/FuzzBlocks.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzModels.h"
#include "game/entity/controllers/gcProjectileController.h"
#include "game/entity/controllers/gcRigidBodyController.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/templates/gcEntityTemplate.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Check(bool condition, int line = __builtin_LINE())
{
    if (!condition) {
        std::fprintf(stderr, "check failed at line %d\n", line);
        std::abort();
    }
}

bool Finite(const mVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool Finite(const mOCS& f)
{
    return Finite(f.origin) && Finite(f.right) && Finite(f.forward) && Finite(f.up);
}

// The entity template made once; the rigid body's entity and the projectile templates' owner.
gcEntityTemplate* Template()
{
    static gcEntityTemplate* tmpl = nullptr;
    if (tmpl != nullptr) {
        return tmpl;
    }
    static cDynamicMemPool keptPool("RigidBodyFuzzKept", 0x40000, 0);
    eDynamicModel::InstallColliderAccess();
    auto* model = FuzzSphereModel(0x0B0D, "Ball");
    auto* physics = new eRigidBodyControllerTemplate(model);
    physics->m_configs.SetSize(1);
    auto* config = new eRigidBodyControllerConfig(physics);
    config->m_name.SetText("Ball");
    config->m_fMass = 1.0f;
    config->m_fInvMass = 1.0f;
    physics->m_configs[0] = config;
    model->m_physicsControllerTemplates.SetSize(1);
    model->m_physicsControllerTemplates[0] = physics;
    model->Reset(&keptPool, false);

    tmpl = new gcEntityTemplate(nullptr);
    tmpl->SetGUID(cGUID(0x0B0D, 3));
    Check(cManager::Add(tmpl));
    tmpl->m_nReserved = 0x5;
    tmpl->m_geomTemplate = cHandleT<eGeomTemplate>(model);
    tmpl->m_controllerTemplates.SetSize(1);
    tmpl->m_controllerTemplates[0] = new gcRigidBodyControllerTemplate(tmpl);
    return tmpl;
}

gcEntity* Body()
{
    static gcEntity* entity = nullptr;
    if (entity != nullptr) {
        return entity;
    }
    static cDynamicMemPool bodyPool("RigidBodyFuzzEntity", 0x40000, 0);
    entity = new (&bodyPool) gcEntity(nullptr);
    entity->SetTemplate(Template());
    entity->Reset(&bodyPool, false);
    Check(entity->GetModel().SetPhysicsController(eRigidBodyController::Type()));
    return entity;
}

void ReadStream(const uint8_t* data, size_t size, bool exact)
{
    gcEntity* entity = Body();
    auto* controller = static_cast<gcRigidBodyController*>(entity->GetController(0));
    Check(controller != nullptr);
    eSimulatedController* physics = controller->GetSimulatedPhysics();
    Check(physics != nullptr);
    eRigidBodyState* body = physics->GetLiveState(0)->m_pBody;

    // Every input starts from the same body.
    entity->SnapTo(mOCS::Identity(), true);
    body->m_localToWorld = mOCS::Identity();
    body->m_linearVelocity.Set(0.0f, 0.0f, 0.0f);
    body->m_angularVelocity.Set(0.0f, 0.0f, 0.0f);

    cInStream in(data, static_cast<int>(size));
    controller->ReadMovement(in, exact);
    Check(Finite(entity->GetLocalToWorld()));
    Check(Finite(body->m_localToWorld));
    Check(Finite(body->m_linearVelocity) && Finite(body->m_angularVelocity));

    // What the controller writes now reads back.
    unsigned char buffer[256] = {};
    cOutStream out(buffer, sizeof(buffer));
    controller->WriteMovement(out, exact);
    Check(!out.HasOverflowed());
    cInStream back(buffer, (out.GetPosition() + 7) / 8);
    controller->ReadMovement(back, exact);
    Check(!back.IsOverrun());
    Check(back.GetPosition() == out.GetPosition());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzDisc disc("rigidbody");
    static cDynamicMemPool pool("RigidBodyFuzz", 0x100000, 0);
    static const bool ready = Body() != nullptr;
    Check(ready);
    const FuzzInput scope;
    if (size < 1) {
        return 0;
    }
    const uint8_t mode = data[0];
    if ((mode & 0x80) != 0) {
        ReadStream(data + 1, size - 1, (mode & 1) != 0);
        return 0;
    }
    if (!FuzzWriteDataFile(disc, "/Entities/rigid.et", data + 1, size - 1)) {
        return 0;
    }
    FuzzReadBlocks("/Entities/rigid.et", mode, 4, pool, [&](int kind, cFile& file) {
        switch (kind) {
        case 0: {
            // A template element as the entity template holds it: its type id, then its blocks.
            int32_t id = 0;
            if (!file.Read(id)) {
                return;
            }
            auto* tmpl = new (&pool) gcProjectileControllerTemplate(Template());
            if (tmpl != nullptr && tmpl->Read(file, &pool)) {
                auto* copy = static_cast<gcProjectileControllerTemplate*>(tmpl->Copy(&pool, nullptr));
                if (copy != nullptr) {
                    Check(copy->m_nCollisionMask == tmpl->m_nCollisionMask);
                    Check(copy->m_nProjectileFlags == tmpl->m_nProjectileFlags);
                    Check(copy->m_bTouchPassThrough == tmpl->m_bTouchPassThrough);
                    Check(!copy->QueriesTriggers());
                }
                delete copy;
            }
            delete tmpl;
            break;
        }
        case 1: {
            int32_t id = 0;
            if (!file.Read(id)) {
                return;
            }
            auto* tmpl = new (&pool) gcRigidBodyControllerTemplate(nullptr);
            if (tmpl != nullptr && tmpl->Read(file, &pool)) {
                auto* copy = static_cast<gcRigidBodyControllerTemplate*>(tmpl->Copy(&pool, nullptr));
                if (copy != nullptr) {
                    Check(copy->QueriesTriggers());
                }
                delete copy;
            }
            delete tmpl;
            break;
        }
        case 2: {
            auto* controller = new (&pool) gcProjectileController(nullptr);
            if (controller != nullptr) {
                (void)controller->Read(file, &pool);
            }
            delete controller;
            break;
        }
        default: {
            auto* controller = new (&pool) gcRigidBodyController(nullptr);
            if (controller != nullptr) {
                (void)controller->Read(file, &pool);
            }
            delete controller;
            break;
        }
        }
    });
    return 0;
}
