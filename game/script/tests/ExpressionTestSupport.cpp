/*
 * Gives the expression tests their selector and value classes, writers for matching records, and
 * the fixture that reads, runs and checks them. A record is a function that writes itself to a
 * chunk file; ReadBack opens that file and ReadBase turns each record into an object, which Keep
 * stores in m_objects until Delete or TearDown frees it. Statement records go instead into the
 * list of an event, which a function, a handler or a single Run holds. SetUp must come before any
 * of this, since it clears the static counters and installs the hook dispatcher.
 */
#include "game/script/tests/ExpressionTestSupport.h"

#include "core/files/cReadBlock.h"
#include "core/objects/cManager.h"
#include "game/script/core/gcValNumber.h"
#include "game/script/statements/gcScriptCall.h"

#include <gtest/gtest.h>

#include <algorithm>

SNOW_DEFINE_TYPE(xPick, gcDesiredObject, 706)
SNOW_DEFINE_TYPE(xArg, gcValue, 707)

int xPick::s_calls = 0;

namespace {

using snowtools::ChunkFileWriter;
using snowtools::ScriptBase;

// Touches the types during static initialisation, so that their ids are known before the first
// record naming one is read.
const bool s_registered = [] {
    xPick::Type();
    xArg::Type();
    tHook::Type();
    return true;
}();

} // namespace

// Reads in the order xWrite::Pick writes: base record, then primary. When the version check fails,
// the && leaves m_primary as it was.
bool xPick::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    return block.CheckVersion<gcDesiredObject>(this, pool, 1) && block.Read(m_primary);
}

void xPick::AssignCopy(const cBase* source)
{
    if (const xPick* other = cCopySource(this, source)) {
        gcDesiredObject::operator=(*other);
        m_primary = other->m_primary;
    }
}

// The call is counted before the lookup, so a pick that resolves to nothing still raises s_calls.
cBase* xPick::GetObject(bool) const
{
    ++s_calls;
    return gcDesiredObjectHelper::GetDesiredObject(static_cast<gcDesiredObjectHelper::gcPrimary>(m_primary), cHandle());
}

bool xArg::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    return block.CheckVersion<gcValue>(this, pool, 1) && block.Read(m_index);
}

void xArg::AssignCopy(const cBase* source)
{
    if (const xArg* other = cCopySource(this, source)) {
        m_index = other->m_index;
    }
}

float xArg::Evaluate() const
{
    const gcEventStackData* data = gcEvent::GetCurStackData();
    // The remainder keeps any index inside fArg: an index equal to kNumArgs reads slot 0 again.
    return data != nullptr ? data->fArg[m_index % gcEventStackData::kNumArgs] : 0.0f;
}

namespace xWrite {

// Two blocks are open at once: the inner one is the selector's base record, holding no object, and
// the primary follows it in the outer one. The first EndBlock closes the base, the second the pick
// itself.
ScriptObject Pick(int32_t primary)
{
    return [=](ChunkFileWriter& w) {
        w.BeginObject(xPick::kTypeId, 1);
        w.BeginBlock(1);
        w.NoObject();
        w.EndBlock();
        w.S32(primary);
        w.EndBlock();
    };
}

ScriptObject Arg(uint32_t index)
{
    return snowtools::ScriptRecord(xArg::kTypeId, 1, ScriptBase::kValue, [=](ChunkFileWriter& w) { w.U32(index); });
}

ScriptObject Probe(float value)
{
    return tWrite::Probe(value);
}

ScriptObject Record(unsigned int tag)
{
    return tWrite::Record(tag);
}

// The action record follows the type id directly, since a hook has no block or fields of its own.
ScriptObject Hook()
{
    return [](ChunkFileWriter& w) {
        w.S32(739);
        snowtools::WriteActionRecord(w);
    };
}

} // namespace xWrite

void ExpressionTest::SetUp()
{
    StateMachineTest::SetUp();
    xPick::s_calls = 0;
    tProbe::s_evaluations = 0;
    m_params = gcEventParams();
    m_data = gcEventStackData();
    // Hooks of handlers made by Actions run their own code; hooks read from records run m_hook.
    tHook::s_hook = [this](const tHook* hook) {
        // A hook registered in m_hooks by its address takes precedence; any other falls back to
        // m_hook, which may be empty and then does nothing.
        if (auto it = m_hooks.find(hook); it != m_hooks.end()) {
            it->second();
        } else if (m_hook) {
            m_hook();
        }
        return 1.0f;
    };
}

void ExpressionTest::TearDown()
{
    EXPECT_EQ(gcEvent::gcStack::s_pCurStackItem, nullptr) << "a frame was left on the stack";
    EXPECT_EQ(gcStateInfo::s_pCurStateInfo, nullptr) << "a delivery was left running";
    EXPECT_TRUE(gcScriptCall::CanNest());
    // Objects go in reverse order of making, and before the base teardown, because they were made
    // in the fixture's pool.
    for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) {
        delete *it;
    }
    m_objects.clear();
    m_info = gcStateInfo();
    m_hook = nullptr;
    // A test may have switched events off; the setting is static and would carry over into the
    // next test.
    gcEvent::s_nEnableEvents = 1;
    StateMachineTest::TearDown();
}

