// The script interpreter against the same expressions written in plain C++ and in Lua 5.4. A script
// statement sets one of the run's variables to clamp(v[a] < v[b] ? v[a] * k1 + k2 : max(v[b] - k3,
// v[c]), -1000, 1000): five operator values per statement, whichever branch runs. Events of 0, 10
// and 100 such statements are run whole; a looping event runs ten statements a hundred times
// through the interpreter's loop record. "ops" counts operator evaluations per second; an event's
// time over 16.7 ms is its share of a frame.

#include "core/objects/cBasePtr.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcValBinaryOp.h"
#include "game/script/core/gcValNumber.h"
#include "game/script/core/gcValTrinaryOp.h"
#include "game/script/core/gcValue.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#ifdef SNOW_HAVE_LUA
#include <lua.hpp>
#endif

static constexpr int kOpsPerStatement = 5;
static constexpr int kLoopPasses = 100;
static constexpr int kLoopBody = 10;

// The benchmark's own statements and values, built by code only (ids 744 to 746 are free in the
// program); outside the anonymous namespace, as registered classes are.

// v[index] = value.
class bSetVar : public gcAction
{
    SNOW_TYPE(bSetVar)
public:
    explicit bSetVar(cBase* owner) : gcAction(owner), m_value(this) {}
    void AssignCopy(const cBase*) override {}
    float Evaluate() const override
    {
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
        gcEvent::gcLoop loop;
        for (int i = 0; i < m_passes; ++i) {
            if (!loop.Update(nullptr, m_body)) {
                break;
            }
        }
        return loop.End();
    }

    int m_passes = 0;
    gcExpressionList m_body;
};

SNOW_DEFINE_TYPE(bSetVar, gcAction, 744)
SNOW_DEFINE_TYPE(bVar, gcValue, 745)
SNOW_DEFINE_TYPE(bRepeat, gcAction, 746)

namespace {

// One statement's shape: v[d] = clamp(v[a] < v[b] ? v[a] * k1 + k2 : max(v[b] - k3, v[c]), -1000, 1000).
struct Statement
{
    int d, a, b, c;
    float k1, k2, k3;
};

std::vector<Statement> MakeStatements(int count)
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> index(0, 7);
    std::uniform_real_distribution<float> scale(0.5f, 1.5f);
    std::uniform_real_distribution<float> offset(-4.0f, 4.0f);
    std::vector<Statement> out;
    for (int i = 0; i < count; ++i) {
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

gcValue* Binary(cBase* owner, int op, gcValue* a, gcValue* b)
{
    auto* v = new gcValBinaryOp(owner);
    v->SetOp(op);
    v->SetOperand(0, a);
    v->SetOperand(1, b);
    return v;
}

gcValue* Trinary(cBase* owner, int op, gcValue* x, gcValue* y, gcValue* z)
{
    auto* v = new gcValTrinaryOp(owner);
    v->SetOp(op);
    v->SetOperand(0, x);
    v->SetOperand(1, y);
    v->SetOperand(2, z);
    return v;
}

gcAction* MakeScript(cBase* owner, const Statement& s)
{
    auto* set = new bSetVar(owner);
    set->m_index = s.d;
    gcValue* less = Binary(set, gcValBinaryOp::kLess, Var(set, s.a), Var(set, s.b));
    gcValue* then = Binary(set, gcValBinaryOp::kAdd,
                           Binary(set, gcValBinaryOp::kMultiply, Var(set, s.a), Number(set, s.k1)), Number(set, s.k2));
    gcValue* otherwise = Binary(set, gcValBinaryOp::kMax,
                                Binary(set, gcValBinaryOp::kSubtract, Var(set, s.b), Number(set, s.k3)), Var(set, s.c));
    gcValue* choice = Trinary(set, gcValTrinaryOp::kChoose, less, then, otherwise);
    set->m_value.Store(Trinary(set, gcValTrinaryOp::kClamp, choice, Number(set, -1000.0f), Number(set, 1000.0f)));
    return set;
}

// The same statement in plain C++.
inline void RunPlain(const Statement& s, float* v)
{
    float r;
    if (v[s.a] < v[s.b]) {
        r = v[s.a] * s.k1 + s.k2;
    } else {
        const float d = v[s.b] - s.k3;
        r = d > v[s.c] ? d : v[s.c];
    }
    v[s.d] = r <= -1000.0f ? -1000.0f : (r >= 1000.0f ? 1000.0f : r);
}

void SetCounters(benchmark::State& state, int64_t opsPerEvent)
{
    state.counters["ops"] =
        benchmark::Counter(static_cast<double>(state.iterations() * opsPerEvent), benchmark::Counter::kIsRate);
}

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
    for (const Statement& s : MakeStatements(count)) {
        event.GetStatements().Append(MakeScript(&event, s));
    }
    gcEventParams params;
    gcEventStackData data;
    InitVars(data.fVar);
    for (auto _ : state) {
        event.Run(params, data);
        benchmark::DoNotOptimize(data.fVar);
    }
    SetCounters(state, int64_t{count} * kOpsPerStatement);
}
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
            benchmark::ClobberMemory();
        }
        benchmark::DoNotOptimize(v);
    }
    SetCounters(state, int64_t{kLoopPasses} * kLoopBody * kOpsPerStatement);
}
BENCHMARK(BM_CppLoop);

#ifdef SNOW_HAVE_LUA

// The statements as one Lua function over a table of variables (1-based).
std::string LuaSource(const std::vector<Statement>& statements, int passes)
{
    std::string body;
    char line[512];
    for (const Statement& s : statements) {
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
        if (luaL_loadstring(m_state, source.c_str()) != LUA_OK || lua_pcall(m_state, 0, 1, 0) != LUA_OK) {
            m_ok = false;
            return;
        }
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
    LuaEvent(const LuaEvent&) = delete;
    LuaEvent& operator=(const LuaEvent&) = delete;

    bool IsOk() const { return m_ok; }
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

#endif

} // namespace
