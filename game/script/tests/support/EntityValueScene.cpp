/*
 * Turns the action scene's prop template into one with something to read in every kind of entity
 * value. The constructor fills the template, makes the clips and the attack, and puts a room with
 * water into the scene's world; entities placed afterwards pick the equipment up. PlayAnimation,
 * SetAttacking and Restore then change the state of one entity at a time. The scene must outlive
 * this object, because the destructor still uses its world and walks its entities.
 */
#include "game/script/tests/support/EntityValueScene.h"

#include "core/objects/cManager.h"
#include "engine/model/eAnimation.h"
#include "engine/world/geometry/eBspTree.h"
#include "engine/world/scene/eFluidVolume.h"
#include "engine/world/scene/eRoom.h"
#include "engine/world/scene/eRoomSet.h"
#include "game/core/gcMap.h"
#include "game/entity/animation/gcEntityAnimationConfig.h"
#include "game/entity/attacks/gcEntityAttack.h"
#include "game/entity/controllers/gcEntityController.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/partial/gcPartialBodyController.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/definitions/gcNamedSet.h"
#include "game/script/tests/support/EntityActionScene.h"

namespace {

// One past the highest high word the action scene uses, so the clips' GUIDs can't meet those of
// its objects.
constexpr unsigned int kGuidHigh = 0xAC7105;

// Makes one value for each entry of key, from value(i). With Variable and three entries the set
// holds 10, 20 and 30.
gcFloatSet* MakeSet(cMemPool* pool, cBase* owner, const gcEnumeration* key, float (*value)(int))
{
    auto* set = new (pool) gcFloatSet(owner);
    set->hEnumeration = cHandleT<gcEnumeration>(key);
    const int n = key->GetSize();
    set->values.SetSize(n, 0.0f);
    for (int i = 0; i < n; ++i) {
        set->values[i] = value(i);
    }
    return set;
}

eAnimation* MakeClip(cMemPool* pool, unsigned int low, int length)
{
    auto* clip = new (pool) eAnimation(nullptr);
    clip->SetGUID(cGUID(kGuidHigh, low));
    cManager::Add(clip);
    clip->AddFlags(cObject::kFlagLoaded);
    clip->m_nLength = length;
    // Played once: a looping clip would take over the phase of the one before.
    clip->m_bLooping = false;
    return clip;
}

// Takes the object out of the manager before deleting it, and accepts null.
void FreeObject(cObject* object)
{
    if (object != nullptr) {
        cManager::Remove(object);
        delete object;
    }
}

} // namespace

