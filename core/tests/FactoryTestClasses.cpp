/*
 * Supplies the factory tests with resources, groups and a factory that read themselves from block
 * data, and with tdata functions that write the matching bytes. Each Read opens its own block,
 * lets the base class read its nested block and then takes the fields, so the writers must nest
 * and order their blocks the same way. A static initialiser registers the classes before a test
 * can look one up by id.
 */
#include "core/tests/FactoryTestClasses.h"

#include "core/files/cReadBlock.h"

// Shared with tSkinnedMesh, whose constructor and destructor run through those of tMesh.
int tMesh::s_live = 0;

SNOW_DEFINE_TYPE(tMesh, cObject, 730, "Meshes", "msh", cType::kFlagExternal)
SNOW_DEFINE_TYPE(tSkinnedMesh, tMesh, 731)
SNOW_DEFINE_TYPE(tPart, cObject, 732)
SNOW_DEFINE_TYPE(tStray, cObject, 733)
SNOW_DEFINE_TYPE(tMeshGroup, cGroup, 734, nullptr, nullptr, cGroup::kGroupTypeFlags)
SNOW_DEFINE_TYPE(tPartGroup, cGroup, 735, nullptr, nullptr, cGroup::kGroupTypeFlags)
SNOW_DEFINE_TYPE(tStrayGroup, cGroup, 736, nullptr, nullptr, cGroup::kGroupTypeFlags)
SNOW_DEFINE_TYPE(tFactory, cFactory, 737, "Factories", "fac", cType::kFlagExternal)

bool tMesh::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    // An unknown version ends the test before the base reads a byte. Either failure goes through
    // Skip, so the file stands behind the block and the next record can still be read.
    if (block.GetVersion() != 1 || !cObject::Read(file, pool)) {
        block.Skip();
        return false;
    }
    block.Read(m_value);
    return true;
}

void tMesh::AssignCopy(const cBase* source)
{
    if (const tMesh* other = dcast<const tMesh*>(source)) {
        cObject::operator=(*other);
        m_value = other->m_value;
    }
}

bool tPart::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (block.GetVersion() != 1 || !cObject::Read(file, pool)) {
        block.Skip();
        return false;
    }
    // The reference comes before the word, in the order tdata::Part writes them.
    m_mesh.Read(block, pool);
    block.Read(m_value);
    return true;
}

void tPart::AssignCopy(const cBase* source)
{
    if (const tPart* other = dcast<const tPart*>(source)) {
        cObject::operator=(*other);
        m_mesh = other->m_mesh;
        m_value = other->m_value;
    }
}

void tPart::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context, unsigned int mode)
{
    cObject::VisitReferences(flags, referrer, visit, context, mode);
    if (tMesh* mesh = m_mesh.Get()) {
        // The part passes itself on as the referrer, in place of the one it was given.
        mesh->VisitReferences(flags, this, visit, context, mode);
    }
}

tFactory::tFactory(cBase* owner) : cFactory(owner)
{
    MakeGroups();
}

void tFactory::MakeGroups()
{
    // Old groups go first, or a second call would lose them. On the constructor's call both slots
    // are still null from their initialisers.
    DeleteGroups();
    m_groups[kMeshSlot] = static_cast<cGroup*>(tMeshGroup::New(GetPool(), this));
    m_groups[kPartSlot] = static_cast<cGroup*>(tPartGroup::New(GetPool(), this));
}

tFactory::~tFactory()
{
    // Done here because the base destructor runs after m_groups is gone and can no longer reach
    // this class's overrides.
    DeleteGroups();
}

bool tFactory::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (block.GetVersion() != 1 || !cFactory::Read(file, pool)) {
        block.Skip();
        return false;
    }
    // The group records lie inside this block, behind the nested cFactory block.
    return ReadGroups(block, pool);
}

void tFactory::AssignCopy(const cBase* source)
{
    if (const tFactory* other = dcast<const tFactory*>(source)) {
        // m_allowParentCreate belongs to this class and keeps its value.
        cFactory::operator=(*other);
    }
}

cGroup** tFactory::GetGroups(int* count)
{
    *count = kSlots;
    return m_groups;
}

cFactory** tFactory::GetContainedFactories(int* count)
{
    *count = m_numContained;
    return m_contained;
}

namespace {
const bool s_registered = [] {
    tMesh::Type();
    tSkinnedMesh::Type();
    tPart::Type();
    tStray::Type();
    tMeshGroup::Type();
    tPartGroup::Type();
    tStrayGroup::Type();
    tFactory::Type();
    return true;
}();
} // namespace

namespace tdata {

using snowtools::ChunkFileWriter;

void Header(ChunkFileWriter& w, const std::string& name, uint32_t version, uint32_t memorySize, uint32_t preset)
{
    w.BeginBlock(version);
    w.U32(0);
    w.U32(0x1234);
    w.U32(0xA);
    w.Name(name);
    w.U32(0xB);
    w.U32(preset);
    if (version >= 2) {
        w.U32(memorySize);
    }
    w.EndBlock();
}

void ObjectPart(ChunkFileWriter& w, const std::string& name, uint32_t version, uint16_t flags)
{
    w.BeginBlock(version);
    w.BeginBlock(1);
    w.Name(name);
    w.EndBlock();
    if (version == 2) {
        w.U16(flags);
    }
    w.EndBlock();
}

void Mesh(ChunkFileWriter& w, const std::string& name, uint32_t value, uint32_t version)
{
    w.BeginBlock(version);
    ObjectPart(w, name);
    w.U32(value);
    w.EndBlock();
}

void Ref(ChunkFileWriter& w, const Reference& r, bool packed)
{
    w.S16(r.typeId);
    w.S16(r.version);
    // A negative type id means no reference: the record ends after its two 16-bit words.
    if (r.typeId < 0) {
        return;
    }
    w.Guid(r.guid.m_high, r.guid.m_low);
    if (r.version >= 1) {
        w.U32(r.memorySize);
    }
    if (!packed) {
        w.Name(r.name);
    }
    w.Bool(r.load);
}

void Part(ChunkFileWriter& w, const std::string& name, const Reference& meshRef, uint32_t value, bool packed)
{
    w.BeginBlock(1);
    ObjectPart(w, name);
    Ref(w, meshRef, packed);
    w.U32(value);
    w.EndBlock();
}

void BeginFactory(ChunkFileWriter& w, const std::string& name)
{
    // Two blocks open, tFactory's and cFactory's, but only the inner one is closed here.
    w.BeginBlock(1);
    w.BeginBlock(1);
    ObjectPart(w, name);
    w.EndBlock();
}

} // namespace tdata
