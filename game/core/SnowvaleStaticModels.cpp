/*
 * Owns the objects read from a sample file and uses them to cull and draw a room seen through a
 * portal. SnowvaleStaticObjects is the owner: ReadFile fills its lists while the resolver looks
 * references up in them, and its destructor deletes their contents in reverse. Rooms adds the
 * world, the camera and the running counts, and lives from the first frame to the last. Each frame
 * culls twice, portal open and then closed, and hands over to the terrain. World links and draw
 * state have to be dropped before the objects go.
 */
#include "game/core/SnowvaleStaticModels.h"

#include "core/files/cFile.h"
#include "core/files/cReadBlock.h"
#include "core/objects/cManager.h"
#include "core/text/cStr.h"
#include "engine/render/material/eMaterial.h"
#include "engine/render/material/eMaterialSet.h"
#include "engine/render/texture/eTextureMap.h"
#include "engine/render/video/eGraphicsData.h"
#include "engine/render/video/eVideoPlatform.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/geometry/eGeom.h"
#include "engine/world/geometry/eGeomTemplate.h"
#include "engine/world/scene/eCameraBins.h"
#include "engine/world/scene/ePortal.h"
#include "engine/world/scene/eRoom.h"
#include "engine/world/scene/eRoomSet.h"
#include "engine/world/scene/eWorld.h"
#include "engine/world/static/eStaticMesh.h"
#include "engine/world/static/eStaticModel.h"
#include "engine/world/static/eStaticModelTemplate.h"
#include "game/core/SnowvaleObjects.h"
#include "platform/gx/GXControl.h"
#include "tools/sampledisc/SampleStaticModels.h"
#include "tools/sampledisc/SampleTextures.h"

#include <cstdio>

namespace {

cObject* FindObject(void* owner, const cType* type, const cGUID& guid, bool)
{
    return static_cast<const SnowvaleStaticObjects*>(owner)->Find(type, guid);
}

cObject* NoLoad(void*, const cType*, const cGUID&, unsigned int, cFile*, bool)
{
    return nullptr;
}

// With nothing made on demand, a reference to an entry further on in the file resolves to null, so
// the order of the entries matters.
cObject* NoCreate(void*, const cType*, const cGUID&, bool, unsigned int, bool)
{
    return nullptr;
}

const cReferenceResolver s_resolver = {&FindObject, &NoLoad, &NoCreate};

} // namespace

SnowvaleStaticObjects::SnowvaleStaticObjects(const char* name)
    : graphics("Sample Static Graphics", 0x100000, 0), pool(name, 0x100000, 0)
{
    pool.SetValue(eGraphicsData::kPoolKey, &graphics);
    pool.SetOwner(this);
}

SnowvaleStaticObjects::~SnowvaleStaticObjects()
{
    // Geometries go first because they are instances of templates in the other list. Going
    // backwards deletes an object before the earlier ones it refers to, and the pools, being
    // members, are destroyed after this body.
    for (auto it = geoms.rbegin(); it != geoms.rend(); ++it) {
        delete *it;
    }
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        // Out of the instance table before the delete, so a lookup there cannot return a freed
        // object.
        cManager::Remove(*it);
        delete *it;
    }
}

cObject* SnowvaleStaticObjects::Find(const cType* type, const cGUID& guid) const
{
    for (cObject* object : list) {
        if (object->IsA(type) && object->GetGUID() == guid) {
            return object;
        }
    }
    return nullptr;
}

cObject* SnowvaleStaticObjects::Make(const cType* type, const cGUID& guid)
{
    if (cObject* found = Find(type, guid)) {
        return found;
    }
    cNewFunc create = type->GetNewFunc();
    cBase* made = create != nullptr ? create(&pool, nullptr) : nullptr;
    cObject* object = dcast<cObject*>(made);
    if (object == nullptr) {
        delete made;
        return nullptr;
    }
    object->SetGUID(guid);
    cManager::Add(object);
    list.push_back(object);
    return object;
}

cObject* SnowvaleStaticObjects::LoadOwnFile(const cType* type, const cGUID& guid)
{
    // The call already registers the object, so it is just listed here. Null for noMemory keeps a
    // failed creation quiet; a failed load is still reported.
    cObject* object = SnowvaleLoadOwnFile(type, guid, &pool, nullptr);
    if (object != nullptr) {
        list.push_back(object);
    }
    return object;
}

bool SnowvaleStaticObjects::ReadGeom(cFile& file, const cType* type, const cGUID& templateGuid)
{
    // The template has to be read already: without it no geometry is made and the whole file
    // counts as damaged.
    eGeomTemplate* geomTemplate = dcast<eGeomTemplate*>(Find(eGeomTemplate::Type(), templateGuid));
    cNewFunc create = type->GetNewFunc();
    cBase* made = geomTemplate != nullptr && create != nullptr ? create(&pool, nullptr) : nullptr;
    eGeom* geom = dcast<eGeom*>(made);
    if (geom == nullptr) {
        delete made;
        return false;
    }
    // Listed before the read, so the destructor frees it even when the read fails.
    geoms.push_back(geom);
    geom->SetTemplate(cHandleT<eGeomTemplate>(geomTemplate), false);
    if (!geom->Read(file, &pool)) {
        return false;
    }
    geom->Reset(&pool, false);
    return true;
}

