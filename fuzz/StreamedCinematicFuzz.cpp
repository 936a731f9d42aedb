// Reads arbitrary bytes either as the two streamed-cinematic parts of a save capture or as a
// controller-state value record. The first byte chooses: bit 0 clear for the capture (the rest is
// the bit stream: the load part, then the state part), set for the value record (the harness writes
// the file header; the input starts at the record's block).
//
// The capture is read into a fresh map that knows three streamed cinematics; the loader runs its
// jobs synchronously and builds each one with an entity in the pool of the slot it lands in. After
// the read the queue is advanced, the capture written again, and everything must go back to its
// pool. The value record is read twice over the same object, evaluated inside an event run, copied
// and visited.

#include "core/files/cFile.h"
#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/memory/cMemPool.h"
#include "fuzz/FuzzDisc.h"
#include "fuzz/FuzzInput.h"
#include "game/cinematic/gcCinematic.h"
#include "game/cinematic/gcCinematicEvent.h"
#include "game/cinematic/gcCinematicInstance.h"
#include "game/cinematic/gcStreamedCinematic.h"
#include "game/cinematic/gcStreamedCinematicConfig.h"
#include "game/core/gcBackgroundLoader.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameGroups.h"
#include "game/core/gcMap.h"
#include "game/core/gcReplicationVisitor.h"
#include "game/entity/gcEntity.h"
#include "game/script/core/gcEvent.h"
#include "game/script/values/gcValControllerState.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// One event far ahead keeps a run playing until it is stopped: a cinematic without events ends
// as it starts.
[[maybe_unused]] gcCinematic* WithLongEvent(gcCinematic* cinematic)
{
    cinematic->m_events.SetSize(1);
    auto* event = static_cast<gcCinematicEvent*>(gcCinematicEvent::New(cMemPool::GetPoolFromPtr(cinematic), cinematic));
    event->m_time = 600 * 3600;
    cinematic->m_events[0] = event;
    return cinematic;
}

cDynamicMemPool& MapPool()
{
    static cDynamicMemPool pool("Map", 0x40000, 0);
    return pool;
}

cDynamicMemPool& SlotPool(int slot)
{
    static cDynamicMemPool pools[2] = {{"Cinematic 0", 0x40000, 0}, {"Cinematic 1", 0x40000, 0}};
    return pools[slot];
}

gcStreamedCinematic* Build(gcRegionBase* region, const cGUID& guid)
{
    const gcStreamedCinematicConfig* entry = region->FindStreamedCinematic(cGUIDT<gcStreamedCinematic>(guid));
    cMemPool* pool = &SlotPool(1 - gcStreamedCinematic::s_nStreamedCinematic);
    auto* streamed = new (pool) gcStreamedCinematic(nullptr, entry != nullptr && entry->m_bChain != 0);
    if (streamed == nullptr) {
        std::abort();
    }
    streamed->SetGUID(guid);
    gcCinematic* cinematic = WithLongEvent(streamed->GetCinematic());
    cinematic->SetStoppable((guid.m_high & 1) != 0);
    cGroup* group = streamed->FindGroup(gcEntity::Type());
    group->AddObject(new (pool) gcEntity(group), cGUID(guid.m_high, 0x100), false, false);
    return streamed;
}

