#include "tools/sampledisc/SampleCameraScripts.h"

#include "tools/sampledisc/SampleScripts.h"
#include "tools/testsupport/CameraActionWriter.h"

using snowtools::ChunkFileWriter;

namespace snowsample {

namespace {

// A box of 4 x 4 x 3 units over the spawn point at the map's origin.
void Gate(ChunkFileWriter& w)
{
    snowtools::TriggerData d;
    d.name = "Gate";
    d.enabledAtLoad = 0;
    d.size[0] = 4.0f;
    d.size[1] = 4.0f;
    d.size[2] = 3.0f;
    snowtools::WriteTriggerBlock(w, d);
}

snowtools::CameraSelectorData FirstViewport()
{
    snowtools::CameraSelectorData d;
    d.kind = 1;
    return d;
}

} // namespace

void AddSampleCameraScripts(SampleDisc& disc)
{
    disc.PlaceInMap(kMapTriggerGroup, [](ChunkFileWriter& w) {
        snowtools::WriteRef(w, Embed(snowtools::kTriggerTypeId, kGateTrigger, "Gate", Gate));
    });

    // The spawned walker is in temp-object slot 0 (the entity selector's primary 11); a one-second blend from the
    // placed view.
    snowtools::CameraFollowData follow;
    follow.mode.camera = FirstViewport();
    follow.mode.blend = snowtools::Arg(1.0f);
    follow.entity = snowtools::EntitySelector(11);
    follow.kind = 1;
    disc.mapStartedStatements.push_back(
        [follow](ChunkFileWriter& w) { snowtools::WriteCameraFollowEntity(w, follow); });

    snowtools::CameraOpData tint;
    tint.camera = FirstViewport();
    tint.operation = 0;
    tint.color = kAmbientTint;
    tint.b = snowtools::Arg(kAmbientTintSeconds);
    disc.mapStartedStatements.push_back([tint](ChunkFileWriter& w) { snowtools::WriteCameraOp(w, tint); });

    snowtools::TriggerActivateData gate;
    gate.trigger.primary = 7;
    gate.trigger.object = Carrying(Embed(snowtools::kTriggerTypeId, kGateTrigger, "Gate", Gate));
    gate.activate = 1;
    disc.mapStartedStatements.push_back([gate](ChunkFileWriter& w) { snowtools::WriteTriggerActivate(w, gate); });
}

} // namespace snowsample
