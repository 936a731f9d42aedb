/*
 * Gives the walker template its keyed values and builds the scripts that use them. Four
 * enumerations at namespace scope are the common keys: AddWalkerNumbers lays out the template's
 * values by their entries, and the statements pick a value by enumeration and slot.
 * AddSampleEntityValues places those enumerations and the reading variables in the game, then
 * appends statements to the map's started event. LampReadingStatements only returns its loop,
 * which finds a sentry through the partner link those statements set.
 */
#include "tools/sampledisc/SampleEntityValues.h"

#include "tools/sampledisc/SampleEntities.h"
#include "tools/sampledisc/SampleMap.h"
#include "tools/sampledisc/SampleNavigation.h"
#include "tools/sampledisc/SampleScripts.h"
#include "tools/sampledisc/SampleStateMachines.h"
#include "tools/testsupport/CameraActionWriter.h"
#include "tools/testsupport/DataValueWriter.h"
#include "tools/testsupport/EntityQueryWriter.h"
#include "tools/testsupport/EntityLoopWriter.h"
#include "tools/testsupport/EntityValueWriter.h"
#include "tools/testsupport/EnumerationWriter.h"
#include "tools/testsupport/ScriptWriter.h"

#include <string>
#include <vector>

namespace snowsample {

namespace {

using snowtools::ChunkFileWriter;
using snowtools::ScriptObject;

// An enumeration's identity and its entry names. An entry's position in the list is its slot, so
// reordering the names changes what every Select call below means.
struct Keyed
{
    Guid guid;
    const char* name;
    std::vector<std::string> entries;
};

// These stay at namespace scope because the writers made from them keep a pointer or reference to
// the key instead of a copy; a local Keyed could be gone by the time its data is written.
const Keyed kNumbers{kWalkerNumbers, "WalkerNumbers", {"Steps", "Passes"}};
const Keyed kTraits{kWalkerTraits, "WalkerTraits", {"Stride"}};
const Keyed kClocks{kWalkerClocks, "WalkerClocks", {"Started"}};
const Keyed kLinks{kWalkerLinks, "WalkerLinks", {"Partner", "Guard", "Spare"}};

// Entries of the written enumerations: the slot with the writer's tag 1 above it.
constexpr uint32_t Entry(uint32_t slot)
{
    return 0x10000u | slot;
}

// A reference carrying the enumeration's data, so that a reference read before the game's finds it instead.
snowtools::RefData Embedded(const Keyed& key)
{
    return Embed(kEnumerationTypeId, key.guid, key.name,
                 [&key](ChunkFileWriter& w) { snowtools::WriteEnumerationBlock(w, key.name, key.entries); });
}

// The embedded reference in the form that template fields and relationship selectors take.
snowtools::EntityRef Handle(const Keyed& key)
{
    return Carrying(Embedded(key));
}

// Picks one entry of an enumeration: Select(kNumbers, 1) gives sub 0x10001, which is "Passes".
snowtools::EntrySelectorData Select(const Keyed& key, uint32_t slot)
{
    snowtools::EntrySelectorData e;
    e.enumeration = Embedded(key);
    e.sub = Entry(slot);
    return e;
}

// The entity in temp-object slot 0 (the spawned walker) or 1 (the spawned sentry).
snowtools::EntitySelectorData Spawned(int slot)
{
    return snowtools::EntitySelector(static_cast<int8_t>(11 + slot));
}

// The lamp's readings: a game variable each, named after what it holds.
constexpr GameVariable kReadings[] = {{{0x44495200, 1}, "SentryHeading"},  {{0x44495200, 2}, "SentryDistance"},
                                      {{0x44495200, 3}, "SentryScreenX"},  {{0x44495200, 4}, "SentryScreenY"},
                                      {{0x44495200, 5}, "LookoutHeading"}, {{0x44495200, 6}, "WalkerNavHeading"}};

snowtools::ObjectSelectorData LookoutPoint()
{
    snowtools::ObjectSelectorData d;
    d.object = Carrying(Ref(kPointId, kLookout, "Lookout"));
    return d;
}

} // namespace

std::vector<ScriptObject> LampReadingStatements()
{
    // The lamp's handlers run without an initiator: a loop over the walkers finds the first one related to a
    // sentry as its partner, and the readings take that pair.
    constexpr int8_t kIterator = 10;
    const snowtools::EntitySelectorData walker = snowtools::EntitySelector(kIterator);
    // The same iterator with a relationship on top: it starts at the loop's current walker and
    // follows slot 0 of the links, "Partner", so it yields the partner and not the walker.
    snowtools::EntitySelectorData sentry = walker;
    sentry.relationship.enumeration = Handle(kLinks);
    sentry.relationship.sub = Entry(0);

    snowtools::EntityDirectionData heading;
    heading.source = sentry;
    heading.target = walker;
    heading.targetKind = 1;
    snowtools::EntityDistanceData distance;
    distance.source = sentry;
    distance.target = walker;
    snowtools::EntityScreenData screen;
    screen.entity = sentry;
    screen.cameraKind = 1; // the first viewport's camera
    snowtools::EntityScreenData screenY = screen;
    // Quantity 1 picks the vertical position; the copy above keeps the default for the horizontal
    // one.
    screenY.quantity = 1;
    snowtools::NavMeshDirectionData nav;
    nav.entity = walker;
    snowtools::OwnedSelectorData goal;
    goal.typeId = snowtools::kPointSelectorTypeId;
    goal.object = LookoutPoint();
    nav.goal = [goal](ChunkFileWriter& w) { snowtools::WriteOwnedSelector(w, goal); };

    // Runs parallel to kReadings, entry by entry: index 3 is screenY and lands in "SentryScreenY".
    // The loop below takes its count from kReadings, so a variable added there needs a value here
    // at the same index, or the loop reads past the end of this array.
    const ScriptObject values[] = {
        snowtools::EntityDirectionObject(heading),         snowtools::EntityDistanceObject(distance),
        snowtools::EntityScreenValueObject(screen),        snowtools::EntityScreenValueObject(screenY),
        snowtools::PointValueObject(0, 0, LookoutPoint()), snowtools::NavMeshDirectionObject(nav)};
    std::vector<ScriptObject> readings;
    for (size_t i = 0; i < std::size(kReadings); ++i) {
        readings.push_back(
            snowtools::SetValueObject(0, snowtools::ValVariableObject(GameVariableRef(kReadings[i])), values[i]));
    }
    // Ends the walker loop once a pair has been read; without it a later walker with a valid
    // partner would overwrite all six variables.
    readings.push_back(snowtools::BreakObject());

    snowtools::EntityForEachData walkers;
    walkers.selection = 2; // by template
    walkers.entityTemplate.object = Reference(snowtools::kEntityTemplateTypeId, kWalkerTemplate);
    // The break sits inside the condition, so a walker without a partner is passed over and the
    // loop goes on to the next. If no walker has one, the variables keep their earlier values.
    walkers.body = {
        snowtools::IfObject(snowtools::ValObjectIsValidObject(snowtools::EntitySelectorObject(sentry)), readings)};
    return {[walkers](ChunkFileWriter& w) { snowtools::WriteEntityForEach(w, walkers); }};
}

// Each value list follows its enumeration's entry order and length: two zeros for "Steps" and
// "Passes", 0.5 for "Stride", and three empty places for "Partner", "Guard" and "Spare".
void AddWalkerNumbers(snowtools::EntityTemplateData& d)
{
    d.variables = {{Handle(kNumbers), {0.0f, 0.0f}}};
    d.constants = {{Handle(kTraits), {0.5f}}};
    d.timerEnumerations = {Handle(kClocks)};
    d.relationshipKeys = {Handle(kLinks)};
    d.relationshipTables = {{{}, {}, {}}};
}

// The statements address temp-object slots 0 and 1, so they must come after those that spawn the
// walker and the sentry; call this once the spawning statements are in the list.
void AddSampleEntityValues(SampleDisc& disc)
{
    for (const Keyed* key : {&kNumbers, &kTraits, &kClocks, &kLinks}) {
        disc.PlaceInGame(kGameEnumerationGroup, [key](ChunkFileWriter& w) { snowtools::WriteRef(w, Embedded(*key)); });
    }
    PlaceGameVariables(disc, kReadings, std::size(kReadings));

    const ScriptObject steps = snowtools::EntityVariableObject(Spawned(0), Select(kNumbers, 0));
    const ScriptObject passes = snowtools::EntityVariableObject(Spawned(0), Select(kNumbers, 1));
    const ScriptObject started = snowtools::EntityTimeSinceObject(Spawned(0), Select(kClocks, 0));
    const ScriptObject partner = snowtools::EntityRelationshipObject(Spawned(0), Select(kLinks, 0));
    // The partner is set before the loop over slot 0, so the loop has one link to visit. Operation
    // 0 stores a value and 1 adds to it: "Steps" becomes 7, and "Passes" goes from 0 to 1 in the
    // single pass.
    const std::vector<ScriptObject> statements = {
        snowtools::SetValueObject(0, steps, snowtools::NumberObject(7.0f)),
        snowtools::SetObjectRelationshipObject(partner, snowtools::EntitySelectorObject(Spawned(1))),
        snowtools::SetValueObject(0, started, snowtools::NumberObject(0.0f)),
        snowtools::ObjectForEachRelationshipObject(
            snowtools::EntitySelectorObject(Spawned(0)), Select(kLinks, 0),
            {snowtools::SetValueObject(1, passes, snowtools::NumberObject(1.0f))}),
    };
    for (const ScriptObject& statement : statements) {
        disc.mapStartedStatements.push_back(statement);
    }
}

} // namespace snowsample
