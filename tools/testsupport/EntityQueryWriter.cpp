/*
 * Builds the byte records of the statements that move entities, assign paths, cast rays, query the
 * navigation mesh and test a cylinder against a ball. Each statement writer passes its fields in
 * record order to WriteEntityActionRecord, so the argument order is the file layout.
 * WriteOwnedSelector is registered in the header as the field writer of OwnedSelectorData, which
 * lets such selectors be passed like plain fields.
 */
#include "tools/testsupport/EntityQueryWriter.h"

namespace snowtools {

void WriteOwnedSelector(ChunkFileWriter& w, const OwnedSelectorData& d)
{
    // A negative type id means none, whatever entity and object hold.
    if (d.typeId < 0) {
        w.NoObject();
        return;
    }
    w.S32(d.typeId);
    // The type id alone picks the record form. Every other id is written as an object selector
    // without a check that it names a known selector type.
    if (d.typeId == kEntitySelectorTypeId) {
        WriteEntitySelector(w, d.entity);
    } else {
        WriteObjectSelector(w, d.object);
    }
}

void WriteCylinderBall(ChunkFileWriter& w, const CylinderBallData& d)
{
    // The fields are grouped by kind, not by end: four selectors, then four node names, then four
    // node indices.
    WriteEntityActionRecord(w, kCylinderBallCollisionTypeId, d.frame, EventBlock(d.onCollide), d.eventParams, d.ends,
                            d.nodes, d.nodeIndices, d.cylinderRadius, d.ballRadius);
}

void WriteCastRay(ChunkFileWriter& w, const CastRayData& d)
{
    // The ignore list: a count, then each helper's record block.
    auto ignore = [&](ChunkFileWriter& out) {
        out.U32(static_cast<uint32_t>(d.ignore.size()));
        for (const EntitySelectorData& e : d.ignore) {
            out.BeginBlock(2);
            // This short selector form keeps only the low 8 bits of each step, so a value of 256
            // would be written as 0.
            WriteFields(out, static_cast<uint8_t>(e.primary), static_cast<uint8_t>(e.step1),
                        static_cast<uint8_t>(e.step2), e.entity);
            out.EndBlock();
        }
    };
    // The tail grows with the version: 17 ends at targetNodeIndex, 18 adds the sphere fields and
    // contactPoint, and 19 adds includeFlagged.
    WriteEntityActionRecord(
        w, kEntityCastRayTypeId, d.frame, d.caster, d.sourceNode, d.camera, d.length, EventBlock(d.onCollide), d.source,
        d.headingOffset, d.pitchOffset, d.target, d.targetNode, d.eventParams, ignore, d.startOffsets, d.targetOffsets,
        d.collisionMask, d.surfaceEvent, d.lineOfSight, d.messageEntry, d.sourceNodeIndex, d.targetNodeIndex,
        Since(d.frame, 18, d.sphereRadius, d.sphereMode, d.contactPoint), Since(d.frame, 19, d.includeFlagged));
}

void WriteMoveToPoint(ChunkFileWriter& w, const MoveToPointData& d)
{
    // Version 5 ends at forward, version 6 adds the six orientation fields, and version 7 adds the
    // camera after them.
    WriteEntityActionRecord(w, kEntityMoveToPointTypeId, d.frame, d.mover, d.point, d.entity, d.moveTime,
                            d.offsetHeading, d.offsetPitch, d.rightOffset, d.forwardOffset, d.upOffset, d.destination,
                            d.flags, d.node, d.nodeIndex, d.forward,
                            Since(d.frame, 6, d.offsetOrientation, d.finalOrientation, d.offsetRoll, d.finalHeading,
                                  d.finalPitch, d.finalRoll),
                            Since(d.frame, 7, d.camera));
}

void WriteAssignPath(ChunkFileWriter& w, const AssignPathData& d)
{
    WriteEntityActionRecord(w, kEntityAssignPathTypeId, d.frame, d.flags, d.entity, d.path, d.startFraction,
                            d.endFraction, EventBlock(d.onCompleted));
}

void WriteQueryNavMesh(ChunkFileWriter& w, const QueryNavMeshData& d)
{
    WriteEntityActionRecord(w, kQueryNavMeshTypeId, d.frame, d.source, d.target, d.headingOffset, d.distance,
                            d.sourceNode, d.targetNode, d.mode);
}

} // namespace snowtools
