// Seeds of ArrayReadFuzz: a version byte, then the payload of the block the harness opens at file
// offset 20, read in order as texts, words, surface pairs, owned objects (the harness's fItem is
// class 744, a block of version 1 holding one word) and nested arrays of handle records.

#include "tools/fuzzseeds/FuzzSeedSupport.h"
#include "tools/testsupport/ChunkFileWriter.h"

#include <string>

using snowtools::ChunkFileWriter;

namespace snowseeds {

namespace {

constexpr int32_t kItemId = 744;
// Where the harness puts the payload: after the file header and the block's lead, end and version.
constexpr std::size_t kPayloadOffset = 20;

void Texts(ChunkFileWriter& w, std::initializer_list<std::string> texts)
{
    w.U32(static_cast<uint32_t>(texts.size()));
    for (const std::string& text : texts) {
        w.U32(static_cast<uint32_t>(text.size()));
        w.Bytes(text.data(), text.size());
    }
}

void Words(ChunkFileWriter& w, std::initializer_list<uint32_t> words)
{
    w.U32(static_cast<uint32_t>(words.size()));
    for (uint32_t word : words) {
        w.U32(word);
    }
}

// Rows of surface pairs: three floats each, a fourth from block version 2.
void Pairs(ChunkFileWriter& w, int rows, int perRow, bool fourth)
{
    w.U32(static_cast<uint32_t>(rows));
    for (int r = 0; r < rows; ++r) {
        w.U32(static_cast<uint32_t>(perRow));
        for (int p = 0; p < perRow; ++p) {
            w.F32(0.25f * static_cast<float>(r + p));
            w.F32(0.5f);
            w.F32(1.0f);
            if (fourth) {
                w.F32(0.01f);
            }
        }
    }
}

void Item(ChunkFileWriter& w, uint32_t word)
{
    w.BeginObject(kItemId, 1);
    w.U32(word);
    w.EndBlock();
}

// A handle record: type id, record version 1, GUID, memory size, the name (ordinary files), the load
// flag, and with it the object's data as one block.
void Handle(ChunkFileWriter& w, int16_t typeId, uint32_t low, bool load)
{
    w.S16(typeId);
    w.S16(1);
    if (typeId < 0) {
        return;
    }
    w.Guid(0x5EED0000u, low);
    w.U32(0);
    w.Name("SeedHandle");
    w.Bool(load);
    if (load) {
        w.BeginBlock(1);
        w.U32(low);
        w.EndBlock();
    }
}

// The whole payload; objects and handles as given.
std::vector<uint8_t> Payload(uint8_t version, void (*objects)(ChunkFileWriter&), void (*handles)(ChunkFileWriter&))
{
    ChunkFileWriter w;
    w.Zeros(kPayloadOffset); // stands for the header the harness writes, so block ends come out right
    Texts(w, {"abc", "", "snow"});
    Words(w, {1, 2, 0xFFFFFFFFu});
    Pairs(w, 2, 2, version >= 2);
    objects(w);
    handles(w);
    return snowseeds::Prefixed({static_cast<uint8_t>(version - 1)}, w.Data().begin() + kPayloadOffset, w.Data().end());
}

void SomeObjects(ChunkFileWriter& w)
{
    w.U32(4);
    Item(w, 7);
    w.NoObject();
    w.BeginObject(900, 1); // outside the type table: skipped
    w.U32(0);
    w.EndBlock();
    Item(w, 8);
}

void NoObjects(ChunkFileWriter& w)
{
    w.U32(0);
}

void SomeHandles(ChunkFileWriter& w)
{
    w.U32(2);
    w.U32(3);
    Handle(w, 740, 1, true);
    Handle(w, -1, 0, false);
    Handle(w, 741, 2, false);
    w.U32(1);
    Handle(w, 740, 3, true);
}

void NoHandles(ChunkFileWriter& w)
{
    w.U32(0);
}

} // namespace

bool ArrayReadSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "ArrayReadFuzz";
    bool ok = WriteSeed(folder, "objects.bin", Payload(1, SomeObjects, NoHandles));
    ok = WriteSeed(folder, "handles.bin", Payload(1, NoObjects, SomeHandles)) && ok;
    ok = WriteSeed(folder, "both_v2.bin", Payload(2, SomeObjects, SomeHandles)) && ok;

    // Class ids and the words that start objects, blocks and records.
    std::vector<std::vector<uint8_t>> dictionary = {
        BigEndian32(static_cast<uint32_t>(kItemId)), // an owned object of the harness's class
        BigEndian32(0xFFFFFFFFu),                    // no object
        BigEndian32(1),                              // block version 1
        BigEndian32(2),                              // block version 2
        BigEndian16(740),                            // handle records' type ids
        BigEndian16(741),
        BigEndian16(0xFFFF), // a handle record without an object
        BigEndian16(1),      // handle record version 1
        BigEndian32(snowtools::ChunkFileWriter::kLeadWord),
    };
    return WriteDictionary(root / "ArrayReadFuzz.dict", dictionary) && ok;
}

} // namespace snowseeds
