// Reads arbitrary bytes as rooms, room sets and portals. The first byte chooses the reader of each of up
// to three blocks in a row; the harness writes the file header. References resolve to two rooms and two
// portals the harness keeps (GUID 0x5CE0:1 to 4), so trees and portal lists from the data reach real
// objects. What reads is walked: containment, fluids, culling through trees and portals, the portal's own
// tests; every walk must end, and a tree that reads must be well formed.

#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/geometry/eBspTree.h"
#include "engine/world/scene/eCameraBins.h"
#include "engine/world/scene/ePortal.h"
#include "engine/world/scene/eRoom.h"
#include "engine/world/scene/eRoomSet.h"
#include "engine/world/scene/eWorld.h"
#include "fuzz/FuzzBlocks.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzObjects.h"
#include "math/mBox.h"
#include "math/mFrustum.h"
#include "math/mRay.h"
#include "math/mSphere.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Reads up to three blocks as rooms, room sets or portals and probes each object that reads
// successfully with repeatable pseudo-random points. The entry function writes the input to a
// file, derives a seed from it, and hands each object to the walker for its kind. The walkers take
// the seed by value, so every block of one input is probed from the same starting point. Most
// query results are ignored, as reaching the end is the test; a few are checked and abort on
// contradiction.
mVec3 V(float x, float y, float z)
{
    mVec3 v(x, y, z);
    v.w = 0.0f;
    return v;
}

FuzzKnownObjects& KnownObjects()
{
    // The lambda runs once, so the four objects are made and registered on the first input and
    // shared by later ones.
    static FuzzKnownObjects known = [] {
        FuzzKnownObjects k;
        for (uint32_t i = 1; i <= 4; ++i) {
            cObject* object = nullptr;
            if (i <= 2) {
                eRoom* room = new eRoom(nullptr);
                // Room 1 spans 0 to 10 in x and room 2 spans 0 to 20, so the second encloses the
                // first and points can lie in both.
                room->m_bounds = mBox(V(0, 0, 0), V(10.0f * i, 10, 10));
                object = room;
            } else {
                ePortal* portal = new ePortal(nullptr);
                // The corners set here lie in the plane x = 0, matching the plane below, and the
                // two sizes match their extent of 10 in y and z.
                portal->m_corners[1] = V(0, 0, 10);
                portal->m_corners[2] = V(0, 10, 10);
                portal->m_corners[3] = V(0, 10, 0);
                portal->m_plane = mPlane(1, 0, 0, 0);
                portal->m_fSizeX = 10.0f;
                portal->m_fSizeZ = 10.0f;
                object = portal;
            }
            // The GUID comes first because Add receives nothing but the object.
            object->SetGUID(cGUID(0x5CE0u, i));
            cManager::Add(object);
            k.objects.push_back(object);
        }
        return k;
    }();
    return known;
}

// A pseudo-random point in a box a little larger than the rooms the seeds describe.
mVec3 Point(uint32_t& seed)
{
    float c[3];
    for (float& v : c) {
        // The seed is advanced through the reference, wrapping at 32 bits, so successive calls
        // differ. The result runs from -12.5 to 87.5 in steps of 0.125: seed 0 becomes 1013904223,
        // shifted 3960563, remainder 419, giving 39.875.
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<float>(static_cast<int>(seed >> 8) % 801 - 100) * 0.125f;
    }
    return V(c[0], c[1], c[2]);
}

mFrustum Frustum(const mVec3& eye, float heading)
{
    mFrustum local;
    local.SetFOV(90.0f, 70.0f, 0.1f, 200.0f);
    mOCS frame;
    frame.SetH(heading);
    frame.origin = eye;
    mFrustum world;
    for (int i = 0; i < mFrustum::kPlaneCount; ++i) {
        // The frustum is built around the origin, and each plane is then moved into the frame of
        // the eye.
        world.planes[i].Xform(local.planes[i], frame);
    }
    return world;
}

