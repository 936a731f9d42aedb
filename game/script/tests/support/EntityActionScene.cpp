/*
 * Builds a small game world in memory for actions to run in. The constructor resets the globals,
 * then makes the game, the map with its two regions and the two templates, in that order, because
 * each step uses the one before. Place and AddPoint put objects into groups found by type, while
 * meshes and models are kept in m_objects. Spawned entities are found through the global entity
 * ring, which FreeDynamic, CountDynamic and the destructor walk. A Run puts an event on the event
 * stack for as long as it lives, and the destructor takes everything down from the users to the
 * used.
 */
#include "game/script/tests/support/EntityActionScene.h"

#include "core/objects/cGroup.h"
#include "core/objects/cManager.h"
#include "engine/collision/shapes/eSphereShape.h"
#include "engine/model/eDynamicMesh.h"
#include "engine/model/eDynamicModelTemplate.h"
#include "engine/physics/controllers/eRigidBodyController.h"
#include "engine/world/navigation/ePoint.h"
#include "game/core/gcGame.h"
#include "game/core/gcMap.h"
#include "game/core/gcRegion.h"
#include "game/entity/controllers/gcRigidBodyController.h"
#include "game/entity/controllers/gcStationaryController.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/core/gcStateMessages.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/script/definitions/gcEnumeration.h"
#include "net/gcNetGame.h"

namespace {

// The regions take the next high word, 0xAC7101, with their slot as the low word. The words
// 0xAC7102 to 0xAC7104 belong to entities, points and templates, so a new kind of object needs a
// word outside these.
constexpr unsigned int kGuidHigh = 0xAC7100;
// Objects the scene keeps by handle only. Their keys (the exclusive or of the GUID's halves) stay clear of the
// placed entities', templates' and points', which queued messages and peers name by key.
constexpr unsigned int kKeptGuidHigh = 0xAC7000;
// Room for a few hundred dynamic instances of the scene's templates, each in a block of its own.
constexpr unsigned int kInstanceBlockSize = 0x4000;
// 0x800000 / 0x4000 = 512 blocks at the very most, so raising the block size lowers the number of
// instances that fit.
constexpr unsigned int kInstancePoolSize = 0x800000;

} // namespace

// The GUID is set before the manager gets the object, and the place in m_objects records the order
// of making, which the destructor runs backwards. An object handed in here belongs to the scene
// and must not be deleted elsewhere.
void EntityActionScene::KeepObject(cObject* object)
{
    object->SetGUID(cGUID(kKeptGuidHigh, m_nextGuid++));
    cManager::Add(object);
    object->AddFlags(cObject::kFlagLoaded);
    m_objects.push_back(object);
}

EntityActionScene::EntityActionScene(unsigned int poolSize)
    : m_pool("ActionScene", poolSize, 0), m_mapPool("ActionSceneMap", 0x100000, 0),
      m_regionPool("ActionSceneRegions", 0x100000, 0), m_instancePool("Dynamic Instances", kInstancePoolSize, 0)
{
    // Whatever ran earlier in the same process may have left these globals changed, so each scene
    // starts by setting them itself.
    gcEntity::s_nActiveEntities = 0;
    gcNetGame::s_nFlags = 0;
    gcNetGame::s_nServerClientId = 0;
    gcEvent::s_nEnableEvents = 1;
    eDynamicModel::InstallColliderAccess();

    m_pGame = new gcGame(nullptr);
    gcGame::s_pGame = m_pGame;
    m_pGame->m_pDynamicInstancesPool = &m_instancePool;
    // Not passed to Keep, since it needs the fixed GUID of the state messages. It is therefore
    // missing from m_objects, and the destructor removes and deletes it by itself.
    m_pSystemMessages = new (&m_pool) gcEnumeration(nullptr);
    m_pSystemMessages->SetGUID(cGUID(gcStateMessages::kGuidHigh, gcStateMessages::kGuidLow));
    cManager::Add(m_pSystemMessages);
    m_pSystemMessages->AddFlags(cObject::kFlagLoaded);
    m_pSystemMessages->nFlags = gcEnumeration::kFlagIndexed;
    m_pSystemMessages->nCount = 64;
    m_pGame->SetReference(gcGame::kRefSystemMessages, m_pSystemMessages);

    m_pMap = new (&m_mapPool) gcMap(nullptr);
    m_pMap->SetWorld(&m_world);
    for (int slot = 0; slot < 2; ++slot) {
        m_pRegions[slot] = static_cast<gcRegion*>(gcRegion::New(&m_regionPool, m_pMap));
        m_pRegions[slot]->SetGUID(cGUID(kGuidHigh + 1, static_cast<unsigned int>(slot)));
        m_pRegions[slot]->SetWorld(&m_world);
        m_pMap->SetRegion(slot, m_pRegions[slot]);
    }
    // The prop must come first: m_nextTemplate starts at 1, so the prop gets low word 1 and the
    // body 2, as the header promises. Both need the map, whose group MakeTemplate adds them to.
    m_pProp = MakeTemplate("Prop", false);
    m_pBody = MakeTemplate("Body", true);
}

