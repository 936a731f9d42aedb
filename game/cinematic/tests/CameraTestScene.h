#pragma once
// A world made in code for the camera tests and benchmark: a collidable terrain whose heights come from a
// function (walls are steep steps of it), live entities placed by hand, and a camera looking into the world.

#include "core/memory/cMemPool.h"
#include "engine/collision/surface/eSurface.h"
#include "engine/world/scene/eWorld.h"
#include "game/cinematic/gcCamera.h"

#include <memory>
#include <vector>

class eHeightmap;
class eHeightmapTemplate;
class eRoom;
class eRoomSet;
class gcEntity;
class gcEntityTemplate;

class tCameraSurface : public eSurface
{
public:
    explicit tCameraSurface(cBase* owner) : eSurface(owner) {}
    void AssignCopy(const cBase*) override {}
};

class tCameraScene
{
public:
    using HeightFunc = float (*)(float x, float y);

    tCameraScene();
    ~tCameraScene();
    tCameraScene(const tCameraScene&) = delete;
    tCameraScene& operator=(const tCameraScene&) = delete;

    // count rooms, each a box size wide and 40 high, side by side along x and centred on the origin, in one room
    // set of the world. Terrains made afterwards are filed in all of them.
    void Rooms(int count, float size);
    // A terrain of tiles x tiles (4 x 4 samples each, spacing apart) centred on the origin, on collision mask 1.
    eHeightmap* Terrain(HeightFunc height, int tiles = 24, float spacing = 0.25f);
    // Takes the terrain in or out of the collision queries.
    void SetCollidable(eHeightmap* terrain, bool on);
    // A live entity (its handle resolves) whose model stands at the position turned by the angles.
    gcEntity* Entity(const mVec3& at, float heading = 0.0f, float pitch = 0.0f, float roll = 0.0f);
    static void Place(gcEntity* entity, const mVec3& at, float heading = 0.0f, float pitch = 0.0f, float roll = 0.0f);
    // A camera looking into the scene's world (the scene owns it).
    gcCamera& Camera();

    eWorld world;

private:
    cDynamicMemPool m_pool{"CameraTestScene", 0x400000, 0};
    tCameraSurface m_surface{nullptr};
    gcEntityTemplate* m_template = nullptr;
    std::vector<gcEntity*> m_entities;
    std::vector<eHeightmap*> m_terrains;
    std::vector<eRoom*> m_rooms;
    eRoomSet* m_pRoomSet = nullptr;
    std::vector<eHeightmapTemplate*> m_terrainTemplates;
    std::vector<std::unique_ptr<gcCamera>> m_cameras;
};

// mVec3 with the fourth word cleared.
mVec3 V3(float x, float y, float z);
