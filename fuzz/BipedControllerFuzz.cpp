// Reads arbitrary bytes as walking-character blocks: a biped configuration inside a biped template (an old
// block's mask may move into it), a biped template, and a biped controller block. The first byte chooses the
// reader of each of up to three blocks in a row; the harness writes the file header. A template that reads, or the
// template around a configuration that reads, becomes a character model's physics controller template: the
// character is placed above a generated bumpy floor and walks, falls and changes shape for a few frames. Every
// inverse mass must come out finite. Everything read or made is freed again.

#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "engine/collision/shapes/eBoxShape.h"
#include "engine/collision/shapes/eCapsuleShape.h"
#include "engine/collision/shapes/eHeightmapShape.h"
#include "engine/collision/shapes/eMultiSphereShape.h"
#include "engine/collision/shapes/eSphereShape.h"
#include "engine/collision/surface/eSurface.h"
#include "engine/model/eDynamicMesh.h"
#include "engine/model/eDynamicModel.h"
#include "engine/model/eDynamicModelTemplate.h"
#include "engine/physics/controllers/eBipedController.h"
#include "engine/physics/controllers/eBipedControllerTemplate.h"
#include "engine/physics/ePhysics.h"
#include "engine/world/scene/eWorld.h"
#include "engine/world/static/eHeightmap.h"
#include "engine/world/static/eHeightmapTemplate.h"
#include "fuzz/FuzzBlocks.h"
#include "fuzz/FuzzInput.h"
#include "tools/testsupport/HeightmapFill.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// The game's surfaces derive from the abstract engine surface; this one adds nothing.
class fSurface : public eSurface
{
    SNOW_TYPE(fSurface)
public:
    explicit fSurface(cBase* owner) : eSurface(owner) {}
    void AssignCopy(const cBase*) override {}
};

SNOW_DEFINE_TYPE(fSurface, eSurface, 740)

void Check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

const cTimeValue kFrame(10); // 1/60 s

// The floor's height at a grid point: gentle bumps, a steep ridge along x = 4 and a wall-like step at y = 8.
float FloorHeight(float x, float y)
{
    float h = 0.3f * std::sin(0.7f * x) * std::cos(0.5f * y);
    if (x == 4.0f) {
        h += 1.5f;
    }
    if (y >= 8.0f) {
        h += 3.0f;
    }
    return h;
}

// Objects every input uses, made once outside the checked pool: the physics world, a geometry world holding a
// bumpy 8 x 8-tile heightmap floor (x and y from -16 to 16), and a character mesh whose colliders the
// configurations may name: a sphere "Stand", a multi-sphere "Crouch", a capsule "Lie" and a box "Crate" that
// cannot be swept.
struct Harness
{
    cDynamicMemPool kept{"BipedFuzzKept", 0x40000, 0};
    ePhysics* physics = nullptr;
    eWorld world;
    fSurface* surface = nullptr;
    eHeightmapTemplate* floorTemplate = nullptr;
    eHeightmap* floor = nullptr;
    eDynamicMesh* mesh = nullptr;

    Harness()
    {
        for (const cType* type : {fSurface::Type(), eBipedController::Type(), eBipedControllerTemplate::Type(),
                                  eBipedControllerConfig::Type()}) {
            Check(type != nullptr);
        }
        physics = new (&kept) ePhysics();
        Check(physics != nullptr);
        ePhysics::s_pPhysics = physics;
        eDynamicModel::InstallColliderAccess();

        surface = new (&kept) fSurface(nullptr);
        Check(cManager::Add(surface));
        surface->m_nCollisionMask = 1;
        MakeFloor();
        MakeMesh();
    }