// The keys for numbers, moves, arms, links and crowd are read here, so they must not be null, and
// their entries must be filled in beforehand because the arrays are sized from them.
EntityValueScene::EntityValueScene(EntityActionScene& scene, const Keys& keys) : m_scene(scene)
{
    cMemPool* pool = &scene.GetPool();
    gcEntityTemplate* t = scene.GetPropTemplate();
    m_pTemplate = t;
    t->m_nTemplateFlags |= gcEntityTemplate::kFlagKeepRelationships;

    t->m_variables.SetSize(2);
    t->m_variables[0] = MakeSet(pool, t, keys.numbers, &Variable);
    // The second set holds -1, -2 and so on where the first holds 10, 20, so a value read back
    // shows which set it came from.
    t->m_variables[1] = MakeSet(pool, t, keys.numbers, &ShadowVariable);
    t->m_constants.SetSize(1);
    t->m_constants[0] = MakeSet(pool, t, keys.numbers, &Constant);
    t->m_timerEnumerations.SetSize(2, cHandleT<gcEnumeration>(keys.clocks));

    const gcEnumeration* sets[] = {keys.links, keys.crowd};
    t->m_relationshipSetKeys.SetSize(2, cHandleT<gcEnumeration>());
    t->m_relationshipTables.SetSize(2, cArray<cHandle>());
    for (int i = 0; i < 2; ++i) {
        t->m_relationshipSetKeys[i] = cHandleT<gcEnumeration>(sets[i]);
        // One empty handle for each entry of the set's enumeration, so every entry has a slot but
        // names nobody.
        t->m_relationshipTables[i].SetSize(sets[i]->GetSize(), cHandle());
    }

    // The primary controller animates entries 0 and 1 of the moves.
    m_pClip = MakeClip(pool, 1, kClipLength);
    m_pEmptyClip = MakeClip(pool, 2, 0);
    // kPrimary is an index into the controllers MakeTemplate made, and has to match the prop's
    // default primary, which is also 1.
    gcEntityControllerTemplate* controller = t->m_controllerTemplates[kPrimary];
    auto* moves = new (pool) gcEntityAnimationConfigSet(controller);
    moves->hEnumeration = cHandleT<gcEnumeration>(keys.moves);
    moves->m_configs.SetSize(keys.moves->GetSize());
    const eAnimation* clips[] = {m_pClip, m_pEmptyClip};
    // Also bounded by the enumeration's size, so a moves enumeration with a single entry gets only
    // the real clip.
    for (int i = 0; i < 2 && i < moves->m_configs.GetSize(); ++i) {
        moves->m_configs[i] = new (pool) gcEntityAnimationConfig(moves);
        moves->m_configs[i]->m_animation = cHandleT<eAnimation>(clips[i]);
    }
    controller->m_animationSets.SetSize(1);
    controller->m_animationSets.GetData()[0] = moves;

    auto* body = new (pool) gcPartialBodyControllerTemplate(t);
    // SetAttacking finds the partial-body controller by this same category, read back from the
    // template.
    body->m_category = keys.arms->Get(0);
    t->m_partialControllerTemplates.SetSize(1);
    t->m_partialControllerTemplates[0] = body;
    m_pAttack = new (pool) gcEntityAttack(nullptr);

    // The room: water below kWaterLevel, dry above.
    m_pRoom = new (pool) eRoom(nullptr);
    cManager::Add(m_pRoom);
    m_pRoom->m_bounds =
        mBox(mVec3(-kRoomHalfSize, -kRoomHalfSize, -kRoomHalfSize), mVec3(kRoomHalfSize, kRoomHalfSize, kRoomHalfSize));
    auto* fluid = new (pool) eFluidVolume(m_pRoom);
    auto* surface = new (pool) eBspTree(fluid);
    surface->m_planes.SetSize(1, mPlane());
    surface->m_planes[0].Set(0.0f, 0.0f, 1.0f, kWaterLevel);
    surface->m_nodes.SetSize(1, eBspNode());
    // Both sides of the only node are leaves, so one test against the plane at z = 1.5 settles
    // whether a point is in the water.
    surface->m_nodes[0].back = eBspTree::kBackLeaf;
    surface->m_nodes[0].front = eBspTree::kFrontLeaf;
    fluid->m_pRegion = surface;
    m_pRoom->m_fluidVolumes.SetSize(1);
    m_pRoom->m_fluidVolumes[0] = fluid;
    m_pRoomSet = new (pool) eRoomSet(nullptr);
    cManager::Add(m_pRoomSet);
    eRoomTreeNode leaf;
    leaf.a = 0;
    leaf.b = 1;
    leaf.box = m_pRoom->m_bounds;
    m_pRoomSet->m_tree.m_nodes.SetSize(1, leaf);
    m_pRoomSet->m_tree.m_rooms.SetSize(1, cHandleT<eRoom>(m_pRoom));
    // Comes last, when the room, its water and the tree over it are complete.
    m_pRoomSet->AddToWorld(&scene.GetWorld());
}

// Undoes the constructor from the outside in: the set leaves the world first, then goes the set,
// and only then the room its tree names.
EntityValueScene::~EntityValueScene()
{
    m_pRoomSet->RemoveFromWorld(&m_scene.GetWorld());
    FreeObject(m_pRoomSet);
    FreeObject(m_pRoom);
    // No attack state may name the attack once it is gone.
    for (gcEntity* e = gcEntity::s_pFirstEntity; e != nullptr;) {
        // Other templates' entities are passed over, since only this one was given the
        // partial-body category that SetAttacking looks up. Both kinds of controller are cleared.
        if (e->GetEntityTemplate() == m_pTemplate) {
            SetAttacking(e, false, false);
            SetAttacking(e, true, false);
        }
        e = e->GetNextEntity() != gcEntity::s_pFirstEntity ? e->GetNextEntity() : nullptr;
    }
    delete m_pAttack;
    FreeObject(m_pEmptyClip);
    FreeObject(m_pClip);
}

