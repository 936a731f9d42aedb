/*
 * Builds a small script function and appends a call to it to the map's started statements. The
 * function is embedded in the call's own reference, so it is not placed in any group here.
 */
#include "tools/sampledisc/SampleFunctions.h"

#include "tools/sampledisc/SampleDisc.h"
#include "tools/testsupport/ScriptWriter.h"

using snowtools::ChunkFileWriter;

namespace snowsample {

namespace {

constexpr int32_t kLess = 2;
constexpr int32_t kMultiply = 10;

// while 1 { if 1 < 2 { break } }; return 6 * 7.
void SixTimesSeven(ChunkFileWriter& w)
{
    using namespace snowtools;
    // The condition 1 < 2 holds at once, so the endless loop is left in its first pass and the
    // return yields 42.
    const ScriptObject leave = IfObject(BinaryObject(kLess, NumberObject(1.0f), NumberObject(2.0f)), {BreakObject()});
    WriteFunctionBlock(w, "SixTimesSeven",
                       {WhileObject(NumberObject(1.0f), {leave}),
                        ReturnObject(BinaryObject(kMultiply, NumberObject(6.0f), NumberObject(7.0f)))});
}

} // namespace

void AddSampleFunctions(SampleDisc& disc)
{
    snowtools::ScriptCallData call;
    call.arguments = {snowtools::NumberObject(1.0f), snowtools::NumberObject(2.0f), snowtools::NumberObject(3.0f)};
    disc.mapStartedStatements.push_back(snowtools::FunctionCallObject(
        Embed(snowtools::kFunctionTypeId, kSixTimesSeven, "SixTimesSeven", SixTimesSeven), call));
}

} // namespace snowsample
