/*
 * Drives the stats-tracking operation, the stats-tracking value and the headset value the way a
 * script would. A test builds an object's record, reads it into a live object through the
 * ExpressionTest helpers, evaluates or sets it, then compares the result with the calls or
 * documents that a fake service kept. A FakeStatsTracking local has to exist before the
 * evaluation: the same classes answer 0 in the test that makes none. Headset calls go to the
 * platform's call record instead, which is shared and has to be cleared first.
 */
#include "core/text/cXML.h"
#include "game/script/network/gcDoStatsTrackingOp.h"
#include "game/script/network/gcValHeadset.h"
#include "game/script/network/gcValStatsTracking.h"
#include "game/script/tests/ExpressionTestSupport.h"
#include "game/script/tests/TextSourceTestSupport.h"
#include "platform/os/StandInRecord.h"
#include "tools/testsupport/NetworkScriptWriter.h"
#include "tools/testsupport/online/OnlineServiceFakes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace sw = snowtools;
using sw::LobbyCall;
using sw::NumberObject;
using sw::ScriptObject;

// ASSERT_NE returns from this helper alone, so after a failed cast the calling test carries on
// with the old text.
void SetText(gcStringValue* value, const std::u16string& text)
{
    auto* t = dcast<tText*>(value);
    ASSERT_NE(t, nullptr);
    t->m_text = text;
}

} // namespace

class gcStatsTrackingScriptTest : public ExpressionTest
{
protected:
    // The record carries a placeholder text object, whose text is replaced by path after the read.
    // The check is EXPECT_NE because gtest's fatal ASSERT forms cannot be used in a function that
    // returns a value.
    gcValStatsTracking* Value(int32_t code, float index = 0.0f, const std::u16string& path = u"Stats.Score")
    {
        auto* value = Read<gcValStatsTracking>(sw::StatsTrackingValueObject(code, NumberObject(index), WriteTestText));
        EXPECT_NE(value, nullptr);
        if (value != nullptr) {
            SetText(value->m_pPath, path);
        }
        return value;
    }
};

TEST_F(gcStatsTrackingScriptTest, CommandsReachTheServiceWithTheirArguments)
{
    sw::FakeStatsTracking stats;
    // Both answers show how an integer becomes the float result: -4 must keep its sign, while
    // 0x80000000 must be taken as unsigned, giving 2147483648 and not -2147483648.
    stats.command6Answer = -4;
    stats.command7Answer = 0x80000000u;
    struct Case
    {
        int32_t command;
        float result;
        std::vector<LobbyCall> calls;
    };
    // Commands 3 and 4 share one service call and differ in its argument, 1 or 0; 7 and 9 do the
    // same with their second argument. The operand 3.7 arrives as 3, so the fraction is dropped.
    // The unknown commands 10 and -1 still answer 1 but call nothing.
    const Case kCases[] = {
        {1, 1.0f, {{"Command1", {}, {}}}},
        {2, 1.0f, {{"Command2", {}, {}}}},
        {3, 1.0f, {{"Command3", {1}, {}}}},
        {4, 1.0f, {{"Command3", {0}, {}}}},
        {5, 1.0f, {{"Command5", {}, {}}}},
        {6, -4.0f, {{"Command6", {}, {}}}},
        {7, 2147483648.0f, {{"Command7", {3, 0}, {}}}},
        {8, 1.0f, {{"Command8", {3}, {}}}},
        {9, 2147483648.0f, {{"Command7", {3, 1}, {}}}},
        {10, 1.0f, {}},
        {-1, 1.0f, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.command);
        // The fake adds up calls over its lifetime, so each case starts from an empty list.
        stats.calls.clear();
        auto* op =
            Read<gcDoStatsTrackingOp>(sw::StatsTrackingOpObject(c.command, NumberObject(3.7f), NumberObject(9.0f)));
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->Evaluate(), c.result);
        EXPECT_EQ(stats.calls, c.calls);
    }
}

TEST_F(gcStatsTrackingScriptTest, CommandZeroSendsTwoTextsOfAtMost39Characters)
{
    sw::FakeStatsTracking stats;
    auto* op = Read<gcDoStatsTrackingOp>(sw::StatsTrackingOpObject(0, {}, {}, WriteTestText, {}));
    ASSERT_NE(op, nullptr);
    SetText(op->m_pC, std::u16string(50, u'c'));
    EXPECT_EQ(op->Evaluate(), 1.0f);
    // The record joins the two texts with '|'. Of the 50 characters 39 are left, and the second
    // text, which has no object here, comes out empty after the bar.
    EXPECT_EQ(stats.calls, (std::vector<LobbyCall>{{"Command0", {}, std::string(39, 'c') + "|"}}));
}

