/*
 * Resolves the target, turns the mode into axis bits and passes both to ApplyScale, a static that
 * touches only the geometry it is given.
 */
#include "game/script/actions/gcDoEntitySetScale.h"

#include "engine/world/geometry/eGeom.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/core/gcEntity.h"

GC_DEFINE_GAME_TYPE(gcDoEntitySetScale, 205)

bool gcDoEntitySetScale::ReadFields(cReadBlock& block, cMemPool*)
{
    entity.Read(block);
    scale.Read(block);
    block.Read(nMode);
    return true;
}

void gcDoEntitySetScale::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    VisitChildren(flags, visit, context, mode, {&entity}, {&scale});
}

unsigned int gcDoEntitySetScale::GetScaleBits(int mode)
{
    static constexpr unsigned int kBits[] = {0xE0, 0x20, 0x40, 0x80, 0x60, 0xC0, 0xA0};
    // The mode comes unchecked from the record, so both ends are tested before it indexes the
    // table; -1 or 7 gives all three axes.
    return mode >= 0 && mode < static_cast<int>(sizeof(kBits) / sizeof(kBits[0])) ? kBits[mode] : kScaleBits;
}

void gcDoEntitySetScale::ApplyScale(eGeom& geometry, float scale, unsigned int bits)
{
    // Written so that a NaN also takes the floor.
    geometry.m_fScale = scale > kMinScale ? scale : kMinScale;
    // Axes that are not selected are switched off as well: bits 0x20 clears 0xC0, so no axis stays
    // on from an earlier scale.
    geometry.eGeom::SetGeomFlagsOnOff(bits & kScaleBits, ~bits & kScaleBits);
}

float gcDoEntitySetScale::Evaluate() const
{
    gcEntity* target = GetLocalEntity(entity);
    if (target == nullptr) {
        return kMissing;
    }
    ApplyScale(target->GetModel(), GetFloat(scale), GetScaleBits(nMode));
    return kDone;
}
