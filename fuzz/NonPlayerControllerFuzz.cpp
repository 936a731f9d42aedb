// Reads arbitrary bytes as the simple, stationary, non-player biped and flying controllers' records. A
// first byte with bit 7 set makes the rest a flying movement record (bit 0: the force flag) read by a
// non-player flyer: the flyer must stand exactly where a record it writes afterwards reads back, and
// a move after it must keep its frame finite. Otherwise the first byte chooses the reader of each of
// up to three blocks in a row of a data file (a template element of one of the four concrete kinds,
// or a controller block of one of them); the harness writes the file header, and a template that
// reads is copied.

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "engine/collision/shapes/eSphereShape.h"
#include "engine/model/eDynamicMesh.h"
#include "engine/model/eDynamicModelTemplate.h"
#include "fuzz/FuzzBlocks.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzModels.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/entity/controllers/gcNPCBipedController.h"
#include "game/entity/controllers/gcNPCFlyingController.h"
#include "game/entity/controllers/gcSimpleController.h"
#include "game/entity/controllers/gcStationaryController.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "net/gcNetGame.h"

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

// A flyer made once: an entity of a non-player flyer whose model has a sphere and no physics.
gcEntity* Flyer()
{
    static gcEntity* entity = nullptr;
    if (entity != nullptr) {
        return entity;
    }
    static cDynamicMemPool flyerPool("NonPlayerFlyer", 0x40000, 0);
    eDynamicModel::InstallColliderAccess();
    auto* model = FuzzSphereModel(0x0F1E, "Body");
    model->Reset(&flyerPool, false);

    auto* tmpl = new gcEntityTemplate(nullptr);
    tmpl->SetGUID(cGUID(0x0F1E, 3));
    Check(cManager::Add(tmpl));
    tmpl->m_geomTemplate = cHandleT<eGeomTemplate>(model);
    tmpl->m_controllerTemplates.SetSize(1);
    tmpl->m_controllerTemplates[0] = new gcNPCFlyingControllerTemplate(tmpl);
    entity = new (&flyerPool) gcEntity(nullptr);
    entity->SetTemplate(tmpl);
    entity->Reset(&flyerPool, false);
    return entity;
}

void ReadStream(const uint8_t* data, size_t size, bool force)
{
    gcEntity* entity = Flyer();
    auto* controller = static_cast<gcNPCFlyingController*>(entity->GetController(0));
    gcEntityControllerCommonState* common = entity->GetCommonControllerState();
    Check(controller != nullptr && common != nullptr);

    // Every input starts from the same flyer, owned by another machine.
    entity->SnapTo(mOCS::Identity(), true);
    common->m_fRootMotionScaleTarget = 1.0f;
    common->m_fTravelHeading = 0.0f;
    common->m_fTravelPitch = 0.0f;
    gcNetGame::s_nFlags = gcNetGame::kFlagActive;
    entity->SetNetClientId(gcNetGame::s_nServerClientId + 1);
    Check(!entity->IsLocallyControlled());

    cInStream in(data, static_cast<int>(size));
    controller->ReadMovement(in, force);
    const mVec3 at = entity->GetLocalToWorld().origin;
    Check(Finite(at));
    Check(std::isfinite(common->m_fRootMotionScaleTarget));
    for (const float a : common->m_targetOrientation) {
        Check(std::isfinite(a));
    }

    // What the flyer writes reads back onto where it stands: no smoothing, whatever the gap.
    unsigned char buffer[64] = {};
    cOutStream out(buffer, sizeof(buffer));
    controller->WriteMovement(out, true);
    Check(!out.HasOverflowed());
    entity->SnapTo(mOCS::Identity(), true);
    cInStream back(buffer, sizeof(buffer));
    controller->ReadMovement(back, true);
    Check(!back.IsOverrun());
    const mVec3 now = entity->GetLocalToWorld().origin;
    // The stream rounds in single precision: from 2^23 steps up a half step may round a whole one,
    // and the last steps below a field's top then reach its top, which wraps to its bottom, as on
    // every peer. Below that the flyer stands exactly where it was.
    const float top = 8192.0f - 1.0f / 1024.0f;
    const float d[3] = {now.x - at.x, now.y - at.y, now.z - at.z};
    const float a[3] = {at.x, at.y, at.z};
    for (int i = 0; i < 3; ++i) {
        if (a[i] >= top) {
            continue;
        }
        Check(std::fabs(a[i]) >= 4096.0f ? std::fabs(d[i]) <= 1.0f / 2048.0f : d[i] == 0.0f);
    }

    controller->m_fRootMotionScale = common->m_fRootMotionScaleTarget;
    controller->Move(10);
    Check(Finite(entity->GetLocalToWorld().origin));
    gcNetGame::s_nFlags = 0;
}

// Reads a template element of T (its type id first), copying it when it reads.
template <class T> void ReadTemplate(cMemPool& pool, cFile& file)
{
    int32_t id = 0;
    if (!file.Read(id)) {
        return;
    }
    auto* tmpl = new (&pool) T(nullptr);
    if (tmpl != nullptr && tmpl->Read(file, &pool)) {
        auto* copy = static_cast<T*>(tmpl->Copy(&pool, nullptr));
        if (copy != nullptr) {
            Check(copy->QueriesTriggers() == tmpl->QueriesTriggers());
            Check(copy->GetInstanceType() == tmpl->GetInstanceType());
        }
        delete copy;
    }
    delete tmpl;
}

template <class T> void ReadController(cMemPool& pool, cFile& file)
{
    auto* controller = new (&pool) T(nullptr);
    if (controller != nullptr) {
        (void)controller->Read(file, &pool);
    }
    delete controller;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzDisc disc("nonplayer");
    static cDynamicMemPool pool("NonPlayerFuzz", 0x100000, 0);
    static const bool flyer = Flyer() != nullptr;
    Check(flyer);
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
    FuzzReadBlocks("/Entities/fuzz.et", mode, 8, pool, [&](int kind, cFile& file) {
        switch (kind) {
        case 0:
            ReadTemplate<gcSimpleControllerTemplate>(pool, file);
            break;
        case 1:
            ReadTemplate<gcStationaryControllerTemplate>(pool, file);
            break;
        case 2:
            ReadTemplate<gcNPCBipedControllerTemplate>(pool, file);
            break;
        case 3:
            ReadTemplate<gcNPCFlyingControllerTemplate>(pool, file);
            break;
        case 4:
            ReadController<gcSimpleController>(pool, file);
            break;
        case 5:
            ReadController<gcStationaryController>(pool, file);
            break;
        case 6:
            ReadController<gcNPCBipedController>(pool, file);
            break;
        default:
            ReadController<gcNPCFlyingController>(pool, file);
            break;
        }
    });
    return 0;
}
