// Reads arbitrary bytes as the record of a spawn, activation, appearance, look-at, curve-target, decal, ray-cast,
// move, path, navigation-query, cylinder-ball, attach, attached-entity loop, entity loop, physics-setting or entity
// sound statement and runs it on a map with entities and points: the record is
// read into a fresh action, evaluated, copied, the copy evaluated and visited, and both are deleted; what the spawns
// made is freed and the placed entities are put back, so that every input starts from the same map. The first byte
// chooses the class (in the order of kClasses, modulo their number). The second is the mode: bit 1 an event transform,
// bit 2 a network game (in which the fifth placed entity belongs to another client), bits 3 to 5 the event's initiator
// (0 none, 1 to 7 the placed entities in the order below). The dressed entity is always the event's first participant.
// The rest is the record from the class's own block on (the harness writes the file header).
//
// The map (GUIDs as the seeds name them): templates 0xAC7104:1 (a prop with the nodes "Root", "Muzzle" and
// "Hand"), :2 (a rigid body) and :0x100 (the dressed template); entities 0xAC7102:1 (a prop, categories 0x1),
// :2 (an inactive prop, 0x2) and :3 (the body, 0x3) in the map, :4 (a prop, 0x4) and :5 (a prop of client 2,
// 0x1) in region 0, :6 (a prop, 0x6) in region 1, :7 (the dressed entity: a model of the nodes "Root", "Head"
// and "Tip" with two skins, sub-geometries 0 a model, 1 a particle system, 2 a curve, 3 a bare particle
// system, and five look-at controllers of categories 0xAC7300:1 entries 0 and 1) in the map; points
// 0xAC7103:1 at (0, 10, 0) and :2 at (5, 5, 2) turned by 45 degrees; skins 0xAC7301:1 and :2; the decal
// material 0xAC7302:1.

#include "core/files/cFile.h"
#include "core/memory/cMemPool.h"
#include "engine/world/navigation/ePoint.h"
#include "fuzz/FuzzDisc.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzObjects.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/core/gcMap.h"
#include "game/core/gcRegion.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "engine/physics/ePhysics.h"
#include "engine/physics/controllers/ePhysicsController.h"
#include "game/script/actions/gcDoCylinderBallCollision.h"
#include "game/script/actions/gcDoDecalSpawn.h"
#include "game/script/actions/gcDoEntityActivate.h"
#include "game/script/actions/gcDoEntityAssignPath.h"
#include "game/script/actions/gcDoEntityAttach.h"
#include "game/script/actions/gcDoEntityFindAttached.h"
#include "game/script/actions/gcDoEntityForEach.h"
#include "game/script/actions/gcDoEntityApplyRigidBodyImpulse.h"
#include "game/script/actions/gcDoEntityBipedSetShape.h"
#include "game/script/actions/gcDoEntitySetAttractor.h"
#include "game/script/actions/gcDoEntitySetCollisionMask.h"
#include "game/script/actions/gcDoPhysicsOp.h"
#include "game/script/actions/gcDoEntityPlaySound.h"
#include "game/script/actions/gcDoEntityCastRay.h"
#include "game/script/actions/gcDoEntityMoveToPoint.h"
#include "game/script/actions/gcDoEntitySetGeomCurveTarget.h"
#include "game/script/actions/gcDoEntitySetLookAtTarget.h"
#include "game/script/actions/gcDoEntitySetOpacity.h"
#include "game/script/actions/gcDoEntitySetScale.h"
#include "game/script/actions/gcDoEntitySetSkin.h"
#include "game/script/actions/gcDoEntitySpawn.h"
#include "game/script/actions/gcDoEntitySubGeomOp.h"
#include "game/script/actions/gcDoQueryNavMesh.h"
#include "game/script/definitions/gcEnumeration.h"
#include "engine/render/material/eMaterial.h"
#include "engine/render/material/eSkin.h"
#include "engine/world/effects/eDecalSystem.h"
#include "game/script/tests/support/EntityActionAppearance.h"
#include "game/script/tests/support/EntityActionScene.h"
#include "net/gcNetGame.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void CheckAt(bool condition, int line)
{
    if (!condition) {
        std::fprintf(stderr, "EntityActionFuzz: check on line %d failed\n", line);
        std::abort();
    }
}
#define Check(condition) CheckAt((condition), __LINE__)

