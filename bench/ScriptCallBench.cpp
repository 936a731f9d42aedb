// Script calls against the same work in plain C++ and in Lua 5.4 (the script benchmark's peers): a function
// whose body is a list of 100 statements (50 that set one of the frame's object slots from a selector, 49
// that set an entry parameter, a return), a call passing 8 arguments to a function that returns the sum of
// the first and the last, and 50 calls nested inside one another. "frame_share" is the time of one run over
// a 16.7 ms frame.

#include "core/objects/cManager.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcValBinaryOp.h"
#include "game/script/core/gcValNumber.h"
#include "game/script/definitions/gcFunction.h"
#include "game/script/selectors/gcDesiredObject.h"
#include "game/script/statements/gcDoFunction.h"
#include "game/script/statements/gcDoReturn.h"
#include "game/script/statements/gcDoSetEventEnumParam.h"
#include "game/script/statements/gcDoSetEventObject.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#ifdef SNOW_HAVE_LUA
#include <lua.hpp>
#endif

// Times three call patterns by evaluating a gcDoFunction node from outside any event, with plain
// C++ and optional Lua peers. Functions makes and owns the called functions and builds call nodes
// for them; Caller supplies the current stack item a running event would have. Each script
// benchmark first builds the functions, then the outer call, then the Caller, so destruction runs
// the other way and the functions outlive everything that refers to them. Every peer reports
// through SetFrameShare.
static constexpr double kFrameSeconds = 1.0 / 60.0;
static constexpr int kListStatements = 100;
static constexpr int kNestedCalls = 50;

// The benchmark's own selector and value, built by code only (ids 744 and 745 are free in the program).

// The running frame's parameter object 0.
class bInitiator : public gcDesiredObject
{
    SNOW_TYPE(bInitiator)
public:
    explicit bInitiator(cBase* owner) : gcDesiredObject(owner) {}
    void AssignCopy(const cBase*) override {}
    // Ignores the flag and returns the pointer as it stands, null included. Being read at each
    // evaluation, it follows whichever frame is current.
    cBase* GetObject(bool) const override { return gcEvent::GetCurParams()->pObject[0]; }
    void GetText(char*, int) const override {}
    // The base class is the widest type, so the selector promises nothing narrower about its
    // object.
    const cType* GetDesiredType() const override { return cBase::Type(); }
};

// Argument slot index of the running frame.
class bArg : public gcValue
{
    SNOW_TYPE(bArg)
public:
    explicit bArg(cBase* owner) : gcValue(owner) {}
    void AssignCopy(const cBase*) override {}
    float Evaluate() const override { return gcEvent::GetCurStackData()->fArg[m_index]; }

    // Zero-based; the default reads the first argument, and 7 reads the last of eight.
    int m_index = 0;
};

SNOW_DEFINE_TYPE(bInitiator, gcDesiredObject, 744)
SNOW_DEFINE_TYPE(bArg, gcValue, 745)