cBase* ExpressionTest::Keep(cBase* object)
{
    if (object != nullptr) {
        m_objects.push_back(object);
    }
    return object;
}

void ExpressionTest::Delete(cBase* object)
{
    // Taken off the list first, or TearDown would delete the object a second time.
    m_objects.erase(std::remove(m_objects.begin(), m_objects.end(), object), m_objects.end());
    delete object;
}

cBase* ExpressionTest::ReadOne(const ScriptObject& record, const cType* type, bool* ok)
{
    const std::vector<Result> results = ReadAll({record});
    if (ok != nullptr) {
        *ok = results[0].ok;
    }
    cBase* object = results[0].object;
    EXPECT_TRUE(object == nullptr || object->IsA(type)) << "the record made an object of another class";
    // Read<T> casts the result without a check and relies on this test. An object of another class
    // is still in m_objects, so it is freed even though the caller gets null.
    return object != nullptr && object->IsA(type) ? object : nullptr;
}

std::vector<ExpressionTest::Result> ExpressionTest::ReadAll(const std::vector<ScriptObject>& records)
{
    std::vector<Result> results(records.size());
    ReadBack(
        [&](ChunkFileWriter& w) {
            for (const ScriptObject& record : records) {
                snowtools::WriteScriptObject(w, record);
            }
        },
        [&](cReadBlock& outer, cFile&) {
            // The loop goes on after a failed read and keeps whatever object came out, so a test
            // can inspect both the refused object and the record after it.
            for (Result& result : results) {
                result.ok = outer.ReadBase(&m_pool.pool, nullptr, result.object);
                Keep(result.object);
            }
        });
    return results;
}

bool ExpressionTest::ReadOver(cBase& object, const ScriptObject& record)
{
    bool ok = false;
    // ReadBase takes the pointer by reference and fills an existing object when it is not null; a
    // changed pointer afterwards means the record called for another class.
    cBase* held = &object;
    ReadBack([&](ChunkFileWriter& w) { record(w); },
             [&](cReadBlock& outer, cFile&) { ok = outer.ReadBase(&m_pool.pool, nullptr, held); });
    EXPECT_EQ(held, &object) << "the record named another class";
    return ok;
}

tVisits ExpressionTest::Visit(cBase& object)
{
    tVisits visits;
    object.VisitReferences(0x2000, nullptr, tNoteVisit, &visits, 1);
    return visits;
}

gcFunction* ExpressionTest::Function(const std::vector<ScriptObject>& body)
{
    // The counter is raised before use, so the first function of a test gets low part 1, the
    // second 2, and no two share a GUID.
    const cGUID guid(snowtools::kFunctionTypeId, ++m_nFunctions);
    auto* function = static_cast<gcFunction*>(m_factory->CreateObject(gcFunction::Type(), guid, false, 0, false));
    EXPECT_NE(function, nullptr);
    if (function != nullptr) {
        // The function is made in code and not loaded from a file, so the flag has to be set by
        // hand.
        function->AddFlags(cObject::kFlagLoaded);
        ReadStatements(function->event.GetStatements(), body);
    }
    return function;
}

snowtools::RefData ExpressionTest::FunctionRef(const gcFunction* function)
{
    if (function == nullptr) {
        return snowtools::RefData{};
    }
    snowtools::RefData ref;
    ref.typeId = static_cast<int16_t>(snowtools::kFunctionTypeId);
    ref.high = function->GetGUID().m_high;
    ref.low = function->GetGUID().m_low;
    ref.name = "Function";
    return ref;
}

void ExpressionTest::Run(const std::vector<ScriptObject>& records)
{
    auto* event = new (&m_pool.pool) gcEvent(nullptr);
    ReadStatements(event->GetStatements(), records);
    event->Run(m_params, m_data);
    // The event is not in m_objects; it is deleted here, so pointers to its statements must not be
    // kept after Run.
    delete event;
}

void ExpressionTest::ReadStatements(gcExpressionList& list, const std::vector<ScriptObject>& records)
{
    ReadBack([&](ChunkFileWriter& w) { snowtools::WriteStatementList(w, records); },
             [&](cReadBlock& outer, cFile&) { EXPECT_TRUE(list.Read(outer)); });
}

void ExpressionTest::MakeMachines()
{
    M = Machine(0x70);
    A = AddState(M, 0, "A", 1);
    B = AddState(M, 1, "B", 1);
    C = AddState(M, 2, "C", 1);
    D = Machine(0x71, M);
    X = AddState(D, 0, "X", 2, Ref(B));
    // Tables are built once all states are in place, the base machine before the one deriving from
    // it, and m_info starts last.
    M->BuildVTable();
    D->BuildVTable();
    Start(m_info, M, A);
}

gcStateHandler* ExpressionTest::Handle(gcState* state, const std::vector<ScriptObject>& records)
{
    return Handle(state, User(0), records);
}

