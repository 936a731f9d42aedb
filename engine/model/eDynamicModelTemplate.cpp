/*
 * Loads a model template from a block of version 9 to 16 and fits it to its mesh. Read fills the
 * fields in stored order, with steps that depend on the version, and ends in Reset, which derives
 * what the mesh decides: the look-at list, and the node indices found from the controlled node
 * names. AssignCopy takes over those indices without a new search, because it copies the mesh
 * handle and the names too.
 */
#include "engine/model/eDynamicModelTemplate.h"

#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "engine/model/eDynamicMesh.h"
#include "engine/model/eDynamicModel.h"
#include "engine/model/eDynamicModelLookAtTemplate.h"
#include "engine/physics/controllers/eKeyframedControllerTemplate.h"
#include "engine/render/material/eSkin.h"
#include "engine/render/text/eHandleVisit.h"

SNOW_DEFINE_TYPE(eDynamicModelTemplate, eDynamicGeomTemplate, 44)

namespace {

// A reference record, a polymorphic object and a name record take at least this many bytes.
constexpr unsigned int kRefSize = 4;
constexpr unsigned int kObjectSize = 4;
constexpr unsigned int kNameSize = 28;

unsigned long long Room(cReadBlock& block)
{
    const unsigned int position = block.GetFile().GetCurrentPos();
    // Past the end the unsigned subtraction would wrap to a huge room, so that case gives 0.
    return position > block.GetEnd() ? 0 : block.GetEnd() - position;
}

// A count of entries of at least size bytes each that the rest of the block can hold.
bool ReadCount(cReadBlock& block, unsigned int size, unsigned int* count)
{
    // Dividing the room avoids the overflow that count * size could have. With 100 bytes left and
    // 28-byte names, 100 / 28 = 3, so a count of 4 fails before the caller sizes an array by it.
    return block.Read(*count) && *count <= Room(block) / size;
}

} // namespace

eDynamicModelTemplate::eDynamicModelTemplate(cBase* owner)
    : eDynamicGeomTemplate(owner), m_fShadowFadeDistance(1000.0f), m_fNearFadeDistance(0.0f),
      m_fShadowExtrudeLength(3.0f), m_nPartialSlotCount(0), m_bReservedFlag(false), m_bExcludeFromAttachedCull(false),
      m_lookAtTemplates(this), m_physicsControllerTemplates(this), m_pColliderControllerTemplate(nullptr)
{
    m_fFadeDistance = 1000.0f;
}

eDynamicModelTemplate::~eDynamicModelTemplate()
{
    delete m_pColliderControllerTemplate;
    m_pColliderControllerTemplate = nullptr;
    m_controlledNodeIndices.RemoveAll();
    m_controlledNodeNames.RemoveAll();
    m_lookAtTemplates.RemoveAll();
    m_physicsControllerTemplates.RemoveAll();
    m_skins.RemoveAll();
}

