// One frame of state machine updates as entity controllers run them: 1000 entities (the active
// entity limit) with two records each, every record counting its state timer and sending the update
// message unless its update-unhandled bit is set. Cases: the update hits the state's first handler;
// it misses through three machine levels to the root machine's default handler; a tenth of the
// records change state every frame; the update is handled nowhere, with the unhandled bit (records
// are skipped) and without it (every record sends). The peer is a hand-written switch over state
// numbers doing the same work. The time of one frame over 16.7 ms is its share of a frame.

#include "core/objects/cManager.h"
#include "game/core/gcGame.h"
#include "game/entity/core/gcStateMessages.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/definitions/gcStateInfo.h"
#include "game/script/states/gcState.h"
#include "game/script/states/gcStateHandler.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kEntities = 1000;
constexpr int kRecords = 2 * kEntities;
constexpr double kFrameSeconds = 1.0 / 60.0;

using Kind = gcStateHandlerBase::gcKind;

enum Case
{
    kHit,
    kMissToRoot,
    kChanges,
    kUnhandledWithBit,
    kUnhandledWithoutBit,
};

// Three machines, Leaf deriving from Mid deriving from Root, each with states s (slot 0) and t
// (slot 1); Leaf's and Mid's override their parent's.
class Scene
{
public:
    explicit Scene(Case c)
    {
        gcEvent::s_nEnableEvents = 1;
        m_game = std::make_unique<gcGame>(nullptr);
        gcGame::s_pGame = m_game.get();
        m_messages = new gcEnumeration(nullptr);
        m_messages->SetGUID(cGUID(1, 2));
        cManager::Add(m_messages);
        m_messages->pEntries.SetSize(7);
        for (int i = 0; i < 7; ++i) {
            auto* entry = new gcEnumerationEntry(m_messages);
            entry->nId = 0x10000u | static_cast<unsigned int>(i);
            m_messages->pEntries[i] = entry;
        }
        m_game->SetReference(gcGame::kRefSystemMessages, m_messages);
        const gcStateMachine::EntryRef update = m_messages->Get(gcStateMessages::kUpdate);

        gcStateMachine* parent = nullptr;
        for (int level = 0; level < 3; ++level) {
            auto* m = new gcStateMachine(nullptr);
            m->SetGUID(cGUID(0x182, static_cast<unsigned int>(level + 1)));
            cManager::Add(m);
            m->AddFlags(cObject::kFlagLoaded);
            m->hParent = cHandleT<gcStateMachine>(parent);
            m->pStates.SetSize(2);
            for (int slot = 0; slot < 2; ++slot) {
                auto* state = new gcState(m);
                state->nId = (static_cast<unsigned int>(level + 1) << 16) | static_cast<unsigned int>(slot);
                if (parent != nullptr) {
                    parent->GetState(slot, &state->hBaseState);
                }
                m->pStates[slot] = state;
            }
            m->BuildVTable();
            m_machines.push_back(m);
            parent = m;
        }
        gcStateMachine* root = m_machines[0];
        m_leaf = m_machines[2];
        switch (c) {
        case kHit:
        case kChanges:
            for (int slot = 0; slot < 2; ++slot) {
                gcState* state = m_leaf->pStates[slot];
                auto* handler = new gcStateHandler(state);
                handler->hMessage = update;
                handler->nKind = Kind::kConsume;
                state->pHandlers.SetSize(1);
                state->pHandlers[0] = handler;
            }
            break;
        case kMissToRoot: {
            auto* handler = new gcStateDefaultHandler(root);
            handler->hMessage = update;
            handler->nKind = Kind::kConsume;
            root->pDefaultHandlers.SetSize(1);
            root->pDefaultHandlers[0] = handler;
            break;
        }
        default:
            break;
        }
        // A changing record's state swaps with its sibling every update.
        if (c == kChanges) {
            for (int slot = 0; slot < 2; ++slot) {
                gcState* state = m_leaf->pStates[slot];
                auto* handler = new gcStateHandler(state);
                handler->hMessage = m_messages->Get(5); // not an update: a second handler
                gcStateRef other;
                m_leaf->GetState(1 - slot, &other);
                handler->hTargetState = other;
                handler->nKind = Kind::kChangeState;
                state->pHandlers.SetSize(2);
                state->pHandlers[1] = handler;
            }
        }
        m_records.resize(kRecords);
        for (int i = 0; i < kRecords; ++i) {
            gcStateInfo& info = m_records[i];
            info.pMachine = m_leaf;
            m_leaf->GetState(i & 1, &info.hCurrentState);
        }
        m_bWithoutBit = c == kUnhandledWithoutBit;
        m_bChanges = c == kChanges;
    }

    ~Scene()
    {
        m_records.clear();
        for (auto it = m_machines.rbegin(); it != m_machines.rend(); ++it) {
            delete *it;
        }
        m_game->SetReference(gcGame::kRefSystemMessages, nullptr);
        delete m_messages;
        m_game.reset();
        gcGame::s_pGame = nullptr;
    }

