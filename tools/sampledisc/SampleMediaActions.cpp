/*
 * Adds a movie file to the disc and a sound to the map's sound group, then appends the start
 * statements that use them. The statements go in as cinematic, movie, sound and console queries.
 * AddSampleMap copies the list into the map, so this must run first.
 */
#include "tools/sampledisc/SampleMediaActions.h"

#include "engine/platform/tests/support/SoundFileWriter.h"
#include "platform/movie/THPControl.h"
#include "tools/sampledisc/SampleCinematics.h"
#include "tools/sampledisc/SampleDisc.h"
#include "tools/testsupport/CinematicWriter.h"
#include "tools/testsupport/MediaConsoleWriter.h"

namespace snowsample {

namespace {

// The map's sound group, in the map's group order.
constexpr GroupSlot kMapSoundGroup{3, 39};
constexpr int32_t kSoundDataMapTypeId = 42;

// One second of sound.
void Chime(snowtools::ChunkFileWriter& w)
{
    sndfile::Options options;
    options.length = 600;
    w.BeginBlock(2);
    sndfile::SoundDataBlock(w, "Chime", options, sndfile::Samples{});
    w.EndBlock();
}

} // namespace

void AddSampleMediaActions(SampleDisc& disc)
{
    // Half a second of a small movie.
    const std::vector<unsigned char> movie = platform::movie::MovieFile(32, 16, 30);
    snowtools::ChunkFileWriter file;
    file.Bytes(movie.data(), movie.size());
    disc.AddFile("Movies/Snowfall.thp", file);

    // Embed supplies the writer of the sound's data here; the play statement below names the same
    // sound by type id and guid, so both must agree.
    snowtools::RefData chime = Embed(kSoundDataMapTypeId, kChimeSound, "Chime", Chime);
    chime.load = true;
    chime.memorySize = 0x400;
    disc.PlaceInMap(kMapSoundGroup, [chime](snowtools::ChunkFileWriter& w) { snowtools::WriteRef(w, chime); });

    snowtools::PlayCinematicData welcome;
    welcome.cinematic = Ref(snowtools::kCinematicTypeId, kWelcomeCinematic, "Welcome");
    disc.mapStartedStatements.push_back(snowtools::PlayCinematicObject(welcome));

    snowtools::PlayMovieData snowfall;
    // The name matches the file added above as Movies/Snowfall.thp, without folder or extension.
    snowfall.name = "Snowfall";
    disc.mapStartedStatements.push_back(snowtools::PlayMovieObject(snowfall));

    snowtools::Play2dSoundData sound;
    sound.sound = Ref(kSoundDataMapTypeId, kChimeSound, "Chime");
    // Pitch counts in semitones: 12 make an octave, which doubles the frequency.
    sound.pitch = snowtools::NumberObject(12.0f);
    disc.mapStartedStatements.push_back(snowtools::Play2dSoundObject(sound));

    // Each query is the condition of an if with an empty body, so it is evaluated but its result
    // changes nothing.
    for (int32_t query : {8, 9, 27}) {
        disc.mapStartedStatements.push_back(snowtools::IfObject(snowtools::ConsoleInfoObject(query), {}));
    }
    disc.mapStartedStatements.push_back(snowtools::IfObject(snowtools::DriveStatusObject(5), {}));
}

} // namespace snowsample