namespace {

// The two flags together turn the constant into measured time divided by iterations times frame
// seconds. A run of 2 microseconds gives 0.000002 * 60 = 0.00012 of a frame.
void SetFrameShare(benchmark::State& state)
{
    state.counters["frame_share"] =
        benchmark::Counter(kFrameSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The running frame the calls are made from, for as long as it lives.
struct Caller
{
    // Publishes this object's item as the global current frame, so a Caller must be alive whenever
    // a call is evaluated from the benchmark. The destructor resets the global to null instead of
    // restoring an earlier value, so only one may exist at a time.
    Caller() { gcEvent::gcStack::s_pCurStackItem = &item; }
    ~Caller() { gcEvent::gcStack::s_pCurStackItem = nullptr; }
    // The item points at this object's own params and data, and the global points at the item; a
    // copy would still refer to the original.
    Caller(const Caller&) = delete;
    Caller& operator=(const Caller&) = delete;

    gcEventParams params;
    gcEventStackData data;
    gcEvent::gcStackItem item{nullptr, nullptr, nullptr, &params, &data};
};

gcValue* Number(cBase* owner, float value)
{
    auto* n = new gcValNumber(owner);
    n->SetValue(value);
    return n;
}

// A loaded function with a handle, and the statements that call it.
class Functions
{
public:
    // Deletes the functions in the reverse of the order they were made. Call nodes refer to them
    // by handle and are not owned here.
    ~Functions()
    {
        for (auto it = m_functions.rbegin(); it != m_functions.rend(); ++it) {
            delete *it;
        }
    }

    gcFunction* Make()
    {
        auto* function = new gcFunction(nullptr);
        // The number comes from the list's size before the push, so ids run 1, 2, 3 and start
        // again at 1 in each new Functions; two live objects would hand out the same ids. The id
        // is set before the manager receives the function.
        function->SetGUID(cGUID(116, static_cast<unsigned int>(m_functions.size()) + 1));
        cManager::Add(function);
        function->AddFlags(cObject::kFlagLoaded);
        m_functions.push_back(function);
        return function;
    }

    // Returns a node the caller must place: the inner calls are appended to a statement list,
    // while the outermost has no owner and is held by a unique_ptr.
    static gcDoFunction* Call(cBase* owner, const gcFunction* function)
    {
        auto* call = new gcDoFunction(owner);
        call->GetFunction() = cHandleT<gcFunction>(function);
        return call;
    }

private:
    std::vector<gcFunction*> m_functions;
};

void BM_ScriptStatementList(benchmark::State& state)
{
    Functions functions;
    gcFunction* body = functions.Make();
    for (int i = 0; i < kListStatements - 1; ++i) {
        // i runs from 0 to 98: 50 even values set object slots and 49 odd ones set entry
        // parameters. The return appended afterwards makes it 100.
        if (i % 2 == 0) {
            auto* set = new gcDoSetEventObject(&body->event);
            // The remainder keeps the slot in range, so slots are written repeatedly in the course
            // of one run.
            set->nSlot = i % gcEventStackData::kNumObjects;
            set->pObject.Store(new bInitiator(set));
            body->event.GetStatements().Append(set);
        } else {
            auto* set = new gcDoSetEventEnumParam(&body->event);
            set->nIndex = i % gcEventStackData::kNumEnumParams;
            body->event.GetStatements().Append(set);
        }
    }
    auto* done = new gcDoReturn(&body->event);
    done->SetValue(Number(done, 1.0f));
    body->event.GetStatements().Append(done);
    std::unique_ptr<gcDoFunction> call(Functions::Call(nullptr, body));
    Caller caller;
    // Gives the caller's frame a non-null object 0; the function itself serves, being an object
    // that is already at hand.
    caller.params.pObject[0] = body;
    for (auto _ : state) {
        benchmark::DoNotOptimize(call->Evaluate());
    }
    SetFrameShare(state);
}
BENCHMARK(BM_ScriptStatementList);

struct Frame
{
    void* objects[10] = {};
    int entries[2] = {};
};

__attribute__((noinline)) float PlainStatementList(Frame& frame, void* initiator)
{
    for (int i = 0; i < kListStatements - 1; ++i) {
        if (i % 2 == 0) {
            frame.objects[i % 10] = initiator;
        } else {
            frame.entries[i % 2] = 0;
        }
        // Makes every store happen. Without it the compiler could drop earlier writes to a slot: i
        // = 0 and i = 10 both write objects[0].
        benchmark::ClobberMemory();
    }
    return 1.0f;
}

void BM_CppStatementList(benchmark::State& state)
{
    int initiator = 0;
    for (auto _ : state) {
        // Declared inside the timed loop so that clearing the slots is measured with each call, as
        // a fresh frame would need.
        Frame frame;
        benchmark::DoNotOptimize(PlainStatementList(frame, &initiator));
    }
    SetFrameShare(state);
}
BENCHMARK(BM_CppStatementList);

void BM_ScriptEightArguments(benchmark::State& state)
{
    Functions functions;
    gcFunction* body = functions.Make();
    auto* done = new gcDoReturn(&body->event);
    auto* first = new bArg(done);
    auto* last = new bArg(done);
    // The other bArg keeps index 0, so the function returns argument 0 plus argument 7.
    last->m_index = 7;
    auto* sum = new gcValBinaryOp(done);
    sum->SetOp(gcValBinaryOp::kAdd);
    sum->SetOperand(0, first);
    sum->SetOperand(1, last);
    done->SetValue(sum);
    body->event.GetStatements().Append(done);
    std::unique_ptr<gcDoFunction> call(Functions::Call(nullptr, body));
    for (int i = 0; i < 8; ++i) {
        // Arguments are 1 to 8, hence the expected result 1 + 8 = 9.
        call->GetCall().arguments[i] = Number(call.get(), static_cast<float>(i + 1));
    }
    Caller caller;
    for (auto _ : state) {
        benchmark::DoNotOptimize(call->Evaluate());
    }
    // One more call after the timed loop checks that both end arguments arrived; its cost is not
    // measured.
    if (call->Evaluate() != 9.0f) {
        state.SkipWithError("the call did not return 9");
    }
    SetFrameShare(state);
}
BENCHMARK(BM_ScriptEightArguments);

__attribute__((noinline)) float PlainEightArguments(float a, float b, float c, float d, float e, float f, float g,
                                                    float h)
{
    // Uses the six middle arguments, so the compiler cannot leave out passing them although the
    // result needs just the first and last.
    benchmark::DoNotOptimize(b + c + d + e + f + g);
    return a + h;
}

void BM_CppEightArguments(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(PlainEightArguments(1, 2, 3, 4, 5, 6, 7, 8));
    }
    SetFrameShare(state);
}
BENCHMARK(BM_CppEightArguments);

void BM_ScriptNestedCalls(benchmark::State& state)
{
    Functions functions;
    std::vector<gcFunction*> chain;
    for (int i = 0; i < kNestedCalls; ++i) {
        chain.push_back(functions.Make());
    }
    // Function i calls function i + 1; the last returns 1.
    for (int i = 0; i + 1 < kNestedCalls; ++i) {
        // Links functions 0 to 48 to their successors. The last is left for the return below; the
        // others have only the call in their lists.
        chain[i]->event.GetStatements().Append(Functions::Call(&chain[i]->event, chain[i + 1]));
    }
    auto* done = new gcDoReturn(&chain.back()->event);
    done->SetValue(Number(done, 1.0f));
    chain.back()->event.GetStatements().Append(done);
    std::unique_ptr<gcDoFunction> call(Functions::Call(nullptr, chain.front()));
    Caller caller;
    const int before = gcDoFunction::s_nCalls;
    call->Evaluate();
    // The outer call to the first function counts as one and the 49 links add the rest, making 50.
    // After SkipWithError the timed loop runs no iterations, so no early return is needed.
    if (gcDoFunction::s_nCalls - before != kNestedCalls) {
        state.SkipWithError("the calls did not nest 50 deep");
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(call->Evaluate());
    }
    SetFrameShare(state);
}
BENCHMARK(BM_ScriptNestedCalls);

// Declared ahead because the function and the pointer below refer to each other.
float PlainNested(int depth);
// Called through a pointer the compiler cannot see through, so that the recursion stays 50 real calls.
float (*volatile s_plainNested)(int) = PlainNested;

__attribute__((noinline)) float PlainNested(int depth)
{
    // The first call counts too, so depth 50 is 50 calls. The depth must start at 1 or more, since
    // only exactly 1 ends the recursion.
    return depth == 1 ? 1.0f : s_plainNested(depth - 1);
}

void BM_CppNestedCalls(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(PlainNested(kNestedCalls));
    }
    SetFrameShare(state);
}
BENCHMARK(BM_CppNestedCalls);

#ifdef SNOW_HAVE_LUA

// A Lua state running one chunk that returns the function to call.
class LuaCall
{
public:
    explicit LuaCall(const std::string& source) : m_state(luaL_newstate())
    {
        luaL_openlibs(m_state);
        // The chunk's result must be a function that takes no arguments; a failure leaves m_ok
        // false and Run must not be called.
        if (luaL_loadstring(m_state, source.c_str()) != LUA_OK || lua_pcall(m_state, 0, 1, 0) != LUA_OK) {
            return;
        }
        m_function = luaL_ref(m_state, LUA_REGISTRYINDEX);
        m_ok = true;
    }
    ~LuaCall() { lua_close(m_state); }
    LuaCall(const LuaCall&) = delete;
    LuaCall& operator=(const LuaCall&) = delete;

