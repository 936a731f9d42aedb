/*
 * Builds the byte records of the attach, attached-entity, entity loop, physics and sound
 * statements. Most writers pass their fields in record order to WriteEntityActionRecord, with
 * lambdas for the parts that change with the version. The two attached-entity statements instead
 * open their object themselves and share WriteWalk, which carries the action frame inside its own
 * block. Categories are written by one helper for both the walk and the entity loop.
 */
#include "tools/testsupport/EntityLoopWriter.h"

namespace snowtools {

namespace {

// A count of zero or more replaces the real number but not the entries: two categories with count
// 5 give the word 5 and then two entries. A negative count writes categories.size().
void WriteCategories(ChunkFileWriter& w, const std::vector<CategoryData>& categories, int64_t count = -1)
{
    w.U32(count < 0 ? static_cast<uint32_t>(categories.size()) : static_cast<uint32_t>(count));
    for (const auto& [enumeration, sub] : categories) {
        WriteEntityRef(w, enumeration);
        w.U32(sub);
    }
}

void WriteWalk(ChunkFileWriter& w, const AttachedWalkData& d)
{
    // Three blocks nest here: the walk, the action and the expression. The flag byte comes after
    // the expression block closes but still inside the action block, so the order of the EndBlock
    // calls matters.
    w.BeginBlock(d.version);
    w.BeginBlock(d.frame.actionVersion);
    w.BeginBlock(d.frame.expressionVersion);
    w.EndBlock();
    w.U8(d.frame.flag);
    w.EndBlock();
    WriteEntitySelector(w, d.entity);
    w.S32(d.mode);
    w.S32(d.filter);
    w.S32(d.active);
    w.S32(d.direction);
    WriteTemplateSelector(w, d.entityTemplate);
    WriteCategories(w, d.categories);
    w.EndBlock();
}

} // namespace

void WriteEntityAttach(ChunkFileWriter& w, const EntityAttachData& d)
{
    WriteEntityActionRecord(w, kEntityAttachTypeId, d.frame, d.operation, d.child, d.parent, d.node, d.nodeIndex,
                            d.detachSpeed);
}

void WriteEntityFindAttached(ChunkFileWriter& w, const EntityFindAttachedData& d)
{
    // The object holds only its own version here; the action frame comes from d.walk.frame.
    w.BeginObject(kEntityFindAttachedTypeId, d.version);
    WriteWalk(w, d.walk);
    w.S32(d.resultSlot);
    w.EndBlock();
}

void WriteEntityForEachAttached(ChunkFileWriter& w, const EntityForEachAttachedData& d)
{
    w.BeginObject(kEntityForEachAttachedTypeId, d.version);
    WriteWalk(w, d.walk);
    WriteStatementList(w, d.body);
    w.EndBlock();
}

void WriteEntityForEach(ChunkFileWriter& w, const EntityForEachData& d)
{
    // The body comes before the categories, and the lambda is there to pass d.count along with
    // them.
    WriteEntityActionRecord(w, kEntityForEachTypeId, d.frame, d.selection, d.screenSelection, d.entityTemplate,
                            StatementList(d.body),
                            [&](ChunkFileWriter& out) { WriteCategories(out, d.categories, d.count); });
}

void WriteEntitySetCollisionMask(ChunkFileWriter& w, const EntitySetCollisionMaskData& d)
{
    WriteEntityActionRecord(w, kEntitySetCollisionMaskTypeId, d.frame, d.mask, d.copyMask, d.target, d.source);
}

void WriteEntityBipedSetShape(ChunkFileWriter& w, const EntityBipedSetShapeData& d)
{
    const uint32_t version = d.frame.version;
    auto offset = [&](ChunkFileWriter& out) {
        // Only version 2 lacks the offset; version 1 has it, and so do versions 3 and 4.
        if (version != 2) {
            WriteFields(out, d.offset[0], d.offset[1], d.offset[2]);
        }
    };
    // Version 4 holds the shape as a value, the versions before as a number (version 1 with a last byte).
    auto shape = [&](ChunkFileWriter& out) {
        // With shapeNumber 2, version 1 gives the word 2 and the byte 1, and version 3 the word
        // alone. From version 4 on, shapeNumber is ignored and d.shape is written.
        if (version >= 4) {
            WriteArgument(out, d.shape);
            return;
        }
        out.S32(d.shapeNumber);
        if (version == 1) {
            out.U8(1);
        }
    };
    WriteEntityActionRecord(w, kEntityBipedSetShapeTypeId, d.frame, d.entity, offset, shape);
}

void WriteEntitySetAttractor(ChunkFileWriter& w, const EntitySetAttractorData& d)
{
    WriteEntityActionRecord(w, kEntitySetAttractorTypeId, d.frame, d.operation, d.entity, d.attractor, d.node,
                            d.nodeIndex);
}

void WriteEntityApplyRigidBodyImpulse(ChunkFileWriter& w, const EntityApplyRigidBodyImpulseData& d)
{
    const auto& v = d.values;
    // The node comes before the entity here, unlike in the attach and attractor records. A version
    // 4 record ends after v[2].
    WriteEntityActionRecord(w, kEntityApplyRigidBodyImpulseTypeId, d.frame, d.kind, d.placement, d.node, d.entity, v[0],
                            v[1], v[2], Since(d.frame, 5, v[3], v[4], v[5], v[6], v[7], v[8]));
}

void WritePhysicsOp(ChunkFileWriter& w, const PhysicsOpData& d)
{
    WriteEntityActionRecord(w, kPhysicsOpTypeId, d.frame, d.operation, d.value);
}

void WriteEntityPlaySound(ChunkFileWriter& w, const EntityPlaySoundData& d)
{
    // Version 3 holds the first sound's selector record alone and no ranges.
    auto sounds = [&](ChunkFileWriter& out) {
        // Version 3 has room for exactly one selector, so an empty list writes a default one and
        // further sounds are dropped.
        if (d.frame.version == 3) {
            WriteObjectSelector(out, d.sounds.empty() ? ObjectSelectorData{} : d.sounds[0]);
            return;
        }
        out.U32(static_cast<uint32_t>(d.sounds.size()));
        for (const ObjectSelectorData& sound : d.sounds) {
            // In the list each selector is an object of its own and needs its type id; the single
            // selector of version 3 has none.
            out.S32(kSoundSelectorTypeId);
            WriteObjectSelector(out, sound);
        }
        WriteFields(out, d.lowestVolume, d.highestVolume, d.lowestPitch, d.highestPitch);
    };
    WriteEntityActionRecord(w, kEntityPlaySoundTypeId, d.frame, d.slot, d.entity, sounds, d.stop,
                            Since(d.frame, 5, d.useControllerSpeaker, d.controller));
}

} // namespace snowtools
