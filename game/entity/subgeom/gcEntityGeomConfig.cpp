/*
 * Loads, copies and visits the settings shared by the sub-geometry configurations. Read takes the
 * fields in their stored order from a version 2 block. Kinds that add no fields call
 * ReadInVersion1Block from their own Read, which puts one more block around that one.
 */
#include "game/entity/subgeom/gcEntityGeomConfig.h"

#include "core/files/cReadBlock.h"
#include "core/objects/cObject.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/core/gcEntityVisit.h"

GC_DEFINE_GAME_TYPE(gcEntityGeomConfig, 160)

bool gcEntityGeomConfig::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 2);
    if (!block.CheckVersion(2)) {
        return false;
    }
    m_geomTemplate.Read(block, pool);
    m_nodeName.Read(block);
    int start = 0;
    block.Read(start);
    m_startTime = start;
    for (float& v : m_offset) {
        block.Read(v);
    }
    block.Read(m_fHeading);
    block.Read(m_fPitch);
    block.Read(m_fRoll);
    block.Read(m_bHasController);
    return block.Finish();
}

bool gcEntityGeomConfig::ReadInVersion1Block(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion(1)) {
        return false;
    }
    // The qualified name prevents virtual dispatch: a derived Read that calls this method would
    // otherwise be entered again without end.
    const bool read = gcEntityGeomConfig::Read(file, pool);
    // Finish is called before the results are combined, so the outer block is closed even when the
    // inner read fails.
    const bool inside = block.Finish();
    return read && inside;
}

void gcEntityGeomConfig::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                         unsigned int mode)
{
    cBase::VisitReferences(flags, referrer, visit, context, mode);
    gcVisitReference(m_geomTemplate.Get(), flags, this, visit, context, mode);
}

void gcEntityGeomConfig::AssignCopy(const cBase* source)
{
    // A source of another class, or null, leaves this configuration unchanged.
    const auto* other = dcast<const gcEntityGeomConfig*>(source);
    if (other == nullptr) {
        return;
    }
    m_geomTemplate = other->m_geomTemplate;
    m_nodeName = other->m_nodeName;
    m_startTime = other->m_startTime;
    for (int i = 0; i < 3; ++i) {
        m_offset[i] = other->m_offset[i];
    }
    m_fHeading = other->m_fHeading;
    m_fPitch = other->m_fPitch;
    m_fRoll = other->m_fRoll;
    m_bHasController = other->m_bHasController;
}