TEST_F(gcStatsTrackingScriptTest, WithoutTheServiceNothingIsEvaluated)
{
    // The counter is static, so evaluations from earlier tests have to be taken out of it.
    tProbe::s_evaluations = 0;
    auto* op = Read<gcDoStatsTrackingOp>(sw::StatsTrackingOpObject(7, xWrite::Probe(1.0f)));
    // Without the service even an unknown command answers 0, whereas with it commands 10 and -1
    // answer 1.
    auto* unknown = Read<gcDoStatsTrackingOp>(sw::StatsTrackingOpObject(42));
    auto* value = Read<gcValStatsTracking>(sw::StatsTrackingValueObject(4, xWrite::Probe(1.0f)));
    ASSERT_NE(op, nullptr);
    ASSERT_NE(unknown, nullptr);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(op->Evaluate(), 0.0f);
    EXPECT_EQ(unknown->Evaluate(), 0.0f);
    EXPECT_EQ(value->Evaluate(), 0.0f);
    value->Set(3.0f);
    EXPECT_EQ(tProbe::s_evaluations, 0);
}

TEST_F(gcStatsTrackingScriptTest, StateCountsAndQueries)
{
    sw::FakeStatsTracking stats;
    stats.count = 6;
    stats.queryAnswer = 0xFFFFFFFFu;
    struct Case
    {
        int32_t code;
        int state;
        float result;
    };
    // Codes 0, 1 and 2 each compare the state with one value: 2, 1 and 0. Code 3 gives the count,
    // 4 and 6 pass on a query's answer, and 13 gives 0. The answer 0xFFFFFFFF must not turn into
    // -1; as a float both sides round to 4294967296.
    const Case kCases[] = {
        {0, 2, 1.0f}, {0, 1, 0.0f},          {1, 1, 1.0f},          {2, 0, 1.0f},  {2, 2, 0.0f},
        {3, 0, 6.0f}, {4, 0, 4294967295.0f}, {6, 0, 4294967295.0f}, {13, 0, 0.0f},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.code);
        stats.state = c.state;
        EXPECT_EQ(Value(c.code, 2.5f)->Evaluate(), c.result);
    }
    // The calls are not cleared between cases, so this list covers the whole loop: just codes 4
    // and 6 reach a query, with index 2.5 cut to 2.
    EXPECT_EQ(stats.calls, (std::vector<LobbyCall>{{"Query4", {2}, {}}, {"Query6", {2}, {}}}));
}

TEST_F(gcStatsTrackingScriptTest, NumbersAtPathsOfTheTwoDocuments)
{
    sw::FakeStatsTracking stats;
    ASSERT_TRUE(stats.Writable(1).SetText("Stats.Score", "12.5", true));
    ASSERT_TRUE(stats.ReadOnly(1).SetText("Stats.Score", "7", true));
    // A second Score node in the read-only document makes the counts differ, 1 against 2, so a
    // code that looks in the wrong document shows up.
    ASSERT_TRUE(stats.ReadOnly(1).SetText("Stats.Score[1]", "8", true));
    ASSERT_TRUE(stats.Writable(1).SetText("Stats.Name", "snow", true));
    ASSERT_TRUE(stats.Writable(1).SetText("Stats@id", "x", true));
    struct Case
    {
        const char* what;
        int32_t code;
        std::u16string path;
        float result;
    };
    // The codes go in pairs, the odd one for the writable document and the even one for the
    // read-only one: 7 and 8 read a number, 9 and 10 count nodes, 11 and 12 tell whether an
    // attribute exists. Text that is no number and a missing node both read as 0.
    const Case kCases[] = {
        {"first document", 7, u"Stats.Score", 12.5f},      {"second document", 8, u"Stats.Score", 7.0f},
        {"not a number", 7, u"Stats.Name", 0.0f},          {"no node", 7, u"Stats.Missing", 0.0f},
        {"count in the first", 9, u"Stats.Score", 1.0f},   {"count in the second", 10, u"Stats.Score", 2.0f},
        {"attribute in the first", 11, u"Stats@id", 1.0f}, {"attribute in the second", 12, u"Stats@id", 0.0f},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Value(c.code, 1.0f, c.path)->Evaluate(), c.result);
    }
    // Everything above was written at index 1, so index 2 has nothing to read.
    EXPECT_EQ(Value(7, 2.0f)->Evaluate(), 0.0f) << "no document";
    // This record has no text object at all, which must give 0 just as a path that finds nothing
    // does.
    auto* noPath = Read<gcValStatsTracking>(sw::StatsTrackingValueObject(7, NumberObject(1.0f)));
    ASSERT_NE(noPath, nullptr);
    EXPECT_EQ(noPath->Evaluate(), 0.0f);
}

