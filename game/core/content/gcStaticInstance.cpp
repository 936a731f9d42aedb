#include "game/core/content/gcStaticInstance.h"

#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "engine/world/geometry/eGeom.h"
#include "engine/world/geometry/eGeomTemplate.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcExpression.h"

GC_DEFINE_GAME_TYPE(gcStaticInstance, 103)

namespace {

bool SameVec(const mVec3& a, const mVec3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Exact comparison: the position first, then the three basis rows.
bool SameFrame(const mOCS& a, const mOCS& b)
{
    return SameVec(a.origin, b.origin) && SameVec(a.right, b.right) && SameVec(a.forward, b.forward) &&
           SameVec(a.up, b.up);
}

} // namespace

gcStaticInstance::gcStaticInstance(cBase* owner) : cObject(owner) {}

gcStaticInstance::~gcStaticInstance()
{
    delete pGeom;
    pGeom = nullptr;
}

bool gcStaticInstance::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    const bool read = cObject::Read(file, pool);
    block.Skip();
    return read;
}

void gcStaticInstance::Reset(cMemPool* pool, bool)
{
    eGeomTemplate::CreateAndResetInstance(pool, this, hTemplate.Get(), &pGeom);
    if (pGeom != nullptr) {
        pGeom->m_fScale = fScale;
    }
}

void gcStaticInstance::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                       unsigned int mode)
{
    cObject::VisitReferences(flags, referrer, visit, context, mode);
    gcVisitChild(hTemplate.Get(), flags, this, visit, context, mode);
}

void gcStaticInstance::AssignCopy(const cBase* source)
{
    if (source == nullptr || !source->IsA(gcStaticInstance::Type())) {
        return;
    }
    const gcStaticInstance& other = *static_cast<const gcStaticInstance*>(source);
    cObject::operator=(other);
    hTemplate = other.hTemplate;
    fScale = other.fScale;
    Reset(cMemPool::GetPoolFromPtr(this), false);

    // A source without geometry has no placement to give.
    if (pGeom != nullptr && other.pGeom != nullptr) {
        if ((other.pGeom->GetGeomFlags() & eGeom::kGeomNeedsUpdate) != 0) {
            other.pGeom->UpdateLocalToWorld();
        }
        if ((pGeom->GetGeomFlags() & eGeom::kGeomNeedsUpdate) != 0 ||
            !SameFrame(pGeom->m_localToWorld, other.pGeom->m_localToWorld)) {
            pGeom->ApplyLocalToWorld(other.pGeom->m_localToWorld);
        }
    }
    if (const eGeomTemplate* geomTemplate = hTemplate.Get()) {
        GenerateName(geomTemplate->GetName().Get());
    }
}
