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

void WriteCameraSelector(ChunkFileWriter& w, const CameraSelectorData& d)
{
    w.BeginBlock(d.version);
    w.S32(d.kind);
    WriteEntitySelector(w, d.entity);
    w.EndBlock();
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

} // namespace snowtools