// A statement's creation function by the class byte, and whether it answers with a measure of its own rather
// than 1.0 or 0.0.
struct Class
{
    cNewFunc create;
    bool measures;
};
const Class kClasses[] = {
    {&gcDoEntitySpawn::New, false},
    {&gcDoEntityActivate::New, false},
    {&gcDoEntitySetSkin::New, false},
    {&gcDoEntitySetScale::New, false},
    {&gcDoEntitySetOpacity::New, false},
    {&gcDoEntitySubGeomOp::New, false},
    {&gcDoEntitySetLookAtTarget::New, false},
    {&gcDoEntitySetGeomCurveTarget::New, false},
    {&gcDoDecalSpawn::New, false},
    {&gcDoEntityCastRay::New, true},
    {&gcDoEntityMoveToPoint::New, false},
    {&gcDoEntityAssignPath::New, false},
    {&gcDoQueryNavMesh::New, true},
    {&gcDoCylinderBallCollision::New, true},
    {&gcDoEntityAttach::New, false},
    {&gcDoEntityFindAttached::New, false},
    // The loops answer what their bodies leave as the result.
    {&gcDoEntityForEachAttached::New, true},
    {&gcDoEntityForEach::New, true},
    {&gcDoEntitySetCollisionMask::New, false},
    {&gcDoEntityBipedSetShape::New, false},
    {&gcDoEntitySetAttractor::New, false},
    {&gcDoEntityApplyRigidBodyImpulse::New, false},
    {&gcDoPhysicsOp::New, false},
    {&gcDoEntityPlaySound::New, true},
};
constexpr int kNumClasses = static_cast<int>(sizeof(kClasses) / sizeof(kClasses[0]));

constexpr int kPlaced = 7;
constexpr int kDressed = 6;

struct Placed
{
    gcEntity* entity;
    bool active;
    mOCS frame;
    unsigned int mask;
};

unsigned int MaskOf(gcEntity* e)
{
    const ePhysicsController* physics = e->GetModel().GetCurrentPhysicsController();
    return physics != nullptr ? physics->GetCollisionMask() : 0;
}

// Whether no decal was laid since the ring was cleared: none live, the ring's start where clearing puts it and
// every list free. Only a laid decal (which takes a list and counts as live) writes the ring's records.
bool Untouched(const eDecalSystem& decals)
{
    if (decals.m_nLiveCount != 0 || decals.m_nFirst != 0 || decals.m_ring.GetSize() != eDecalSystem::kMaxDecals ||
        decals.m_lists.GetSize() != eDecalSystem::kMaxLists) {
        return false;
    }
    for (int i = 0; i < decals.m_lists.GetSize(); ++i) {
        const eDecalList& list = decals.m_lists[i];
        if (list.m_material != cHandleT<eMaterial>() || list.m_nCount != 0 || list.m_pHead != nullptr) {
            return false;
        }
    }
    return true;
}

// The map, made once: the scene, its placed entities and points, and the objects records may name.
struct Map
{
    Map()
    {
        const struct
        {
            cFactory* factory;
            gcEntityTemplate* tmpl;
            unsigned int categories;
            bool active;
            float x;
        } layout[kDressed] = {
            {scene.GetMap(), scene.GetPropTemplate(), 0x1, true, 0.0f},
            {scene.GetMap(), scene.GetPropTemplate(), 0x2, false, 2.0f},
            {scene.GetMap(), scene.GetBodyTemplate(), 0x3, true, 4.0f},
            {scene.GetRegion(0), scene.GetPropTemplate(), 0x4, true, 6.0f},
            {scene.GetRegion(0), scene.GetPropTemplate(), 0x1, true, 8.0f},
            {scene.GetRegion(1), scene.GetPropTemplate(), 0x6, true, 10.0f},
        };
        for (int i = 0; i < kDressed; ++i) {
            const auto& l = layout[i];
            gcEntity* e =
                scene.Place(l.factory, l.tmpl, EntityActionScene::At(l.x, 0.0f, 0.0f), l.categories, l.active);
            Check(e != nullptr);
            placed[i] = {e, l.active, EntityActionScene::At(l.x, 0.0f, 0.0f), MaskOf(e)};
            known.objects.push_back(e);
        }
        gcEntity* dressed = dress.Place(scene.GetMap(), EntityActionScene::At(12.0f, 0.0f, 0.0f));
        Check(dressed != nullptr);
        placed[kDressed] = {dressed, true, EntityActionScene::At(12.0f, 0.0f, 0.0f), MaskOf(dressed)};
        known.objects.push_back(dressed);
        placed[4].entity->SetNetClientId(2);
        known.objects.push_back(dress.GetTemplate());
        known.objects.push_back(dress.GetCategories());
        for (int i = 0; i < EntityActionAppearance::kNumSkins; ++i) {
            known.objects.push_back(dress.GetSkin(i));
        }
        known.objects.push_back(dress.GetDecalMaterial());
        known.objects.push_back(scene.GetPropTemplate());
        known.objects.push_back(scene.GetBodyTemplate());
        known.objects.push_back(scene.AddPoint(EntityActionScene::At(0.0f, 10.0f, 0.0f)));
        known.objects.push_back(scene.AddPoint(EntityActionScene::At(5.0f, 5.0f, 2.0f, 45.0f)));
        known.Use(pool);
    }

