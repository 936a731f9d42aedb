// Seeds of the dynamic-object stream target: the dynamically loaded set and the pending queue with
// its requester, as a save capture writes them, with counts past the queue, type ids outside the
// type table and streams cut short.

#include "tools/fuzzseeds/FuzzSeedSupport.h"

#include "core/files/cOutStream.h"
#include "core/objects/cGUID.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace {

// The type ids of entities and of the entity-template record.
constexpr unsigned int kEntityType = 140;
constexpr unsigned int kTemplateType = 142;

struct Record
{
    unsigned int typeId;
    cGUID guid;
    unsigned int mask;
};

// Mode byte (bit 0: the queue with its requester), then the stream; cut drops trailing bytes.
std::vector<uint8_t> Stream(bool toLoad, unsigned int requesterKey, int count, const std::vector<Record>& records,
                            int cut = 0)
{
    static unsigned char buffer[8192];
    cOutStream out(buffer, sizeof(buffer));
    if (toLoad) {
        out.Write(requesterKey, 32, true);
    }
    out.Write(count, 32, true);
    for (const Record& r : records) {
        out.Write(r.typeId, 32, true);
        r.guid.Write(out);
        out.Write(r.mask, 32, true);
    }
    const int size = out.GetByteSize() - cut;
    return snowseeds::Prefixed({static_cast<uint8_t>(toLoad ? 1 : 0)}, buffer, buffer + (size > 0 ? size : 0));
}

bool WriteDynamicObjectStreamSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "DynamicObjectStreamFuzz";
    const std::vector<Record> two = {{kEntityType, cGUID(0x7E, 1), 0x200}, {kTemplateType, cGUID(0x7E, 5), 0x1000}};
    std::vector<Record> many;
    for (unsigned int i = 0; i < 102; ++i) {
        many.push_back({kEntityType, cGUID(0x100, i), 0x200u << (i % 4)});
    }
    const std::vector<Record> unknown = {
        {0, cGUID(1, 1), 0x200}, {750, cGUID(1, 2), 0x400}, {0xFFFFFFFFu, cGUID(1, 3), 0x800}, {kEntityType, cGUID(1, 4), 0}};

    bool ok = true;
    ok = snowseeds::WriteSeed(folder, "set.bin", Stream(false, 0, 2, two)) && ok;
    ok = snowseeds::WriteSeed(folder, "set_empty.bin", Stream(false, 0, 0, {})) && ok;
    ok = snowseeds::WriteSeed(folder, "set_past_queue.bin", Stream(false, 0, 102, many)) && ok;
    ok = snowseeds::WriteSeed(folder, "set_unknown_types.bin", Stream(false, 0, 4, unknown)) && ok;
    ok = snowseeds::WriteSeed(folder, "set_cut.bin", Stream(false, 0, 2, two, 3)) && ok;
    ok = snowseeds::WriteSeed(folder, "set_negative_count.bin", Stream(false, 0, -3, {})) && ok;
    ok = snowseeds::WriteSeed(folder, "set_huge_count.bin", Stream(false, 0, 0x7FFFFFFF, two)) && ok;
    ok = snowseeds::WriteSeed(folder, "queue.bin", Stream(true, 0, 2, two)) && ok;
    ok = snowseeds::WriteSeed(folder, "queue_requester.bin", Stream(true, 0x7E ^ 3u, 1, {two[0]})) && ok;
    ok = snowseeds::WriteSeed(folder, "queue_past_queue.bin", Stream(true, 0, 102, many)) && ok;
    ok = snowseeds::WriteSeed(folder, "queue_cut.bin", Stream(true, 0, 2, two, 2)) && ok;
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(DynamicObjectStream, WriteDynamicObjectStreamSeeds);
