/*
 * Appends six script statements to the start map's started event: two save operations, three
 * queries and one assignment. The queries are wrapped in conditions with empty bodies, so they are
 * evaluated without changing what runs next.
 */
#include "tools/sampledisc/SampleSaves.h"

#include "tools/testsupport/SaveGameWriter.h"
#include "tools/testsupport/ScriptWriter.h"

namespace snowsample {

void AddSampleSaves(SampleDisc& disc)
{
    using namespace snowtools;
    constexpr int32_t kListProfiles = 14;
    constexpr int32_t kTestLock = 11;
    constexpr int32_t kStatusIs = 0;
    constexpr int32_t kFreeBlocks = 3;
    constexpr int32_t kSaveSize = 4;
    constexpr int32_t kMusicVolume = 1;
    constexpr int32_t kFader = 1;
    // The values are read as conditions of statements that do nothing either way.
    const std::vector<ScriptObject> statements = {
        DoSaveGameOpObject(kListProfiles),
        DoSaveGameOpObject(kTestLock),
        IfObject(ValMemCardStatusObject(kStatusIs, 0), {}),
        IfObject(ValMemCardStatusObject(kFreeBlocks), {}),
        IfObject(ValSaveGameObject(kSaveSize), {}),
        SetValueObject(0, ValGameSettingObject(kMusicVolume, {}, {}, kFader), NumberObject(0.8f)),
    };
    // Appending keeps the order above and puts these after the statements already in the event, so
    // the order in which the Add functions are called matters.
    for (const ScriptObject& statement : statements) {
        disc.mapStartedStatements.push_back(statement);
    }
}

} // namespace snowsample
