/*
 * Equips a template as a guard and adds the start map's statements that act on guards. Both sides
 * name the same enumeration through Categories and the same entry through kGuard, so a template
 * given AddGuardEquipment is what the loop selects. The statement writers hold copies of their
 * data, because they stay in the disc's list after the function that built them returns.
 */
#include "tools/sampledisc/SampleEntityLoops.h"

#include "tools/sampledisc/SampleDisc.h"
#include "tools/sampledisc/SampleMediaActions.h"
#include "tools/sampledisc/SampleStateMachines.h"
#include "tools/testsupport/AnimationConfigWriter.h"
#include "tools/testsupport/EntityLoopWriter.h"
#include "tools/testsupport/EnumerationWriter.h"

namespace snowsample {

namespace {

using snowtools::ChunkFileWriter;

// The first entry, "Guard": slot 0 with the writer's tag 1 above it, so 0x10000 | 0.
constexpr uint32_t kGuard = 0x10000;
constexpr int32_t kSoundDataMapTypeId = 42;
// An entity selector's primary naming the loop's current entity.
constexpr int8_t kIterator = 10;

// Names the enumeration by type and guid only; its entries are written once, into the game group,
// by AddSampleEntityLoops.
snowtools::EntityRef Categories()
{
    snowtools::EntityRef ref;
    ref.type = static_cast<int16_t>(kEnumerationTypeId);
    ref.high = kEntityCategories.high;
    ref.low = kEntityCategories.low;
    ref.name = "EntityCategories";
    return ref;
}

} // namespace

void AddGuardEquipment(snowtools::EntityTemplateData& d)
{
    d.categories.push_back({Categories(), kGuard});
    // The type id goes out ahead of the configuration's own data.
    d.soundConfigs.push_back([](ChunkFileWriter& w) {
        w.S32(snowtools::kSoundConfigTypeId);
        snowtools::WriteSoundConfig(w, "", 0, 0);
    });
}

void AddSampleEntityLoops(SampleDisc& disc)
{
    disc.PlaceInGame(kGameEnumerationGroup, [](ChunkFileWriter& w) {
        snowtools::WriteRef(w, Embed(kEnumerationTypeId, kEntityCategories, "EntityCategories", [](ChunkFileWriter& e) {
                                snowtools::WriteEnumerationBlock(e, "EntityCategories", {"Guard"});
                            }));
    });

    snowtools::EntityPlaySoundData sound;
    sound.entity = snowtools::EntitySelector(kIterator);
    snowtools::ObjectSelectorData chime;
    chime.object.type = static_cast<int16_t>(kSoundDataMapTypeId);
    chime.object.high = kChimeSound.high;
    chime.object.low = kChimeSound.low;
    chime.object.name = "Chime";
    sound.sounds = {chime};
    sound.lowestVolume = snowtools::Arg(0.5f);
    sound.highestVolume = snowtools::Arg(1.0f);
    sound.lowestPitch = snowtools::Arg(-2.0f);
    sound.highestPitch = snowtools::Arg(2.0f);

    snowtools::EntityForEachData guards;
    // Selection 0 goes with the category list; the walker loop in SampleEntityValues uses 2 and a
    // template instead.
    guards.selection = 0;
    guards.categories = {{Categories(), kGuard}};
    guards.body = {[sound](ChunkFileWriter& w) { snowtools::WriteEntityPlaySound(w, sound); }};
    disc.mapStartedStatements.push_back([guards](ChunkFileWriter& w) { snowtools::WriteEntityForEach(w, guards); });

    snowtools::PhysicsOpData subSteps;
    subSteps.operation = 0;
    subSteps.value = snowtools::Arg(2.0f);
    disc.mapStartedStatements.push_back([subSteps](ChunkFileWriter& w) { snowtools::WritePhysicsOp(w, subSteps); });
}

} // namespace snowsample