bool eDynamicModelTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 16);
    const unsigned int version = block.GetVersion();
    // The version is tested first, so the base class reads nothing from a block of unknown layout.
    if (version < 9 || version > 16 || !eDynamicGeomTemplate::Read(file, pool)) {
        block.Skip();
        return false;
    }
    m_mesh = cHandleT<eDynamicMesh>();
    m_mesh.Read(block, pool);
    unsigned int count = 0;
    bool ok = ReadCount(block, kRefSize, &count) && m_skins.SetSize(static_cast<int>(count), cHandleT<eSkin>());
    for (int i = 0; ok && i < m_skins.GetSize(); ++i) {
        m_skins[i] = cHandleT<eSkin>();
        m_skins[i].Read(block, pool);
    }
    // Versions 9 to 11 store one more handle here, read only to get past it to the next field.
    if (ok && version < 12) {
        cHandle dropped;
        dropped.Read(block, pool);
    }
    // Stays 0 from version 13 on, where the block has no such byte.
    unsigned char colour = 0;
    if (ok && version <= 12) {
        ok = block.Read(colour);
    }
    ok = ok && block.Read(m_bReservedFlag) && block.Read(m_fShadowFadeDistance) && block.Read(m_nPartialSlotCount) &&
         m_lookAtTemplates.ReadEach(block);
    // Only version 9 gets here, as lower ones were refused above. Its objects are stepped over and
    // not kept.
    if (ok && version <= 9) {
        ok = ReadCount(block, kObjectSize, &count);
        for (unsigned int i = 0; ok && i < count; ++i) {
            block.SkipBase();
        }
    }
    ok = ok && ReadCount(block, kNameSize, &count) && m_controlledNodeNames.SetSize(static_cast<int>(count), cName());
    for (int i = 0; ok && i < m_controlledNodeNames.GetSize(); ++i) {
        ok = m_controlledNodeNames[i].Read(block);
    }
    ok = ok && block.Read(m_bExcludeFromAttachedCull) && block.Read(m_fNearFadeDistance);
    if (ok && version >= 11) {
        // A refused controller template costs only itself; a count the block cannot hold fails.
        ok = m_physicsControllerTemplates.ReadEach(block);
    }
    // Older versions keep the value already in the field, 3.0 on a newly built template.
    if (ok && version >= 14) {
        ok = block.Read(m_fShadowExtrudeLength);
    }
    // Up to version 14 this replaces the shadow distance read above, so the stored value counts
    // only from version 15.
    if (ok && version <= 14) {
        m_fShadowFadeDistance = m_fFadeDistance;
    }
    if (ok && version == 16) {
        // A refused collider template has been skipped whole and costs only itself.
        block.ReadBase(pool, this, m_pColliderControllerTemplate);
    }
    // The position test catches reads and skips that ran beyond the block while ok stayed true.
    // The fields were written directly, so after a failure some may already hold new values.
    if (!ok || file.GetCurrentPos() > block.GetEnd()) {
        block.Skip();
        return false;
    }
    // Old data kept the mesh's colour flag here; it only ever turns the flag on, and only for meshes whose rigid
    // batches are what draws.
    eDynamicMesh* mesh = m_mesh.Get();
    if (version <= 12 && mesh != nullptr && !mesh->m_bVertexLit) {
        mesh->m_bVertexLit = colour != 0 && mesh->m_pVisData != nullptr && !mesh->HasSkin();
    }
    Reset(pool, false);
    return block.Finish();
}

// Can run again on a template already set up: objects in place are reused and empty places filled.
// Without a mesh the look-at list is emptied; with one not yet loaded, the look-at list and node
// indices stay as they are. The second parameter is ignored.
void eDynamicModelTemplate::Reset(cMemPool* pool, bool)
{
    for (int i = 0; i < m_physicsControllerTemplates.GetSize(); ++i) {
        if (ePhysicsControllerTemplate* physics = m_physicsControllerTemplates[i]) {
            physics->SetMesh(m_mesh);
        }
    }
    // Blocks below version 16 carry no collider template, so a new template gets a keyframed one
    // here.
    if (m_pColliderControllerTemplate == nullptr) {
        cBase* created = eKeyframedControllerTemplate::New(pool, this);
        m_pColliderControllerTemplate = dcast<ePhysicsControllerTemplate*>(created);
        if (m_pColliderControllerTemplate != nullptr) {
            m_pColliderControllerTemplate->SetMesh(m_mesh);
        }
    }
    const eDynamicMesh* mesh = m_mesh.Get();
    if (mesh == nullptr) {
        m_lookAtTemplates.RemoveAll();
        return;
    }
    if (mesh->HasFlags(kFlagNotLoaded)) {
        return;
    }
    // Templates and mesh records pair up by position: slot i takes its name from record i. A mesh
    // with three records makes a list of three, whatever number the data held.
    if (m_lookAtTemplates.SetSize(mesh->GetLookAtCount())) {
        for (int i = 0; i < m_lookAtTemplates.GetSize(); ++i) {
            // Slots the data left empty get a default template too: every look-at point has one.
            eDynamicModelLookAtTemplate*& lookAt = m_lookAtTemplates[i];
            if (lookAt == nullptr) {
                lookAt = dcast<eDynamicModelLookAtTemplate*>(eDynamicModelLookAtTemplate::New(pool, this));
            }
            if (lookAt != nullptr) {
                lookAt->m_name = mesh->m_lookAts[i].m_name;
            }
        }
    }
    // One index per controlled name, in the same order. Names "b" and "x" against nodes "a" and
    // "b" give 1 and kNoNode.
    if (m_controlledNodeIndices.SetSize(m_controlledNodeNames.GetSize(), kNoNode)) {
        for (int i = 0; i < m_controlledNodeIndices.GetSize(); ++i) {
            const cName& name = m_controlledNodeNames[i];
            short index = kNoNode;
            // An empty name never enters the loop, so it cannot match an unnamed node. The first
            // node wins when several share a name.
            for (int node = 0; !name.IsEmpty() && node < mesh->GetNodeCount(); ++node) {
                if (mesh->m_nodes[node].m_name == name) {
                    index = static_cast<short>(node);
                    break;
                }
            }
            m_controlledNodeIndices[i] = index;
        }
    }
}

