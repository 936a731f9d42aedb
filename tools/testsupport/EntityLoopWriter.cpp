#include "tools/testsupport/EntityLoopWriter.h"

namespace snowtools {

namespace {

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
    BeginActionRecord(w, kEntityAttachTypeId, d.frame);
    w.S32(d.operation);
    WriteEntitySelector(w, d.child);
    WriteEntitySelector(w, d.parent);
    w.Name(d.node);
    WriteArgument(w, d.nodeIndex);
    WriteArgument(w, d.detachSpeed);
    w.EndBlock();
}

void WriteEntityFindAttached(ChunkFileWriter& w, const EntityFindAttachedData& d)
{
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
    BeginActionRecord(w, kEntityForEachTypeId, d.frame);
    w.S32(d.selection);
    w.S32(d.screenSelection);
    WriteTemplateSelector(w, d.entityTemplate);
    WriteStatementList(w, d.body);
    WriteCategories(w, d.categories, d.count);
    w.EndBlock();
}

void WriteEntitySetCollisionMask(ChunkFileWriter& w, const EntitySetCollisionMaskData& d)
{
    BeginActionRecord(w, kEntitySetCollisionMaskTypeId, d.frame);
    w.U32(d.mask);
    w.S32(d.copyMask);
    WriteEntitySelector(w, d.target);
    WriteEntitySelector(w, d.source);
    w.EndBlock();
}

void WriteEntityBipedSetShape(ChunkFileWriter& w, const EntityBipedSetShapeData& d)
{
    BeginActionRecord(w, kEntityBipedSetShapeTypeId, d.frame);
    WriteEntitySelector(w, d.entity);
    if (d.frame.version != 2) {
        for (float v : d.offset) {
            w.F32(v);
        }
    }
    if (d.frame.version >= 4) {
        WriteArgument(w, d.shape);
    } else {
        w.S32(d.shapeNumber);
        if (d.frame.version == 1) {
            w.U8(1);
        }
    }
    w.EndBlock();
}

void WriteEntitySetAttractor(ChunkFileWriter& w, const EntitySetAttractorData& d)
{
    BeginActionRecord(w, kEntitySetAttractorTypeId, d.frame);
    w.S32(d.operation);
    WriteEntitySelector(w, d.entity);
    WriteEntitySelector(w, d.attractor);
    w.Name(d.node);
    WriteArgument(w, d.nodeIndex);
    w.EndBlock();
}

void WriteEntityApplyRigidBodyImpulse(ChunkFileWriter& w, const EntityApplyRigidBodyImpulseData& d)
{
    BeginActionRecord(w, kEntityApplyRigidBodyImpulseTypeId, d.frame);
    w.S32(d.kind);
    w.S32(d.placement);
    w.Name(d.node);
    WriteEntitySelector(w, d.entity);
    const int count = d.frame.version >= 5 ? 9 : 3;
    for (int i = 0; i < count; ++i) {
        WriteArgument(w, d.values[i]);
    }
    w.EndBlock();
}

void WritePhysicsOp(ChunkFileWriter& w, const PhysicsOpData& d)
{
    BeginActionRecord(w, kPhysicsOpTypeId, d.frame);
    w.S32(d.operation);
    WriteArgument(w, d.value);
    w.EndBlock();
}

void WriteEntityPlaySound(ChunkFileWriter& w, const EntityPlaySoundData& d)
{
    BeginActionRecord(w, kEntityPlaySoundTypeId, d.frame);
    WriteArgument(w, d.slot);
    WriteEntitySelector(w, d.entity);
    if (d.frame.version == 3) {
        WriteObjectSelector(w, d.sounds.empty() ? ObjectSelectorData{} : d.sounds[0]);
    } else {
        w.U32(static_cast<uint32_t>(d.sounds.size()));
        for (const ObjectSelectorData& sound : d.sounds) {
            w.S32(kSoundSelectorTypeId);
            WriteObjectSelector(w, sound);
        }
        WriteArgument(w, d.lowestVolume);
        WriteArgument(w, d.highestVolume);
        WriteArgument(w, d.lowestPitch);
        WriteArgument(w, d.highestPitch);
    }
    w.U8(d.stop);
    if (d.frame.version >= 5) {
        w.U8(d.useControllerSpeaker);
        WriteArgument(w, d.controller);
    }
    w.EndBlock();
}

} // namespace snowtools
