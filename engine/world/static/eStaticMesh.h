#pragma once
// The mesh of static models: per level of detail a box tree over display lists, the drawing data in video
// memory, and the mesh's collision shape.

#include "core/containers/cArray.h"
#include "engine/world/geometry/eMesh.h"
#include "engine/world/static/eStaticMeshVis.h"

class eStaticMesh : public eMesh
{
    SNOW_TYPE(eStaticMesh)
public:
    explicit eStaticMesh(cBase* owner);
    // Free, then the levels.
    ~eStaticMesh() override;

    // cBase: block versions 4 to 6: the mesh block, the levels of detail, from version 5 the collision shape
    // as a nested object, then the platform block. A mesh whose trees could not be walked safely keeps no level
    // and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the mesh fields and the levels (the drawing data and collision shape stay with their reader).
    void AssignCopy(const cBase* source) override;

    // The platform block: the drawing data into the graphics-data pool that pool names.
    bool PlatformRead(cFile& file, cMemPool* pool);
    // Deletes the drawing data.
    void PlatformFree();
    // Releases the drawing data and deletes the collision shape.
    void Free();

    int GetLODCount() const { return m_lods.GetSize(); }

    // Fields, in order.
    cArray<eStaticMeshVisLOD> m_lods;
    eStaticMeshVisData* m_pVisData;
    // An eMeshShape; null in files before version 5.
    cBase* m_pCollision;
};
