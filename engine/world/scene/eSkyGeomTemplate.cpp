/*
 * Loads, copies and visits one entry of a sky: a template handle plus the placement that
 * eSky::Reset turns into a geom. The entry makes no geom itself, so a changed field shows after
 * the sky's next Reset.
 */
#include "engine/world/scene/eSkyGeomTemplate.h"

#include "core/files/cReadBlock.h"
#include "core/objects/cObject.h"
#include "engine/world/geometry/eGeomTemplate.h"

SNOW_DEFINE_TYPE(eSkyGeomTemplate, cBase, 443)

eSkyGeomTemplate::eSkyGeomTemplate(cBase* owner) : cBase(owner) {}

bool eSkyGeomTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion(1)) {
        return false;
    }
    // Values go into locals first and reach the fields after the last read succeeds, so a short
    // block cannot leave a half-changed entry.
    cHandleT<eGeomTemplate> geomTemplate;
    geomTemplate.Read(block, pool);
    bool placed = false;
    mVec3 position(0.0f, 0.0f, 0.0f);
    float heading = 0.0f;
    float pitch = 0.0f;
    float scale = 1.0f;
    // The reads follow the file's order and stop at the first failure, so neither the order nor
    // the grouping may change.
    if (!block.Read(placed) || !block.Read(position.x) || !block.Read(position.y) || !block.Read(position.z) ||
        !block.Read(heading) || !block.Read(pitch) || !block.Read(scale)) {
        block.Skip();
        return false;
    }
    m_template = geomTemplate;
    m_bPlaced = placed;
    m_position = position;
    m_fHeading = heading;
    m_fPitch = pitch;
    m_fScale = scale;
    return block.Finish();
}

void eSkyGeomTemplate::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                       unsigned int mode)
{
    cBase::VisitReferences(flags, referrer, visit, context, mode);
    eGeomTemplate* geomTemplate = m_template.Get();
    if (geomTemplate == nullptr) {
        return;
    }
    // A template shared by several entries is walked once in a pass; later entries report the link
    // to the visitor, if there is one.
    if (geomTemplate->WasReferenceVisited(flags)) {
        if (visit != nullptr) {
            visit(this, geomTemplate, context);
        }
    } else {
        geomTemplate->VisitReferences(flags, this, visit, context, mode);
    }
}

void eSkyGeomTemplate::AssignCopy(const cBase* source)
{
    const eSkyGeomTemplate* other = dcast<const eSkyGeomTemplate*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    m_template = other->m_template;
    m_bPlaced = other->m_bPlaced;
    m_position = other->m_position;
    m_fHeading = other->m_fHeading;
    m_fPitch = other->m_fPitch;
    m_fScale = other->m_fScale;
}
