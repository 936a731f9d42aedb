#pragma once
// Resource, group and factory classes for the factory tests, and writers of their data. They take
// ids 730 to 737, which belong to game classes that the core tests never link.

#include "core/objects/cFactory.h"
#include "core/objects/cGroup.h"
#include "core/memory/cMemPool.h"
#include "tools/testsupport/ChunkFileWriter.h"

#include <cstdint>
#include <string>
#include <vector>

// A resource in its own file ("Meshes"/"msh", external): the object part and one word.
class tMesh : public cObject
{
    SNOW_TYPE(tMesh)
public:
    explicit tMesh(cBase* owner) : cObject(owner) { ++s_live; }
    ~tMesh() override { --s_live; }
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;

    unsigned int m_value = 0;
    static int s_live;
};

// A mesh of a derived class: its base's group manages it.
class tSkinnedMesh : public tMesh
{
    SNOW_TYPE(tSkinnedMesh)
public:
    explicit tSkinnedMesh(cBase* owner) : tMesh(owner) {}
};

// A resource kept in its factory's data that references a mesh: the object part, the reference
// and one word. Visiting it visits the mesh.
class tPart : public cObject
{
    SNOW_TYPE(tPart)
public:
    explicit tPart(cBase* owner) : cObject(owner) {}
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    cHandleT<tMesh> m_mesh;
    unsigned int m_value = 0;
};

// A resource no test factory manages.
class tStray : public cObject
{
    SNOW_TYPE(tStray)
public:
    explicit tStray(cBase* owner) : cObject(owner) {}
    void AssignCopy(const cBase*) override {}
};

class tMeshGroup : public cGroupT<tMesh>
{
    SNOW_TYPE(tMeshGroup)
public:
    using cGroupT::cGroupT;
};

class tPartGroup : public cGroupT<tPart>
{
    SNOW_TYPE(tPartGroup)
public:
    using cGroupT::cGroupT;
};

class tStrayGroup : public cGroupT<tStray>
{
    SNOW_TYPE(tStrayGroup)
public:
    using cGroupT::cGroupT;
};

// A factory ("Factories"/"fac", external) with slots for a mesh group and a part group. Its data
// is the factory block followed by the group records.
class tFactory : public cFactory
{
    SNOW_TYPE(tFactory)
public:
    enum
    {
        kMeshSlot = 0,
        kPartSlot = 1,
        kSlots = 2,
    };

    // Both groups, made in the factory's pool.
    explicit tFactory(cBase* owner);
    ~tFactory() override;
    // Deletes the groups with their objects and makes both groups again.
    void MakeGroups();
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    bool AllowParentCreate() const override { return m_allowParentCreate; }
    cGroup** GetGroups(int* count) override;
    cFactory** GetContainedFactories(int* count) override;

    tMeshGroup* Meshes() { return static_cast<tMeshGroup*>(m_groups[kMeshSlot]); }
    tPartGroup* Parts() { return static_cast<tPartGroup*>(m_groups[kPartSlot]); }

    cGroup* m_groups[kSlots] = {};
    cFactory* m_contained[2] = {};
    int m_numContained = 0;
    bool m_allowParentCreate = false;
};

// Writers of the test classes' data, byte for byte as their readers expect.
namespace tdata {

constexpr int16_t kMeshId = 730;
constexpr int16_t kSkinnedMeshId = 731;
constexpr int16_t kPartId = 732;
constexpr int16_t kStrayId = 733;
constexpr int32_t kMeshGroupId = 734;
constexpr int32_t kPartGroupId = 735;
constexpr int32_t kStrayGroupId = 736;
constexpr int16_t kFactoryId = 737;

// The object file header block: version 1, or 2 with a memory size.
void Header(snowtools::ChunkFileWriter& w, const std::string& name, uint32_t version = 1, uint32_t memorySize = 0,
            uint32_t preset = 0);
// The cObject block around the name block; version 2 adds the flags word.
void ObjectPart(snowtools::ChunkFileWriter& w, const std::string& name, uint32_t version = 1, uint16_t flags = 0);
// A mesh's data.
void Mesh(snowtools::ChunkFileWriter& w, const std::string& name, uint32_t value, uint32_t version = 1);

// A reference record; the object's data, when it follows, is written by the caller.
struct Reference
{
    int16_t typeId = kMeshId;
    int16_t version = 1;
    cGUID guid;
    uint32_t memorySize = 0;
    std::string name;
    bool load = true;
};
void Ref(snowtools::ChunkFileWriter& w, const Reference& r, bool packed);

// A part's data: the object part, a reference to a mesh (none when meshRef.typeId is -1) and a word.
void Part(snowtools::ChunkFileWriter& w, const std::string& name, const Reference& meshRef, uint32_t value,
          bool packed);

// A whole object file: header, then data written by body, in an ordinary or packed file.
template <class F> snowtools::ChunkFileWriter File(const std::string& name, F body, bool packed = false)
{
    snowtools::ChunkFileWriter w;
    w.BeginFile(packed);
    Header(w, name);
    body(w);
    w.EndFile();
    return w;
}

// The factory's own block (cFactory block around the object part), opened; the caller writes the
// group records and closes it with EndBlock.
void BeginFactory(snowtools::ChunkFileWriter& w, const std::string& name);

} // namespace tdata
