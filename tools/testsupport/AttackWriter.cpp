/*
 * Writes attack records and the partial-body template that holds them, reusing the animation
 * configuration writers for clips and events. The template nests a set, the set nests attacks, and
 * an attack nests its spheres, with the enclosing writer putting the type id before each typed
 * element. Absent data is marked by a zero count, an empty reference or a no-object marker.
 */
#include "tools/testsupport/AttackWriter.h"

#include "tools/testsupport/EntityWriter.h"

namespace snowtools {

void WriteAttackHelper(ChunkFileWriter& w, const AttackHelperData& d)
{
    w.BeginBlock(d.version);
    w.Name(d.node);
    w.F32(d.radius);
    w.Bool(d.searchAttached);
    w.EndBlock();
}

void WriteAttack(ChunkFileWriter& w, const AttackData& d)
{
    w.BeginBlock(d.version);
    WriteAnimationConfig(w, d.animation);
    w.S32(d.windowStart);
    w.S32(d.windowEnd);
    w.U32(static_cast<uint32_t>(d.spheres.size()));
    for (const AttackHelperData& sphere : d.spheres) {
        w.S32(kAttackHelperTypeId);
        WriteAttackHelper(w, sphere);
    }
    WriteEmptyEventRecord(w);
    w.U32(d.mask);
    // These fields exist from version 6 on; with an older version the block ends right after the
    // mask.
    if (d.version >= 6) {
        w.Bool(d.castOption);
        w.Bool(d.surfaceEvents);
        // The entry selector in its old layout: kind word, entry reference, then an empty index.
        w.BeginBlock(3);
        // Going through uint8_t keeps a negative kind in the low byte: -1 becomes 255, not
        // 0xFFFFFFFF.
        w.U32(static_cast<uint8_t>(d.entryKind));
        WriteNullReference(w);
        w.U32(0);
        w.BeginBlock(1);
        w.NoObject();
        w.EndBlock();
        w.EndBlock();
    }
    w.EndBlock();
}

void WriteAttackSet(ChunkFileWriter& w, const std::vector<AttackData>& attacks, uint32_t version, uint32_t setVersion,
                    const std::function<void(ChunkFileWriter&)>& enumeration)
{
    w.BeginBlock(version);
    w.BeginBlock(setVersion);
    if (enumeration) {
        enumeration(w);
    } else {
        WriteNullReference(w);
    }
    w.EndBlock();
    w.U32(static_cast<uint32_t>(attacks.size()));
    for (const AttackData& d : attacks) {
        w.S32(kAttackTypeId);
        WriteAttack(w, d);
    }
    w.EndBlock();
}

void WriteCustomObject(ChunkFileWriter& w, const std::string& name, int32_t heldTypeId,
                       const std::function<void(ChunkFileWriter&)>& held, uint32_t version)
{
    w.BeginBlock(version);
    WriteEntityObjectPart(w, name);
    if (held) {
        w.S32(heldTypeId);
        held(w);
    } else {
        w.NoObject();
    }
    w.EndBlock();
}

void WritePartialTemplateBase(ChunkFileWriter& w, uint32_t entryWord, uint32_t version)
{
    w.BeginBlock(version);
    WriteNullReference(w);
    w.U32(entryWord);
    WriteNullReference(w);
    w.EndBlock();
}

void WritePartialBodyTemplate(ChunkFileWriter& w, const PartialBodyTemplateData& d)
{
    w.BeginBlock(d.version);
    WritePartialTemplateBase(w);
    // The word is the number of sets, not of configurations: three configurations still write 1,
    // and the set inside carries the 3. The attacks below follow the same pattern.
    if (d.animationSets.empty()) {
        w.U32(0);
    } else {
        w.U32(1);
        w.S32(kAnimationConfigSetTypeId);
        WriteAnimationConfigSet(w, d.animationSets);
    }
    w.S16(d.slot);
    if (d.attacks.empty()) {
        w.U32(0);
    } else {
        w.U32(1);
        w.S32(kAttackSetTypeId);
        WriteAttackSet(w, d.attacks);
    }
    w.EndBlock();
}

} // namespace snowtools