// Expects a tree whose owner read successfully, since a malformed one aborts at once.
void WalkTree(const eRoomAABBTree& tree, uint32_t seed)
{
    if (!tree.IsWellFormed()) {
        std::abort();
    }
    eCamera camera;
    eWorld world;
    eCameraBins bins(0x01, &world);
    for (int i = 0; i < 8; ++i) {
        const mVec3 p = Point(seed);
        const eRoom* room = tree.Contains(p).Get();
        // Two lookups are held against each other: a room the tree reports for a point must also
        // lead to a holding room. A null room is fine, as points may fall outside.
        if (room != nullptr && eWorld::FindHoldingRoom(room, p) == nullptr) {
            std::abort();
        }
        tree.Cull(eWorld::GetNextCullId(), camera, Frustum(p, static_cast<float>(i) * 45.0f), &bins, 0, nullptr, 1.0f);
    }
}

void WalkRoom(const eRoom& room, uint32_t seed)
{
    // Both loops start from the same seed and draw one point per pass, so the room is probed at
    // the eight points its child tree just was.
    WalkTree(room.m_childTree, seed);
    eCamera camera;
    eWorld world;
    eCameraBins bins(0x01, &world);
    for (int i = 0; i < 8; ++i) {
        const mVec3 p = Point(seed);
        room.ContainsPoint(p);
        room.IsPointInFluidVolume(p);
        room.GetEnvironment(true);
        room.CullPortals(eWorld::GetNextCullId(), camera, &bins, Frustum(p, static_cast<float>(i) * 45.0f), p,
                         cHandleT<ePortal>(), cHandleT<eRoom>(), 0, nullptr, 1.0f);
        // The traversal mark must be gone once the portal cull has returned, or it would carry
        // into the next pass.
        if (room.IsTraversing()) {
            std::abort();
        }
    }
}

void WalkPortal(const ePortal& portal, uint32_t seed)
{
    for (int i = 0; i < 8; ++i) {
        const mVec3 p = Point(seed);
        mFrustum narrowed;
        portal.Clip(p, Frustum(p, static_cast<float>(i) * 45.0f), (i & 1) != 0, &narrowed);
        // The first pass uses radius 0, a sphere shrunk to a point.
        portal.Clip(mSphere(p, static_cast<float>(i)));
        portal.Clip(mBox(p, V(p.x + 5, p.y + 5, p.z + 5)));
        mVec3 dir = Point(seed);
        dir.Normalize();
        // Bits 0 and 1 of the counter vary independently, so eight passes cover each pairing of 0
        // or 1.5 with false or true twice.
        portal.RayIntersects(mRay(p, dir, 50.0f), (i & 2) != 0 ? 0.0f : 1.5f, (i & 1) != 0);
        portal.IsFacing(p, (i & 1) != 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzDisc disc("room");
    static cDynamicMemPool pool("RoomFuzz", 0x100000, 0);
    static FuzzKnownObjects& known = KnownObjects();
    const FuzzInput scope;
    known.Use(pool);
    if (size < 1) {
        return 0;
    }
    const uint8_t mode = data[0];
    ++data;
    --size;
    if (!FuzzWriteDataFile(disc, "/World/room.dat", data, size)) {
        return 0;
    }

    // Multiplication binds before the exclusive or, and size no longer counts the mode byte; with
    // nothing after that byte the seed is simply the mode.
    const uint32_t seed = static_cast<uint32_t>(size) * 2654435761u ^ mode;
    FuzzReadBlocks("/World/room.dat", mode, 3, pool, [&](int kind, cFile& file) {
        switch (kind) {
        case 0: {
            eRoom* room = new (&pool) eRoom(nullptr);
            if (room == nullptr) {
                break;
            }
            // A failed read skips the walk but still reaches the delete, so a half-read room is
            // also torn down.
            if (room->Read(file, &pool)) {
                WalkRoom(*room, seed);
            }
            delete room;
            break;
        }
        case 1: {
            eRoomSet* set = new (&pool) eRoomSet(nullptr);
            if (set == nullptr) {
                break;
            }
            if (set->Read(file, &pool)) {
                WalkTree(set->m_tree, seed);
            }
            delete set;
            break;
        }
        default: {
            ePortal* portal = new (&pool) ePortal(nullptr);
            if (portal == nullptr) {
                break;
            }
            if (portal->Read(file, &pool)) {
                WalkPortal(*portal, seed);
            }
            delete portal;
            break;
        }
        }
    });
    return 0;
}
