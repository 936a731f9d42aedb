#include "tools/sampledisc/SampleTimers.h"

#include "tools/sampledisc/SampleDisc.h"
#include "tools/sampledisc/SampleTables.h"
#include "tools/testsupport/FlowWriter.h"
#include "tools/testsupport/RenderKindWriter.h"
#include "tools/testsupport/ScriptWriter.h"
#include "tools/testsupport/TableWriter.h"

using snowtools::ChunkFileWriter;

namespace snowsample {

namespace {

constexpr GroupSlot kRegionTimerGroup{5, 222};

// The query the completion runs: the price column (slot 2), ascending.
snowtools::ScriptObject SortByPrice()
{
    snowtools::TableQueryData q;
    q.table = ProvisionsRef();
    q.columns = {snowtools::NumberObject(2.0f)};
    q.directions = {snowtools::NumberObject(1.0f)};
    return snowtools::TableQueryObject(q);
}

// The timer record: the object part, no flags (the script starts it), the duration, then OnStarted, OnUpdated,
// OnStopped and OnCompleted.
void Countdown(ChunkFileWriter& w)
{
    w.BeginBlock(1);
    snowtools::WriteObjectPart(w, "Countdown");
    w.U32(0);
    w.S32(kCountdownTicks);
    for (int i = 0; i < 3; ++i) {
        snowtools::WriteEventBlock(w, {});
    }
    snowtools::WriteEventBlock(w, {SortByPrice()});
    w.EndBlock();
}

snowtools::RefData CountdownRef()
{
    return Embed(kTimerTypeId, kCountdownTimer, "Countdown", Countdown);
}

} // namespace

void AddSampleTimers(SampleDisc& disc)
{
    disc.PlaceInRegion(kRegionTimerGroup, [](ChunkFileWriter& w) { snowtools::WriteRef(w, CountdownRef()); });
    disc.mapStartedStatements.push_back(
        snowtools::TimerActivateObject(snowtools::TimerSelector(7, Carrying(CountdownRef())), 1, 1));
}

} // namespace snowsample
