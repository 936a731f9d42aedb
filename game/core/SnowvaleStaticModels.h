#pragma once
// The program's static geometry: the sample disc's room with a portal, whose far room's static model is a
// textured quad, and its terrain. Called once per headless frame between BeginFrame and EndFrame: the first frame
// loads the rooms file into a world and the terrain file, every frame culls the world from the near room and the
// terrain from above it and draws what was culled, the last frame prints one line for each and frees everything.
// A file that does not load is reported on stderr and the frames go on without it.

#include "core/memory/cMemPool.h"
#include "core/objects/cObject.h"
#include "engine/world/geometry/eGeom.h"

#include <vector>

class cFile;

void SnowvaleStaticModelsFrame(int frame, int frames);

// The terrain's part of the frame (SnowvaleStaticTerrain.cpp).
void SnowvaleTerrainFrame(int frame, int frames);

// Objects read from one of the disc's object files (a type id and GUID before each object's data, referrers
// after what they name), found by class and GUID while the references among them are read. A geometry is no
// managed object: its entry names its template's GUID instead, and it is read as that template's instance.
struct SnowvaleStaticObjects
{
    explicit SnowvaleStaticObjects(const char* name);
    ~SnowvaleStaticObjects();
    SnowvaleStaticObjects(const SnowvaleStaticObjects&) = delete;
    SnowvaleStaticObjects& operator=(const SnowvaleStaticObjects&) = delete;

    cObject* Find(const cType* type, const cGUID& guid) const;
    // Loads the object's own file (a texture map) and files it with the others; null when it does not load.
    cObject* LoadOwnFile(const cType* type, const cGUID& guid);
    // Reads every object of the file; false when it is missing or damaged.
    bool ReadFile(const char* path);
    // The first geometry read of class T; null when none was.
    template <class T> T* GetGeom() const
    {
        for (eGeom* geom : geoms) {
            if (T* found = dcast<T*>(geom)) {
                return found;
            }
        }
        return nullptr;
    }
    template <class T> T* Get(unsigned int high, unsigned int low) const
    {
        return dcast<T*>(Find(T::Type(), cGUID(high, low)));
    }

    cDynamicMemPool graphics;
    cDynamicMemPool pool;
    // In reading order; freed in reverse.
    std::vector<cObject*> list;
    std::vector<eGeom*> geoms;

private:
    cObject* Make(const cType* type, const cGUID& guid);
    bool ReadGeom(cFile& file, const cType* type, const cGUID& templateGuid);
};

// Forgets the material and geometry the draw state still names, before what they point at goes.
void SnowvaleForgetDrawState();