gcEntity* EntityValueScene::Place(const mOCS& frame, bool active)
{
    return m_scene.Place(m_scene.GetMap(), m_pTemplate, frame, 0, active);
}

// Follows the entity's primary controller to its template's first animation set and takes the
// entry there. A missing link on the way, or an entry without configuration such as 2, gives false
// and changes nothing. Once a configuration is found it becomes current, even if the model then
// fails to start the clip.
bool EntityValueScene::PlayAnimation(gcEntity* entity, int entry, int start)
{
    gcEntityController* primary = entity->GetPrimaryController();
    const gcEntityControllerTemplate* tmpl = primary != nullptr ? primary->m_pTemplate : nullptr;
    const auto* moves = tmpl != nullptr && tmpl->m_animationSets.GetSize() > 0
                            ? dcast<const gcEntityAnimationConfigSet*>(tmpl->m_animationSets.GetData()[0])
                            : nullptr;
    const gcEntityAnimationConfig* config = moves != nullptr ? moves->Get(entry) : nullptr;
    if (config == nullptr) {
        return false;
    }
    primary->m_pCurrentAnimation = config;
    return entity->GetModel().PlayAnimation(config->m_animation, start, 0, -1) >= 0;
}

// Finds the address of the controller's attack-state pointer first, so that the rest is the same
// for both kinds of controller. Does nothing when the controller is missing, or when there is no
// state and none is wanted.
void EntityValueScene::SetAttacking(gcEntity* entity, bool partialBody, bool attacking) const
{
    gcEntityAttackState** state = nullptr;
    if (partialBody) {
        auto* body = static_cast<gcPartialBodyController*>(entity->GetPartialController(
            m_pTemplate->m_partialControllerTemplates[0]->m_category, nullptr, gcPartialBodyController::Type(), true));
        state = body != nullptr ? &body->m_pAttackState : nullptr;
    } else if (gcEntityController* primary = entity->GetPrimaryController()) {
        state = &primary->m_pAttackState;
    }
    if (state == nullptr || (*state == nullptr && !attacking)) {
        return;
    }
    // The controllers keep an attack state only for templates with attacks; this one is made here and
    // freed by the controller.
    if (*state == nullptr) {
        *state = new (&m_scene.GetPool()) gcEntityAttackState();
    }
    (*state)->m_pCurrentAttack = attacking ? m_pAttack : nullptr;
}

// Copies the first values back from the template, over the shorter of the two lengths at each
// level, so a size mismatch is no error. Variable 1 of the first set, for example, becomes 20
// again. An entity without a template keeps its variables, but its counters and relationships are
// still cleared.
void EntityValueScene::Restore(gcEntity* entity)
{
    const gcEntityTemplate* tmpl = entity->GetEntityTemplate();
    cArray<cArray<float>>& variables = entity->GetVariables();
    for (int i = 0; tmpl != nullptr && i < variables.GetSize() && i < tmpl->m_variables.GetSize(); ++i) {
        const gcFloatSet* set = tmpl->m_variables[i];
        for (int j = 0; set != nullptr && j < variables[i].GetSize() && j < set->values.GetSize(); ++j) {
            variables[i][j] = set->values[j];
        }
    }
    cArray<cArray<cTimeValue>>& timers = entity->GetTimers();
    for (int i = 0; i < timers.GetSize(); ++i) {
        for (int j = 0; j < timers[i].GetSize(); ++j) {
            timers[i][j] = 0;
        }
    }
    cArray<cArray<cHandle>>& relationships = entity->GetRelationshipTable();
    for (int i = 0; i < relationships.GetSize(); ++i) {
        for (int j = 0; j < relationships[i].GetSize(); ++j) {
            relationships[i][j] = cHandle();
        }
    }
}
