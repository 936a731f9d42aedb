#pragma once
// Worlds built in code for the cull walk and mover tests: box rooms, portals between them, room sets with box
// trees, static models with collision meshes, heightmaps, surfaces, and a dynamic model stand-in whose
// colliders the walks reach through eColliderAccess. Geometry is filed in rooms by hand, so that a test says
// exactly which rooms hold what. The stand-in model takes type id 748, which no engine class uses.

#include "core/objects/cManager.h"
#include "engine/collision/queries/eCollisionCullBins.h"
#include "engine/collision/shapes/eMeshShape.h"
#include "engine/collision/tests/ShapeTestSupport.h"
#include "engine/world/geometry/eDynamicGeom.h"
#include "engine/world/scene/ePortal.h"
#include "engine/world/scene/eRoom.h"
#include "engine/world/scene/eRoomSet.h"
#include "engine/world/scene/eWorld.h"
#include "engine/world/static/eHeightmap.h"
#include "engine/world/static/eHeightmapTemplate.h"
#include "engine/world/static/eStaticModel.h"
#include "math/mBox.h"
#include "math/mOCS.h"

#include <memory>
#include <random>
#include <vector>

// A dynamic model as the walks see it: colliders with their world frames, and surfaces by index.
class tCullModel : public eDynamicGeom
{
    SNOW_TYPE(tCullModel)
public:
    explicit tCullModel(cBase* owner) : eDynamicGeom(owner) {}
    void AssignCopy(const cBase*) override {}
    void Update(cTimeValue) override {}
    void Cull(unsigned int, const eCamera&, const mFrustum&, eCameraBins*, unsigned int, int,
              const cHandleT<eMaterial>*, float) const override
    {
    }
    void Draw(const eDrawInfo&) const override {}
    cHandle GetSurface(int index) const override
    {
        return index >= 0 && index < static_cast<int>(m_surfaces.size()) ? m_surfaces[index] : cHandle();
    }
    // Casts go to the collider shape named in the info, as a dynamic model's do.
    bool CastRay(const eCollisionInfo& info, const mRay& ray, mCollideHit* hit) const override;
    bool CastSphere(const eCollisionInfo& info, const mRay& ray, float radius, mCollideHit* hit) const override;

    // Installs the stand-in as the class the walks treat as a dynamic model, and takes it out again.
    static void Install();
    static void Uninstall();
    // How often a collider's frame was asked for.
    static int s_frameRequests;

    std::vector<const eShape*> m_colliders;
    std::vector<mOCS> m_colliderFrames;
    std::vector<cHandle> m_surfaces;
};

// mVec3 with the fourth word cleared, and boxes from six numbers.
mVec3 V(float x, float y, float z);
mBox Box(float x0, float y0, float z0, float x1, float y1, float z1);
// A frame at a position turned by a heading, pitch and roll in degrees.
mOCS Frame(float x, float y, float z, float h = 0.0f, float p = 0.0f, float r = 0.0f);

// Builds a mesh shape's box tree over triangle lists with the given boxes and surface indices: up to three
// children per node (which of the three child bits a two-child node uses varies with the generator), at most
// perLeaf lists per leaf. The lists are stored in leaf order.
void BuildMeshShape(eMeshShape* shape, const std::vector<mBox>& listBoxes, const std::vector<unsigned char>& surfaces,
                    std::mt19937* random, int perLeaf = 3);

// Rooms, portals, sets, surfaces and collision geometry made in code, all in the instance manager, and a world.
// Everything is taken apart in a safe order when the scene goes.
class tCullScene
{
public:
    tCullScene();
    ~tCullScene();
    tCullScene(const tCullScene&) = delete;
    tCullScene& operator=(const tCullScene&) = delete;

    // A room with the box as bounds and no hull (the box decides).
    eRoom* Room(const mBox& box);
    // A portal: a rectangle from origin along the unit edges ex (sizeX) and ez (sizeZ). The room in front of it
    // lies on the side of ex x ez and lists it plainly; the room behind lists it reversed.
    ePortal* Join(eRoom* front, eRoom* back, const mVec3& origin, const mVec3& ex, const mVec3& ez, float sizeX,
                  float sizeZ);
    // A room set over the rooms (a balanced tree, one room per leaf), in the world.
    eRoomSet* Set(const std::vector<eRoom*>& rooms);
    // Makes parent's child tree the given rooms and flags both sides.
    static void Adopt(eRoom* parent, const std::vector<eRoom*>& children);
    // A surface with a collision mask and flags.
    tSurface* Surface(unsigned int mask = 1, unsigned int flags = 0);

    // A collidable static model at the frame with a bounding radius, whose mesh's collision shape is returned
    // (empty, for the test to fill); its surface set holds the given surfaces. Filed in the rooms given, or on
    // the world's own list when none.
    eStaticModel* StaticModel(const mOCS& frame, float radius, const std::vector<tSurface*>& surfaces,
                              eMeshShape** shape, const std::vector<eRoom*>& rooms);
    // A room's own static model, made the same way; the room owns it.
    eStaticModel* RoomModel(eRoom* room, const std::vector<tSurface*>& surfaces, eMeshShape** shape);
    // A collidable heightmap of n x n tiles of the spacing, heights lo to hi and each tile's own range from
    // the height function, all tiles on one surface.
    eHeightmap* Heightmap(const mOCS& frame, int n, float spacing, float lo, float hi, tSurface* surface,
                          const std::vector<eRoom*>& rooms, float (*tileHeight)(int tile, bool top) = nullptr);
    // A collidable dynamic model stand-in at the frame with a bounding radius, no colliders.
    tCullModel* Model(const mOCS& frame, float radius, const std::vector<eRoom*>& rooms);

    // Files a geometry in rooms (the first becomes its room), or on the world's own list when none is given.
    void File(eGeom* geom, const std::vector<eRoom*>& rooms);

    eWorld world;

private:
    eStaticModel* MakeStaticModel(cBase* owner, const std::vector<tSurface*>& surfaces, eMeshShape** shape);

    std::vector<eRoom*> m_rooms;
    std::vector<ePortal*> m_portals;
    std::vector<eRoomSet*> m_sets;
    std::vector<cBase*> m_geoms;
    std::vector<cBase*> m_resources;
};

// The records of one bin as (geom, shape, sub-part, collider, surface) tuples, for comparisons.
struct tRecord
{
    const eGeom* geom;
    const eShape* shape;
    int subPart;
    int collider;
    int surface;
    bool operator==(const tRecord&) const = default;
    bool operator<(const tRecord& o) const;
};
std::vector<tRecord> Records(const eCollisionCullBins& bins, eCollisionCullBins::eBin bin);
