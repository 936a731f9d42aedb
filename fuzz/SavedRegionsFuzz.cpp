// Reads arbitrary bytes as a save's saved-regions block, in restore mode, into a map with two
// regions in its slots. Whatever was read, the saved states must stay inside the buffer (bytes used
// below its capacity, every offset none or below the bytes used), and clearing and capturing states
// afterwards must keep them so.
//
// Input: a mode byte, then the block. The mode's low three bits say how many bytes each slot's
// region captures afterwards (0 to 7, times 9); bit 3 clears every region's state first.

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/memory/cMemPool.h"
#include "fuzz/FuzzInput.h"
#include "game/core/gcMap.h"
#include "game/core/gcRegion.h"
#include "game/core/gcRegionSet.h"
#include "game/core/gcReplicationVisitor.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void CheckAt(bool condition, int line)
{
    if (!condition) {
        std::fprintf(stderr, "SavedRegionsFuzz: check on line %d failed\n", line);
        std::abort();
    }
}
#define Check(condition) CheckAt((condition), __LINE__)

constexpr int kCapacity = 256;
constexpr int kRegions = 6;

cGUIDT<gcRegion> Guid(unsigned int n)
{
    return cGUIDT<gcRegion>(cGUID(0x5247, n));
}

// A region whose state is a run of bytes; restoring reads at most eight of them.
class FuzzRegion : public gcRegion
{
public:
    explicit FuzzRegion(cBase* owner) : gcRegion(owner) {}
    void MemCardReplicate(gcReplicationVisitor& visitor) override
    {
        if (visitor.IsWriting()) {
            for (int i = 0; i < m_size; ++i) {
                visitor.m_pOutStream->Write(static_cast<unsigned int>(i), 8, false);
            }
        } else if (visitor.IsReading()) {
            unsigned int value = 0;
            for (int i = 0; i < 8 && visitor.m_pInStream->GetRemainingBits() >= 8; ++i) {
                visitor.m_pInStream->Read(value, 8, false);
            }
        }
    }
    int m_size = 1;
};

struct Fixture
{
    Fixture()
    {
        map = new (&pool) gcMap(nullptr, gcConfig::kPresetMapWithRegions);
        Check(map != nullptr);
        cBaseArrayT<gcRegionSetGroup*>& groups = map->GetRegionSetGroups();
        Check(groups.SetSize(1));
        auto* group = new (&pool) gcRegionSetGroup(map);
        groups[0] = group;
        Check(group->m_regionSets.SetSize(kRegions / 2));
        for (int i = 0; i < kRegions / 2; ++i) {
            auto* set = new (&pool) gcRegionSet(group);
            set->m_firstRegion = Guid(2 * i + 1);
            set->m_secondRegion = Guid(2 * i + 2);
            group->m_regionSets[i] = set;
        }
        map->SizeRegionStates(kCapacity);
        map->SetStateFlags(0x1);
        for (int slot = 0; slot < gcMap::kNumRegionSlots; ++slot) {
            cMemAllocator* allocator = map->GetRegionPool(slot).GetAllocator();
            if (allocator->GetMemory() == nullptr) {
                allocator->AllocPoolMemory(0x10000, nullptr);
            }
            regions[slot] = new (&map->GetRegionPool(slot)) FuzzRegion(map);
            Check(regions[slot] != nullptr);
            regions[slot]->SetGUID(Guid(slot == 0 ? 2 : 5));
            map->SetRegion(slot, regions[slot]);
            regions[slot]->AddToWorld();
        }
    }

    cDynamicMemPool pool{"SavedRegionsFuzz", 0x100000, 0};
    gcMap* map = nullptr;
    FuzzRegion* regions[gcMap::kNumRegionSlots] = {};
};

void CheckStates(const gcMap& map)
{
    const int used = map.GetRegionStateBytesUsed();
    Check(used >= 0 && used < map.GetRegionStateCapacity());
    int total = 0;
    for (int i = 0; i < kRegions; ++i) {
        const int offset = map.GetRegionStateOffset(i);
        Check(offset >= -1 && offset <= used);
        const int size = map.GetRegionStateSize(i);
        Check(offset < 0 ? size == -1 : (size >= 0 && offset + size <= used));
        total += size > 0 ? size : 0;
    }
    (void)total;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzInput scope;
    if (size < 1) {
        return 0;
    }
    static Fixture fixture;
    gcMap& map = *fixture.map;
    Check(gcMap::Get() == &map);
    map.ResetRegionStates();

    cInStream in(data + 1, static_cast<int>(size - 1));
    gcReplicationVisitor visitor(gcReplicationVisitor::kModeSaveRead);
    visitor.SetMemCardStream(&in);
    map.ReplicateSavedRegions(visitor);
    CheckStates(map);

    const int captured = (data[0] & 7) * 9;
    if ((data[0] & 8) != 0) {
        for (unsigned int n = 1; n <= kRegions; ++n) {
            map.ClearRegionState(Guid(n));
            CheckStates(map);
        }
    }
    for (FuzzRegion* region : fixture.regions) {
        region->m_size = captured;
        map.CaptureRegionState(region);
        CheckStates(map);
    }
    map.ClearRegionState(Guid(2));
    CheckStates(map);
    return 0;
}
