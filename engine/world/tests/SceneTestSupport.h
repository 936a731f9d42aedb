#pragma once
// Worlds built in code for the world, room and portal tests: box rooms with box hulls, portals between
// them, room sets with box trees, geometry that logs its culls, and a static model with its template. The
// test classes take ids 739 to 742, which no engine class uses.

#include "engine/world/geometry/eBspTree.h"
#include "engine/world/geometry/eGeom.h"
#include "engine/world/geometry/eGeomTemplate.h"
#include "engine/world/scene/eCameraBins.h"
#include "engine/world/scene/ePortal.h"
#include "engine/world/scene/eRoom.h"
#include "engine/world/scene/eRoomSet.h"
#include "engine/world/scene/eWorld.h"
#include "math/mBox.h"
#include "math/mFrustum.h"

#include <memory>
#include <vector>

// A geometry that logs every cull with what the list and the frustum were at that moment, and stamps
// itself with the pass as geometry with draw records does. It may delete another geometry while it is
// culled, to show that a locked world survives that.
class tCullGeom : public eGeom
{
    SNOW_TYPE(tCullGeom)
public:
    struct Record
    {
        const eGeom* geom;
        unsigned int id;
        unsigned int mask;
        bool forced;
        int layer;
        mFrustum frustum;
        int overrideCount;
        float opacity;
    };

    explicit tCullGeom(cBase* owner);
    void AssignCopy(const cBase* source) override;
    void Cull(unsigned int cullId, const eCamera& camera, const mFrustum& frustum, eCameraBins* bins,
              unsigned int clipMask, int overrideCount, const cHandleT<eMaterial>* overrides,
              float opacity) const override;
    void Draw(const eDrawInfo&) const override {}
    void OnRemovedFromWorld() override { ++m_removedFromWorld; }
    void Reset(cMemPool*, bool) override { ++m_resets; }

    // Deleted (and cleared) the first time this geometry is culled.
    mutable eGeom* m_pVictim = nullptr;
    int m_removedFromWorld = 0;
    int m_resets = 0;

    static std::vector<Record> s_log;
    // How many culls of g the log holds.
    static int Count(const eGeom* g);
};

// The static model of the test rooms: a tCullGeom made by its template.
class tStaticTemplate : public eGeomTemplate
{
    SNOW_TYPE(tStaticTemplate)
public:
    explicit tStaticTemplate(cBase* owner) : eGeomTemplate(owner) {}
    void AssignCopy(const cBase* source) override;
    const cType* GetInstanceType() const override { return tCullGeom::Type(); }
};

// A typed object that stands for a light grid in room data and copies: one word.
class tLightGrid : public cBase
{
    SNOW_TYPE(tLightGrid)
public:
    explicit tLightGrid(cBase* owner) : cBase(owner) { ++s_nMade; }
    void AssignCopy(const cBase* source) override;
    bool Read(cFile& file, cMemPool* pool) override;
    unsigned int m_nWord = 0;
    // How many have been made: data naming this class where another belongs must make none.
    static inline int s_nMade = 0;
};

// mVec3 with the fourth word cleared.
mVec3 V(float x, float y, float z);
mBox Box(float x0, float y0, float z0, float x1, float y1, float z1);
// A hull whose front leaf is the inside of the box: six planes in a chain, each with the back leaf behind.
void MakeBoxHull(eBspTree* hull, const mBox& box);
// A rectangle from origin along the unit edges ex (sizeX) and ez (sizeZ). The room in front of it lies on the
// side of ex x ez; the frame's second row points there, and the corners wind so that the triangles face it.
void SetPortalRect(ePortal* portal, const mVec3& origin, const mVec3& ex, const mVec3& ez, float sizeX, float sizeZ);
// A perspective frustum at eye looking along +y (no turn), full angles in degrees.
mFrustum FrustumAt(const mVec3& eye, float hfov, float vfov, float nearDist, float farDist);
// The same turned by a heading in degrees about z.
mFrustum FrustumAt(const mVec3& eye, float heading, float hfov, float vfov, float nearDist, float farDist);

// Rooms, portals and sets made in code, all in the instance manager, and a world. Destroying the scene
// takes its sets out of the world first; geometry must be gone or unfiled before.
class tScene
{
public:
    tScene() = default;
    ~tScene();
    tScene(const tScene&) = delete;
    tScene& operator=(const tScene&) = delete;

    // A room with the box as bounds and hull.
    eRoom* Room(const mBox& box);
    // A portal listed by front (plain, with frontMask) and back (reversed, with backMask).
    ePortal* Join(eRoom* front, eRoom* back, const mVec3& origin, const mVec3& ex, const mVec3& ez, float sizeX,
                  float sizeZ, unsigned short frontMask = eRoom::kPortalMask,
                  unsigned short backMask = eRoom::kPortalMask);
    // Adds a portal to a room's lists with its entry.
    static void List(eRoom* room, ePortal* portal, unsigned short entry);
    // A set over the rooms (a balanced box tree, one room per leaf), not yet in the world.
    eRoomSet* Set(const std::vector<eRoom*>& rooms);
    // Makes parent's child tree the given rooms and flags both sides.
    static void Adopt(eRoom* parent, const std::vector<eRoom*>& children);
    // A tree over the rooms: balanced, one room per leaf, second children on the far side of the split.
    static void BuildTree(eRoomAABBTree* tree, const std::vector<eRoom*>& rooms);
    // A geometry of the radius at p, in the world and active.
    tCullGeom* Geom(const mVec3& p, float radius, unsigned char cullFlags = 0x01);

    eWorld world;
    std::vector<eRoom*> rooms;
    std::vector<ePortal*> portals;
    std::vector<eRoomSet*> sets;
    std::vector<std::unique_ptr<tCullGeom>> geoms;
};

// The rooms a geometry is filed in, in the order of its ring.
std::vector<const eRoom*> FiledRooms(const eGeom* geom);
std::vector<const eRoom*> FiledRooms(const eVolume* volume);
// The members of a world list from its head.
std::vector<const eGeom*> ListOf(const eGeom* head);
