/*
 * Gives the disc a callback that writes a reference to the cinematic with its data embedded, that
 * data coming from Welcome.
 */
#include "tools/sampledisc/SampleCinematics.h"

#include "tools/sampledisc/SampleDisc.h"
#include "tools/testsupport/CinematicWriter.h"

#include <string>

namespace snowsample {

namespace {

// The map's cinematic group, in the map's group order.
constexpr GroupSlot kMapCinematicGroup{29, snowtools::kCinematicGroupTypeId};

void Welcome(snowtools::ChunkFileWriter& w)
{
    snowtools::CinematicData d;
    d.name = "Welcome";
    for (int second = 0; second < 3; ++second) {
        snowtools::CinematicEventData e;
        e.label = "Beat " + std::to_string(second + 1);
        // Times count 600 to the second while labels count from one: Beat 1 is at 0, Beat 2 at 600
        // and Beat 3 at 1200.
        e.time = 600 * second;
        d.events.push_back(e);
    }
    snowtools::WriteCinematicBlock(w, d);
}

} // namespace

void AddSampleCinematics(SampleDisc& disc)
{
    disc.PlaceInMap(kMapCinematicGroup, [](snowtools::ChunkFileWriter& w) {
        snowtools::WriteRef(w, Embed(snowtools::kCinematicTypeId, kWelcomeCinematic, "Welcome", Welcome));
    });
}

} // namespace snowsample
