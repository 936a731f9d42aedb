/*
 * Only records that the end of a full-screen cinematic was reported.
 */
#include "game/entity/gcEntity.h"

#include "platform/os/StandInRecord.h"

void gcEntity::OnFullscreenCinematicEnded()
{
    platform::RecordCall("gcEntity::OnFullscreenCinematicEnded");
}
