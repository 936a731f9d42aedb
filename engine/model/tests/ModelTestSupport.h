#pragma once
// Models for the tests: a named collision shape class, and a fixture that reads meshes and templates from
// code-written data into a pool whose graphics data goes to a second pool, with references resolved among the
// objects the test registers. The test classes take ids 745 and 746, which no engine class uses.

#include "core/files/cFile.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "engine/collision/tests/QuietShape.h"
#include "engine/model/eDynamicMesh.h"
#include "engine/model/eDynamicModelTemplate.h"
#include "engine/physics/controllers/ePhysicsControllerTemplate.h"
#include "engine/render/video/eGraphicsData.h"
#include "tools/testsupport/DynamicModelWriter.h"
#include "tools/testsupport/DiscFolder.h"
#include "tools/testsupport/ObjectFinder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A shape that reads its shape block inside a block of its own.
class tShape : public tLoneShape
{
    SNOW_TYPE(tShape)
public:
    static constexpr int kTypeId = 745;
    explicit tShape(cBase* owner) : tLoneShape(owner) {}
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    void GetAABB(mBox* box, const mOCS& frame) const override;
    void GetProjectedMinMax(const mVec3& axis, const mOCS& frame, float* min, float* max) const override;
};

// A physics controller template of its own class, to tell it from the default one.
class tPhysicsTemplate : public ePhysicsControllerTemplate
{
    SNOW_TYPE(tPhysicsTemplate)
public:
    static constexpr int kTypeId = 746;
    explicit tPhysicsTemplate(cBase* owner) : ePhysicsControllerTemplate(owner) {}
    void AssignCopy(const cBase* source) override;
    const cType* GetInstanceType() const override { return nullptr; }
};

class ModelFixture : public ::testing::Test
{
protected:
    static constexpr uint32_t kMarker = 0x600DF00Du;

    void SetUp() override;
    void TearDown() override;

    // Writes the bytes as a file and opens it.
    void Open(const snowtools::ChunkFileWriter& writer, cFile* file);
    // Gives the object the GUID (0x5CE0, low) and files it where references find it.
    void Register(cObject* object, uint32_t low);
    // A reference record to a registered object.
    static snowtools::RefData Ref(int16_t typeId, uint32_t low);
    // The full mesh with its shape made a tShape.
    static snowtools::DynamicMeshData Full();
    // A new mesh in the pool, registered under low, deleted by the fixture.
    eDynamicMesh* NewMesh(uint32_t low);
    // Reads the data (then the marker) into mesh; the result of Read. The marker must follow.
    bool ReadMesh(const snowtools::DynamicMeshData& d, eDynamicMesh* mesh);
    bool ReadMesh(const snowtools::ChunkFileWriter& w, eDynamicMesh* mesh);
    // Reads template data (then the marker) into t.
    bool ReadTemplate(const snowtools::DynamicModelTemplateData& d, eDynamicModelTemplate* t);
    // Writes the marker after what w holds and reads it into object: the result of Read; the read must end
    // at its block's end.
    bool ReadWritten(snowtools::ChunkFileWriter& w, cBase* object);
    // The same for the record write(w, d) puts after the header.
    template <class D, class Write> bool ReadRecord(Write write, const D& d, cBase* object)
    {
        snowtools::ChunkFileWriter w;
        w.Header();
        write(w, d);
        return ReadWritten(w, object);
    }

    cDynamicMemPool m_pool{"ModelTest", 0x400000, 0};
    cDynamicMemPool m_graphics{"ModelTestGraphics", 0x200000, 0};
    snowtools::ObjectFinder m_finder;
    std::vector<cBase*> m_owned;
    snowtools::DiscFolder m_disc{"snow_model"};
};