    void MakeFloor()
    {
        constexpr int n = 8;
        floorTemplate = new (&kept) eHeightmapTemplate(nullptr);
        Check(cManager::Add(floorTemplate));
        floorTemplate->m_nTilesPerRow = n;
        floorTemplate->m_fSpacing = 1.0f;
        Check(floorTemplate->m_tiles.SetSize(n * n, eHeightmapTile()));
        floorTemplate->m_pCollision = new (&kept) eHeightmapShape(floorTemplate);
        eHeightmapShape* shape = floorTemplate->m_pCollision;
        shape->m_template = floorTemplate->GetHandle();
        tHeightRange range;
        Check(FillHeightmapHeights(floorTemplate, shape, FloorHeight, &range, cHandle(surface)));
        const float lo = range.lo;
        const float hi = range.hi;
        floor = new (&kept) eHeightmap(nullptr);
        floor->m_pTemplate = floorTemplate;
        floor->m_localToWorld = mOCS::Identity();
        floor->m_fRadius = 30.0f + (hi - lo);
        floor->m_nGeomFlags |= eGeom::kGeomCollidable;
        floor->m_pWorld = &world;
        eGeom::AppendToList(world.m_pUnplacedGeom, floor);
    }

    void MakeMesh()
    {
        mesh = new (&kept) eDynamicMesh(nullptr);
        mesh->SetGUID(cGUID(0xB1Fu, 70));
        Check(cManager::Add(mesh));
        mesh->m_fRadius = 1.0f;
        Check(mesh->m_nodes.SetSize(1, eDynamicMeshNode{}));
        mesh->m_nodes[0].m_localFrame = mOCS::Identity();
        mesh->m_nodes[0].m_nParent = -1;
        Check(mesh->m_collisionShapes.SetSize(4));
        auto* stand = new (&kept) eSphereShape(mesh);
        stand->SetRadius(0.5f);
        auto* crouch = new (&kept) eMultiSphereShape(mesh);
        crouch->SetSize(0.3f, 0.2f);
        auto* lie = new (&kept) eCapsuleShape(mesh);
        lie->SetSize(0.25f, 0.5f);
        auto* crate = new (&kept) eBoxShape(mesh);
        crate->SetHalfExtents(mVec3(0.5f, 0.5f, 0.5f));
        eShape* shapes[] = {stand, crouch, lie, crate};
        const char* names[] = {"Stand", "Crouch", "Lie", "Crate"};
        for (int i = 0; i < 4; ++i) {
            shapes[i]->m_name.SetText(names[i]);
            shapes[i]->m_localFrame = mOCS::Identity();
            mesh->m_collisionShapes[i] = shapes[i];
        }
    }
};

// The current body placed at a point, as the model would place it.
void Place(eBipedController* controller, const mVec3& at)
{
    eBipedState* state = controller->GetCurrentState();
    if (state == nullptr) {
        return;
    }
    eRigidBodyState* body = state->m_pBody;
    body->m_localToWorld = mOCS::Identity();
    body->m_localToWorld.origin.Set(at.x, at.y, at.z);
    body->m_nFlags = static_cast<unsigned short>((body->m_nFlags | eRigidBodyState::kFlagPlaced) &
                                                 ~eRigidBodyState::kFlagPlacementPending);
    body->Update();
}

