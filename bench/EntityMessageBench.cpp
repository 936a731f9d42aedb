// Entity messages through the queue: one frame posts 100 or 500 messages to 100 entities and the next
// frame's drain delivers them to each entity's primary controller. The peer keeps the same messages as
// plain records in a std::vector and delivers them with the same Send. "frame_share" is the mean time
// over a 16.7 ms frame; "delivered" the messages one frame delivers (a half of the queue holds 8,192
// bytes: the rest is dropped); "records_per_half" how many minimal and typical records a half holds.

#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/controllers/gcEntityController.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcEventParams.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/states/gcState.h"
#include "game/script/states/gcStateHandler.h"
#include "math/mOCS.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr double kFrameMs = 16.7;
constexpr int kEntities = 100;

class bMsgController : public gcEntityController
{
    SNOW_TYPE(bMsgController)
public:
    explicit bMsgController(cBase* owner) : gcEntityController(owner) {}
    void AssignCopy(const cBase*) override {}
    void Move(cTimeValue) override {}
};

class bMsgControllerTemplate : public gcEntityControllerTemplate
{
    SNOW_TYPE(bMsgControllerTemplate)
public:
    explicit bMsgControllerTemplate(cBase* owner) : gcEntityControllerTemplate(owner) {}
    void AssignCopy(const cBase* source) override { CopyBase(*static_cast<const bMsgControllerTemplate*>(source)); }
    const cType* GetInstanceType() const override { return bMsgController::Type(); }
};

SNOW_DEFINE_TYPE(bMsgController, gcEntityController, 668)
SNOW_DEFINE_TYPE(bMsgControllerTemplate, gcEntityControllerTemplate, 669)

// One message as the sender hands it over: what a typical script or controller sends.
struct Message
{
    gcEntity* entity;
    gcEventParams params;
    gcEventStackData data;
};

// The peer's queued record: the parameters copied with their frame and text.
struct PlainRecord
{
    gcEntity* entity;
    gcEntity::EntryRef message;
    gcEventParams params;
    gcEventStackData data;
    mOCS frame;
    char16_t text[gcEventParams::kTextSize];
};

struct World
{
    cDynamicMemPool pool{"EntityMessageBench", 0x1000000, 0};
    gcEnumeration* messages = nullptr;
    gcStateMachine* machine = nullptr;
    gcEntityTemplate* tmpl = nullptr;
    std::vector<gcEntity*> entities;
    mOCS frame;
    char16_t text[4] = {u'h', u'i', u't', 0};

    World()
    {
        gcEvent::s_nEnableEvents = 1;
        messages = new (&pool) gcEnumeration(nullptr);
        messages->SetGUID(cGUID(0xBE, 1));
        cManager::Add(messages);
        messages->AddFlags(cObject::kFlagLoaded);
        messages->nFlags = gcEnumeration::kFlagIndexed;
        messages->nCount = 4;

        // One state; a machine-wide handler consumes the message.
        machine = new (&pool) gcStateMachine(nullptr);
        machine->SetGUID(cGUID(0xBE, 2));
        cManager::Add(machine);
        machine->AddFlags(cObject::kFlagLoaded);
        machine->pStates.SetSize(1);
        auto* state = static_cast<gcState*>(gcState::New(&pool, machine));
        state->nId = 0x10000;
        machine->pStates[0] = state;
        machine->pDefaultHandlers.SetSize(1);
        auto* handler = static_cast<gcStateDefaultHandler*>(gcStateDefaultHandler::New(&pool, machine));
        handler->hMessage = messages->Get(1);
        handler->nKind = gcStateHandlerBase::kConsume;
        machine->pDefaultHandlers[0] = handler;

        tmpl = new (&pool) gcEntityTemplate(nullptr);
        tmpl->SetGUID(cGUID(0xBE, 3));
        cManager::Add(tmpl);
        tmpl->m_controllerTemplates.SetSize(1);
        tmpl->m_controllerTemplates[0] = new (&pool) bMsgControllerTemplate(tmpl);
        for (int i = 0; i < kEntities; ++i) {
            auto* e = new (&pool) gcEntity(nullptr);
            e->SetGUID(cGUID(0xBE0000 + static_cast<unsigned int>(i), 7));
            cManager::Add(e);
            e->AddFlags(cObject::kFlagLoaded);
            e->SetTemplate(tmpl);
            e->Reset(&pool, false);
            e->AddToWorld(nullptr);
            gcStateInfo& info = e->GetController(0)->m_stateInfos[0];
            info = gcStateInfo();
            info.pMachine = machine;
            info.hCurrentState = gcStateRef(cHandleT<gcStateMachine>(machine), cSubHandleT<gcState>(0x10000));
            entities.push_back(e);
        }
        frame = mOCS::Identity();
        frame.SetHPR(45.0f, 10.0f, 0.0f);
        frame.origin.Set(120.5f, -33.25f, 4.0f);
    }
    ~World()
    {
        for (gcEntity* e : entities) {
            delete e;
        }
        delete tmpl;
        delete machine;
        delete messages;
        ResetQueue();
    }

