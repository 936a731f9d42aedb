/*
 * Loads, completes and hands out the data shared by static models of one kind. Read takes the
 * handles, the fade distance and the level distances from a versioned block, then calls Reset,
 * which fits the distances to the mesh's level count. While the mesh is a placeholder, Reset
 * leaves the distances as they were read. The surface set sits in an untyped handle, so its class
 * is checked both on loading and in GetSurfaceSet.
 */
#include "engine/world/static/eStaticModelTemplate.h"

#include "core/files/cReadBlock.h"
#include "engine/render/material/eMaterialSet.h"
#include "engine/render/text/eHandleVisit.h"
#include "engine/world/static/eStaticMesh.h"
#include "engine/world/static/eStaticModel.h"

SNOW_DEFINE_TYPE(eStaticModelTemplate, eStaticGeomTemplate, 30)

namespace {

// Bytes left in the block from the current position.
unsigned long long Room(cReadBlock& block)
{
    // Past the end the answer is 0, because the unsigned subtraction would wrap to a huge number
    // and defeat the checks built on it.
    const unsigned int position = block.GetFile().GetCurrentPos();
    return position > block.GetEnd() ? 0 : block.GetEnd() - position;
}

// The version 3 lists: a count and that many references, of which the first is kept (cleared when there is
// none). A reference record takes at least four bytes.
bool ReadFirstOfList(cReadBlock& block, cMemPool* pool, cHandle& kept)
{
    unsigned int count = 0;
    // With 40 bytes left, a count above 10 is refused before the loop starts.
    if (!block.Read(count) || count > Room(block) / 4) {
        return false;
    }
    kept = cHandle();
    for (unsigned int i = 0; i < count; ++i) {
        // Records can be longer than four bytes, so the count check alone does not keep the later
        // ones inside the block.
        if (Room(block) < 4) {
            return false;
        }
        cHandle handle;
        // The dropped records are read too, so that the file position ends up behind the list.
        handle.Read(block, pool);
        if (i == 0) {
            kept = handle;
        }
    }
    return true;
}

// The surface-set reference, keeping only a surface set.
void KeepSurfaceSet(cHandle& handle)
{
    const cObject* object = handle.Get();
    const cType* type = cType::FromId(eStaticModelTemplate::kSurfaceSetTypeId);
    // When no type has the surface-set id, the object cannot be checked and the handle is cleared
    // as well.
    if (object != nullptr && (type == nullptr || !object->IsA(type))) {
        handle = cHandle();
    }
}

} // namespace

eStaticModelTemplate::eStaticModelTemplate(cBase* owner) : eStaticGeomTemplate(owner), m_fNearFade(0.0f) {}

eStaticModelTemplate::~eStaticModelTemplate() = default;

