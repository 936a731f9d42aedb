#pragma once
// What the static models of one kind share: the mesh, the materials its display lists index, the collision
// surfaces, the near fade distance and the view distances of each level of detail.

#include "core/containers/cArray.h"
#include "core/objects/cHandle.h"
#include "engine/world/static/eStaticGeom.h"

class eMaterialSet;
class eStaticMesh;

class eStaticModelTemplate : public eStaticGeomTemplate
{
    SNOW_TYPE(eStaticModelTemplate)
public:
    // Surface sets are physics objects; the template names them by class id.
    static constexpr unsigned int kSurfaceSetTypeId = 59;
    // View distance between the levels of a template whose data gives none.
    static constexpr float kDefaultLODStep = 1000.0f;

    // No mesh, materials or surfaces, near fade 0, no distances.
    explicit eStaticModelTemplate(cBase* owner);
    ~eStaticModelTemplate() override;

    // cBase: block versions 3 to 5: the static template block, the mesh, the material and surface sets (in
    // version 3 lists of which only the first counts), the near fade distance, the distances, before version 5
    // the mesh's vertex-lit byte; then Reset.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: one distance per level of the mesh (0, 1000, 2000, ... when there were none); nothing changes
    // while the mesh is a placeholder, and without a mesh the distances go.
    void Reset(cMemPool* pool, bool fromEditor) override;
    // cBase: the object part, the three handles, the near fade distance and the distances.
    void AssignCopy(const cBase* source) override;
    // cBase: the object part, then the mesh, the material set and the surface set.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // eGeomTemplate: eStaticModel.
    const cType* GetInstanceType() const override;

    eStaticMesh* GetMesh() const;
    eMaterialSet* GetMaterialSet() const;
    // The surface set when the handle names one; null otherwise.
    cObject* GetSurfaceSet() const;

    // Fields, in order.
    cHandleT<eStaticMesh> m_mesh;
    cHandleT<eMaterialSet> m_materialSet;
    cHandle m_surfaceSet;
    // Not 0: nearer instances are not drawn and fade in over the next 2 units.
    float m_fNearFade;
    // Level i is used while the view distance is below entry i.
    cArray<float> m_distances;
};
