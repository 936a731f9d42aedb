#include "tools/testsupport/EntityActionWriter.h"

#include "tools/testsupport/StateMachineWriter.h"

namespace snowtools {

void BeginActionRecord(ChunkFileWriter& w, int32_t typeId, const ActionFrameData& frame)
{
    w.BeginObject(typeId, frame.version);
    w.BeginBlock(frame.actionVersion);
    w.BeginBlock(frame.expressionVersion);
    w.EndBlock();
    w.U8(frame.flag);
    w.EndBlock();
}

void WriteArgument(ChunkFileWriter& w, const ArgumentData& argument)
{
    w.BeginBlock(argument.blockVersion);
    if (!argument.given) {
        w.NoObject();
    } else if (argument.typeId == 114) {
        WriteNumberValue(w, argument.value);
    } else {
        w.BeginObject(argument.typeId, 1);
        w.EndBlock();
    }
    w.EndBlock();
}

void WriteEntitySelector(ChunkFileWriter& w, const EntitySelectorData& d)
{
    w.BeginBlock(d.version);
    w.BeginBlock(1); // selector base: no relationship
    w.NoObject();
    w.EndBlock();
    w.BeginBlock(2);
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
        w.S32(301);
        WriteEntitySelector(w, d.entity);
    } else {
        w.NoObject();
    }
    w.EndBlock();
}

void WriteEntitySpawn(ChunkFileWriter& w, const EntitySpawnData& d)
{
    BeginActionRecord(w, kEntitySpawnTypeId, d.frame);
    WriteTemplateSelector(w, d.entityTemplate);
    w.S32(d.placement);
    WriteObjectSelector(w, d.spawnPoint);
    WriteEntitySelector(w, d.source);
    w.Name(d.sourceNode);
    WriteArgument(w, d.sourceNodeIndex);
    WriteArgument(w, d.speed);
    WriteEntitySelector(w, d.aimEntity);
    w.Name(d.aimNode);
    WriteArgument(w, d.aimNodeIndex);
    WriteArgument(w, d.maxHeadingTurn);
    WriteArgument(w, d.maxPitchTurn);
    w.U8(d.failBeyondLimits);
    w.U8(d.activate);
    w.U8(d.storeResult);
    w.S32(d.tempObject);
    WriteArgument(w, d.headingSpread);
    WriteArgument(w, d.pitchSpread);
    w.S32(d.leadTarget);
    WriteArgument(w, d.lobGravity);
    WriteArgument(w, d.headingOffset);
    WriteArgument(w, d.pitchOffset);
    WriteArgument(w, d.rollOffset);
    w.S32(d.aim);
    WriteObjectSelector(w, d.aimPoint);
    w.U8(d.highLob);
    w.U8(d.lobCorrection);
    WriteArgument(w, d.primaryController);
    WriteArgument(w, d.entityHeading);
    WriteArgument(w, d.entityPitch);
    if (d.frame.version >= 17) {
        WriteArgument(w, d.entityRoll);
        WriteArgument(w, d.launchHeading);
        WriteArgument(w, d.launchPitch);
    }
    WriteArgument(w, d.fadeInTime);
    WriteArgument(w, d.forwardOffset);
    if (d.frame.version >= 16) {
        w.U8(d.raiseByColliderHeight);
    }
    if (d.frame.version >= 18) {
        WriteEntityRef(w, d.geomTemplate);
    }
    w.EndBlock();
}

void WriteEntityActivate(ChunkFileWriter& w, const EntityActivateData& d)
{
    BeginActionRecord(w, kEntityActivateTypeId, d.frame);
    WriteEntitySelector(w, d.entity);
    w.U32(d.categoryMask);
    w.S32(d.operation);
    WriteArgument(w, d.time);
    w.S32(d.targetMode);
    w.EndBlock();
}

void WriteEntitySetSkin(ChunkFileWriter& w, const EntitySetSkinData& d)
{
    BeginActionRecord(w, kEntitySetSkinTypeId, d.frame);
    WriteEntitySelector(w, d.entity);
    WriteArgument(w, d.skinIndex);
    WriteArgument(w, d.materialSetIndex);
    WriteArgument(w, d.surfaceSetIndex);
    WriteEntitySelector(w, d.source);
    if (d.frame.version >= 7) {
        WriteObjectSelector(w, d.skin);
    } else {
        WriteEntityRef(w, d.skin.object);
    }
    w.S32(d.mode);
    WriteArgument(w, d.blendTime);
    if (d.frame.version >= 8) {
        WriteArgument(w, d.subGeom);
    }
    w.EndBlock();
}

void WriteEntitySetScale(ChunkFileWriter& w, const EntitySetScaleData& d)
{
    BeginActionRecord(w, kEntitySetScaleTypeId, d.frame);
    WriteEntitySelector(w, d.entity);
    WriteArgument(w, d.scale);
    w.S32(d.mode);
    w.EndBlock();
}

void WriteEntitySetOpacity(ChunkFileWriter& w, const EntitySetOpacityData& d)
{
    BeginActionRecord(w, kEntitySetOpacityTypeId, d.frame);
    WriteEntitySelector(w, d.entity);
    WriteArgument(w, d.opacity);
    w.EndBlock();
}

void WriteEntitySubGeomOp(ChunkFileWriter& w, const EntitySubGeomOpData& d)
{
    BeginActionRecord(w, kEntitySubGeomOpTypeId, d.frame);
    WriteEntitySelector(w, d.entity);
    WriteArgument(w, d.subGeom);
    WriteObjectSelector(w, d.point);
    WriteEntitySelector(w, d.attractor);
    w.Name(d.node);
    w.S32(d.operation);
    WriteArgument(w, d.value);
    WriteArgument(w, d.fadeTime);
    w.EndBlock();
}

void WriteEntitySetLookAtTarget(ChunkFileWriter& w, const EntitySetLookAtTargetData& d)
{
    BeginActionRecord(w, kEntitySetLookAtTargetTypeId, d.frame);
    WriteEntitySelector(w, d.entity);
    WriteEntityEntry(w, d.category);
    w.S32(d.mode);
    WriteEntityRef(w, d.object);
    WriteEntitySelector(w, d.target);
    w.Name(d.node);
    w.EndBlock();
}

void WriteEntitySetGeomCurveTarget(ChunkFileWriter& w, const EntitySetGeomCurveTargetData& d)
{
    BeginActionRecord(w, kEntitySetGeomCurveTargetTypeId, d.frame);
    WriteEntitySelector(w, d.entity);
    w.S32(d.subGeom);
    w.S32(d.mode);
    WriteObjectSelector(w, d.point);
    WriteEntitySelector(w, d.target);
    w.Name(d.node);
    w.EndBlock();
}

void WriteDecalSpawn(ChunkFileWriter& w, const DecalSpawnData& d)
{
    BeginActionRecord(w, kDecalSpawnTypeId, d.frame);
    w.U8(d.randomRotation);
    w.F32(d.size);
    WriteEntityRef(w, d.material);
    WriteArgument(w, d.angle);
    w.EndBlock();
}

} // namespace snowtools