bool eStaticModelTemplate::Read(cFile& file, cMemPool* pool)
{
    // The block opens before the base class reads, because the base data lies inside it.
    cReadBlock block(file, 5);
    const unsigned int version = block.GetVersion();
    if (version < 3 || version > 5 || !eStaticGeomTemplate::Read(file, pool)) {
        block.Skip();
        return false;
    }
    bool ok = true;
    m_mesh = cHandleT<eStaticMesh>();
    m_mesh.Read(block, pool);
    if (version == 3) {
        cHandle materials;
        // The second list follows the first in the file, so it is read once the first has been
        // read whole. The materials go through an untyped handle because the first entry may be of
        // another class, which leaves the material set null.
        ok = ReadFirstOfList(block, pool, materials) && ReadFirstOfList(block, pool, m_surfaceSet);
        if (ok) {
            const cObject* object = materials.Get();
            m_materialSet = cHandleT<eMaterialSet>(object != nullptr && object->IsA(eMaterialSet::Type())
                                                       ? static_cast<const eMaterialSet*>(object)
                                                       : nullptr);
        }
    } else {
        m_materialSet = cHandleT<eMaterialSet>();
        m_materialSet.Read(block, pool);
        m_surfaceSet = cHandle();
        m_surfaceSet.Read(block, pool);
    }
    KeepSurfaceSet(m_surfaceSet);
    unsigned int count = 0;
    // Each distance takes four bytes, so 12 bytes left allow at most 3. The check comes before
    // SetSize so that a damaged count cannot ask for a huge array.
    ok = ok && block.Read(m_fNearFade) && block.Read(count) && count <= Room(block) / 4 &&
         m_distances.SetSize(static_cast<int>(count), 0.0f);
    for (int i = 0; ok && i < m_distances.GetSize(); ++i) {
        ok = block.Read(m_distances[i]);
    }
    unsigned char vertexLit = 0;
    if (ok && version < 5) {
        ok = block.Read(vertexLit);
    }
    // The handle reads give no result here, so the position check catches one that ran past the
    // block. A failure leaves the fields read so far in place and does not reach Reset.
    if (!ok || file.GetCurrentPos() > block.GetEnd()) {
        block.Skip();
        return false;
    }
    // Older templates carried the mesh's flag; it only ever turns the mesh's flag on.
    eStaticMesh* mesh = m_mesh.Get();
    if (version < 5 && mesh != nullptr && !mesh->m_bVertexLit) {
        mesh->m_bVertexLit = vertexLit != 0;
    }
    Reset(pool, false);
    return block.Finish();
}

void eStaticModelTemplate::Reset(cMemPool*, bool)
{
    const eStaticMesh* mesh = m_mesh.Get();
    if (mesh == nullptr) {
        m_distances.RemoveAll();
        return;
    }
    // Fitting to a placeholder's level count could cut off distances that the real mesh needs.
    if (mesh->HasFlags(kFlagNotLoaded)) {
        return;
    }
    // Taken before SetSize, which would hide whether the data gave any distances. An empty array
    // and 3 levels give 0, 1000 and 2000; distances that were given are not overwritten with
    // defaults.
    const bool wasEmpty = m_distances.GetSize() == 0;
    if (!m_distances.SetSize(mesh->GetLODCount(), 0.0f)) {
        return;
    }
    if (wasEmpty) {
        for (int i = 0; i < m_distances.GetSize(); ++i) {
            m_distances[i] = static_cast<float>(i) * kDefaultLODStep;
        }
    }
}

void eStaticModelTemplate::AssignCopy(const cBase* source)
{
    const eStaticModelTemplate* other = dcast<const eStaticModelTemplate*>(source);
    if (other == nullptr) {
        return;
    }
    cObject::operator=(*other);
    m_mesh = other->m_mesh;
    m_materialSet = other->m_materialSet;
    m_surfaceSet = other->m_surfaceSet;
    m_fNearFade = other->m_fNearFade;
    m_distances = other->m_distances;
}

void eStaticModelTemplate::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                           unsigned int mode)
{
    // The base part gets the caller's referrer, while the three handles are reported with this
    // template as theirs.
    cObject::VisitReferences(flags, referrer, visit, context, mode);
    eVisitHandle(m_mesh, flags, this, visit, context, mode);
    eVisitHandle(m_materialSet, flags, this, visit, context, mode);
    eVisitHandle(m_surfaceSet, flags, this, visit, context, mode);
}

const cType* eStaticModelTemplate::GetInstanceType() const
{
    return eStaticModel::Type();
}

eStaticMesh* eStaticModelTemplate::GetMesh() const
{
    return m_mesh.Get();
}

eMaterialSet* eStaticModelTemplate::GetMaterialSet() const
{
    return m_materialSet.Get();
}

cObject* eStaticModelTemplate::GetSurfaceSet() const
{
    cObject* object = m_surfaceSet.Get();
    // The handle is a public field and can be set after Read, so the class is checked again here.
    const cType* type = cType::FromId(kSurfaceSetTypeId);
    return object != nullptr && type != nullptr && object->IsA(type) ? object : nullptr;
}