    static void ResetQueue()
    {
        gcEntity::s_msgQueueStream1 = cOutStream(gcEntity::s_msgQueueBuffer, gcEntity::kMsgQueueBufferSize / 2);
        gcEntity::s_msgQueueStream2 = cOutStream(gcEntity::s_msgQueueBuffer + gcEntity::kMsgQueueBufferSize / 2,
                                                 gcEntity::kMsgQueueBufferSize / 2);
        gcEntity::s_pMsgQueue = &gcEntity::s_msgQueueStream1;
        gcEntity::s_nMsgQueue = 0;
    }

    // Message i of a frame: a participant, a frame on every other one, a short text on every fourth.
    Message Make(int i, bool typical)
    {
        Message m{entities[static_cast<std::size_t>(i % kEntities)], gcEventParams(), gcEventStackData()};
        if (typical) {
            m.params.pObject[1] = entities[static_cast<std::size_t>((i + 1) % kEntities)];
            m.params.pTransform = (i & 1) == 0 ? &frame : nullptr;
            m.params.pText = (i & 3) == 0 ? text : nullptr;
            m.data.fArg[0] = static_cast<float>(i);
            m.data.fArg[1] = 2.5f;
        }
        return m;
    }

    // How many records of the kind one half of the queue holds.
    int RecordsPerHalf(bool typical)
    {
        ResetQueue();
        int i = 0;
        for (; i < 10000; ++i) {
            Message m = Make(i, typical);
            m.entity->Post(false, gcEntity::kStateMachineFirst, messages->Get(1), m.params, m.data);
            if (gcEntity::s_nMsgQueue == i) {
                break;
            }
        }
        ResetQueue();
        return i;
    }
};

void BM_EntityMessageQueue(benchmark::State& state)
{
    World world;
    const int perFrame = static_cast<int>(state.range(0));
    const int minimal = world.RecordsPerHalf(false);
    const int typical = world.RecordsPerHalf(true);
    std::vector<Message> frame;
    for (int i = 0; i < perFrame; ++i) {
        frame.push_back(world.Make(i, true));
    }
    const gcEntity::EntryRef message = world.messages->Get(1);
    int delivered = 0;
    for (auto _ : state) {
        for (Message& m : frame) {
            m.entity->Post(false, gcEntity::kStateMachineFirst, message, m.params, m.data);
        }
        delivered = gcEntity::s_nMsgQueue;
        gcEntity::ProcessQueuedMessages();
    }
    // Seconds per frame over seconds per iteration, inverted: the mean iteration's share of a frame.
    state.counters["frame_share"] = benchmark::Counter(
        kFrameMs / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["delivered"] = delivered;
    state.counters["records_per_half_minimal"] = minimal;
    state.counters["records_per_half_typical"] = typical;
}
BENCHMARK(BM_EntityMessageQueue)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);

// The peer: the same messages kept as plain records in a std::vector, then sent.
void BM_VectorMessageQueue(benchmark::State& state)
{
    World world;
    const int perFrame = static_cast<int>(state.range(0));
    std::vector<Message> frame;
    for (int i = 0; i < perFrame; ++i) {
        frame.push_back(world.Make(i, true));
    }
    const gcEntity::EntryRef message = world.messages->Get(1);
    std::vector<PlainRecord> queue;
    queue.reserve(static_cast<std::size_t>(perFrame));
    for (auto _ : state) {
        for (const Message& m : frame) {
            PlainRecord& r = queue.emplace_back();
            r.entity = m.entity;
            r.message = message;
            r.params = m.params;
            r.data = m.data;
            if (m.params.pTransform != nullptr) {
                r.frame = *m.params.pTransform;
                r.params.pTransform = &r.frame;
            }
            r.params.pText = r.text;
            r.text[0] = 0;
            if (m.params.pText != nullptr) {
                int n = 0;
                for (; n < gcEventParams::kTextSize - 1 && m.params.pText[n] != 0; ++n) {
                    r.text[n] = m.params.pText[n];
                }
                r.text[n] = 0;
            }
        }
        for (PlainRecord& r : queue) {
            r.entity->Send(false, gcEntity::kStateMachineFirst, r.message, r.params, r.data);
        }
        queue.clear();
    }
    state.counters["frame_share"] = benchmark::Counter(
        kFrameMs / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["delivered"] = perFrame;
}
BENCHMARK(BM_VectorMessageQueue)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);

} // namespace