    bool IsOk() const { return m_ok; }
    double Run()
    {
        lua_rawgeti(m_state, LUA_REGISTRYINDEX, m_function);
        lua_call(m_state, 0, 1);
        // Read the result before popping it. lua_tonumber gives 0 for something that is not a
        // number, which RunLua's comparison with 1 or 9 then rejects.
        const double result = lua_tonumber(m_state, -1);
        lua_pop(m_state, 1);
        return result;
    }

private:
    lua_State* m_state;
    int m_function = LUA_NOREF;
    bool m_ok = false;
};

void RunLua(benchmark::State& state, const std::string& source, double expected)
{
    LuaCall lua(source);
    // The order matters: Run is reached only if the source compiled. This first run is untimed and
    // checks the result before any measuring.
    if (!lua.IsOk() || lua.Run() != expected) {
        state.SkipWithError("the Lua source did not compile or gave another result");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(lua.Run());
    }
    SetFrameShare(state);
}

void BM_LuaStatementList(benchmark::State& state)
{
    std::string body;
    for (int i = 0; i < kListStatements - 1; ++i) {
        // Lua tables count from 1, so the even steps write o[1], o[3], o[5], o[7] and o[9], and
        // the odd ones e[2].
        body += i % 2 == 0 ? " o[" + std::to_string(i % 10 + 1) + "] = p[1]\n"
                           : " e[" + std::to_string(i % 2 + 1) + "] = 0\n";
    }
    // o and e are created inside f, so every call pays for fresh tables, as the C++ peer does for
    // its Frame; p is built once and shared.
    RunLua(state,
           "local p = {{}}\nlocal function f()\n local o, e = {}, {}\n" + body +
               " return 1\nend\nreturn function() return f() end\n",
           1.0);
}
BENCHMARK(BM_LuaStatementList);

void BM_LuaEightArguments(benchmark::State& state)
{
    // The eighth parameter is i because the list skips f, the function's own name; a + i is
    // therefore 1 + 8 = 9.
    RunLua(state,
           "local function f(a, b, c, d, e, g, h, i) return a + i end\n"
           "return function() return f(1, 2, 3, 4, 5, 6, 7, 8) end\n",
           9.0);
}
BENCHMARK(BM_LuaEightArguments);

void BM_LuaNestedCalls(benchmark::State& state)
{
    // The result goes through the local r on purpose: "return f(n - 1)" would be a tail call,
    // which Lua runs without keeping the caller's frame, so the 50 calls would not nest.
    RunLua(state,
           "local function f(n) if n == 1 then return 1 end local r = f(n - 1) return r end\n"
           "return function() return f(" +
               std::to_string(kNestedCalls) + ") end\n",
           1.0);
}
BENCHMARK(BM_LuaNestedCalls);

#endif

} // namespace