    // Puts the placed entities back as they were made: not destroyed, not fading, on or off, looking as they
    // did, where they stood, following no path (whose end event went with the action), attached to nothing and
    // attracted by nothing, with the collision masks they had; the map's decals gone, gravity as it was.
    void Restore()
    {
        for (const Placed& p : placed) {
            p.entity->Detach(false, true);
            if (ePhysicsController* physics = p.entity->GetModel().GetCurrentPhysicsController()) {
                physics->SetCollisionMask(p.mask);
            }
        }
        for (const Placed& p : placed) {
            p.entity->SetFlagsOnOff(0, gcEntity::kFlagDestroyed);
            p.entity->FadeIn(0, false);
            p.entity->Activate(p.active);
            EntityActionAppearance::Restore(p.entity);
            p.entity->SnapTo(p.frame, true);
            if (gcEntityControllerCommonState* state = p.entity->GetCommonControllerState()) {
                state->m_nFlags &= ~(gcEntityControllerCommonState::kFollowingPath |
                                     gcEntityControllerCommonState::kPathStartOnNavMesh);
                state->m_pathController = ePathController();
                state->m_pPathCompletionEvent = nullptr;
                state->m_queriedNavMeshPos = eNavMeshPos();
                state->m_attractor = cHandleT<gcEntity>();
                state->m_nAttractorNode = -1;
            }
        }
        // Clearing rewrites every record of the ring: only after a decal was laid.
        eDecalSystem* decals = scene.GetMap()->GetDecalSystem();
        if (!Untouched(*decals)) {
            decals->Reset(nullptr, false);
        }
        scene.GetMap()->m_gravity = gravity;
        ePhysics::SetGravity(gravityMagnitude);
    }

    EntityActionScene scene;
    EntityActionAppearance dress{scene};
    Placed placed[kPlaced] = {};
    FuzzKnownObjects known;
    cDynamicMemPool pool{"EntityActionFuzz", 0x80000, 0};
    mVec3 gravity = scene.GetMap()->m_gravity;
    float gravityMagnitude = ePhysics::GetGravity();
};

void Run(Map& map, const char* path, uint8_t cls, uint8_t mode)
{
    const unsigned int usedBefore = map.pool.GetAllocator()->GetUsedSize();
    const unsigned int sceneBefore = map.scene.GetPool().GetAllocator()->GetUsedSize();
    const Class& chosen = kClasses[cls % kNumClasses];
    auto* action = static_cast<gcAction*>(chosen.create(&map.pool, nullptr));
    Check(action != nullptr);
    cFile file;
    Check(file.Open(path));
    action->Read(file, &map.pool);
    Check(file.GetCurrentPos() <= file.GetSize());
    file.Close(false);

    const int initiator = (mode >> 3) & 7;
    EntityActionScene::Run run((mode & 2) != 0 ? &map.placed[0].entity->GetLocalToWorld() : nullptr);
    run.params.pObject[0] = initiator >= 1 && initiator <= kPlaced ? map.placed[initiator - 1].entity : nullptr;
    run.params.pObject[1] = map.placed[kDressed].entity;
    gcNetGame::s_nFlags = (mode & 4) != 0 ? gcNetGame::kFlagActive : 0;
    const float result = action->Evaluate();
    Check(chosen.measures || result == 0.0f || result == 1.0f);

    cBase* copy = action->Copy(&map.pool, nullptr);
    Check(copy != nullptr && copy->GetType() == action->GetType());
    static_cast<gcAction*>(copy)->Evaluate();
    int visited = 0;
    copy->VisitReferences(
        0, nullptr, [](cBase*, cBase*, void* context) { ++*static_cast<int*>(context); }, &visited, 0);
    Check(visited > 0);
    delete copy;
    delete action;
    gcNetGame::s_nFlags = 0;
    Check(FuzzPoolUseIsBack(map.pool.GetAllocator()->GetUsedSize(), usedBefore));

    map.scene.FreeDynamic();
    Check(EntityActionScene::CountDynamic() == 0);
    Check(map.scene.GetInstancePool().GetAllocator()->GetUsedSize() == 0);
    map.Restore();
    // Resetting a placed entity rebuilds it in place: the scene's pool holds what it held.
    Check(FuzzPoolUseIsBack(map.scene.GetPool().GetAllocator()->GetUsedSize(), sceneBefore));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzDisc disc("entityaction");
    static Map map;
    const FuzzInput scope;
    if (size < 2 || size > 0x10000) {
        return 0;
    }
    if (!disc.WriteDataFile("/Scripts/action.dat", nullptr, 0, data + 2, size - 2)) {
        return 0;
    }
    Run(map, "/Scripts/action.dat", data[0], data[1]);
    return 0;
}
