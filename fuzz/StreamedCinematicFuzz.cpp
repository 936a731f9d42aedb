// Reads arbitrary bytes as one of four things, chosen by the low two bits of the first byte:
// 0, the two streamed-cinematic parts of a save capture; 1, a controller-state value record; 2, a
// package's own replicated record; 3, a data block of a package, a configuration entry or a list
// of entries (the second byte chooses; the harness writes the file header and the input starts at
// the block).
//
// The capture is read into a fresh map that knows three streamed cinematics; the loader runs its
// jobs synchronously and builds each one with an entity in the pool of the slot it lands in. After
// the read the queue is advanced, the capture written again, and everything must go back to its
// pool. The value record is read twice over the same object, evaluated inside an event run, copied
// and visited. The package record is read in save and network modes into a package with or
// without a playing run, then written again. Blocks are read twice over the same object, copied,
// named and deleted.

#include "core/files/cFile.h"
#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cName.h"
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
#include "game/entity/core/gcEntity.h"
#include "game/script/core/gcEvent.h"
#include "game/script/values/gcValControllerState.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

// The one game of the target, current, with its run pool; returns that pool.
cDynamicMemPool& UseGame()
{
    static cDynamicMemPool instances("Dynamic Instances", 0x10000, 0);
    static gcGame game;
    gcGame::s_pGame = &game;
    game.m_pDynamicInstancesPool = &instances;
    return instances;
}

