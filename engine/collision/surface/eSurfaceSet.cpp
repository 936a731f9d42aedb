/*
 * Loads, copies and walks a list of surface handles. The position of a handle in the list is the
 * surface's number, so Read and AssignCopy keep the order and VisitReferences passes over empty
 * entries without removing them.
 */
#include "engine/collision/surface/eSurfaceSet.h"

#include "core/files/cFile.h"
#include "core/files/cReadBlock.h"

SNOW_DEFINE_TYPE(eSurfaceSet, cObject, 59, "SurfaceSets", "ss", 0x05)

eSurfaceSet::~eSurfaceSet()
{
    m_surfaces.RemoveAll();
}

bool eSurfaceSet::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (block.GetVersion() != 1 || !cObject::Read(file, pool) || !m_surfaces.Read(block) ||
        file.GetCurrentPos() > block.GetEnd()) {
        block.Skip();
        return false;
    }
    return block.Finish();
}

void eSurfaceSet::AssignCopy(const cBase* source)
{
    // A source of another type casts to null and, like the set itself, changes nothing.
    const eSurfaceSet* other = dcast<const eSurfaceSet*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    cObject::operator=(*other);
    m_surfaces = other->m_surfaces;
}

void eSurfaceSet::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                  unsigned int mode)
{
    cObject::VisitReferences(flags, referrer, visit, context, mode);
    for (int i = 0; i < m_surfaces.GetSize(); ++i) {
        cObject* surface = m_surfaces[i].Get();
        if (surface == nullptr) {
            continue;
        }
        // The same surface may stand in several entries or sets; after its first visit only the
        // link is reported, and its own references are not walked again.
        if (surface->WasReferenceVisited(flags)) {
            if (visit != nullptr) {
                visit(this, surface, context);
            }
        } else {
            surface->VisitReferences(flags, this, visit, context, mode);
        }
    }
}