    // One frame: each record as its owner updates it.
    void Frame(cTimeValue dt)
    {
        const gcStateMachine::EntryRef update = gcStateMessages::GetEntry(gcStateMessages::kUpdate);
        const gcStateMachine::EntryRef timerMessage = gcStateMessages::GetEntry(gcStateMessages::kStateTimer);
        int i = 0;
        for (gcStateInfo& info : m_records) {
            ++i;
            if (m_bWithoutBit) {
                info.nFlags = 0;
            }
            if (info.pMachine == nullptr || (info.IsUpdateUnhandled() && info.timer < 0)) {
                continue;
            }
            gcEventParams params;
            gcEventStackData data;
            if (info.timer >= 1) {
                info.timer = info.timer - dt;
                if (info.timer < 1) {
                    info.Send(timerMessage, params, data);
                }
            }
            if (!info.IsUpdateUnhandled()) {
                info.Send(update, params, data);
            }
            if (m_bChanges && i % 10 == 0) {
                // A tenth of the records change state: the request and its exit and enter.
                info.Send(m_messages->Get(5), params, data);
            }
        }
    }

private:
    std::unique_ptr<gcGame> m_game;
    gcEnumeration* m_messages = nullptr;
    std::vector<gcStateMachine*> m_machines;
    gcStateMachine* m_leaf = nullptr;
    std::vector<gcStateInfo> m_records;
    bool m_bWithoutBit = false;
    bool m_bChanges = false;
};

void Run(benchmark::State& state, Case c)
{
    Scene scene(c);
    for (auto _ : state) {
        scene.Frame(10);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
    state.counters["frame_share"] = benchmark::Counter(static_cast<double>(state.iterations()) * kFrameSeconds,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_StateMachines_HitFirstHandler(benchmark::State& state)
{
    Run(state, kHit);
}
BENCHMARK(BM_StateMachines_HitFirstHandler);

void BM_StateMachines_MissToRootDefault(benchmark::State& state)
{
    Run(state, kMissToRoot);
}
BENCHMARK(BM_StateMachines_MissToRootDefault);

void BM_StateMachines_TenthChangeState(benchmark::State& state)
{
    Run(state, kChanges);
}
BENCHMARK(BM_StateMachines_TenthChangeState);

void BM_StateMachines_UnhandledWithBit(benchmark::State& state)
{
    Run(state, kUnhandledWithBit);
}
BENCHMARK(BM_StateMachines_UnhandledWithBit);

void BM_StateMachines_UnhandledWithoutBit(benchmark::State& state)
{
    Run(state, kUnhandledWithoutBit);
}
BENCHMARK(BM_StateMachines_UnhandledWithoutBit);

// The peer: the same records as plain numbers and a switch per message.
struct PlainRecord
{
    int state = 0;
    int timer = -1;
    bool unhandled = false;
};

int s_handled = 0;

// The update of one record: leaf, mid and root levels tried in turn for a miss.
bool PlainUpdate(PlainRecord& r, Case c)
{
    switch (c) {
    case kHit:
    case kChanges:
        switch (r.state) {
        case 0:
        case 1:
            ++s_handled;
            return true;
        default:
            return false;
        }
    case kMissToRoot:
        for (int level = 2; level >= 0; --level) {
            switch (level) {
            case 0:
                ++s_handled;
                return true;
            default:
                break;
            }
        }
        return false;
    default:
        return false;
    }
}

void Peer(benchmark::State& state, Case c)
{
    std::vector<PlainRecord> records(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        records[i].state = i & 1;
    }
    for (auto _ : state) {
        int i = 0;
        for (PlainRecord& r : records) {
            ++i;
            if (c == kUnhandledWithoutBit) {
                r.unhandled = false;
            }
            if (r.unhandled && r.timer < 0) {
                continue;
            }
            if (r.timer >= 1) {
                r.timer -= 10;
            }
            if (!r.unhandled) {
                r.unhandled = !PlainUpdate(r, c);
            }
            if (c == kChanges && i % 10 == 0) {
                r.state = 1 - r.state;
                r.unhandled = false;
            }
        }
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(s_handled);
    state.SetItemsProcessed(state.iterations() * kRecords);
    state.counters["frame_share"] = benchmark::Counter(static_cast<double>(state.iterations()) * kFrameSeconds,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PlainSwitch_HitFirstHandler(benchmark::State& state)
{
    Peer(state, kHit);
}
BENCHMARK(BM_PlainSwitch_HitFirstHandler);

void BM_PlainSwitch_MissToRootDefault(benchmark::State& state)
{
    Peer(state, kMissToRoot);
}
BENCHMARK(BM_PlainSwitch_MissToRootDefault);

void BM_PlainSwitch_TenthChangeState(benchmark::State& state)
{
    Peer(state, kChanges);
}
BENCHMARK(BM_PlainSwitch_TenthChangeState);

void BM_PlainSwitch_UnhandledWithoutBit(benchmark::State& state)
{
    Peer(state, kUnhandledWithoutBit);
}
BENCHMARK(BM_PlainSwitch_UnhandledWithoutBit);

} // namespace