EntityActionScene::~EntityActionScene()
{
    // Spawned instances go first, while their templates, the map and the instance pool are all
    // still there.
    FreeDynamic();
    // Every entity off before any goes, so that none is left in the active-entity table.
    for (gcEntity* e = gcEntity::s_pFirstEntity; e != nullptr;) {
        e->Activate(false);
        // The entities form a ring, so a next entity equal to the first one ends the walk. With a
        // single entity the next is the entity itself and the loop stops after one pass.
        e = e->GetNextEntity() != gcEntity::s_pFirstEntity ? e->GetNextEntity() : nullptr;
    }
    for (int slot = 0; slot < 2; ++slot) {
        // The slot is emptied before its region is deleted, so the map holds no pointer to a
        // deleted region when its own turn comes.
        m_pMap->SetRegion(slot, nullptr);
        delete m_pRegions[slot];
        m_pRegions[slot] = nullptr;
    }
    delete m_pMap;
    m_pMap = nullptr;
    // The map and the templates in its group are gone by now, so the models they named can go too.
    // Newest first means that a model is deleted before its mesh, because MakeTemplate keeps the
    // mesh first.
    for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) {
        cManager::Remove(*it);
        delete *it;
    }
    cManager::Remove(m_pSystemMessages);
    delete m_pSystemMessages;
    delete m_pGame;
    gcGame::s_pGame = nullptr;
    gcEntity::s_nActiveEntities = 0;
    gcNetGame::s_nFlags = 0;
    gcNetGame::s_nServerClientId = 0;
    gcEvent::s_nEnableEvents = 1;
}

// Builds from the inside out: mesh, then model, then entity template, each naming the one before
// by handle. Every call makes a fresh mesh and model, so changing one template's model leaves the
// others as they are.
gcEntityTemplate* EntityActionScene::MakeTemplate(const char* name, bool rigidBody)
{
    // The mesh: a ball at the root, and for the prop its muzzle and hand nodes.
    auto* mesh = Keep(new (&m_pool) eDynamicMesh(nullptr));
    mesh->m_fRadius = 2.0f;
    struct Node
    {
        const char* name;
        float y;
        float z;
    };
    const Node props[] = {{kRootNode, 0.0f, 0.0f}, {kMuzzleNode, 1.0f, 1.0f}, {kHandNode, 0.0f, 2.0f}};
    // The body uses only the first entry of the table, the root.
    const int nodes = rigidBody ? 1 : 3;
    mesh->m_nodes.SetSize(nodes, eDynamicMeshNode{});
    for (int i = 0; i < nodes; ++i) {
        eDynamicMeshNode& node = mesh->m_nodes[i];
        // Node 0 is the root and has no parent (-1); the others hang directly from it, so their
        // local origins are also their places in the root's space. The muzzle, for example, sits
        // at (0, 1, 1).
        node.m_nParent = i == 0 ? -1 : 0;
        node.m_localFrame = mOCS::Identity();
        node.m_localFrame.origin.Set(0.0f, props[i].y, props[i].z);
        node.m_name.SetText(props[i].name);
    }
    mesh->m_collisionShapes.SetSize(1);
    auto* ball = new (&m_pool) eSphereShape(mesh);
    ball->m_name.SetText("Ball");
    ball->SetRadius(kBallRadius);
    ball->m_localFrame = mOCS::Identity();
    mesh->m_collisionShapes[0] = ball;

    auto* model = Keep(new (&m_pool) eDynamicModelTemplate(nullptr));
    model->m_mesh = cHandleT<eDynamicMesh>(mesh);
    if (rigidBody) {
        auto* physics = new (&m_pool) eRigidBodyControllerTemplate(model);
        physics->m_configs.SetSize(1);
        auto* config = new (&m_pool) eRigidBodyControllerConfig(physics);
        config->m_name.SetText("Ball");
        config->m_fMass = 2.0f;
        // Must stay the reciprocal of the mass: 1 / 2.0 = 0.5.
        config->m_fInvMass = 0.5f;
        physics->m_configs[0] = config;
        physics->m_nCollisionMask = 1;
        model->m_physicsControllerTemplates.SetSize(1);
        model->m_physicsControllerTemplates[0] = physics;
    }
    model->Reset(&m_pool, false);

    // In the map's group, where references in actions read into the map's pools find it.
    auto* tmpl = new (&m_pool) gcEntityTemplate(nullptr);
    cGroup* group = m_pMap->FindGroup(gcEntityTemplate::Type());
    // The number is taken only when both the template and the group exist, as the test stops at
    // the first failure. On failure the mesh and model stay in m_objects until the scene ends.
    if (tmpl == nullptr || group == nullptr ||
        !group->AddObject(tmpl, cGUID(kTemplateGuid, m_nextTemplate++), false, false)) {
        delete tmpl;
        return nullptr;
    }
    tmpl->AddFlags(cObject::kFlagLoaded);
    tmpl->SetName(name);
    tmpl->m_geomTemplate = cHandleT<eGeomTemplate>(model);
    tmpl->m_nInstanceBlockSize = kInstanceBlockSize;
    if (rigidBody) {
        tmpl->m_controllerTemplates.SetSize(1);
        tmpl->m_controllerTemplates[0] = new (&m_pool) gcRigidBodyControllerTemplate(tmpl);
    } else {
        tmpl->m_controllerTemplates.SetSize(kPropControllers);
        for (int i = 0; i < kPropControllers; ++i) {
            tmpl->m_controllerTemplates[i] = new (&m_pool) gcStationaryControllerTemplate(tmpl);
        }
        tmpl->m_nDefaultPrimaryController = kPropDefaultPrimary;
        tmpl->m_attachNode.SetText(kHandNode);
    }
    return tmpl;
}

