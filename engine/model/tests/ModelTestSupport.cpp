/*
 * Gives the model tests two small engine classes and a fixture that turns code-written bytes into
 * objects. A read helper has the disc folder open the bytes as a file, passes it to the object's
 * own Read, then checks that the next word is the marker. SetUp has to come first, since it mounts
 * the folder and installs the finder that references are resolved through.
 */
#include "engine/model/tests/ModelTestSupport.h"

#include "core/files/cFileSystem.h"
#include "core/files/cReadBlock.h"
#include "engine/model/eDynamicModelLookAtTemplate.h"
#include "engine/physics/controllers/eKeyframedControllerTemplate.h"
#include "engine/render/material/eSkin.h"
#include "math/mBox.h"
#include "platform/disc/DVDControl.h"
#include "tools/testsupport/DiscFolder.h"

SNOW_DEFINE_TYPE(tShape, eShape, 745)
SNOW_DEFINE_TYPE(tPhysicsTemplate, ePhysicsControllerTemplate, 746)

void tPhysicsTemplate::AssignCopy(const cBase* source)
{
    // A source of another class casts to null and leaves this object as it was.
    if (const tPhysicsTemplate* other = dcast<const tPhysicsTemplate*>(source)) {
        ePhysicsControllerTemplate::operator=(*other);
    }
}

bool tShape::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    return block.CheckVersion<eShape>(this, pool, 1);
}

void tShape::AssignCopy(const cBase* source)
{
    if (const tShape* other = dcast<const tShape*>(source)) {
        eShape::operator=(*other);
    }
}

void tShape::GetAABB(mBox* box, const mOCS& frame) const
{
    // The box is a single point at the frame's origin, so the shape has a position but no extent.
    box->min = frame.origin;
    box->max = frame.origin;
}

void tShape::GetProjectedMinMax(const mVec3&, const mOCS&, float* min, float* max) const
{
    *min = 0.0f;
    *max = 0.0f;
}

void ModelFixture::SetUp()
{
    ASSERT_TRUE(m_disc.Mount());
    // Data names these classes by id: their records exist before anything is read.
    eDynamicMesh::Type();
    eDynamicModelTemplate::Type();
    eDynamicModelLookAtTemplate::Type();
    eKeyframedControllerTemplate::Type();
    eSkin::Type();
    tShape::Type();
    tPhysicsTemplate::Type();
    m_finder.Install(&m_pool);
    m_pool.SetValue(eGraphicsData::kPoolKey, &m_graphics);
}

void ModelFixture::TearDown()
{
    // The pools are members and die with the fixture, so objects placed in them are deleted here,
    // newest first.
    for (auto it = m_owned.rbegin(); it != m_owned.rend(); ++it) {
        delete *it;
    }
    m_owned.clear();
    m_finder.Uninstall();
}

void ModelFixture::Open(const snowtools::ChunkFileWriter& writer, cFile* file)
{
    ASSERT_TRUE(m_disc.Open(writer, file));
}

void ModelFixture::Register(cObject* object, uint32_t low)
{
    // The high half must equal the one Ref writes, or a reference would not match the object.
    m_finder.Register(object, 0x5CE0u, low);
}

snowtools::RefData ModelFixture::Ref(int16_t typeId, uint32_t low)
{
    snowtools::RefData r;
    r.typeId = typeId;
    r.high = 0x5CE0u;
    r.low = low;
    return r;
}

snowtools::DynamicMeshData ModelFixture::Full()
{
    snowtools::DynamicMeshData d = snowtools::FullDynamicMesh();
    // Reading creates shapes by class id, so each one is pointed at the class SetUp registered.
    for (snowtools::DynamicMeshShapeData& shape : d.shapes) {
        shape.typeId = tShape::kTypeId;
    }
    return d;
}

eDynamicMesh* ModelFixture::NewMesh(uint32_t low)
{
    auto* mesh = new (&m_pool) eDynamicMesh(nullptr);
    m_owned.push_back(mesh);
    Register(mesh, low);
    return mesh;
}

bool ModelFixture::ReadMesh(const snowtools::ChunkFileWriter& w, eDynamicMesh* mesh)
{
    cFile file;
    Open(w, &file);
    const bool ok = mesh->Read(file, &m_pool);
    // Starts at 0 so that a read that yields nothing cannot pass for the marker. This overload
    // expects the caller to have written the marker already.
    unsigned int next = 0;
    file.Read(next);
    EXPECT_EQ(next, kMarker) << "the read must end at its block's end";
    return ok;
}

bool ModelFixture::ReadMesh(const snowtools::DynamicMeshData& d, eDynamicMesh* mesh)
{
    snowtools::ChunkFileWriter w;
    w.Header();
    snowtools::WriteDynamicMesh(w, d);
    w.U32(kMarker);
    return ReadMesh(w, mesh);
}

bool ModelFixture::ReadTemplate(const snowtools::DynamicModelTemplateData& d, eDynamicModelTemplate* t)
{
    return ReadRecord(
        [](snowtools::ChunkFileWriter& w, const auto& data) { snowtools::WriteDynamicModelTemplate(w, data); }, d, t);
}

bool ModelFixture::ReadWritten(snowtools::ChunkFileWriter& w, cBase* object)
{
    // Appended to the caller's writer, so w must not end with a marker of its own.
    w.U32(kMarker);
    cFile file;
    Open(w, &file);
    const bool ok = object->Read(file, &m_pool);
    unsigned int next = 0;
    EXPECT_TRUE(file.Read(next));
    EXPECT_EQ(next, kMarker) << "the read must end at its block's end";
    return ok;
}
