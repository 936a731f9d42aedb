#include "engine/render/material/eSkin.h"

#include "core/files/cReadBlock.h"
#include "engine/render/material/eMaterialSet.h"
#include "engine/render/text/eHandleVisit.h"

SNOW_DEFINE_TYPE(eSkin, cObject, 69, "Skins", "skn", 5)

namespace {

// The surface-set list, read as cArray reads handle lists: the count (refused when the block cannot hold it),
// the list resized to it, then every entry cleared and read, stopping at one that ran past the block. An entry
// naming an object that is no surface set reads as empty.
bool ReadSurfaceSets(cReadBlock& block, cArray<cHandleT<eSurfaceSet>>& list)
{
    cFile& file = block.GetFile();
    unsigned int word = 0;
    if (!file.Read(word)) {
        return false;
    }
    // A count with bit 31 set is damage, not an empty list.
    const int n = static_cast<int>(word);
    if (n < 0) {
        return false;
    }
    if (n > 0) {
        const unsigned int position = file.GetCurrentPos();
        if (position > block.GetEnd() || word > block.GetEnd() - position) {
            return false;
        }
    }
    if (n != list.GetSize() && !list.SetSize(n, cHandleT<eSurfaceSet>())) {
        return false;
    }
    const cType* type = cType::FromId(eSkin::kSurfaceSetTypeId);
    for (int i = 0; i < list.GetSize(); ++i) {
        cHandle& handle = list[i];
        handle = cHandle();
        handle.Read(block, cMemPool::GetPoolFromPtr(&handle));
        // An entry whose data ran past the block leaves the rest unread: what follows is another record's.
        if (block.IsPastEnd()) {
            handle = cHandle();
            return false;
        }
        const cObject* object = handle.Get();
        if (object != nullptr && (type == nullptr || !object->IsA(type))) {
            handle = cHandle();
        }
    }
    return true;
}

} // namespace

eSkin::~eSkin()
{
    m_surfaceSets.RemoveAll();
    m_materialSets.RemoveAll();
}

bool eSkin::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (block.GetVersion() != 1 || !cObject::Read(file, pool) || !m_materialSets.Read(block) ||
        !ReadSurfaceSets(block, m_surfaceSets)) {
        block.Skip();
        return false;
    }
    return block.Finish();
}

void eSkin::AssignCopy(const cBase* source)
{
    const eSkin* other = dcast<const eSkin*>(source);
    if (other == nullptr) {
        return;
    }
    cObject::operator=(*other);
    m_materialSets = other->m_materialSets;
    m_surfaceSets = other->m_surfaceSets;
}

void eSkin::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context, unsigned int mode)
{
    cObject::VisitReferences(flags, referrer, visit, context, mode);
    eVisitHandles(m_materialSets, flags, this, visit, context, mode);
    eVisitHandles(m_surfaceSets, flags, this, visit, context, mode);
}
