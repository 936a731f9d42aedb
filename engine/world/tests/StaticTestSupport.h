#pragma once
// Static models for the tests: model materials that record their per-draw set-up, a plain geometry material,
// and a fixture that reads meshes, templates and models from code-written data into a pool whose graphics
// data goes to a second pool. Test classes take ids 745 and 746, which no engine class uses.

#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "engine/render/material/eMaterialSet.h"
#include "engine/render/material/eModelMtl.h"
#include "engine/render/video/eGraphicsData.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/scene/eCameraBins.h"
#include "engine/world/static/eStaticMesh.h"
#include "engine/world/static/eStaticModel.h"
#include "engine/world/static/eStaticModelTemplate.h"
#include "engine/world/tests/WorldDataFixture.h"
#include "tools/testsupport/ObjectFinder.h"
#include "tools/testsupport/StaticModelWriter.h"

#include <memory>
#include <vector>

// A model material that records every ApplyDynamic.
class tModelMtl : public eModelMtl
{
    SNOW_TYPE(tModelMtl)
public:
    struct Call
    {
        const eGeom* geom;
        float scale;
        unsigned int flags;
        unsigned int colour;
    };
    explicit tModelMtl(cBase* owner) : eModelMtl(owner) {}
    void AssignCopy(const cBase*) override {}
    void Apply(const eCamera*, const eWorld*) const override {}
    void Unapply() const override {}
    void ApplyDynamic(const eDrawInfo& info, const mOCS&, float scale, unsigned int flags, eColor colour) const override
    {
        s_calls.push_back(Call{info.m_pGeom, scale, flags, colour.GetColor()});
    }
    static std::vector<Call> s_calls;
};

// A geometry material of no model kind.
class tPlainMtl : public eGeomMtl
{
    SNOW_TYPE(tPlainMtl)
public:
    explicit tPlainMtl(cBase* owner) : eGeomMtl(owner) {}
    void AssignCopy(const cBase*) override {}
    void Apply(const eCamera*, const eWorld*) const override {}
    void Unapply() const override {}
};

class StaticModelFixture : public WorldDataTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Gives the object the GUID (0x5CE0, low) and files it where references find it.
    void Register(cObject* object, uint32_t low);
    // A reference record to a registered object.
    static snowtools::RefData Ref(int16_t typeId, uint32_t low);
    // Reads the mesh data into mesh (a new one in the pool when null); the result of Read, and the mesh.
    bool ReadMesh(const snowtools::StaticMeshData& d, eStaticMesh** mesh);
    bool ReadMesh(const snowtools::ChunkFileWriter& w, eStaticMesh* mesh);
    // The fixture's template over mesh, with the fixture's material set and the distances.
    void UseMesh(eStaticMesh* mesh, std::vector<float> distances);
    // A model of the fixture's template, reset.
    eStaticModel* NewModel();
    // A camera at p looking along +y.
    static eCamera CameraAt(const mVec3& p);
    // A fresh draw list taking cull flag 0x01.
    static std::unique_ptr<eCameraBins> Bins(unsigned short flags = 0x01);

    cDynamicMemPool m_pool{"StaticModel", 0x200000, 0};
    cDynamicMemPool m_graphics{"StaticGraphics", 0x100000, 0};
    snowtools::ObjectFinder m_finder;
    tModelMtl m_mtl0{nullptr};
    tModelMtl m_mtl1{nullptr};
    tModelMtl m_extra{nullptr};
    eModelMtlSet m_set{nullptr};
    eStaticModelTemplate m_template{nullptr};
    std::vector<cBase*> m_owned;
};