bool SnowvaleStaticObjects::ReadFile(const char* path)
{
    // Nothing returns between here and the restore below, so a failure on the way still reaches
    // it, with ok false.
    const cReferenceResolver* previous = cReferenceResolver::s_pResolver;
    cReferenceResolver::s_pResolver = &s_resolver;
    bool ok = false;
    cFile file;
    if (file.Open(path)) {
        cReadBlock block(file, 1);
        unsigned int count = 0;
        ok = block.GetVersion() == 1 && file.Read(count);
        // ok ends the loop at the first bad entry. In a file of 3 entries whose second object
        // fails to read, the first and the partly read second stay in the list until the
        // destructor deletes them, and the third is not reached.
        for (unsigned int i = 0; ok && i < count; ++i) {
            int typeId = 0;
            unsigned int high = 0;
            unsigned int low = 0;
            ok = file.Read(typeId) && file.Read(high) && file.Read(low);
            const cType* type = ok ? cType::FromId(typeId) : nullptr;
            // The entry's GUID is the template's here, so it must not go to Make, which would give
            // that GUID to a new object.
            if (type != nullptr && type->IsDerivedFrom(eGeom::Type())) {
                ok = ReadGeom(file, type, cGUID(high, low));
                continue;
            }
            cObject* object = type != nullptr ? Make(type, cGUID(high, low)) : nullptr;
            ok = object != nullptr && object->Read(file, &pool);
            if (ok) {
                object->AddFlags(cObject::kFlagLoaded);
            }
        }
        file.Close(false);
    }
    cReferenceResolver::s_pResolver = previous;
    if (!ok) {
        std::fflush(stdout);
        std::fprintf(stderr, "snowvale: cannot load %s: the file is missing or damaged\n", path);
    }
    return ok;
}

// Call this while the last material is still alive, since Unapply runs on it. The pointer is
// cleared before that call, so the draw state no longer names the material while it runs. The last
// geometry and camera are cleared too, so later drawing does not find the address of a freed one.
void SnowvaleForgetDrawState()
{
    // The switch must not unapply a material that is gone.
    if (eMaterial::s_pLastMaterial != nullptr) {
        const eMaterial* last = eMaterial::s_pLastMaterial;
        eMaterial::s_pLastMaterial = nullptr;
        last->Unapply();
    }
    eVideoPlatform::SetTextures(nullptr, nullptr, nullptr, nullptr);
    eCameraBins::s_pLastDrawnGeom = nullptr;
    eCameraBins::s_pLastCamera = nullptr;
}

namespace {

struct Rooms
{
    // Declared first and so destroyed last, after the world and the camera that point at its
    // rooms.
    SnowvaleStaticObjects objects{"Sample Rooms"};
    eWorld world;
    eRoomSet* set = nullptr;
    eRoom* hall = nullptr;
    eRoom* gallery = nullptr;
    ePortal* doorway = nullptr;
    eStaticModelTemplate* quad = nullptr;
    eTextureMap* map = nullptr;
    eCamera camera;
    int culls = 0;
    int records = 0;
    int modelRecords = 0;
    int closedRecords = 0;
    std::uint64_t lists = 0;
    std::uint64_t listVertices = 0;
    std::uint64_t commands = 0;

    // The body runs while the members still exist: the rooms leave the world and the draw state is
    // cleared before objects deletes them. A null pointer skips its step, which is how a load that
    // failed early gets through here.
    ~Rooms()
    {
        if (set != nullptr) {
            set->RemoveFromWorld(&world);
        }
        for (eRoom* room : {hall, gallery}) {
            if (room != nullptr) {
                room->RemoveFromWorld(&world);
            }
        }
        SnowvaleForgetDrawState();
    }
};

Rooms* g_rooms = nullptr;
bool g_failed = false;

void Free()
{
    delete g_rooms;
    g_rooms = nullptr;
}

bool Load()
{
    g_rooms = new Rooms;
    Rooms& r = *g_rooms;
    using namespace snowsample;
    // Loaded ahead of the rooms file because references in that file are looked up in this list
    // alone.
    r.map = dcast<eTextureMap*>(
        r.objects.LoadOwnFile(eTextureMap::Type(), cGUID(kSnowTexture.high, kSnowTexture.low)));
    if (r.map == nullptr || !r.objects.ReadFile(kRoomsFile)) {
        Free();
        return false;
    }
    r.set = r.objects.Get<eRoomSet>(kRooms.high, kRooms.low);
    r.hall = r.objects.Get<eRoom>(kHall.high, kHall.low);
    r.gallery = r.objects.Get<eRoom>(kGallery.high, kGallery.low);
    r.doorway = r.objects.Get<ePortal>(kDoorway.high, kDoorway.low);
    r.quad = r.objects.Get<eStaticModelTemplate>(kQuadTemplate.high, kQuadTemplate.low);
    // The frame code uses these pointers without testing them, so one missing object rejects the
    // whole load.
    if (r.set == nullptr || r.hall == nullptr || r.gallery == nullptr || r.doorway == nullptr || r.quad == nullptr ||
        r.quad->GetMesh() == nullptr || dcast<eStaticModel*>(r.gallery->GetStaticModel()) == nullptr) {
        std::fflush(stdout);
        std::fprintf(stderr, "snowvale: cannot load %s: the file is missing or damaged\n", kRoomsFile);
        // Nothing has joined the world yet, so the pointers are cleared to keep the destructor
        // from removing rooms that were never added.
        r.set = nullptr;
        r.hall = nullptr;
        r.gallery = nullptr;
        Free();
        return false;
    }
    r.set->AddToWorld(&r.world);
    // The static model follows its room's frame before the first cull.
    eGeom::CleanNeedsUpdateList();
    // In the hall, at head height, looking north through the doorway.
    mOCS frame = mOCS::Identity();
    frame.origin.Set(0.0f, 2.0f, 2.0f);
    r.camera.SetCameraToWorld(frame, true);
    // As the camera's update would: the room it stands in starts the portal walk.
    r.camera.m_pRoom = r.world.GetRoomFromPos(nullptr, frame.origin);
    return true;
}

} // namespace

