// Seeds of the data-table fuzz target (fuzz/TableFuzz.cpp): table files with a column of every kind
// under the target's prepared enumeration (0x171:1), fewer and more columns than it names, damaged
// counts; the loaded table's own stream, one cut short and one with a slot missing; and queries with
// keys in and out of range, saturating directions, each kind of event and more keys than are used.

#include "core/files/cOutStream.h"
#include "tools/fuzzseeds/FuzzSeedSupport.h"
#include "tools/testsupport/ChunkFileWriter.h"
#include "tools/testsupport/TableWriter.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using snowtools::ChunkFileWriter;

namespace {

// The mode byte: mode % 3 chooses what the body is; bits 2 and 3 flag a file.
enum Mode : uint8_t
{
    kFile = 0,
    kStream = 1,
    kQuery = 2,
    kTwice = 4,
    kPacked = 8,
};

snowtools::RefData Prepared(int16_t typeId, uint32_t high, uint32_t low)
{
    snowtools::RefData ref;
    ref.typeId = typeId;
    ref.high = high;
    ref.low = low;
    ref.name = "Target";
    return ref;
}

snowtools::TableData EveryKind()
{
    snowtools::TableData t;
    t.enumeration = Prepared(171, 0x171, 1);
    t.columns = {snowtools::ByteColumn({3, 1, 2, 200}),
                 snowtools::ShortColumn({-5, 7, 0, 7}),
                 snowtools::FloatColumn({0.5, -1, 2.25, 0}),
                 snowtools::StringTableColumn(Prepared(284, 0x284, 1)),
                 snowtools::StringBufferColumn(6, {"snow", "Ice", "hail", "sleet"}),
                 snowtools::GuidColumn({{1, 2}, {0, 5}, {1, 1}, {0, 0}})};
    t.rows = {3, 2, 1, 0};
    return t;
}

bool Save(const std::filesystem::path& folder, const std::string& name, uint8_t mode, const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> bytes = snowseeds::Prefixed({mode}, body.begin(), body.end());
    return snowseeds::WriteSeed(folder, name, bytes);
}

// A table block behind the header the harness writes (the header itself left out), so that block
// ends fall where the target reads them.
std::vector<uint8_t> FileBody(const snowtools::TableData& t, bool packed)
{
    ChunkFileWriter w;
    w.Header(packed);
    const std::size_t header = w.Position();
    snowtools::WriteTableBlock(w, t);
    return std::vector<uint8_t>(w.Data().begin() + static_cast<std::ptrdiff_t>(header), w.Data().end());
}

// The stream form of the target's loaded table as its writer makes it: six present slots.
std::vector<uint8_t> StreamBody(int slots, int missing)
{
    std::vector<uint8_t> buffer(1024);
    cOutStream out(buffer.data(), static_cast<int>(buffer.size()));
    out.Write(slots, 32, true);
    for (int slot = 0; slot < slots; ++slot) {
        out.Write(slot == missing ? 0u : 1u, 1, false);
        if (slot == missing) {
            continue;
        }
        switch (slot) {
        case 0:
        case 1:
            out.Write(3, 32, true);
            for (int v : {0, 1, 200}) {
                out.Write(v, slot == 0 ? 8 : 16, true);
            }
            break;
        case 2:
            out.Write(2, 32, true);
            out.Write(1.5f, true);
            out.Write(0.0f, true);
            break;
        case 4:
            out.Write(1, 32, true);
            out.Write(3, 32, true);
            for (int c : {int{'a'}, int{'b'}, 0}) {
                out.Write(c, 8, true);
            }
            break;
        default:
            break;
        }
    }
    buffer.resize(static_cast<std::size_t>((out.GetPosition() + 7) / 8));
    return buffer;
}

std::vector<uint8_t> QueryBody(const std::vector<std::pair<float, float>>& keys, const std::vector<uint8_t>& events)
{
    std::vector<uint8_t> body{static_cast<uint8_t>(keys.size())};
    for (const auto& [column, direction] : keys) {
        for (float value : {column, direction}) {
            uint8_t bytes[4];
            std::memcpy(bytes, &value, 4);
            body.insert(body.end(), bytes, bytes + 4);
        }
    }
    body.insert(body.end(), events.begin(), events.end());
    return body;
}

// An event choice byte: kind in bits 0-1, the number's index in bits 2-4 (0, 1, -1, 2.5, 1e30,
// -3e9, 5, 0.4).
constexpr uint8_t Event(int kind, int number)
{
    return static_cast<uint8_t>(kind | (number << 2));
}

bool WriteTableSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "TableFuzz";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        return false;
    }
    bool ok = true;
    auto seed = [&](const std::string& name, uint8_t mode, const std::vector<uint8_t>& body) {
        ok = Save(folder, name, mode, body) && ok;
    };

    const snowtools::TableData every = EveryKind();
    seed("file_every_kind.bin", kFile, FileBody(every, false));
    seed("file_every_kind_packed_twice.bin", kFile | kTwice | kPacked, FileBody(every, true));
    snowtools::TableData fewer = every;
    fewer.columns.resize(3);
    seed("file_fewer_columns.bin", kFile, FileBody(fewer, false));
    snowtools::TableData more = every;
    more.columns.push_back(snowtools::ByteColumn({1, 2, 3, 4}));
    more.columns.push_back(snowtools::EmptyColumnSlot());
    seed("file_more_columns.bin", kFile | kTwice, FileBody(more, false));
    snowtools::TableData old = every;
    old.columns[4] = snowtools::StringBufferColumn(6, {}, 1);
    old.rows = {};
    old.rowCount = -2;
    seed("file_old_buffer_negative_rows.bin", kFile, FileBody(old, false));
    snowtools::TableData damaged = every;
    damaged.columns[0].count = 1000;
    damaged.columns[4].count = 0x40000000;
    seed("file_damaged_cells.bin", kFile, FileBody(damaged, false));
    snowtools::TableData longRows = every;
    longRows.rowCount = 0x7FFFFFFF;
    seed("file_damaged_rows.bin", kFile, FileBody(longRows, false));

    seed("stream_loaded.bin", kStream, StreamBody(6, -1));
    std::vector<uint8_t> cut = StreamBody(6, -1);
    cut.resize(cut.size() / 2);
    seed("stream_cut.bin", kStream, cut);
    seed("stream_slot_missing.bin", kStream, StreamBody(6, 2));
    seed("stream_wrong_count.bin", kStream, StreamBody(5, -1));

    seed("query_no_keys.bin", kQuery, QueryBody({}, {0, 0, 0}));
    seed("query_keys.bin", kQuery, QueryBody({{0, 1}, {1, -1}, {4, 2}, {5, -0.5f}}, {0, 0, 0}));
    seed("query_outside.bin", kQuery, QueryBody({{-1, 1}, {6, 1}, {3, -3e9f}, {2.9f, 3e9f}}, {0, 0, 0}));
    seed("query_filters.bin", kQuery, QueryBody({{0, 1}}, {Event(1, 6), Event(1, 3), Event(2, 2)}));
    seed("query_compare_numbers.bin", kQuery, QueryBody({{1, 1}, {2, -1}}, {Event(3, 1), Event(3, 7), Event(3, 4)}));
    std::vector<std::pair<float, float>> many(120, {0.0f, 1.0f});
    many.back() = {1.0f, -1.0f};
    seed("query_too_many_keys.bin", kQuery, QueryBody(many, {0, 0, Event(2, 5)}));
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(Table, WriteTableSeeds);
