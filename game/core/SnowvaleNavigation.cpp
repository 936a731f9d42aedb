/*
 * Reads a file of linked objects into a temporary pool, queries the navigation meshes among them,
 * prints one line and deletes the objects. SnowvaleNavigation puts its own reference resolver in
 * place while Read runs; the resolver's callbacks get back to the Objects instance through the
 * pool's owner, so links between entries land on objects in its list. The meshes must be active
 * before the lookups and inactive before they are deleted. One position, pos, carries the state
 * through lookup, steering and walking.
 */
#include "game/core/SnowvaleNavigation.h"

#include "core/files/cFile.h"
#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "engine/world/navigation/eNavMeshPos.h"
#include "engine/world/navigation/ePath.h"
#include "engine/world/navigation/ePoint.h"
#include "tools/sampledisc/SampleNavigation.h"

#include <cstdio>
#include <vector>

namespace {

// The objects of the file, found by class and GUID while references among them are read; a reference to
// one not yet read makes it, to be read over when its entry comes.
struct Objects
{
    cMemPool* pool = nullptr;
    std::vector<cObject*> list;

    cObject* Find(const cType* type, const cGUID& guid) const
    {
        for (cObject* object : list) {
            // IsA also accepts a derived class, so a reference by base type finds the object.
            if (object->IsA(type) && object->GetGUID() == guid) {
                return object;
            }
        }
        return nullptr;
    }
    cObject* Make(const cType* type, const cGUID& guid)
    {
        // An object already made for a reference is handed back when its own entry comes, so
        // pointers taken earlier stay good.
        if (cObject* found = Find(type, guid)) {
            return found;
        }
        cNewFunc create = type->GetNewFunc();
        cObject* object = create != nullptr ? dcast<cObject*>(create(pool, nullptr)) : nullptr;
        if (object != nullptr) {
            object->SetGUID(guid);
            cManager::Add(object);
            list.push_back(object);
        }
        return object;
    }
};

cObject* FindObject(void* owner, const cType* type, const cGUID& guid, bool)
{
    return static_cast<Objects*>(owner)->Find(type, guid);
}

// Always null: references are answered from the one file being read, and this resolver opens no
// other file for them.
cObject* NoLoad(void*, const cType*, const cGUID&, unsigned int, cFile*, bool)
{
    return nullptr;
}

cObject* CreateObject(void* owner, const cType* type, const cGUID& guid, bool, unsigned int, bool)
{
    return static_cast<Objects*>(owner)->Make(type, guid);
}

const cReferenceResolver s_resolver = {&FindObject, &NoLoad, &CreateObject};

bool Read(Objects& objects)
{
    cFile file;
    if (!file.Open(snowsample::kNavigationFile)) {
        return false;
    }
    cReadBlock block(file, 1);
    unsigned int count = 0;
    // The version is tested first, so a count is not taken from a layout this reader does not
    // know.
    if (block.GetVersion() != 1 || !file.Read(count)) {
        block.Skip();
        return false;
    }
    for (unsigned int i = 0; i < count; ++i) {
        int typeId = 0;
        unsigned int high = 0;
        unsigned int low = 0;
        if (!file.Read(typeId) || !file.Read(high) || !file.Read(low)) {
            return false;
        }
        const cType* type = cType::FromId(typeId);
        cObject* object = type != nullptr ? objects.Make(type, cGUID(high, low)) : nullptr;
        if (object == nullptr || !object->Read(file, objects.pool)) {
            // What was made so far stays in the list for the caller to delete.
            return false;
        }
        object->AddFlags(cObject::kFlagLoaded);
    }
    return true;
}

template <class T> T* Get(const Objects& objects, const snowsample::Guid& guid)
{
    // Find has already checked the class, so the static cast holds; null passes through.
    return static_cast<T*>(objects.Find(T::Type(), cGUID(guid.high, guid.low)));
}

} // namespace

void SnowvaleNavigation()
{
    cDynamicMemPool pool("Sample Navigation", 0x8000, 0);
    Objects objects;
    objects.pool = &pool;
    pool.SetOwner(&objects);
    const cReferenceResolver* previous = cReferenceResolver::s_pResolver;
    cReferenceResolver::s_pResolver = &s_resolver;
    const bool read = Read(objects);
    cReferenceResolver::s_pResolver = previous;

    eNavMesh* west = Get<eNavMesh>(objects, snowsample::kWestFloor);
    eNavMesh* east = Get<eNavMesh>(objects, snowsample::kEastFloor);
    const ePath* path = Get<ePath>(objects, snowsample::kCrossing);
    const ePoint* point = Get<ePoint>(objects, snowsample::kLookout);
    if (!read || west == nullptr || east == nullptr || path == nullptr || point == nullptr) {
        std::fflush(stdout);
        std::fprintf(stderr, "snowvale: cannot load %s: the file is missing or damaged\n",
                     snowsample::kNavigationFile);
    } else {
        west->Activate(true);
        east->Activate(true);
        // Where the path starts, which mesh is underfoot; then steer toward the point and walk there.
        mVec3 start;
        path->GetPosAt(0.0f, &start);
        start.z = 0.5f;
        eNavMeshPos pos;
        pos.m_point = start;
        const bool found = eNavMesh::FindNavMeshFromPoint(&pos) && eNavMesh::ClampToClosest(&pos);
        // Taken now because the walk below can move pos to another mesh.
        const char* startName = found ? pos.m_mesh.GetName() : "<none>";
        eNavMeshPos goal;
        goal.m_point = point->GetFrame().origin;
        eNavMesh::ClampToClosest(&goal);
        // Zero to begin with, so the line has figures to print when no start mesh was found and
        // FindPath is skipped.
        mVec3 direction(0.0f, 0.0f, 0.0f);
        const bool steered = found && eNavMesh::FindPath(&direction, &pos, &goal, 5, 0.25f);
        // Walks to the goal point itself, not along direction, which is printed and not followed.
        // pos is moved by the call, so the point and mesh printed are where the walk ended.
        const bool shortOf = found && eNavMesh::ClampMovement(&pos, &goal.m_point, 0.0f, false);
        const eNavMesh* reached = pos.m_mesh.Get();
        mVec3 middle;
        path->GetPosAt(1.0f, &middle);
        std::printf("  navigation: %d meshes active (\"%s\" %d triangles, \"%s\" %d triangles, %d portal each); start "
                    "on \"%s\", steering (%.2f, %.2f)%s, walked to (%.2f, %.2f) on \"%s\"%s; path \"%s\" %d points, "
                    "%.1f units, middle (%.2f, %.2f); point \"%s\" at (%.2f, %.2f, %.2f)\n",
                    eNavMesh::s_nActiveNavMeshes, west->GetName().Get(), west->GetTriCount(), east->GetName().Get(),
                    east->GetTriCount(), west->m_portals.GetSize(), startName,
                    direction.x, direction.y, steered ? "" : " (no path)", pos.m_point.x, pos.m_point.y,
                    reached != nullptr ? reached->GetName().Get() : "<none>", shortOf ? " (cut short)" : "",
                    path->GetName().Get(), path->GetPointCount(), path->GetLength(), middle.x, middle.y,
                    point->GetName().Get(), point->GetFrame().origin.x, point->GetFrame().origin.y,
                    point->GetFrame().origin.z);
        // Done after the printing, which gives the active count, and before the deletes, so that
        // no mesh is freed while active.
        west->Activate(false);
        east->Activate(false);
    }
    // Runs after a failed read too. The pool is a local declared first, so it is destroyed after
    // these objects.
    for (cObject* object : objects.list) {
        delete object;
    }
}
