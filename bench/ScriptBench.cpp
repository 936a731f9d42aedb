// The script interpreter against the same expressions written in plain C++ and in Lua 5.4. A script
// statement sets one of the run's variables to clamp(v[a] < v[b] ? v[a] * k1 + k2 : max(v[b] - k3,
// v[c]), -1000, 1000): five operator values per statement, whichever branch runs. Events of 0, 10
// and 100 such statements are run whole; a looping event runs ten statements a hundred times
// through the interpreter's loop record. "ops" counts operator evaluations per second; an event's
// time over 16.7 ms is its share of a frame. The control-flow statements are measured the same way:
// a while loop of 10000 passes adding one to a variable ("passes" per second), and a switch over
// eight cases and a default choosing by a variable ("switches" per second).

#include "core/objects/cBasePtr.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcValBinaryOp.h"
#include "game/script/core/gcValNumber.h"
#include "game/script/core/gcValTrinaryOp.h"
#include "game/script/core/gcValue.h"
#include "game/script/statements/gcDoSetValue.h"
#include "game/script/statements/gcDoSwitch.h"
#include "game/script/statements/gcDoWhile.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#ifdef SNOW_HAVE_LUA
#include <lua.hpp>
#endif

// Times four workloads, each as a tree of script nodes run by gcEvent, as plain C++ and, when
// SNOW_HAVE_LUA is defined, as a Lua function. The script side builds its tree once, then calls
// Run repeatedly with the same params and stack data, so variables carry over between runs.
// Statement records from MakeStatements become nodes in MakeScript, direct arithmetic in RunPlain
// and source text in LuaSource; a change to the expression must be made in all three. The nodes
// that touch variables go through the running event's stack data, so they need a current frame to
// be evaluated.
static constexpr int kOpsPerStatement = 5;
static constexpr int kLoopPasses = 100;
static constexpr int kLoopBody = 10;
// Small enough for a float counter to hit exactly: whole numbers are exact in a float up to
// 16777216, so adding 1.0f ten thousand times gives 10000 with no rounding.
static constexpr int kWhilePasses = 10000;
// The switch benchmarks also use this as the one selector value without a case: values 0 to 7
// match, 8 falls to the default.
static constexpr int kSwitchCases = 8;

// The benchmark's own statements and values, built by code only (ids 744 to 747 are free in the
// program); outside the anonymous namespace, as registered classes are.

// v[index] = value.
class bSetVar : public gcAction
{
    SNOW_TYPE(bSetVar)
public:
    explicit bSetVar(cBase* owner) : gcAction(owner), m_value(this) {}
    // Copies nothing: neither the index nor the value tree would follow a copy made through this
    // call. The benchmark's other nodes do the same, so each tree is built node by node.
    void AssignCopy(const cBase*) override {}
    float Evaluate() const override
    {
        // Both the value tree and this store use the frame current at the time of the call; no
        // pointer to the variables is kept in the node. The index is not range-checked here.
        gcEvent::GetCurStackData()->fVar[m_index] = static_cast<const gcValue*>(m_value)->Evaluate();
        return 1.0f;
    }

    int m_index = 0;
    cBasePtrT<gcValue> m_value;
};

// v[index] of the running event.
class bVar : public gcValue
{
    SNOW_TYPE(bVar)
public:
    explicit bVar(cBase* owner) : gcValue(owner) {}
    void AssignCopy(const cBase*) override {}
    // Read-only counterpart of bSlot, used as an operand; an assignment's target has to be a
    // gcLValue instead.
    float Evaluate() const override { return gcEvent::GetCurStackData()->fVar[m_index]; }

    int m_index = 0;
};

// Runs its body a fixed number of times through the loop record.
class bRepeat : public gcAction
{
    SNOW_TYPE(bRepeat)
public:
    explicit bRepeat(cBase* owner) : gcAction(owner), m_body(this) {}
    void AssignCopy(const cBase*) override {}
    float Evaluate() const override
    {
        // The loop record is local, so every evaluation starts a new one, even when the same node
        // is run again by the next event run.
        gcEvent::gcLoop loop;
        for (int i = 0; i < m_passes; ++i) {
            // A false result from Update ends the repetition before m_passes is reached. Both ways
            // out of the for loop lead to End, whose value becomes the result of this action.
            if (!loop.Update(nullptr, m_body)) {
                break;
            }
        }
        return loop.End();
    }

    // Has to be set after construction; at 0 the body is not run at all, though End is still
    // called.
    int m_passes = 0;
    gcExpressionList m_body;
};

