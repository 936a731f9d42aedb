#include "engine/world/static/eStaticGeom.h"

#include "core/files/cReadBlock.h"

SNOW_DEFINE_ABSTRACT_TYPE(eStaticGeom, eGeom, 26)
SNOW_DEFINE_ABSTRACT_TYPE(eStaticGeomTemplate, eGeomTemplate, 33)

bool eStaticGeom::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (block.GetVersion() != 1 || !eGeom::Read(file, pool)) {
        block.Skip();
        return false;
    }
    return true;
}

bool eStaticGeomTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (block.GetVersion() != 1 || !eGeomTemplate::Read(file, pool)) {
        block.Skip();
        return false;
    }
    return true;
}
