/*
 * Reads, copies and visits ordered lists of material handles. Each derived level wraps its
 * parent's block in a version-1 block of its own, so a model set is stored as three nested blocks
 * with the object part and the list in the innermost. The derived levels add no fields, which is
 * why their copies go straight to the base assignment.
 */
#include "engine/render/material/eMaterialSet.h"

#include "core/files/cReadBlock.h"
#include "engine/render/material/eMaterial.h"
#include "engine/render/text/eHandleVisit.h"

SNOW_DEFINE_ABSTRACT_TYPE(eMaterialSet, cObject, 35, "MaterialSets", "ms", 5)
SNOW_DEFINE_ABSTRACT_TYPE(eGeomMtlSet, eMaterialSet, 36)
SNOW_DEFINE_TYPE(eModelMtlSet, eGeomMtlSet, 37)
SNOW_DEFINE_TYPE(eSpriteMtlSet, eMaterialSet, 41)

namespace {

// A block of version 1 around a parent's block: false, with the file after the block, when either fails or the
// parent's block claimed more than this one holds (what it read past the end belongs to the records after).
template <class F> bool ReadWrapped(cFile& file, F inner)
{
    cReadBlock block(file, 1);
    // The version is tested first, so inner never runs on a block of another version.
    if (block.GetVersion() != 1 || !inner()) {
        block.Skip();
        return false;
    }
    return block.Finish();
}

} // namespace

eMaterialSet::~eMaterialSet()
{
    m_materials.RemoveAll();
}

eMaterialSet& eMaterialSet::operator=(const eMaterialSet& other)
{
    cObject::operator=(other);
    m_materials = other.m_materials;
    return *this;
}

bool eMaterialSet::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    // The order is that of the data: the object part precedes the list. A failure in the list
    // leaves the object part already replaced.
    if (block.GetVersion() != 1 || !cObject::Read(file, pool) || !m_materials.Read(block)) {
        block.Skip();
        return false;
    }
    return block.Finish();
}

void eMaterialSet::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                   unsigned int mode)
{
    cObject::VisitReferences(flags, referrer, visit, context, mode);
    // The set passes itself as the referrer, since it is the set that holds these handles.
    eVisitHandles(m_materials, flags, this, visit, context, mode);
}

bool eGeomMtlSet::Read(cFile& file, cMemPool* pool)
{
    return ReadWrapped(file, [&] { return eMaterialSet::Read(file, pool); });
}

bool eModelMtlSet::Read(cFile& file, cMemPool* pool)
{
    return ReadWrapped(file, [&] { return eGeomMtlSet::Read(file, pool); });
}

void eModelMtlSet::AssignCopy(const cBase* source)
{
    if (const eModelMtlSet* other = dcast<const eModelMtlSet*>(source)) {
        // Skips eGeomMtlSet because neither level adds fields; a field added to either must be
        // copied here too.
        eMaterialSet::operator=(*other);
    }
}

bool eSpriteMtlSet::Read(cFile& file, cMemPool* pool)
{
    return ReadWrapped(file, [&] { return eMaterialSet::Read(file, pool); });
}

void eSpriteMtlSet::AssignCopy(const cBase* source)
{
    if (const eSpriteMtlSet* other = dcast<const eSpriteMtlSet*>(source)) {
        eMaterialSet::operator=(*other);
    }
}
