/*
 * Builds script statements as closures and queues them on the disc, so the bytes are written
 * later, when a closure is called with a ChunkFileWriter. Small data structs are filled first and
 * then captured by value in the closure that will write them. The statements for the end of the
 * path are gathered in one list, which becomes part of the path assignment. That assignment and
 * the heading statement then join the region's loaded event in that order.
 */
#include "tools/sampledisc/SampleWalkerPath.h"

#include "tools/sampledisc/SampleEntities.h"
#include "tools/sampledisc/SampleFallingBody.h"
#include "tools/sampledisc/SampleNavigation.h"
#include "tools/sampledisc/SampleScripts.h"
#include "tools/testsupport/ControllerValueWriter.h"
#include "tools/testsupport/EntityQueryWriter.h"
#include "tools/testsupport/EntityValueWriter.h"
#include "tools/testsupport/ScriptWriter.h"

namespace snowsample {

namespace {

using snowtools::ChunkFileWriter;
using snowtools::ScriptObject;

constexpr int32_t kAssign = 0;
constexpr int32_t kDesiredHeading = 0;
constexpr int32_t kMoveHeading = 3;
// This has the same number as kMoveHeading but goes into the rigid body variable's code, not the
// entity controller variable's, so each number has meaning only with its own writer.
constexpr int32_t kControllerAwake = 3;
constexpr int32_t kOnGround = 11;

ScriptObject ControllerVariable(const snowtools::EntitySelectorData& entity, int32_t code)
{
    // The closure captures this struct by value because the local is gone by the time it writes.
    snowtools::EntityControllerVariableData d;
    d.entity = entity;
    d.code = code;
    return [d](ChunkFileWriter& w) { snowtools::WriteEntityControllerVariable(w, d); };
}

// A statement that only reads value (a test with nothing to run).
ScriptObject Read(ScriptObject value)
{
    return snowtools::IfObject(std::move(value), {});
}

} // namespace

void AddSampleWalkerPath(SampleDisc& disc)
{
    const snowtools::EntitySelectorData walker = PlacedEntity(kWalkerA, "WalkerA");
    const snowtools::EntitySelectorData other = PlacedEntity(kWalkerB, "WalkerB");
    const snowtools::EntitySelectorData sentry = PlacedEntity(kSentry, "Sentry");

    // At the end: the sentry faces the walker; the crate's body and the walkers' footing are read.
    snowtools::EntityDirectionData toWalker;
    toWalker.source = sentry;
    toWalker.target = walker;
    toWalker.targetKind = 1;
    snowtools::RigidBodyControllerVariableData crate;
    crate.entity = PlacedEntity(kCrateEntity, "Crate");
    crate.code = kControllerAwake;
    std::vector<ScriptObject> atEnd = {
        snowtools::SetValueObject(kAssign, ControllerVariable(sentry, kDesiredHeading),
                                  snowtools::EntityDirectionObject(toWalker)),
        Read([crate](ChunkFileWriter& w) { snowtools::WriteRigidBodyControllerVariable(w, crate); }),
    };
    // Both walkers get the same test, each closure with its own copy of footing, so the finished
    // list holds five statements: the heading, the crate, two footings and the return.
    for (const snowtools::EntitySelectorData& each : {walker, other}) {
        snowtools::ControllerVariableData footing;
        footing.entity = each;
        footing.code = kOnGround;
        atEnd.push_back(Read([footing](ChunkFileWriter& w) { snowtools::WriteControllerVariable(w, footing); }));
    }
    atEnd.push_back(snowtools::ReturnObject(snowtools::NumberObject(1.0f)));

    // Snapped to the start, kept on the ground.
    snowtools::AssignPathData path;
    path.flags = 0x1 | 0x4;
    path.entity = walker;
    path.path.object = Reference(kPathId, kCrossing);
    path.onCompleted = atEnd;
    // The closure copies path here, so its fields, onCompleted included, have to be set before
    // this line.
    disc.regionLoadedStatements.push_back([path](ChunkFileWriter& w) { snowtools::WriteAssignPath(w, path); });

    // It moves along the path's own heading at its target on it (its motion follows the move heading).
    constexpr int32_t kPathHeading = 3;
    constexpr int32_t kTarget = 0;
    disc.regionLoadedStatements.push_back(
        snowtools::SetValueObject(kAssign, ControllerVariable(walker, kMoveHeading),
                                  snowtools::EntityPathDirectionObject(walker, kPathHeading, kTarget)));
}

} // namespace snowsample