// v[index] of the running event, assignable.
class bSlot : public gcLValue
{
    SNOW_TYPE(bSlot)
public:
    explicit bSlot(cBase* owner) : gcLValue(owner) {}
    void AssignCopy(const cBase*) override {}
    float Evaluate() const override { return gcEvent::GetCurStackData()->fVar[m_index]; }
    // Writes the slot that Evaluate reads, which lets a compound operation such as kAdd work on
    // one target node.
    void Set(float value) override { gcEvent::GetCurStackData()->fVar[m_index] = value; }

    int m_index = 0;
};

SNOW_DEFINE_TYPE(bSetVar, gcAction, 744)
SNOW_DEFINE_TYPE(bSlot, gcLValue, 747)
SNOW_DEFINE_TYPE(bVar, gcValue, 745)
SNOW_DEFINE_TYPE(bRepeat, gcAction, 746)

namespace {

// One statement's shape: v[d] = clamp(v[a] < v[b] ? v[a] * k1 + k2 : max(v[b] - k3, v[c]), -1000, 1000).
struct Statement
{
    // Indices of the target and of the three sources, each 0 to 7. The target may equal a source,
    // because every source is read before the result is stored.
    int d, a, b, c;
    float k1, k2, k3;
};

std::vector<Statement> MakeStatements(int count)
{
    // The fixed seed gives each peer the same statements, and the first ten of a list of 100 are
    // the list of ten. The distributions may differ between standard libraries, so compare numbers
    // from builds that use the same one.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> index(0, 7);
    std::uniform_real_distribution<float> scale(0.5f, 1.5f);
    std::uniform_real_distribution<float> offset(-4.0f, 4.0f);
    std::vector<Statement> out;
    for (int i = 0; i < count; ++i) {
        // Braced initializers are evaluated left to right, so the draws always go to d, a, b, c,
        // k1, k2, k3 in that order. Reordering the fields changes the workload.
        out.push_back({index(rng), index(rng), index(rng), index(rng), scale(rng), offset(rng), offset(rng)});
    }
    return out;
}

gcValue* Var(cBase* owner, int index)
{
    auto* v = new bVar(owner);
    v->m_index = index;
    return v;
}

gcValue* Number(cBase* owner, float value)
{
    auto* n = new gcValNumber(owner);
    n->SetValue(value);
    return n;
}

// Operand 0 is the left side and operand 1 the right, which matters for kLess and kSubtract. The
// operands are built before the operator and take the enclosing statement, not the operator, as
// their owner.
gcValue* Binary(cBase* owner, int op, gcValue* a, gcValue* b)
{
    auto* v = new gcValBinaryOp(owner);
    v->SetOp(op);
    v->SetOperand(0, a);
    v->SetOperand(1, b);
    return v;
}

// The operand order depends on the operator: condition, then, otherwise for kChoose; value, low,
// high for kClamp.
gcValue* Trinary(cBase* owner, int op, gcValue* x, gcValue* y, gcValue* z)
{
    auto* v = new gcValTrinaryOp(owner);
    v->SetOp(op);
    v->SetOperand(0, x);
    v->SetOperand(1, y);
    v->SetOperand(2, z);
    return v;
}

// Builds the tree from the leaves up, with the new statement as owner of every node. The indices
// and constants are copied into the nodes, so the Statement may be destroyed once this returns.
gcAction* MakeScript(cBase* owner, const Statement& s)
{
    auto* set = new bSetVar(owner);
    set->m_index = s.d;
    gcValue* less = Binary(set, gcValBinaryOp::kLess, Var(set, s.a), Var(set, s.b));
    gcValue* then = Binary(set, gcValBinaryOp::kAdd,
                           Binary(set, gcValBinaryOp::kMultiply, Var(set, s.a), Number(set, s.k1)), Number(set, s.k2));
    gcValue* otherwise = Binary(set, gcValBinaryOp::kMax,
                                Binary(set, gcValBinaryOp::kSubtract, Var(set, s.b), Number(set, s.k3)), Var(set, s.c));
    // Both branches exist in the tree, and the operator count assumes that only the chosen one is
    // evaluated: add and multiply, or max and subtract.
    gcValue* choice = Trinary(set, gcValTrinaryOp::kChoose, less, then, otherwise);
    set->m_value.Store(Trinary(set, gcValTrinaryOp::kClamp, choice, Number(set, -1000.0f), Number(set, 1000.0f)));
    return set;
}

// The same statement in plain C++.
inline void RunPlain(const Statement& s, float* v)
{
    // With v = 1, 2, 3, ... 8 and a = 0, b = 1, k1 = 0.5, k2 = 2: 1 < 2, so r = 1 * 0.5 + 2 = 2.5.
    // With a = 1, b = 0, c = 3, k3 = 1: 2 < 1 fails, d = 1 - 1 = 0, and the larger v[3] = 4 is
    // taken.
    float r;
    if (v[s.a] < v[s.b]) {
        r = v[s.a] * s.k1 + s.k2;
    } else {
        const float d = v[s.b] - s.k3;
        r = d > v[s.c] ? d : v[s.c];
    }
    // The clamp matters beyond matching the script: results feed later statements and later
    // iterations, and with k1 above 1 an unclamped variable could keep growing until it
    // overflowed.
    v[s.d] = r <= -1000.0f ? -1000.0f : (r >= 1000.0f ? 1000.0f : r);
}

// Call after the timed loop, when iterations() holds the final count. An operator total per event
// is multiplied by that count, and kIsRate divides by the measured time. Each statement counts
// less, choose and clamp plus two operators of the taken branch, so 100 statements give 500 per
// run.
void SetCounters(benchmark::State& state, int64_t opsPerEvent)
{
    state.counters["ops"] =
        benchmark::Counter(static_cast<double>(state.iterations() * opsPerEvent), benchmark::Counter::kIsRate);
}

// Fills exactly eight floats with 1 to 8, the range the statement indices cover. LuaEvent starts
// its table with the same numbers, so all peers begin from equal variables.
void InitVars(float* v)
{
    for (int i = 0; i < 8; ++i) {
        v[i] = static_cast<float>(i + 1);
    }
}

void BM_ScriptEvent(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    gcEvent event(nullptr, "OnBench");
    // The temporary vector lives until the loop ends, which is enough because MakeScript keeps no
    // reference to a Statement.
    for (const Statement& s : MakeStatements(count)) {
        event.GetStatements().Append(MakeScript(&event, s));
    }
    gcEventParams params;
    gcEventStackData data;
    // Set once, outside the timed loop: the second run starts from what the first left behind, as
    // in the C++ and Lua peers.
    InitVars(data.fVar);
    for (auto _ : state) {
        event.Run(params, data);
        benchmark::DoNotOptimize(data.fVar);
    }
    SetCounters(state, int64_t{count} * kOpsPerStatement);
}
// The 0 case has an empty statement list, so it shows the cost of entering and leaving an event,
// to be set against the 10 and 100 cases.
BENCHMARK(BM_ScriptEvent)->Arg(0)->Arg(10)->Arg(100);

void BM_CppEvent(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::vector<Statement> statements = MakeStatements(count);
    float v[8];
    InitVars(v);
    for (auto _ : state) {
        for (const Statement& s : statements) {
            RunPlain(s, v);
        }
        benchmark::DoNotOptimize(v);
        // Together with the line above, makes the compiler treat v as read and changed by unknown
        // code, so each iteration must really store its results and load them again.
        benchmark::ClobberMemory();
    }
    SetCounters(state, int64_t{count} * kOpsPerStatement);
}
BENCHMARK(BM_CppEvent)->Arg(0)->Arg(10)->Arg(100);

void BM_ScriptLoop(benchmark::State& state)
{
    gcEvent event(nullptr, "OnLoop");
    auto* repeat = new bRepeat(&event);
    repeat->m_passes = kLoopPasses;
    for (const Statement& s : MakeStatements(kLoopBody)) {
        // The statements belong to the repeat's own list; the event's list receives just the
        // repeat, so one event run evaluates the body 100 times.
        repeat->m_body.Append(MakeScript(repeat, s));
    }
    event.GetStatements().Append(repeat);
    gcEventParams params;
    gcEventStackData data;
    InitVars(data.fVar);
    for (auto _ : state) {
        event.Run(params, data);
        benchmark::DoNotOptimize(data.fVar);
    }
    // 100 passes of 10 statements with 5 operators each: 5000 operator values per event run.
    SetCounters(state, int64_t{kLoopPasses} * kLoopBody * kOpsPerStatement);
}
BENCHMARK(BM_ScriptLoop);

void BM_CppLoop(benchmark::State& state)
{
    const std::vector<Statement> statements = MakeStatements(kLoopBody);
    float v[8];
    InitVars(v);
    for (auto _ : state) {
        for (int pass = 0; pass < kLoopPasses; ++pass) {
            for (const Statement& s : statements) {
                RunPlain(s, v);
            }
            // Placed inside the pass loop so that every pass writes its variables to memory;
            // otherwise the compiler could keep them in registers across all 100 passes.
            benchmark::ClobberMemory();
        }
        benchmark::DoNotOptimize(v);
    }
    SetCounters(state, int64_t{kLoopPasses} * kLoopBody * kOpsPerStatement);
}
BENCHMARK(BM_CppLoop);

gcLValue* Slot(cBase* owner, int index)
{
    auto* v = new bSlot(owner);
    v->m_index = index;
    return v;
}

// Goes through the program's own gcDoSetValue with a bSlot target, whereas MakeScript uses
// bSetVar. The operator decides whether the value replaces the variable (kSet) or is added to it
// (kAdd).
gcAction* Assign(cBase* owner, int op, int index, float value)
{
    auto* set = new gcDoSetValue(owner);
    set->SetOp(op);
    set->SetTarget(Slot(set, index));
    set->SetValue(Number(set, value));
    return set;
}

void BM_ScriptWhile(benchmark::State& state)
{
    // v0 = 0; while v0 < 10000: v0 += 1.
    gcEvent event(nullptr, "OnWhile");
    // The reset is part of the event because the stack data outlives a run: without it the second
    // run would find v0 at 10000 and the loop would make no passes. It also makes InitVars
    // unnecessary here.
    event.GetStatements().Append(Assign(&event, gcDoSetValue::kSet, 0, 0.0f));
    auto* loop = new gcDoWhile(&event);
    // The condition holds for v0 = 0 to 9999 and fails at 10000, so 10000 passes take 10001 tests.
    loop->SetCondition(Binary(loop, gcValBinaryOp::kLess, Var(loop, 0), Number(loop, kWhilePasses)));
    loop->GetStatements().Append(Assign(loop, gcDoSetValue::kAdd, 0, 1.0f));
    event.GetStatements().Append(loop);
    gcEventParams params;
    gcEventStackData data;
    for (auto _ : state) {
        event.Run(params, data);
        benchmark::DoNotOptimize(data.fVar);
    }
    // Checks the variable left by the last run. A loop stopped early would leave a smaller value,
    // and its pass rate would be too high, so the result is reported as an error.
    if (data.fVar[0] != kWhilePasses) {
        state.SkipWithError("the loop did not run its passes");
    }
    state.counters["passes"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kWhilePasses), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScriptWhile);

void BM_CppWhile(benchmark::State& state)
{
    float v[8] = {};
    for (auto _ : state) {
        v[0] = 0.0f;
        while (v[0] < kWhilePasses) {
            v[0] += 1.0f;
            // Without this in every pass the compiler could replace the whole loop by its final
            // value.
            benchmark::DoNotOptimize(v[0]);
        }
    }
    state.counters["passes"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kWhilePasses), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CppWhile);

// switch v1: case k (k = 0 to 7): v2 = k + 10; default: v2 = -1. The host moves v1 through 0 to 8
// between runs, so every case and the default are taken in turn.
void BM_ScriptSwitch(benchmark::State& state)
{
    gcEvent event(nullptr, "OnSwitch");
    auto* choice = new gcDoSwitch(&event);
    choice->SetCondition(Var(choice, 1));
    for (int k = 0; k < kSwitchCases; ++k) {
        auto* c = new gcDoSwitchCase(choice);
        // Fills the first of the case's value slots, so each case answers to one number. The
        // number and the statements are owned by the case, the case by the switch.
        c->SetValue(0, Number(c, static_cast<float>(k)));
        c->GetStatements().Append(Assign(c, gcDoSetValue::kSet, 2, static_cast<float>(k + 10)));
        choice->GetCases().Append(c);
    }
    choice->GetDefaultStatements().Append(Assign(choice, gcDoSetValue::kSet, 2, -1.0f));
    event.GetStatements().Append(choice);
    gcEventParams params;
    gcEventStackData data;
    int i = 0;
    for (auto _ : state) {
        data.fVar[1] = static_cast<float>(i);
        // Steps 0, 1, ... 8 and back to 0, so one run in nine takes the default. The write of v1
        // is inside the timed loop here and in both peers.
        i = i == kSwitchCases ? 0 : i + 1;
        event.Run(params, data);
        benchmark::DoNotOptimize(data.fVar);
    }
    state.counters["switches"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScriptSwitch);

void BM_CppSwitch(benchmark::State& state)
{
    float v[8] = {};
    int i = 0;
    for (auto _ : state) {
        v[1] = static_cast<float>(i);
        i = i == kSwitchCases ? 0 : i + 1;
        // Hides the selector from the compiler, which could otherwise work out the branch from the
        // known sequence of i.
        benchmark::DoNotOptimize(v[1]);
        // Float equality case by case, as the script's cases compare.
        bool matched = false;
        // Cost grows with the case's position: v1 = 0 takes one comparison, v1 = 7 takes eight,
        // and v1 = 8 takes eight before the default. Over one cycle that is 44 comparisons in 9
        // runs.
        for (int k = 0; k < kSwitchCases && !matched; ++k) {
            if (v[1] == static_cast<float>(k)) {
                v[2] = static_cast<float>(k + 10);
                matched = true;
            }
        }
        if (!matched) {
            v[2] = -1.0f;
        }
        benchmark::DoNotOptimize(v[2]);
    }
    state.counters["switches"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CppSwitch);

#ifdef SNOW_HAVE_LUA

// The statements as one Lua function over a table of variables (1-based).
std::string LuaSource(const std::vector<Statement>& statements, int passes)
{
    std::string body;
    char line[512];
    for (const Statement& s : statements) {
        // Nine significant digits are enough to restore a float exactly. The space in "- %.9g" is
        // needed: a negative k3 prints as "- -2", while "--2" would begin a Lua comment. Each
        // statement sits in its own do block, so its local r ends with it.
        std::snprintf(line, sizeof(line),
                      "  do local r\n"
                      "    if v[%d] < v[%d] then r = v[%d] * %.9g + %.9g\n"
                      "    else r = v[%d] - %.9g; local c = v[%d]; if not (r > c) then r = c end end\n"
                      "    if r <= -1000 then r = -1000 elseif r >= 1000 then r = 1000 end\n"
                      "    v[%d] = r end\n",
                      s.a + 1, s.b + 1, s.a + 1, static_cast<double>(s.k1), static_cast<double>(s.k2), s.b + 1,
                      static_cast<double>(s.k3), s.c + 1, s.d + 1);
        body += line;
    }
    // With passes at 0 the body is emitted once without a loop; a positive count puts the loop
    // inside the Lua function, so the call from C++ is paid once for all passes.
    if (passes > 0) {
        return "return function(v)\n for pass = 1, " + std::to_string(passes) + " do\n" + body + " end\nend\n";
    }
    return "return function(v)\n" + body + "end\n";
}

// A Lua state holding the event function and the variables table.
class LuaEvent
{
public:
    LuaEvent(const std::vector<Statement>& statements, int passes) : m_state(luaL_newstate())
    {
        luaL_openlibs(m_state);
        const std::string source = LuaSource(statements, passes);
        // Loading only compiles the chunk; the protected call then runs it, leaving the function
        // it returns on the stack. On failure both references stay LUA_NOREF, so callers must test
        // IsOk before Run.
        if (luaL_loadstring(m_state, source.c_str()) != LUA_OK || lua_pcall(m_state, 0, 1, 0) != LUA_OK) {
            m_ok = false;
            return;
        }
        // luaL_ref pops the function and returns its registry key; the registry entry also keeps
        // it from being garbage collected.
        m_function = luaL_ref(m_state, LUA_REGISTRYINDEX);
        lua_createtable(m_state, 8, 0);
        for (int i = 1; i <= 8; ++i) {
            lua_pushnumber(m_state, i);
            lua_rawseti(m_state, -2, i);
        }
        m_table = luaL_ref(m_state, LUA_REGISTRYINDEX);
        m_ok = true;
    }
    ~LuaEvent() { lua_close(m_state); }
    // The destructor closes the state, so a copied object would close the same one twice.
    LuaEvent(const LuaEvent&) = delete;
    LuaEvent& operator=(const LuaEvent&) = delete;

    bool IsOk() const { return m_ok; }
    void Run()
    {
        // The function is pushed first, then its argument. lua_call removes both and asks for no
        // results, so the stack is level again after every run.
        lua_rawgeti(m_state, LUA_REGISTRYINDEX, m_function);
        lua_rawgeti(m_state, LUA_REGISTRYINDEX, m_table);
        lua_call(m_state, 1, 0);
    }

private:
    lua_State* m_state;
    int m_function = LUA_NOREF;
    int m_table = LUA_NOREF;
    bool m_ok = false;
};

void BM_LuaEvent(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    LuaEvent lua(MakeStatements(count), 0);
    if (!lua.IsOk()) {
        state.SkipWithError("the Lua source did not compile");
        return;
    }
    for (auto _ : state) {
        lua.Run();
    }
    SetCounters(state, int64_t{count} * kOpsPerStatement);
}
BENCHMARK(BM_LuaEvent)->Arg(0)->Arg(10)->Arg(100);

void BM_LuaLoop(benchmark::State& state)
{
    LuaEvent lua(MakeStatements(kLoopBody), kLoopPasses);
    if (!lua.IsOk()) {
        state.SkipWithError("the Lua source did not compile");
        return;
    }
    for (auto _ : state) {
        lua.Run();
    }
    SetCounters(state, int64_t{kLoopPasses} * kLoopBody * kOpsPerStatement);
}
BENCHMARK(BM_LuaLoop);

// A Lua function of the variables table from its body.
class LuaFunction
{
public:
    explicit LuaFunction(const std::string& body) : m_state(luaL_newstate())
    {
        luaL_openlibs(m_state);
        const std::string source = "return function(v)\n" + body + "end\n";
        if (luaL_loadstring(m_state, source.c_str()) != LUA_OK || lua_pcall(m_state, 0, 1, 0) != LUA_OK) {
            return;
        }
        m_function = luaL_ref(m_state, LUA_REGISTRYINDEX);
        lua_createtable(m_state, 8, 0);
        for (int i = 1; i <= 8; ++i) {
            // Starts the variables at 0, not at 1 to 8 as LuaEvent does; the callers write what
            // they read, in the body or through Set.
            lua_pushnumber(m_state, 0);
            lua_rawseti(m_state, -2, i);
        }
        m_table = luaL_ref(m_state, LUA_REGISTRYINDEX);
        m_ok = true;
    }
    ~LuaFunction() { lua_close(m_state); }
    LuaFunction(const LuaFunction&) = delete;
    LuaFunction& operator=(const LuaFunction&) = delete;

    bool IsOk() const { return m_ok; }
    // Sets v[index] (1-based).
    void Set(int index, double value)
    {
        lua_rawgeti(m_state, LUA_REGISTRYINDEX, m_table);
        lua_pushnumber(m_state, value);
        lua_rawseti(m_state, -2, index);
        // Pops the table; lua_rawseti has already popped the value. Leaving it would grow the Lua
        // stack by one slot per iteration.
        lua_pop(m_state, 1);
    }
    void Run()
    {
        lua_rawgeti(m_state, LUA_REGISTRYINDEX, m_function);
        lua_rawgeti(m_state, LUA_REGISTRYINDEX, m_table);
        lua_call(m_state, 1, 0);
    }

private:
    lua_State* m_state;
    int m_function = LUA_NOREF;
    int m_table = LUA_NOREF;
    bool m_ok = false;
};

void BM_LuaWhile(benchmark::State& state)
{
    LuaFunction lua(" v[1] = 0\n while v[1] < " + std::to_string(kWhilePasses) + " do v[1] = v[1] + 1 end\n");
    if (!lua.IsOk()) {
        state.SkipWithError("the Lua source did not compile");
        return;
    }
    for (auto _ : state) {
        lua.Run();
    }
    state.counters["passes"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kWhilePasses), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LuaWhile);

void BM_LuaSwitch(benchmark::State& state)
{
    // The script's v1 and v2 are v[2] and v[3] here, since Lua counts from 1.
    std::string body = " local c = v[2]\n";
    for (int k = 0; k < kSwitchCases; ++k) {
        // Makes one if chain in the order of the script's cases: " if c == 0 then v[3] = 10", then
        // " elseif c == 1 then v[3] = 11", up to 7.
        body += std::string(k == 0 ? " if" : " elseif") + " c == " + std::to_string(k) +
                " then v[3] = " + std::to_string(k + 10) + "\n";
    }
    body += " else v[3] = -1 end\n";
    LuaFunction lua(body);
    if (!lua.IsOk()) {
        state.SkipWithError("the Lua source did not compile");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        // Set stores a floating-point number while the chain compares with integer literals; Lua
        // compares the two by value, so 3.0 matches 3.
        lua.Set(2, i);
        i = i == kSwitchCases ? 0 : i + 1;
        lua.Run();
    }
    state.counters["switches"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LuaSwitch);

#endif

} // namespace