void SnowvaleStaticModelsFrame(int frame, int frames)
{
    if (frame == 0 && g_rooms == nullptr && !g_failed) {
        g_failed = !Load();
    }
    if (g_rooms != nullptr) {
        Rooms& r = *g_rooms;
        // A copy, so that drawing cannot move the starting figures: with 40 display lists here and
        // 42 afterwards, 2 are added.
        const platform::gx::FrameCounts before = platform::gx::CurrentFrame();
        const std::uint64_t commands = platform::gx::TotalCommands();
        eCameraBins bins(0x01, &r.world);
        r.world.Cull(r.camera, r.camera.m_worldFrustum, r.camera.m_cameraToWorld.origin, &bins, 0, nullptr, 1.0f);
        ++r.culls;
        r.records += bins.GetCount();
        for (int i = 0; i < bins.GetCount(); ++i) {
            r.modelRecords += bins.GetDrawInfo(i).m_pGeom == r.gallery->GetStaticModel() ? 1 : 0;
        }
        bins.Draw(true);
        // The gallery is seen through the doorway alone: closed, it hides the quad.
        r.doorway->Activate(false);
        // This second set is counted and not drawn, so the display lists and vertices come from
        // the cull with the portal open.
        eCameraBins closed(0x01, &r.world);
        r.world.Cull(r.camera, r.camera.m_worldFrustum, r.camera.m_cameraToWorld.origin, &closed, 0, nullptr, 1.0f);
        r.doorway->Activate(true);
        for (int i = 0; i < closed.GetCount(); ++i) {
            r.closedRecords += closed.GetDrawInfo(i).m_pGeom == r.gallery->GetStaticModel() ? 1 : 0;
        }
        const platform::gx::FrameCounts& after = platform::gx::CurrentFrame();
        r.lists += after.displayLists - before.displayLists;
        r.listVertices += after.listVertices - before.listVertices;
        r.commands += platform::gx::TotalCommands() - commands;
        if (frame == frames - 1) {
            const eStaticMesh* mesh = r.quad->GetMesh();
            const eMaterialSet* materials = r.quad->GetMaterialSet();
            const eMaterial* material =
                materials != nullptr && materials->m_materials.GetSize() > 0 ? materials->m_materials[0].Get() : nullptr;
            std::printf("  static models: room set \"%s\" of %d rooms; from \"%s\" through portal \"%s\", \"%s\"'s "
                        "model of template \"%s\" (mesh \"%s\", %d level, %d display list, material \"%s\" over "
                        "texture map \"%s\") culled %d times into %d of %d draw records (%d with the portal closed); %llu "
                        "display lists called with %llu vertices and %llu graphics commands\n",
                        r.set->GetName().Get(), r.set->m_tree.m_rooms.GetSize(),
                        r.camera.m_pRoom != nullptr ? r.camera.m_pRoom->GetName().Get() : "(no room)",
                        r.doorway->GetName().Get(), r.gallery->GetName().Get(), r.quad->GetName().Get(),
                        mesh->GetName().Get(), mesh->GetLODCount(),
                        mesh->m_pVisData != nullptr ? mesh->m_pVisData->m_nListCount : 0,
                        material != nullptr ? material->GetName().Get() : "(none)", r.map->GetName().Get(), r.culls,
                        r.modelRecords, r.records, r.closedRecords, static_cast<unsigned long long>(r.lists),
                        static_cast<unsigned long long>(r.listVertices), static_cast<unsigned long long>(r.commands));
            // r, mesh and the materials point at freed objects from here on.
            Free();
        }
    }
    // Outside the test, so the terrain gets its frame even when the rooms did not load or were
    // just freed.
    SnowvaleTerrainFrame(frame, frames);
}
