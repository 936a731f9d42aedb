/*
 * Sets up a pool, a finder and a two-material template, then lets tests read meshes from
 * code-written data and make models over them. Objects get a GUID through Register, and Ref builds
 * the record that names the same object in a file. A test normally reads a mesh, passes it to
 * UseMesh and then calls NewModel, since all models share the one template. Meshes and models made
 * here belong to m_owned and go in TearDown.
 */
#include "engine/world/tests/StaticTestSupport.h"

#include "core/objects/cHandle.h"
#include "engine/collision/surface/eSurfaceSet.h"

SNOW_DEFINE_TYPE(tModelMtl, eModelMtl, 745)
SNOW_DEFINE_TYPE(tPlainMtl, eGeomMtl, 746)

std::vector<tModelMtl::Call> tModelMtl::s_calls;

void StaticModelFixture::SetUp()
{
    WorldDataTest::SetUp();
    eStaticMesh::Type();
    eStaticModel::Type();
    eStaticModelTemplate::Type();
    tModelMtl::Type();
    tPlainMtl::Type();
    // Surface sets are physics objects: their class is known before templates name them.
    eSurfaceSet::Type();
    m_finder.Install(&m_pool);
    m_pool.SetValue(eGraphicsData::kPoolKey, &m_graphics);
    // The log is static, so calls recorded by an earlier test would still be in it.
    tModelMtl::s_calls.clear();
    Register(&m_mtl0, 100);
    Register(&m_mtl1, 101);
    Register(&m_extra, 102);
    Register(&m_set, 103);
    Register(&m_template, 104);
    ASSERT_TRUE(m_set.m_materials.SetSize(2, cHandleT<eMaterial>()));
    m_set.m_materials[0] = cHandleT<eMaterial>(&m_mtl0);
    m_set.m_materials[1] = cHandleT<eMaterial>(&m_mtl1);
    m_template.m_materialSet = cHandleT<eMaterialSet>(&m_set);
}

void StaticModelFixture::TearDown()
{
    // Newest first, so a model made after its mesh is deleted before that mesh.
    for (auto it = m_owned.rbegin(); it != m_owned.rend(); ++it) {
        delete *it;
    }
    m_owned.clear();
    m_finder.Uninstall();
    // These statics outlast the fixture; a hook left set would reach the next test.
    eStaticModel::s_pClearBipedGround = nullptr;
    eStaticModel::s_pRemoveGeomPairs = nullptr;
    WorldDataTest::TearDown();
}

void StaticModelFixture::Register(cObject* object, uint32_t low)
{
    m_finder.Register(object, 0x5CE0u, low);
}

snowtools::RefData StaticModelFixture::Ref(int16_t typeId, uint32_t low)
{
    snowtools::RefData r;
    // Must equal the high word in Register, or the record would name no registered object.
    r.typeId = typeId;
    r.high = 0x5CE0u;
    r.low = low;
    return r;
}

bool StaticModelFixture::ReadMesh(const snowtools::ChunkFileWriter& w, eStaticMesh* mesh)
{
    cFile file;
    Open(w, &file);
    return mesh->Read(file, &m_pool);
}

bool StaticModelFixture::ReadMesh(const snowtools::StaticMeshData& d, eStaticMesh** mesh)
{
    if (*mesh == nullptr) {
        *mesh = new (&m_pool) eStaticMesh(nullptr);
        m_owned.push_back(*mesh);
        // The size is taken after the push and counts models too: the first mesh gets 201, and one
        // read after a mesh and a model gets 203. This stays clear of 100 to 104.
        Register(*mesh, 200 + static_cast<uint32_t>(m_owned.size()));
    }
    snowtools::ChunkFileWriter w;
    w.Header();
    snowtools::WriteStaticMesh(w, d);
    return ReadMesh(w, *mesh);
}

void StaticModelFixture::UseMesh(eStaticMesh* mesh, std::vector<float> distances)
{
    m_template.m_mesh = cHandleT<eStaticMesh>(mesh);
    m_template.m_distances.SetSize(static_cast<int>(distances.size()), 0.0f);
    for (std::size_t i = 0; i < distances.size(); ++i) {
        m_template.m_distances[static_cast<int>(i)] = distances[i];
    }
}

eStaticModel* StaticModelFixture::NewModel()
{
    eStaticModel* model = new (&m_pool) eStaticModel(nullptr);
    m_owned.push_back(model);
    model->m_pTemplate = &m_template;
    model->Reset(&m_pool, true);
    return model;
}

eCamera StaticModelFixture::CameraAt(const mVec3& p)
{
    eCamera camera;
    mOCS frame = mOCS::Identity();
    frame.origin = p;
    camera.SetCameraToWorld(frame, true);
    return camera;
}

std::unique_ptr<eCameraBins> StaticModelFixture::Bins(unsigned short flags)
{
    return std::make_unique<eCameraBins>(flags, nullptr);
}