TEST_F(gcStatsTrackingScriptTest, SettingWritesOnlyCodeSevenIntoTheFirstDocument)
{
    sw::FakeStatsTracking stats;
    gcValStatsTracking* value = Value(7, 0.0f, u"Stats.Player[1].Score");
    // Nothing has been written to this fake yet, so Set has to make the nodes on the path itself,
    // the indexed one included.
    value->Set(2.5f);
    EXPECT_STREQ(stats.Writable(0).GetText("Stats.Player[1].Score"), "2.5");
    EXPECT_EQ(value->Evaluate(), 2.5f);
    // A large number is stored in exponent form, and the reading side must parse that form back to
    // the same float.
    value->Set(1e20f);
    EXPECT_STREQ(stats.Writable(0).GetText("Stats.Player[1].Score"), "1e+20");
    EXPECT_EQ(value->Evaluate(), 1e20f);

    // These codes can be evaluated, but setting them must leave both documents without the node.
    for (int32_t code : {8, 9, 0}) {
        Value(code, 0.0f, u"Stats.Other")->Set(1.0f);
    }
    EXPECT_EQ(stats.Writable(0).GetText("Stats.Other"), nullptr);
    EXPECT_EQ(stats.ReadOnly(0).GetText("Stats.Other"), nullptr);
    // A path longer than 1023 characters is cut before it is used.
    std::u16string path;
    while (path.size() < 1500) {
        path += u"a.";
    }
    Value(7, 0.0f, path)->Set(4.0f);
    // Characters at even positions are 'a', so the cut after 1023 characters ends on the 'a' at
    // position 1022 and the path still ends in a node name.
    const std::string cut(path.begin(), path.begin() + 1023);
    EXPECT_STREQ(stats.Writable(0).GetText(cut.c_str()), "4");
}

TEST_F(gcStatsTrackingScriptTest, HeadsetQueriesAnswerNothingAndSetsReachTheHeadset)
{
    platform::ClearCallRecord();
    for (int32_t query : {0, 1, 2, 3}) {
        SCOPED_TRACE(query);
        auto* value = Read<gcValHeadset>(sw::HeadsetValueObject(query));
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->Evaluate(), 0.0f);
        value->Set(2.0f);
    }
    const std::vector<std::string> record = platform::GetCallRecord();
    // Four evaluations and four sets leave just these two calls, in this order; a query that
    // called the headset while being evaluated would add an entry.
    EXPECT_EQ(record, (std::vector<std::string>{"nwHeadset::SetChannel", "nwHeadset::AllowVoice"}));
}

TEST_F(gcStatsTrackingScriptTest, RecordsCopiesAndVisits)
{
    for (const ScriptObject& refused : {sw::StatsTrackingOpObject(1, {}, {}, {}, {}, 2),
                                        sw::StatsTrackingValueObject(1, {}, {}, 0), sw::HeadsetValueObject(1, 2)}) {
        // Starts as true, so only the read itself can turn it false.
        bool ok = true;
        Read<cBase>(refused, &ok);
        EXPECT_FALSE(ok);
    }
    auto* op = Read<gcDoStatsTrackingOp>(
        sw::StatsTrackingOpObject(9, NumberObject(1.0f), NumberObject(2.0f), WriteTestText, WriteTestText));
    ASSERT_NE(op, nullptr);
    ExpectCopyOutlivesSource(op, [](cBase* copy) {
        auto* c = dcast<gcDoStatsTrackingOp*>(copy);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->m_nCommand, 9);
        const tVisits visits = Visit(*c);
        // The size has to be asserted before the indexing below. Entries 1 to 4 must be the copy's
        // own operands in the order a, b, C, D; entry 0 is not checked.
        ASSERT_EQ(visits.size(), 5u);
        EXPECT_EQ(visits[1].second, c->m_a.Get());
        EXPECT_EQ(visits[2].second, c->m_b.Get());
        EXPECT_EQ(visits[3].second, static_cast<gcStringValue*>(c->m_pC));
        EXPECT_EQ(visits[4].second, static_cast<gcStringValue*>(c->m_pD));
    });
    // The fields are written in the order the operation reads them: the command, two number
    // operands left empty, then two absent text objects.
    ExpectDisabledFlag(sw::kDoStatsTrackingOpTypeId, 1, [](sw::ChunkFileWriter& w) {
        w.S32(1);
        sw::WriteDesiredValue(w, {});
        sw::WriteDesiredValue(w, {});
        w.NoObject();
        w.NoObject();
    });
}