// Gives null without making anything when the factory is null or has no group for entities.
// Otherwise the entity joins that group, so it is released with the map or region it was placed
// in.
gcEntity* EntityActionScene::Place(cFactory* factory, gcEntityTemplate* tmpl, const mOCS& frame,
                                   unsigned int categories, bool active)
{
    cGroup* group = factory != nullptr ? factory->FindGroup(gcEntity::Type()) : nullptr;
    if (group == nullptr) {
        return nullptr;
    }
    auto* e = new (&m_pool) gcEntity(nullptr);
    if (e == nullptr || !group->AddObject(e, cGUID(kEntityGuid, m_nextEntity++), false, false)) {
        delete e;
        return nullptr;
    }
    e->AddFlags(cObject::kFlagLoaded);
    e->SetTemplate(tmpl);
    e->SetDataWord(categories);
    // The template and the category word are in place before the reset, and the frame is applied
    // after it. The entity enters the world only once its model stands where it should.
    e->Reset(&m_pool, false);
    e->GetModel().ApplyLocalToWorld(frame);
    // Node frames follow, as a frame's model update leaves them.
    e->GetModel().Update(0);
    e->AddToWorld(&m_world);
    if (active) {
        e->Activate(true);
    }
    return e;
}

ePoint* EntityActionScene::AddPoint(const mOCS& frame)
{
    cGroup* group = m_pMap->FindGroup(ePoint::Type());
    auto* point = new (&m_pool) ePoint(nullptr);
    if (point == nullptr || group == nullptr ||
        !group->AddObject(point, cGUID(kPointGuid, m_nextPoint++), false, false)) {
        delete point;
        return nullptr;
    }
    point->AddFlags(cObject::kFlagLoaded);
    point->m_frame = frame;
    return point;
}

// Gathers the entities first and frees them in a second loop, because freeing one while walking
// would pull the ring away from under the walk.
int EntityActionScene::FreeDynamic()
{
    std::vector<gcEntity*> dynamic;
    for (gcEntity* e = gcEntity::s_pFirstEntity; e != nullptr;) {
        if ((e->GetFlags() & gcEntity::kFlagDynamic) != 0) {
            dynamic.push_back(e);
        }
        e = e->GetNextEntity() != gcEntity::s_pFirstEntity ? e->GetNextEntity() : nullptr;
    }
    for (gcEntity* e : dynamic) {
        gcEntityTemplate::FreeDynamicInstance(e);
    }
    return static_cast<int>(dynamic.size());
}

int EntityActionScene::CountDynamic()
{
    int count = 0;
    for (gcEntity* e = gcEntity::s_pFirstEntity; e != nullptr;) {
        count += (e->GetFlags() & gcEntity::kFlagDynamic) != 0 ? 1 : 0;
        e = e->GetNextEntity() != gcEntity::s_pFirstEntity ? e->GetNextEntity() : nullptr;
    }
    return count;
}

// The origin is set last and directly, so the heading turns the axes but never the position: At(1,
// 2, 0, 90) still lies at (1, 2, 0).
mOCS EntityActionScene::At(float x, float y, float z, float heading)
{
    mOCS frame = mOCS::Identity();
    frame.SetH(heading);
    frame.origin.Set(x, y, z);
    return frame;
}

// Copies the transform into the Run, so the caller's may go away at once. The stack item,
// parameters and data live inside this object too, and the event stack points at them, which is
// why a Run can't be copied.
EntityActionScene::Run::Run(const mOCS* transform)
{
    if (transform != nullptr) {
        frame = *transform;
        params.pTransform = &frame;
    }
    item.pPrev = gcEvent::gcStack::s_pCurStackItem;
    item.pParams = &params;
    item.pStackData = &data;
    gcEvent::gcStack::s_pCurStackItem = &item;
}

// Puts back the item that was current at the start. Nested Runs must therefore end in reverse
// order, as they do when each is a local variable in its own scope.
EntityActionScene::Run::~Run()
{
    gcEvent::gcStack::s_pCurStackItem = item.pPrev;
}