void Capture(const uint8_t* data, size_t size)
{
    cDynamicMemPool& instances = UseGame();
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
    map->GetStreamedCinematics().MemCardReplicateLoad(reader);
    const bool stateRead = map->GetStreamedCinematics().MemCardReplicate(reader);
    const int index = gcStreamedCinematic::s_nStreamedCinematic;
    if (index != 0 && index != 1) {
        std::abort();
    }
    if (!stateRead && (map->GetPendingStreamedCinematic() != nullptr || !map->GetNextStreamedCinematic().IsNull())) {
        std::abort();
    }
    for (int i = 0; i < 40; ++i) {
        map->GetStreamedCinematics().Update();
    }
    unsigned char buffer[512];
    cOutStream out(buffer, sizeof(buffer));
    gcReplicationVisitor writer(&out);
    if (!map->GetStreamedCinematics().MemCardReplicateLoad(writer) || !map->GetStreamedCinematics().MemCardReplicate(writer)) {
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

// The disc of the harnesses that read files: one, so the file system keeps its root.
FuzzDisc& Disc()
{
    static FuzzDisc disc("streamed");
    return disc;
}

void ControllerState(const uint8_t* data, size_t size)
{
    FuzzDisc& disc = Disc();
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

// A package in slot pool 1 whose cinematic has three events, with an entity.
gcStreamedCinematic* MakePackage()
{
    gcStreamedCinematic::s_nStreamedCinematic = 0;
    cMemPool* pool = &SlotPool(1);
    auto* streamed = new (pool) gcStreamedCinematic(nullptr, false);
    if (streamed == nullptr) {
        std::abort();
    }
    gcCinematic* cinematic = streamed->GetCinematic();
    cinematic->m_events.SetSize(3);
    for (int i = 0; i < 3; ++i) {
        auto* event = static_cast<gcCinematicEvent*>(gcCinematicEvent::New(pool, cinematic));
        event->m_time = 100 * (i + 1);
        cinematic->m_events[i] = event;
    }
    cGroup* group = streamed->FindGroup(gcEntity::Type());
    group->AddObject(new (pool) gcEntity(group), cGUID(9, 0x100), false, false);
    return streamed;
}

void DeletePackage(gcStreamedCinematic* streamed)
{
    while (gcCinematicInstance::s_pFirstActive != nullptr) {
        gcCinematicInstance* instance = gcCinematicInstance::s_pFirstActive;
        instance->m_chainedCinematic = cHandle();
        instance->Stop(false);
    }
    if (cGroup* group = streamed->FindGroup(gcEntity::Type())) {
        while (cObject* first = group->GetFirstObject()) {
            delete first;
        }
    }
    delete streamed;
}

void PackageRecord(const uint8_t* data, size_t size)
{
    cDynamicMemPool& instances = UseGame();
    if (size < 1) {
        return;
    }
    const unsigned int used = SlotPool(1).GetAllocator()->GetUsedSize();
    gcStreamedCinematic* streamed = MakePackage();
    if ((data[0] & 1) != 0) {
        auto* instance =
            static_cast<gcCinematicInstance*>(gcCinematicInstance::New(&instances, streamed->GetCinematic()));
        if (instance == nullptr || !instance->Play(cHandle(), 0.0f, false)) {
            std::abort();
        }
    }
    const unsigned int modes[4] = {0x4002, 0x802, 0x1002, 0x4002};
    cInStream in(data + 1, static_cast<int>(size - 1));
    gcReplicationVisitor reader(modes[(data[0] >> 1) & 3]);
    reader.m_pInStream = &in;
    streamed->Replicate(&reader);
    if (gcCinematicInstance* run = streamed->GetInstance()) {
        const int next = run->GetNextEventIndex();
        if (next < 0 || next > streamed->GetCinematic()->GetNumEvents() || run->GetNextInCinematic() == nullptr ||
            run->GetNextActive() == nullptr) {
            std::abort();
        }
        run->Update(50);
    }
    unsigned char buffer[256];
    cOutStream out(buffer, sizeof(buffer));
    gcReplicationVisitor writer(&out);
    if (!streamed->Replicate(&writer)) {
        std::abort();
    }
    DeletePackage(streamed);
    if (SlotPool(1).GetAllocator()->GetUsedSize() != used || instances.GetAllocator()->GetUsedSize() != 0) {
        std::abort();
    }
}

void Blocks(const uint8_t* data, size_t size)
{
    FuzzDisc& disc = Disc();
    if (size < 1) {
        return;
    }
    std::FILE* out = disc.Create("/Cinematics/block.cin");
    if (out == nullptr) {
        return;
    }
    FuzzPutFileHeader(out, false);
    std::fwrite(data + 1, 1, size - 1, out);
    std::fclose(out);

    cDynamicMemPool& pool = SlotPool(0);
    const unsigned int used = pool.GetAllocator()->GetUsedSize();
    gcStreamedCinematic::s_nStreamedCinematic = 1;
    const int kind = data[0] % 3;
    cBase* object = nullptr;
    if (kind == 0) {
        object = new (&pool) gcStreamedCinematic(nullptr, false);
    } else if (kind == 1) {
        object = gcStreamedCinematicConfig::New(&pool, nullptr);
    } else {
        object = gcStreamedCinematicConfigGroup::New(&pool, nullptr);
    }
    if (object == nullptr) {
        std::abort();
    }
    for (int pass = 0; pass < 2; ++pass) {
        cFile file;
        if (!file.Open("/Cinematics/block.cin")) {
            std::abort();
        }
        object->Read(file, &pool);
        if (file.GetCurrentPos() > file.GetSize()) {
            std::abort();
        }
        file.Close(false);
    }
    if (kind == 1) {
        char name[cName::kSize];
        static_cast<gcStreamedCinematicConfig*>(object)->GetName(name);
        if (std::memchr(name, '\0', sizeof(name)) == nullptr) {
            std::abort();
        }
    }
    if (kind != 0) {
        cBase* copy = object->Copy(&pool, nullptr);
        delete copy;
    }
    if (kind == 0) {
        DeletePackage(static_cast<gcStreamedCinematic*>(object));
    } else {
        delete object;
    }
    gcStreamedCinematic::s_nStreamedCinematic = 0;
    if (pool.GetAllocator()->GetUsedSize() != used) {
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
    switch (data[0] & 3) {
    case 0:
        Capture(data + 1, size - 1);
        break;
    case 1:
        ControllerState(data + 1, size - 1);
        break;
    case 2:
        PackageRecord(data + 1, size - 1);
        break;
    default:
        Blocks(data + 1, size - 1);
        break;
    }
    return 0;
}
