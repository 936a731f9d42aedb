#pragma once
// A map to run entity actions in, shared by the entity actions' tests, their fuzz target and their
// benchmark: a game with a dynamic-instance pool, the current map over a world with a region in each slot,
// entity templates (a prop whose model has nodes, a rigid body), entities placed in the map and the regions,
// points, and a running event to evaluate actions in. Made and released whole; the globals it sets (the
// current game and map, the network flags, the event switch) go back to their rest state at the end.

#include "core/memory/cMemPool.h"
#include "core/objects/cName.h"
#include "engine/world/scene/eWorld.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcEventParams.h"
#include "math/mOCS.h"

#include <vector>

class cFactory;
class cObject;
class ePoint;
class gcEntity;
class gcEntityTemplate;
class gcEnumeration;
class gcGame;
class gcMap;
class gcRegion;

class EntityActionScene
{
public:
    // The prop model's nodes, each placed in the root's space.
    static constexpr const char* kRootNode = "Root";
    static constexpr const char* kMuzzleNode = "Muzzle"; // one unit ahead (+y) and one up
    static constexpr const char* kHandNode = "Hand";     // two units up; the prop template's attach node
    // The prop template's controllers: two stationary ones, the second the default primary.
    static constexpr int kPropControllers = 2;
    static constexpr int kPropDefaultPrimary = 1;
    // Radius of the ball the prop's and the body's meshes collide with.
    static constexpr float kBallRadius = 0.5f;
    // GUIDs (high word; the low word counts from 1 in order of making): the templates (the prop 1, the body
    // 2), the placed entities and the points, so that records written elsewhere can name them.
    static constexpr unsigned int kTemplateGuid = 0xAC7104;
    static constexpr unsigned int kEntityGuid = 0xAC7102;
    static constexpr unsigned int kPointGuid = 0xAC7103;

    // Offline, no entity active, events on; then the game, the map with its two regions and the templates.
    // The placed entities and points come from a pool of poolSize bytes.
    explicit EntityActionScene(unsigned int poolSize = 0x400000);
    // Releases the dynamic entities, the map (with its placed entities and points), the regions, the
    // templates and the game, and puts the globals back.
    ~EntityActionScene();
    EntityActionScene(const EntityActionScene&) = delete;
    EntityActionScene& operator=(const EntityActionScene&) = delete;

    // An entity of tmpl placed in factory (the map or a region) at frame, with the category bits its data
    // would give it; switched on when active.
    gcEntity* Place(cFactory* factory, gcEntityTemplate* tmpl, const mOCS& frame, unsigned int categories,
                    bool active = true);
    // A point of the map at frame.
    ePoint* AddPoint(const mOCS& frame);
    // Another template like the prop, with a model of its own (so that its physics and look-at entries can
    // change alone) in the map's group; released with the scene. Null when the group is missing.
    gcEntityTemplate* AddPropTemplate(const char* name) { return MakeTemplate(name, false); }

    // Frees every dynamic entity (what spawns made); the count freed.
    int FreeDynamic();
    // The dynamic entities alive now.
    static int CountDynamic();

    gcMap* GetMap() const { return m_pMap; }
    gcRegion* GetRegion(int slot) const { return m_pRegions[slot]; }
    gcGame* GetGame() const { return m_pGame; }
    eWorld& GetWorld() { return m_world; }
    cMemPool& GetPool() { return m_pool; }
    cMemPool& GetInstancePool() { return m_instancePool; }
    gcEntityTemplate* GetPropTemplate() const { return m_pProp; }
    gcEntityTemplate* GetBodyTemplate() const { return m_pBody; }

    // A frame at (x, y, z) turned by heading degrees.
    static mOCS At(float x, float y, float z, float heading = 0.0f);

    // A running event for as long as it lives: what actions see as the event's parameters and stack data,
    // with the transform when one is given.
    struct Run
    {
        explicit Run(const mOCS* transform = nullptr);
        ~Run();
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;

        mOCS frame;
        gcEventParams params;
        gcEventStackData data;
        gcEvent::gcStackItem item{};
    };

    // Gives object (made in the scene's pool) the scene's next GUID and a handle; released with the scene.
    template <class T> T* Keep(T* object)
    {
        KeepObject(object);
        return object;
    }
    void KeepObject(cObject* object);

private:
    gcEntityTemplate* MakeTemplate(const char* name, bool rigidBody);

    cDynamicMemPool m_pool;
    cDynamicMemPool m_mapPool;
    cDynamicMemPool m_regionPool;
    cDynamicMemPool m_instancePool;
    eWorld m_world;
    gcGame* m_pGame = nullptr;
    gcEnumeration* m_pSystemMessages = nullptr;
    gcMap* m_pMap = nullptr;
    gcRegion* m_pRegions[2] = {};
    gcEntityTemplate* m_pProp = nullptr;
    gcEntityTemplate* m_pBody = nullptr;
    // Objects with handles the scene made itself, released newest first.
    std::vector<cObject*> m_objects;
    unsigned int m_nextGuid = 1;
    unsigned int m_nextTemplate = 1;
    unsigned int m_nextEntity = 1;
    unsigned int m_nextPoint = 1;
};
