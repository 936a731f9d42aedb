/*
 * Checks how float definitions and functions are read from a chunk file, run, copied and visited.
 * The read tests write a block with ChunkFileWriter or the dWrite helpers, read it with ReadInto
 * into an object from the fixture's pool, and compare the object's state afterwards. A refused
 * version must leave the old state in place, so one object is read into again with different
 * values. Function bodies are judged by what Call returns and by the numbers that Record
 * statements leave in tRecord::s_log.
 */
#include "game/script/definitions/gcConstant.h"
#include "game/script/definitions/gcExternalVariable.h"
#include "game/script/definitions/gcFunction.h"
#include "game/script/definitions/gcVariable.h"
#include "game/script/states/gcState.h"
#include "game/script/tests/DefinitionTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace tWrite;

using Visits = std::vector<std::pair<cBase*, cBase*>>;
void Note(cBase* referrer, cBase* object, void* context)
{
    static_cast<Visits*>(context)->push_back({referrer, object});
}

// The statements of an event, in order.
std::vector<gcAction*> Statements(const gcEvent& event)
{
    // The pointers still belong to the event's list; a read or copy into that event can replace
    // the statements, so collect them again afterwards.
    std::vector<gcAction*> out;
    for (gcAction* s = event.GetStatements().GetHead(); s != nullptr; s = static_cast<gcAction*>(s->GetNext())) {
        out.push_back(s);
    }
    return out;
}

// Runs the function's body in a fresh frame; the frame's result.
float Call(const gcFunction& function)
{
    gcEventParams params;
    gcEventStackData data;
    function.event.Run(params, data);
    return data.fResult;
}

} // namespace

using gcDefinitionTest = DefinitionTest;

TEST_F(gcDefinitionTest, AFloatDefinitionReadsExactlyVersionOne)
{
    const cNewFunc kNews[] = {gcConstant::GetNewFunc(), gcVariable::GetNewFunc(), gcExternalVariable::GetNewFunc()};
    for (cNewFunc make : kNews) {
        auto* definition = static_cast<gcFloatDefinition*>(make(&m_pool.pool, nullptr));
        ASSERT_NE(definition, nullptr);
        SCOPED_TRACE(definition->GetType()->GetTypeId());
        EXPECT_EQ(definition->fValue, 0.0f);

        EXPECT_TRUE(ReadInto(*definition, [](ChunkFileWriter& w) { dWrite::FloatDefinition(w, "Speed", -2.5f); }));
        EXPECT_STREQ(definition->GetName().Get(), "Speed");
        EXPECT_EQ(definition->fValue, -2.5f);

        // Another version is skipped whole (ReadBack checks the position) and keeps the value.
        for (uint32_t version : {0u, 2u}) {
            // 9.0 differs from the stored -2.5, so a reader that stored the value before checking
            // the version would be caught.
            EXPECT_FALSE(
                ReadInto(*definition, [&](ChunkFileWriter& w) { dWrite::FloatDefinition(w, "Other", 9.0f, version); }));
            EXPECT_EQ(definition->fValue, -2.5f);
        }
        // So is a block whose object part is of a version the object part does not read.
        EXPECT_FALSE(ReadInto(*definition, [](ChunkFileWriter& w) {
            // The outer block has the accepted version 1, while the object part inside it has
            // version 3. The 4.0 after the object part must not reach fValue.
            w.BeginBlock(1);
            w.BeginBlock(3);
            w.EndBlock();
            w.F32(4.0f);
            w.EndBlock();
        }));
        EXPECT_EQ(definition->fValue, -2.5f);
        delete definition;
    }
}

TEST_F(gcDefinitionTest, AConstantCopiesItsNameAndValue)
{
    gcConstant source(nullptr);
    source.SetName("Gravity");
    source.fValue = 9.81f;
    source.SetGUID(cGUID(1, 1));
    gcConstant target(nullptr);
    target.SetGUID(cGUID(2, 2));
    // The name and value cross over, but the GUID stays: target keeps (2, 2) although source has
    // (1, 1).
    target.AssignCopy(&source);
    EXPECT_STREQ(target.GetName().Get(), "Gravity");
    EXPECT_EQ(target.fValue, 9.81f);
    EXPECT_EQ(target.GetGUID(), cGUID(2, 2));
}

class gcFunctionTest : public DefinitionTest
{
protected:
    gcFunction* Make() { return static_cast<gcFunction*>(gcFunction::New(&m_pool.pool, nullptr)); }
    // The defaults are the versions that read: 2 for the event, 1 for the function's own block.
    // Passing 3 for the first or 2 for the second gives a refused block.
    bool Read(gcFunction& function, const std::vector<Body>& body, uint32_t eventVersion = 2, uint32_t version = 1)
    {
        return ReadInto(function, [&](ChunkFileWriter& w) {
            dWrite::Function(
                w, "Fn", [&](ChunkFileWriter& v) { Event(v, body, 0, 0, eventVersion); }, version);
        });
    }
};

TEST_F(gcFunctionTest, ReadsItsBodyAndRunsIt)
{
    gcFunction* function = Make();
    EXPECT_TRUE(function->event.GetStatements().IsEmpty());
    EXPECT_EQ(function->event.GetOwner(), function);
    EXPECT_EQ(Call(*function), 0.0f) << "an empty body gives 0.0";

    ASSERT_TRUE(Read(*function, {Record(1), Return(Number(4.0f)), Record(2)}));
    EXPECT_STREQ(function->GetName().Get(), "Fn");
    EXPECT_EQ(Call(*function), 4.0f);
    // Return(4.0) ends the body, so Record(1) has logged and Record(2) after it has not.
    EXPECT_EQ(tRecord::s_log, std::vector<unsigned int>({1}));
    for (gcAction* statement : Statements(function->event)) {
        EXPECT_EQ(cMemPool::GetPoolFromPtr(statement), &m_pool.pool);
        EXPECT_EQ(statement->GetOwner(), &function->event);
    }
    delete function;
}