void eDynamicModelTemplate::AssignCopy(const cBase* source)
{
    const eDynamicModelTemplate* other = dcast<const eDynamicModelTemplate*>(source);
    // Self-assignment must stop here, since the delete below would otherwise destroy the very
    // template about to be copied.
    if (other == nullptr || other == this) {
        return;
    }
    eDynamicGeomTemplate::operator=(*other);
    m_mesh = other->m_mesh;
    m_skins = other->m_skins;
    m_fShadowFadeDistance = other->m_fShadowFadeDistance;
    m_fNearFadeDistance = other->m_fNearFadeDistance;
    m_fShadowExtrudeLength = other->m_fShadowExtrudeLength;
    m_nPartialSlotCount = other->m_nPartialSlotCount;
    m_bReservedFlag = other->m_bReservedFlag;
    m_bExcludeFromAttachedCull = other->m_bExcludeFromAttachedCull;
    m_lookAtTemplates = other->m_lookAtTemplates;
    m_physicsControllerTemplates = other->m_physicsControllerTemplates;
    // Each template deletes its own collider controller template, so the copy gets one of its own.
    delete m_pColliderControllerTemplate;
    m_pColliderControllerTemplate = nullptr;
    if (other->m_pColliderControllerTemplate != nullptr) {
        // The pool is looked up from this template's address, not the source's, and this template
        // becomes the copy's owner.
        cBase* copy = other->m_pColliderControllerTemplate->Copy(cMemPool::GetPoolFromPtr(this), this);
        m_pColliderControllerTemplate = dcast<ePhysicsControllerTemplate*>(copy);
        // A copy of another type cannot be kept in the field, so it is deleted here; if Copy gave
        // null, the delete does nothing.
        if (m_pColliderControllerTemplate == nullptr) {
            delete copy;
        }
    }
    m_controlledNodeNames = other->m_controlledNodeNames;
    m_controlledNodeIndices = other->m_controlledNodeIndices;
}

void eDynamicModelTemplate::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                            unsigned int mode)
{
    // The base call passes on the caller's referrer, while the handles and listed templates below
    // are visited with this template as theirs.
    cObject::VisitReferences(flags, referrer, visit, context, mode);
    eVisitHandle(m_mesh, flags, this, visit, context, mode);
    eVisitHandles(m_skins, flags, this, visit, context, mode);
    for (int i = 0; i < m_lookAtTemplates.GetSize(); ++i) {
        if (cBase* lookAt = m_lookAtTemplates[i]) {
            lookAt->VisitReferences(flags, this, visit, context, mode);
        }
    }
    for (int i = 0; i < m_physicsControllerTemplates.GetSize(); ++i) {
        if (cBase* physics = m_physicsControllerTemplates[i]) {
            physics->VisitReferences(flags, this, visit, context, mode);
        }
    }
}

const cType* eDynamicModelTemplate::GetInstanceType() const
{
    return eDynamicModel::Type();
}

eDynamicMesh* eDynamicModelTemplate::GetMesh() const
{
    return m_mesh.Get();
}
