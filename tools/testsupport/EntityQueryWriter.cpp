#include "tools/testsupport/EntityQueryWriter.h"

namespace snowtools {

void WriteOwnedSelector(ChunkFileWriter& w, const OwnedSelectorData& d)
{
    if (d.typeId < 0) {
        w.NoObject();
        return;
    }
    w.S32(d.typeId);
    if (d.typeId == kEntitySelectorTypeId) {
        WriteEntitySelector(w, d.entity);
    } else {
        WriteObjectSelector(w, d.object);
    }
}

void WriteCylinderBall(ChunkFileWriter& w, const CylinderBallData& d)
{
    BeginActionRecord(w, kCylinderBallCollisionTypeId, d.frame);
    WriteEventBlock(w, d.onCollide);
    WriteScriptObject(w, d.eventParams);
    for (const EntitySelectorData& end : d.ends) {
        WriteEntitySelector(w, end);
    }
    for (const std::string& node : d.nodes) {
        w.Name(node);
    }
    for (const ArgumentData& index : d.nodeIndices) {
        WriteArgument(w, index);
    }
    WriteArgument(w, d.cylinderRadius);
    WriteArgument(w, d.ballRadius);
    w.EndBlock();
}

void WriteCastRay(ChunkFileWriter& w, const CastRayData& d)
{
    BeginActionRecord(w, kEntityCastRayTypeId, d.frame);
    WriteEntitySelector(w, d.caster);
    w.Name(d.sourceNode);
    WriteCameraSelector(w, d.camera);
    WriteArgument(w, d.length);
    WriteEventBlock(w, d.onCollide);
    w.S32(d.source);
    WriteArgument(w, d.headingOffset);
    WriteArgument(w, d.pitchOffset);
    WriteOwnedSelector(w, d.target);
    w.Name(d.targetNode);
    WriteScriptObject(w, d.eventParams);
    // The ignore list: a count, then each helper's record block.
    w.U32(static_cast<uint32_t>(d.ignore.size()));
    for (const EntitySelectorData& e : d.ignore) {
        w.BeginBlock(2);
        w.U8(static_cast<uint8_t>(e.primary));
        w.U8(static_cast<uint8_t>(e.step1));
        w.U8(static_cast<uint8_t>(e.step2));
        WriteEntityRef(w, e.entity);
        w.EndBlock();
    }
    for (const ArgumentData& offset : d.startOffsets) {
        WriteArgument(w, offset);
    }
    for (const ArgumentData& offset : d.targetOffsets) {
        WriteArgument(w, offset);
    }
    w.U32(d.collisionMask);
    w.U8(d.surfaceEvent);
    w.U8(d.lineOfSight);
    WriteEntityEntry(w, d.messageEntry);
    WriteArgument(w, d.sourceNodeIndex);
    WriteArgument(w, d.targetNodeIndex);
    if (d.frame.version >= 18) {
        WriteArgument(w, d.sphereRadius);
        WriteArgument(w, d.sphereMode);
        w.U8(d.contactPoint);
    }
    if (d.frame.version >= 19) {
        w.U8(d.includeFlagged);
    }
    w.EndBlock();
}

void WriteMoveToPoint(ChunkFileWriter& w, const MoveToPointData& d)
{
    BeginActionRecord(w, kEntityMoveToPointTypeId, d.frame);
    WriteEntitySelector(w, d.mover);
    WriteObjectSelector(w, d.point);
    WriteEntitySelector(w, d.entity);
    WriteArgument(w, d.moveTime);
    WriteArgument(w, d.offsetHeading);
    WriteArgument(w, d.offsetPitch);
    WriteArgument(w, d.rightOffset);
    WriteArgument(w, d.forwardOffset);
    WriteArgument(w, d.upOffset);
    w.S32(d.destination);
    w.S32(d.flags);
    w.Name(d.node);
    WriteArgument(w, d.nodeIndex);
    w.U8(d.forward);
    if (d.frame.version >= 6) {
        w.S32(d.offsetOrientation);
        w.S32(d.finalOrientation);
        WriteArgument(w, d.offsetRoll);
        WriteArgument(w, d.finalHeading);
        WriteArgument(w, d.finalPitch);
        WriteArgument(w, d.finalRoll);
    }
    if (d.frame.version >= 7) {
        WriteCameraSelector(w, d.camera);
    }
    w.EndBlock();
}

void WriteAssignPath(ChunkFileWriter& w, const AssignPathData& d)
{
    BeginActionRecord(w, kEntityAssignPathTypeId, d.frame);
    w.S32(d.flags);
    WriteEntitySelector(w, d.entity);
    WriteObjectSelector(w, d.path);
    WriteArgument(w, d.startFraction);
    WriteArgument(w, d.endFraction);
    WriteEventBlock(w, d.onCompleted);
    w.EndBlock();
}

void WriteQueryNavMesh(ChunkFileWriter& w, const QueryNavMeshData& d)
{
    BeginActionRecord(w, kQueryNavMeshTypeId, d.frame);
    WriteOwnedSelector(w, d.source);
    WriteOwnedSelector(w, d.target);
    WriteArgument(w, d.headingOffset);
    WriteArgument(w, d.distance);
    w.Name(d.sourceNode);
    w.Name(d.targetNode);
    w.S32(d.mode);
    w.EndBlock();
}

} // namespace snowtools
