// Reads arbitrary bytes as the walking controllers' records. A first byte with bit 7 set makes the rest
// a biped movement record (bit 0: the force flag) read by a player biped whose model walks through a
// biped physics controller; the correction then runs its three moves, and the record the biped writes
// afterwards must read back to where it stands. Otherwise the first byte chooses the reader of each of
// up to three blocks in a row (a player biped template element or a controller block) of a data file; the harness
// writes the file header, and a template that reads is copied.

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "engine/collision/shapes/eSphereShape.h"
#include "engine/model/eDynamicMesh.h"
#include "engine/model/eDynamicModelTemplate.h"
#include "engine/physics/controllers/eBipedController.h"
#include "engine/physics/controllers/eBipedControllerTemplate.h"
#include "fuzz/FuzzBlocks.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzModels.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/entity/controllers/gcPCBipedController.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "net/gcNetGame.h"

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition, int line = __builtin_LINE())
{
    if (!condition) {
        std::fprintf(stderr, "check failed at line %d\n", line);
        std::abort();
    }
}

// A walker made once: an entity of a player biped whose model has a standing sphere and a biped.
gcEntity* Walker()
{
    static gcEntity* entity = nullptr;
    if (entity != nullptr) {
        return entity;
    }
    static cDynamicMemPool walkerPool("BipedMovementWalker", 0x40000, 0);
    eDynamicModel::InstallColliderAccess();
    auto* model = FuzzSphereModel(0x0B1D, "Stand");
    auto* physics = new eBipedControllerTemplate(model);
    physics->m_configs.SetSize(1);
    auto* config = new eBipedControllerConfig(physics);
    config->m_name.SetText("Stand");
    physics->m_configs[0] = config;
    physics->m_nCollisionMask = 3;
    model->m_physicsControllerTemplates.SetSize(1);
    model->m_physicsControllerTemplates[0] = physics;
    model->Reset(&walkerPool, false);

    auto* tmpl = new gcEntityTemplate(nullptr);
    tmpl->SetGUID(cGUID(0x0B1D, 3));
    Check(cManager::Add(tmpl));
    tmpl->m_geomTemplate = cHandleT<eGeomTemplate>(model);
    tmpl->m_controllerTemplates.SetSize(1);
    tmpl->m_controllerTemplates[0] = new gcPCBipedControllerTemplate(tmpl);
    entity = new (&walkerPool) gcEntity(nullptr);
    entity->SetTemplate(tmpl);
    entity->Reset(&walkerPool, false);
    Check(entity->GetModel().SetPhysicsController(eBipedController::Type()));
    return entity;
}

gcPCBipedController* Controller(gcEntity* entity)
{
    return static_cast<gcPCBipedController*>(entity->GetController(0));
}

void ReadStream(const uint8_t* data, size_t size, bool force)
{
    gcEntity* entity = Walker();
    gcPCBipedController* controller = Controller(entity);
    gcEntityControllerCommonState* common = entity->GetCommonControllerState();
    Check(controller != nullptr && common != nullptr);
    auto* biped = static_cast<eBipedController*>(entity->GetModel().GetCurrentPhysicsController());
    Check(biped != nullptr);

    // Every input starts from the same walker.
    entity->SnapTo(mOCS::Identity(), true);
    common->m_nCorrectionCountdown = 0;
    common->m_fRootMotionScaleTarget = 1.0f;
    common->m_fTravelHeading = 0.0f;
    common->m_fTravelPitch = 0.0f;
    biped->EnableWallWalk(false);
    mVec3 zero(0.0f, 0.0f, 0.0f);
    zero.w = 0.0f;
    biped->ChangeShape(0, zero);
    biped->SetCollisionMask(3);

    // The walker belongs to another machine, so that received errors are closed by its moves.
    gcNetGame::s_nFlags = gcNetGame::kFlagActive;
    entity->SetNetClientId(gcNetGame::s_nServerClientId + 1);
    Check(!entity->IsLocallyControlled());
    cInStream in(data, static_cast<int>(size));
    controller->ReadMovement(in, force);
    Check(common->m_nCorrectionCountdown >= 0 && common->m_nCorrectionCountdown <= 3);
    for (int i = 0; i < 3; ++i) {
        mOCS frame;
        controller->UpdateLocalToWorld(10, &frame, &controller->m_hpr);
        Check(std::isfinite(frame.origin.x) && std::isfinite(frame.origin.y) && std::isfinite(frame.origin.z));
        entity->GetModel().ApplyLocalToWorld(frame);
    }
    Check(common->m_nCorrectionCountdown == 0);

    unsigned char buffer[64] = {};
    cOutStream out(buffer, sizeof(buffer));
    const mVec3 at = entity->GetLocalToWorld().origin;
    controller->WriteMovement(out, true);
    Check(!out.HasOverflowed());
    cInStream back(buffer, sizeof(buffer));
    controller->ReadMovement(back, true);
    const mVec3 now = entity->GetLocalToWorld().origin;
    // The stream rounds in single precision: from 2^23 steps up, a half step may round up a whole one, and the
    // last steps below a field's top then reach its top, which wraps to its bottom, as on every peer.
    const float top = 8192.0f - 1.0f / 1024.0f;
    for (const float a : {at.x, at.y, at.z}) {
        if (a >= top) {
            gcNetGame::s_nFlags = 0;
            return;
        }
    }
    for (float d : {now.x - at.x, now.y - at.y, now.z - at.z}) {
        Check(std::fabs(d) <= 1.0f / 2048.0f);
    }
    gcNetGame::s_nFlags = 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzDisc disc("bipedmovement");
    static cDynamicMemPool pool("BipedMovementFuzz", 0x100000, 0);
    static const bool walker = Walker() != nullptr;
    Check(walker);
    const FuzzInput scope;
    if (size < 1) {
        return 0;
    }
    const uint8_t mode = data[0];
    if ((mode & 0x80) != 0) {
        ReadStream(data + 1, size - 1, (mode & 1) != 0);
        return 0;
    }
    if (!FuzzWriteDataFile(disc, "/Entities/fuzz.et", data + 1, size - 1)) {
        return 0;
    }
    FuzzReadBlocks("/Entities/fuzz.et", mode, 2, pool, [&](int kind, cFile& file) {
        if (kind == 0) {
            // A template element as the entity template holds it: its type id, then its blocks.
            int32_t id = 0;
            if (!file.Read(id)) {
                return;
            }
            auto* tmpl = new (&pool) gcPCBipedControllerTemplate(nullptr);
            if (tmpl != nullptr && tmpl->Read(file, &pool)) {
                auto* copy = static_cast<gcPCBipedControllerTemplate*>(tmpl->Copy(&pool, nullptr));
                if (copy != nullptr) {
                    Check(copy->m_bOwnOrientation == tmpl->m_bOwnOrientation);
                    Check(copy->QueriesTriggers());
                }
                delete copy;
            }
            delete tmpl;
        } else {
            auto* controller = new (&pool) gcPCBipedController(nullptr);
            if (controller != nullptr) {
                (void)controller->Read(file, &pool);
            }
            delete controller;
        }
    });
    return 0;
}