void Capture(const uint8_t* data, size_t size)
{
    static cDynamicMemPool instances("Dynamic Instances", 0x10000, 0);
    static gcGame game;
    gcGame::s_pGame = &game;
    game.m_pDynamicInstancesPool = &instances;
    gcBackgroundLoader::SetSynchronous(true);
    gcRegionBase::s_pStreamedCinematicBuilder = &Build;
    gcStreamedCinematic::s_nStreamedCinematic = 0;
    const unsigned int used[3] = {MapPool().GetAllocator()->GetUsedSize(), SlotPool(0).GetAllocator()->GetUsedSize(),
                                  SlotPool(1).GetAllocator()->GetUsedSize()};

    gcMap* map = new (&MapPool()) gcMap(nullptr);
    gcStreamedCinematicConfigGroup* entries = map->AddStreamedCinematicGroup();
    if (map == nullptr || entries == nullptr) {
        std::abort();
    }
    entries->AddEntry(cGUID(1, 1), true, true);
    entries->AddEntry(cGUID(2, 2), true, true);
    entries->AddEntry(cGUID(3, 3), false, false);

    cInStream in(data, static_cast<int>(size));
    gcReplicationVisitor reader(&in);
    map->MemCardReplicateStreamedCinematicLoad(reader);
    const bool stateRead = map->MemCardReplicateStreamedCinematic(reader);
    const int index = gcStreamedCinematic::s_nStreamedCinematic;
    if (index != 0 && index != 1) {
        std::abort();
    }
    if (!stateRead && (map->GetPendingStreamedCinematic() != nullptr || !map->GetNextStreamedCinematic().IsNull())) {
        std::abort();
    }
    for (int i = 0; i < 40; ++i) {
        map->HandleStreamedCinematicLoading();
    }
    unsigned char buffer[512];
    cOutStream out(buffer, sizeof(buffer));
    gcReplicationVisitor writer(&out);
    if (!map->MemCardReplicateStreamedCinematicLoad(writer) || !map->MemCardReplicateStreamedCinematic(writer)) {
        std::abort();
    }

    gcGame::ResetLoadingCinematicPools();
    while (gcCinematicInstance::s_pFirstActive != nullptr) {
        gcCinematicInstance* instance = gcCinematicInstance::s_pFirstActive;
        instance->m_chainedCinematic = cHandle();
        instance->Stop(false);
    }
    gcBackgroundLoader::Get().PreLoad();
    delete map;
    if (MapPool().GetAllocator()->GetUsedSize() != used[0] || SlotPool(0).GetAllocator()->GetUsedSize() != used[1] ||
        SlotPool(1).GetAllocator()->GetUsedSize() != used[2] || instances.GetAllocator()->GetUsedSize() != 0) {
        std::abort();
    }
}

void ControllerState(const uint8_t* data, size_t size)
{
    static FuzzDisc disc("controller");
    static cDynamicMemPool pool("ControllerFuzz", 0x100000, 0);
    std::FILE* out = disc.Create("/Scripts/controller.dat");
    if (out == nullptr) {
        return;
    }
    FuzzPutFileHeader(out, false);
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    const unsigned int usedBefore = pool.GetAllocator()->GetUsedSize();
    auto* value = static_cast<gcValControllerState*>(gcValControllerState::New(&pool, nullptr));
    if (value == nullptr) {
        std::abort();
    }
    for (int pass = 0; pass < 2; ++pass) {
        cFile file;
        if (!file.Open("/Scripts/controller.dat")) {
            std::abort();
        }
        value->Read(file, &pool);
        if (file.GetCurrentPos() > file.GetSize()) {
            std::abort();
        }
        file.Close(false);
    }
    gcEventParams params;
    gcEventStackData stack;
    gcEvent::EvaluateInStackItem(value, params, stack);
    cBase* copy = value->Copy(&pool, nullptr);
    if (copy != nullptr) {
        gcEvent::EvaluateInStackItem(static_cast<gcValue*>(copy), params, stack);
    }
    int visited = 0;
    value->VisitReferences(
        0x2000, nullptr, [](cBase*, cBase*, void* context) { ++*static_cast<int*>(context); }, &visited, 1);
    delete copy;
    delete value;
    // A rumble pulse the record asked for is not state of the next input.
    for (eInputJoystick::eInputState& remote : eInputJoystick::s_state) {
        remote.m_rumblePulseTime = cTimeValue(0);
    }
    if (pool.GetAllocator()->GetUsedSize() != usedBefore) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzInput scope;
    if (size < 1 || size > 0x10000) {
        return 0;
    }
    if ((data[0] & 1) == 0) {
        Capture(data + 1, size - 1);
    } else {
        ControllerState(data + 1, size - 1);
    }
    return 0;
}
