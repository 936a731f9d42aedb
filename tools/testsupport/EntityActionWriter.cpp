/*
 * Serialises entity action statements, with the selectors and argument values nested in them, into
 * a ChunkFileWriter. A statement writer hands its fields to WriteEntityActionRecord, which opens
 * the record through BeginActionRecord, writes the fields by type and closes the record. Nested
 * records come back through kFieldWriter to the selector and argument writers here. Output is
 * sequential, so the order of the arguments in a call is the stored layout, and every block opened
 * must be closed in turn.
 */
#include "tools/testsupport/EntityActionWriter.h"

#include "tools/testsupport/StateMachineWriter.h"

namespace snowtools {

void BeginActionRecord(ChunkFileWriter& w, int32_t typeId, const ActionFrameData& frame)
{
    // This block is still open on return; the two EndBlock calls below close only the expression
    // and statement blocks.
    w.BeginObject(typeId, frame.version);
    w.BeginBlock(frame.actionVersion);
    w.BeginBlock(frame.expressionVersion);
    w.EndBlock();
    w.U8(frame.flag);
    w.EndBlock();
}

void WriteArgument(ChunkFileWriter& w, const ArgumentData& argument)
{
    const std::size_t lead = w.BeginBlock(argument.blockVersion);
    if (!argument.given) {
        // Without a value, typeId and value are both ignored.
        w.NoObject();
    } else if (argument.typeId == 114) {
        WriteNumberValue(w, argument.value);
    } else {
        w.BeginObject(argument.typeId, 1);
        w.EndBlock();
    }
    // Taken before the block closes, so it marks where the contents really end.
    const std::size_t end = w.Position();
    w.EndBlock();
    if (argument.extraEnd != 0) {
        // Patched after EndBlock so that the inflated end stands. With contents ending at 200 and
        // extraEnd 8, the word reads 208 though no further bytes are written.
        w.PatchU32(lead + 4, static_cast<uint32_t>(end + argument.extraEnd));
    }
}

void WriteEntitySelector(ChunkFileWriter& w, const EntitySelectorData& d)
{
    w.BeginBlock(d.version);
    w.BeginBlock(1); // selector base: no relationship
    w.NoObject();
    w.EndBlock();
    w.BeginBlock(2);
    // The casts keep the bit pattern, so -1 is stored as 255.
    w.U8(static_cast<uint8_t>(d.primary));
    w.U8(static_cast<uint8_t>(d.step1));
    w.U8(static_cast<uint8_t>(d.step2));
    WriteEntityRef(w, d.entity);
    w.EndBlock();
    WriteEntityEntry(w, d.relationship);
    w.EndBlock();
}

void WriteEntityEntry(ChunkFileWriter& w, const EntityEntryData& d)
{
    w.BeginBlock(5);
    w.BeginBlock(1);
    w.U8(d.kind);
    w.U8(static_cast<uint8_t>(d.modifier));
    WriteEntityRef(w, d.enumeration);
    w.U32(d.sub);
    w.EndBlock();
    // The offset lies outside the inner block but inside the outer one.
    WriteArgument(w, d.offset);
    w.EndBlock();
}

namespace {

// What the typed selectors and the template selector start with: the selector base without a relationship,
// then the record block with the primary and the object chosen in data.
void BaseAndRecord(ChunkFileWriter& w, uint32_t primary, const EntityRef& object)
{
    w.BeginBlock(1);
    w.NoObject();
    w.EndBlock();
    w.BeginBlock(1);
    // A full 32-bit word here, whereas the entity selector stores its primary in one byte.
    w.U32(primary);
    WriteEntityRef(w, object);
    w.EndBlock();
}

} // namespace

void WriteObjectSelector(ChunkFileWriter& w, const ObjectSelectorData& d)
{
    w.BeginBlock(d.version);
    BaseAndRecord(w, d.primary, d.object);
    w.EndBlock();
}

void WriteTemplateSelector(ChunkFileWriter& w, const TemplateSelectorData& d)
{
    w.BeginBlock(d.version);
    BaseAndRecord(w, d.primary, d.object);
    if (d.byEntity) {
        // WriteEntitySelector writes no type id of its own, so it must be put in front here.
        w.S32(301);
        WriteEntitySelector(w, d.entity);
    } else {
        w.NoObject();
    }
    w.EndBlock();
}

void WriteEntitySpawn(ChunkFileWriter& w, const EntitySpawnData& d)
{
    // Since yields a callable that writes nothing below its version: at 16 the collider height
    // byte is written, but the roll and launch arguments and geomTemplate are not.
    WriteEntityActionRecord(
        w, kEntitySpawnTypeId, d.frame, d.entityTemplate, d.placement, d.spawnPoint, d.source, d.sourceNode,
        d.sourceNodeIndex, d.speed, d.aimEntity, d.aimNode, d.aimNodeIndex, d.maxHeadingTurn, d.maxPitchTurn,
        d.failBeyondLimits, d.activate, d.storeResult, d.tempObject, d.headingSpread, d.pitchSpread, d.leadTarget,
        d.lobGravity, d.headingOffset, d.pitchOffset, d.rollOffset, d.aim, d.aimPoint, d.highLob, d.lobCorrection,
        d.primaryController, d.entityHeading, d.entityPitch,
        Since(d.frame, 17, d.entityRoll, d.launchHeading, d.launchPitch), d.fadeInTime, d.forwardOffset,
        Since(d.frame, 16, d.raiseByColliderHeight), Since(d.frame, 18, d.geomTemplate));
}

void WriteEntityActivate(ChunkFileWriter& w, const EntityActivateData& d)
{
    // Widths follow each member's exact type, so retyping a member changes the bytes or stops
    // compilation.
    WriteEntityActionRecord(w, kEntityActivateTypeId, d.frame, d.entity, d.categoryMask, d.operation, d.time,
                            d.targetMode);
}

void WriteEntitySetSkin(ChunkFileWriter& w, const EntitySetSkinData& d)
{
    // Version 6 held the skin as a plain reference.
    auto skin = [&](ChunkFileWriter& out) {
        // Below version 7 the skin's primary and block version are dropped.
        if (d.frame.version >= 7) {
            WriteObjectSelector(out, d.skin);
        } else {
            WriteEntityRef(out, d.skin.object);
        }
    };
    // The skin lambda runs when its turn comes, between source and mode.
    WriteEntityActionRecord(w, kEntitySetSkinTypeId, d.frame, d.entity, d.skinIndex, d.materialSetIndex,
                            d.surfaceSetIndex, d.source, skin, d.mode, d.blendTime, Since(d.frame, 8, d.subGeom));
}

void WriteEntitySetScale(ChunkFileWriter& w, const EntitySetScaleData& d)
{
    WriteEntityActionRecord(w, kEntitySetScaleTypeId, d.frame, d.entity, d.scale, d.mode);
}

void WriteEntitySetOpacity(ChunkFileWriter& w, const EntitySetOpacityData& d)
{
    WriteEntityActionRecord(w, kEntitySetOpacityTypeId, d.frame, d.entity, d.opacity);
}

void WriteEntitySubGeomOp(ChunkFileWriter& w, const EntitySubGeomOpData& d)
{
    WriteEntityActionRecord(w, kEntitySubGeomOpTypeId, d.frame, d.entity, d.subGeom, d.point, d.attractor, d.node,
                            d.operation, d.value, d.fadeTime);
}

void WriteEntitySetLookAtTarget(ChunkFileWriter& w, const EntitySetLookAtTargetData& d)
{
    WriteEntityActionRecord(w, kEntitySetLookAtTargetTypeId, d.frame, d.entity, d.category, d.mode, d.object, d.target,
                            d.node);
}

void WriteEntitySetGeomCurveTarget(ChunkFileWriter& w, const EntitySetGeomCurveTargetData& d)
{
    // Here subGeom is a plain 32-bit number, not an argument block as in WriteEntitySubGeomOp.
    WriteEntityActionRecord(w, kEntitySetGeomCurveTargetTypeId, d.frame, d.entity, d.subGeom, d.mode, d.point, d.target,
                            d.node);
}

void WriteDecalSpawn(ChunkFileWriter& w, const DecalSpawnData& d)
{
    // Unlike the other statements here, this one starts with no selector.
    WriteEntityActionRecord(w, kDecalSpawnTypeId, d.frame, d.randomRotation, d.size, d.material, d.angle);
}

} // namespace snowtools