gcStateHandler* ExpressionTest::Handle(gcState* state, const EntryRef& message,
                                       const std::vector<ScriptObject>& records)
{
    gcStateHandler* handler = On(state, message, gcStateHandlerBase::kRunActions);
    auto* event = new (&m_pool.pool) gcEvent(handler);
    ReadStatements(event->GetStatements(), records);
    // The list is filled before the handler receives the event, which it holds from then on.
    handler->pActions.Store(event);
    return handler;
}

float ExpressionTest::Deliver()
{
    return m_info.Send(User(0), m_params, m_data);
}

// Writes the record once per case with a single version changed, then once unchanged. With version
// 3, the "own block" case writes 4 and leaves the frame at its defaults. The final good read shows
// that the refusals came from the versions and not from the fields.
void ExpressionTest::ExpectFrameRefusals(int32_t typeId, uint32_t version, ScriptBase base, const ScriptObject& fields)
{
    using snowtools::ScriptFrameVersions;
    struct Case
    {
        const char* what;
        uint32_t version;
        ScriptFrameVersions frame;
    };
    std::vector<Case> cases = {
        {"own block", version + 1, {}},
        {"base block", version, {2, 1, 1}},
        {"expression block", version, {0, 2, 1}},
    };
    if (base == ScriptBase::kLValue) {
        cases.push_back({"inner value block", version, {0, 1, 2}});
    }
    if (base == ScriptBase::kAction) {
        // The statement block takes exactly version 3.
        cases.push_back({"base block below", version, {1, 1, 1}});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The number 7 is a marker: it reads correctly if the refused record was skipped to its
        // exact end.
        const std::vector<Result> results = ReadAll(
            {snowtools::ScriptRecord(typeId, c.version, base, fields, false, c.frame), snowtools::NumberObject(7.0f)});
        ASSERT_NE(results[0].object, nullptr);
        EXPECT_FALSE(results[0].ok);
        EXPECT_EQ(results[0].object->GetType()->GetTypeId(), static_cast<unsigned int>(typeId));
        const auto* next = dcast<gcValNumber*>(results[1].object);
        ASSERT_NE(next, nullptr) << "the record after the refused one was not read";
        EXPECT_TRUE(results[1].ok);
        EXPECT_EQ(next->Evaluate(), 7.0f);
    }
    bool ok = false;
    cBase* good = ReadOne(snowtools::ScriptRecord(typeId, version, base, fields), cBase::Type(), &ok);
    EXPECT_TRUE(ok) << "the record as written reads";
    EXPECT_NE(good, nullptr);
}

void ExpressionTest::ExpectDisabledFlag(int32_t typeId, uint32_t version, const ScriptObject& fields)
{
    auto* statement = Read<gcAction>(snowtools::ScriptRecord(typeId, version, ScriptBase::kAction, fields, true));
    ASSERT_NE(statement, nullptr);
    EXPECT_TRUE(statement->IsDisabled());
    auto* next = new (&m_pool.pool) tRecord(nullptr);
    Keep(next);
    statement->SetNext(next);
    auto* copy = CopyOf(*statement);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsDisabled()) << "a copy keeps the flag";
    EXPECT_EQ(copy->GetNext(), nullptr) << "but not the link";
    // Statement and next are each held by m_objects, so the link is undone before they are deleted
    // separately.
    statement->SetNext(nullptr);
    // A list passes the statement over: the hook after it runs, the statement does not.
    int hooks = 0;
    // The temporary hook captures a local counter by reference, so the saved one must be back
    // before this method returns.
    const std::function<void()> saved = m_hook;
    m_hook = [&hooks] { ++hooks; };
    gcEvent event(nullptr);
    auto* hook = new (&m_pool.pool) tHook(&event);
    event.GetStatements().Append(copy);
    event.GetStatements().Append(hook);
    // The local event's list now owns the copy and deletes it; left in m_objects it would be freed
    // twice. The hook was never put there for the same reason.
    m_objects.erase(std::remove(m_objects.begin(), m_objects.end(), copy), m_objects.end());
    gcEventStackData data;
    event.Run(m_params, data);
    EXPECT_EQ(hooks, 1);
    m_hook = saved;
}

void ExpressionTest::ExpectCopyOutlivesSource(cBase* source, const std::function<void(cBase* copy)>& check)
{
    cBase* copy = source->Copy(&m_pool.pool, nullptr);
    ASSERT_NE(copy, nullptr);
    Keep(copy);
    EXPECT_EQ(copy->GetType(), source->GetType());
    check(copy);
    // Must be collected while the source is alive. After the deletion these pointers are compared
    // as addresses and not followed.
    tVisits fromSource = Visit(*source);
    Delete(source);
    for (const auto& [referrer, object] : Visit(*copy)) {
        for (const auto& [sourceReferrer, sourceObject] : fromSource) {
            // Shared resources (functions, machines) may be named by both; owned objects never.
            if (dcast<cObject*>(object) == nullptr) {
                EXPECT_NE(object, sourceObject) << "the copy names an object of its source";
            }
        }
    }
    // Repeating the check with the source gone shows that the copy does not lean on anything the
    // source owned.
    check(copy);
}