TEST_F(gcFunctionTest, ABodyThatFailsDoesNotFailTheFunction)
{
    gcFunction* function = Make();
    // A body of another version is skipped; the function still reads.
    EXPECT_TRUE(Read(*function, {Record(1)}, 3));
    EXPECT_TRUE(function->event.GetStatements().IsEmpty());
    // A statement that fails its own read.
    EXPECT_TRUE(Read(*function, {Record(1), [](ChunkFileWriter& w) {
                                     w.BeginObject(730, 2);
                                     w.EndBlock();
                                 }}));
    // Another version of the function's own block fails it, keeping the body.
    const std::size_t before = Statements(function->event).size();
    // The event version 2 is good, the function's version 2 is not. Two statements are offered,
    // and the count must stay at what was measured before, whatever the failed statement left
    // there.
    EXPECT_FALSE(Read(*function, {Record(5), Record(6)}, 2, 2));
    EXPECT_EQ(Statements(function->event).size(), before);
    delete function;
}

TEST_F(gcFunctionTest, AnEventRunningPastTheFunctionsBlockFailsTheReadAndLeavesTheFileAtItsEnd)
{
    // The body's block is of a version its reader refuses and claims an end past the function's, so the
    // event reader skips there; the function goes back to its own end. ReadInto checks the file's position.
    const auto runaway = [](ChunkFileWriter& w) { w.Runaway(w.ClosedBlock(1), static_cast<uint32_t>(w.Position() + 4)); };
    gcFunction* function = Make();
    // The body's block is patched after it is written: only then is w.Position() the end of the
    // function's block, which the claimed end passes by 4 bytes.
    EXPECT_FALSE(ReadInto(*function, [&](ChunkFileWriter& w) {
        dWrite::Function(w, "Fn", [&](ChunkFileWriter& v) { Event(v, {Record(1)}, 0, 0, 2); });
        runaway(w);
    }));
    delete function;

    auto* stateFunction = static_cast<gcStateFunction*>(gcStateFunction::New(&m_pool.pool, nullptr));
    EXPECT_FALSE(ReadInto(*stateFunction, [&](ChunkFileWriter& w) {
        // The layout is spelled out: a block for the object part with the name, then one word,
        // then the event, all inside the function's block. The same patch then applies.
        w.BeginBlock(1);
        w.BeginBlock(1);
        w.Name("Fn");
        w.EndBlock();
        w.U32(3);
        Event(w, {Record(1)}, 0, 0, 2);
        w.EndBlock();
        runaway(w);
    }));
    delete stateFunction;
}

TEST_F(gcFunctionTest, ACopyClonesTheStatementsIntoItsOwnPool)
{
    // A second pool makes it visible where the clones are allocated: they must come from the
    // target's pool, not the source's.
    tPool other("Copies");
    gcFunction* source = Make();
    ASSERT_TRUE(Read(*source, {Record(1), Record(2), Return(Number(3.0f))}));
    auto* copy = static_cast<gcFunction*>(gcFunction::New(&other.pool, nullptr));
    ASSERT_NE(copy, nullptr);
    // A statement already in the target shows that AssignCopy drops the old body instead of adding
    // to it.
    copy->event.GetStatements().Append(static_cast<gcAction*>(tRecord::New(&other.pool, &copy->event)));
    const int liveBefore = tLive::s_count;

    copy->AssignCopy(source);
    EXPECT_STREQ(copy->GetName().Get(), "Fn");
    const std::vector<gcAction*> original = Statements(source->event);
    const std::vector<gcAction*> cloned = Statements(copy->event);
    ASSERT_EQ(cloned.size(), 3u);
    EXPECT_EQ(tLive::s_count, liveBefore - 1 + 3) << "the old statement went, three came";
    for (std::size_t i = 0; i < cloned.size(); ++i) {
        EXPECT_NE(cloned[i], original[i]);
        EXPECT_EQ(cloned[i]->GetType(), original[i]->GetType());
        EXPECT_EQ(cMemPool::GetPoolFromPtr(cloned[i]), &other.pool);
        EXPECT_EQ(cloned[i]->GetOwner(), &copy->event);
    }
    EXPECT_EQ(Call(*copy), 3.0f);
    EXPECT_EQ(tRecord::s_log, std::vector<unsigned int>({1, 2}));

    // Deleting the copy leaves the source whole.
    delete copy;
    // Nothing is left in the second pool, so deleting the copy also released its statements.
    EXPECT_EQ(other.Used(), 0u);
    EXPECT_EQ(Statements(source->event), original);
    // The log keeps growing across runs, so it is emptied before the second one.
    tRecord::s_log.clear();
    EXPECT_EQ(Call(*source), 3.0f);
    EXPECT_EQ(tRecord::s_log, std::vector<unsigned int>({1, 2}));
    delete source;
}

TEST_F(gcFunctionTest, AVisitGoesThroughTheBody)
{
    gcFunction* function = Make();
    ASSERT_TRUE(Read(*function, {Record(1), Record(2)}));
    const std::vector<gcAction*> statements = Statements(function->event);
    Visits visits;
    function->VisitReferences(0x200, nullptr, Note, &visits, 0);
    // Parents come before children: the function is reported with the null referrer that was
    // passed in, then its event, then the statements in body order with the event as referrer.
    const Visits expected = {{nullptr, function},
                             {function, &function->event},
                             {&function->event, statements[0]},
                             {&function->event, statements[1]}};
    EXPECT_EQ(visits, expected);
    delete function;
}
