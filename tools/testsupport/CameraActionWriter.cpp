/*
 * Writes script records for cameras, viewports, triggers and portals, plus a trigger's own block.
 * A record writer opens its object, writes the fields in a fixed order and closes it with a final
 * EndBlock. BeginAction and BeginMode leave the record open, so the last EndBlock in their callers
 * belongs to the block they started. Fields tied to a later version are written only when the
 * data's version reaches it.
 */
#include "tools/testsupport/CameraActionWriter.h"

#include "tools/testsupport/RenderKindWriter.h"
#include "tools/testsupport/ScriptWriter.h"

#include <cmath>

namespace snowtools {

namespace {

// The statement frame with the record's own version.
void BeginAction(ChunkFileWriter& w, int32_t typeId, uint32_t version, ActionFrameData frame)
{
    // frame is a by-value copy, so setting the version leaves the caller's data unchanged.
    frame.version = version;
    BeginActionRecord(w, typeId, frame);
}

// The mode's own block, with the frame, camera, blend and lock, is opened and closed here, while
// the outer object stays open for the fields of the particular mode.
void BeginMode(ChunkFileWriter& w, int32_t typeId, uint32_t version, const CameraModeData& d)
{
    w.BeginObject(typeId, version);
    w.BeginBlock(d.version);
    w.BeginBlock(d.frame.actionVersion);
    w.BeginBlock(d.frame.expressionVersion);
    w.EndBlock();
    w.U8(d.frame.flag);
    w.EndBlock();
    WriteCameraSelector(w, d.camera);
    WriteArgument(w, d.blend);
    w.U8(d.lock);
    w.EndBlock();
}

} // namespace

void WriteCameraSelector(ChunkFileWriter& w, const CameraSelectorData& d)
{
    const std::size_t lead = w.BeginBlock(d.version);
    w.S32(d.kind);
    WriteEntitySelector(w, d.entity);
    const std::size_t end = w.Position();
    w.EndBlock();
    // A nonzero extraEnd replaces the word four bytes past the block's start with a position
    // beyond the real end: an end of 120 and an extraEnd of 8 store 128. The patch comes after
    // EndBlock so that nothing written while closing the block can replace it.
    if (d.extraEnd != 0) {
        w.PatchU32(lead + 4, static_cast<uint32_t>(end + d.extraEnd));
    }
}

void WriteCameraFollowEntity(ChunkFileWriter& w, const CameraFollowData& d)
{
    BeginMode(w, kCameraFollowEntityTypeId, d.version, d.mode);
    WriteEntitySelector(w, d.entity);
    if (d.version >= 2) {
        w.S32(d.kind);
    }
    w.EndBlock();
}

void WriteCameraLookFromEntityNode(ChunkFileWriter& w, const CameraNodeData& d)
{
    BeginMode(w, kCameraLookFromEntityNodeTypeId, d.version, d.mode);
    WriteEntitySelector(w, d.entity);
    w.Name(d.node);
    // The version checks build on each other: versions below 2 stop after the node, 2 adds
    // pullBack, and 3 adds number after it.
    if (d.version >= 2) {
        w.U8(d.pullBack);
    }
    if (d.version >= 3) {
        WriteArgument(w, d.number);
    }
    w.EndBlock();
}

void WriteCameraLookFromPoint(ChunkFileWriter& w, const CameraPointData& d)
{
    BeginMode(w, kCameraLookFromPointTypeId, d.version, d.mode);
    WriteObjectSelector(w, d.point);
    WriteEntitySelector(w, d.target);
    w.EndBlock();
}

void WriteCameraOp(ChunkFileWriter& w, const CameraOpData& d)
{
    BeginAction(w, kCameraOpTypeId, d.version, d.frame);
    WriteCameraSelector(w, d.camera);
    w.S32(d.operation);
    w.U8(d.lock);
    WriteArgument(w, d.a);
    WriteArgument(w, d.b);
    w.U32(d.mask);
    w.U32(d.color);
    WriteEntityRef(w, d.effect);
    if (d.version >= 2) {
        WriteEntitySelector(w, d.owner);
    }
    w.EndBlock();
}

void WriteCameraVariable(ChunkFileWriter& w, const CameraVariableData& d)
{
    w.BeginObject(kCameraVariableTypeId, d.version);
    WriteLValueRecord(w);
    WriteCameraSelector(w, d.camera);
    w.U8(d.lock);
    w.S32(d.property);
    w.EndBlock();
}

void WriteCameraIsValid(ChunkFileWriter& w, const CameraSelectorData& camera, uint32_t version)
{
    w.BeginObject(kCameraIsValidTypeId, version);
    WriteValueRecord(w);
    WriteCameraSelector(w, camera);
    w.EndBlock();
}

void WriteCameraValue(ChunkFileWriter& w, uint32_t version)
{
    w.BeginObject(kCameraValueTypeId, version);
    WriteValueRecord(w);
    w.EndBlock();
}

void WriteCameraFollowEntity3rdVariable(ChunkFileWriter& w, uint32_t version)
{
    w.BeginObject(kCameraFollowEntity3rdVariableTypeId, version);
    WriteLValueRecord(w);
    w.EndBlock();
}

void WriteCinematicInfo(ChunkFileWriter& w, const CinematicInfoData& d)
{
    w.BeginObject(kCinematicInfoTypeId, d.version);
    WriteValueRecord(w);
    // Below version 2 the record holds the value record alone, and the query and both arguments
    // are dropped.
    if (d.version >= 2) {
        w.S32(d.query);
        WriteArgument(w, d.a);
        WriteArgument(w, d.b);
    }
    w.EndBlock();
}

void WriteTriggerActivate(ChunkFileWriter& w, const TriggerActivateData& d)
{
    BeginAction(w, kTriggerActivateTypeId, d.version, d.frame);
    WriteObjectSelector(w, d.trigger);
    w.U8(d.activate);
    w.EndBlock();
}

void WritePortalActivate(ChunkFileWriter& w, const PortalActivateData& d)
{
    BeginAction(w, kPortalActivateTypeId, d.version, d.frame);
    // The flag comes before the selector here, the reverse of the trigger record above.
    w.U8(d.activate);
    WriteObjectSelector(w, d.portal);
    w.EndBlock();
}

void WriteViewportSetConfig(ChunkFileWriter& w, const ViewportSetConfigData& d)
{
    BeginAction(w, kViewportSetConfigTypeId, d.version, d.frame);
    w.S32(d.operation);
    w.S32(d.configuration);
    WriteEntityRef(w, d.renderTarget);
    WriteArgument(w, d.viewport);
    w.EndBlock();
}

void WriteTriggerBlock(ChunkFileWriter& w, const TriggerData& d)
{
    w.BeginBlock(3);
    WriteObjectPart(w, d.name);
    w.U8(d.enabledAtLoad);
    for (int i = 0; i < 3; ++i) {
        WriteEventBlock(w, {});
    }
    // The volume: a box (kind 1) with its bounding radius, size, position and an identity basis.
    w.BeginBlock(1);
    w.U32(1);
    // The radius is half the box's diagonal: a size of 2, 3, 6 has a diagonal of 7 and gives 3.5.
    // The size after it is written in full, not halved.
    w.F32(0.5f * std::sqrt(d.size[0] * d.size[0] + d.size[1] * d.size[1] + d.size[2] * d.size[2]));
    w.Vec3(d.size[0], d.size[1], d.size[2]);
    w.Vec3(d.position[0], d.position[1], d.position[2]);
    w.Vec3(1.0f, 0.0f, 0.0f);
    w.Vec3(0.0f, 1.0f, 0.0f);
    w.Vec3(0.0f, 0.0f, 1.0f);
    w.EndBlock();
    w.U32(d.activator);
    WriteNoRef(w);
    w.S32(0);
    w.EndBlock();
}

} // namespace snowtools