// Makes a character model of the template and walks it over the floor for a few frames. The template stays the
// caller's.
void Exercise(Harness& harness, cMemPool& pool, eBipedControllerTemplate* tmpl, std::uint8_t seed)
{
    tmpl->SetMesh(cHandleT<eDynamicMesh>(harness.mesh));
    auto* modelTemplate = new (&pool) eDynamicModelTemplate(nullptr);
    if (modelTemplate == nullptr) {
        return;
    }
    if (!modelTemplate->m_physicsControllerTemplates.SetSize(1)) {
        delete modelTemplate;
        return;
    }
    modelTemplate->m_mesh = cHandleT<eDynamicMesh>(harness.mesh);
    modelTemplate->m_physicsControllerTemplates[0] = tmpl;
    modelTemplate->Reset(&pool, false);
    auto* model = new (&pool) eDynamicModel(nullptr);
    if (model != nullptr) {
        model->m_pTemplate = modelTemplate;
        model->Reset(&pool, true);
        model->m_pWorld = &harness.world;
        if (model->SetPhysicsController(eBipedController::Type())) {
            auto* controller = dcast<eBipedController*>(model->GetCurrentPhysicsController());
            Check(controller != nullptr);
            float invMass = 0.0f;
            mVec3 invInertia;
            controller->GetInvMass(0, &invMass, &invInertia);
            Check(std::isfinite(invMass));
            // The seed picks where the character starts, where it heads and which shape it changes to.
            const float x = static_cast<float>(seed & 0x0F) - 8.0f;
            const float y = static_cast<float>((seed >> 4) & 0x07) - 2.0f;
            // Just above the floor, so that the frames touch it.
            Place(controller, mVec3(x, y, FloorHeight(x, y) + 0.55f));
            controller->m_desiredVelocity.Set((seed & 0x10) != 0 ? 6.0f : -3.0f, (seed & 0x20) != 0 ? 6.0f : 0.0f,
                                              0.0f);
            controller->m_desiredOrientation.SetH(static_cast<float>(seed) * 1.5f);
            controller->EnableWallWalk((seed & 0x80) != 0);
            for (int frame = 0; frame < 6; ++frame) {
                if (frame == 3) {
                    (void)controller->ChangeShape(seed % 5, mVec3(0.0f, 0.0f, 0.1f));
                }
                controller->Update(frame == 4 ? cTimeValue(0) : kFrame, 9.8f);
                mOCS out;
                controller->PostUpdate(&out, model);
                (void)controller->IsOnGround();
                (void)controller->IsFalling();
                (void)controller->IsSliding();
                Check(controller->m_savedContacts.m_nCount >= 0 &&
                      controller->m_savedContacts.m_nCount <= eSavedContactList::kMaxContacts);
            }
        }
        model->m_pWorld = nullptr;
        delete model;
    }
    // The template is the caller's to free.
    modelTemplate->m_physicsControllerTemplates[0] = nullptr;
    delete modelTemplate;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzDisc disc("biped");
    static cDynamicMemPool pool("BipedFuzz", 0x100000, 0);
    static Harness harness;
    const FuzzInput scope;
    if (size < 1) {
        return 0;
    }
    const uint8_t mode = data[0];
    const uint8_t seed = size > 1 ? data[size - 1] : 0;
    if (!FuzzWriteDataFile(disc, "/Physics/biped.dat", data + 1, size - 1)) {
        return 0;
    }
    FuzzReadBlocks("/Physics/biped.dat", mode, 3, pool, [&](int kind, cFile& file) {
        switch (kind) {
        case 0: {
            // A configuration inside a template that still has the default mask.
            auto* tmpl = new (&pool) eBipedControllerTemplate(nullptr);
            if (tmpl == nullptr || !tmpl->m_configs.SetSize(1)) {
                delete tmpl;
                break;
            }
            auto* config = new (&pool) eBipedControllerConfig(tmpl);
            tmpl->m_configs[0] = config;
            if (config != nullptr && config->Read(file, &pool)) {
                Exercise(harness, pool, tmpl, seed);
            }
            delete tmpl;
            break;
        }
        case 1: {
            auto* tmpl = new (&pool) eBipedControllerTemplate(nullptr);
            if (tmpl != nullptr && tmpl->Read(file, &pool)) {
                cBase* copy = tmpl->Copy(&pool, nullptr);
                auto* copied = dcast<eBipedControllerTemplate*>(copy);
                if (copied != nullptr) {
                    Check(copied->GetConfigCount() == tmpl->GetConfigCount());
                    Check(copied->m_nCollisionMask == tmpl->m_nCollisionMask);
                }
                delete copy;
                Exercise(harness, pool, tmpl, seed);
            }
            delete tmpl;
            break;
        }
        default: {
            auto* controller = new (&pool) eBipedController(nullptr);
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
