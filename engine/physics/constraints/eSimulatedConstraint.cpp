/*
 * Accepts a version 1 block that carries no fields, so a successful read changes no member.
 */
#include "engine/physics/constraints/eSimulatedConstraint.h"

#include "core/files/cReadBlock.h"

SNOW_DEFINE_ABSTRACT_TYPE(eSimulatedConstraint, cBase, 606)

bool eSimulatedConstraint::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion(1)) {
        return false;
    }
    return true;
}
