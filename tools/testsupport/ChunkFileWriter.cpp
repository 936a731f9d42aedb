/*
 * Builds a chunked data file in memory as one growing byte vector, which can then be stored on
 * disk. Scalars append their bytes high byte first; blocks are bracketed by calls that pad to 4
 * bytes, reserve an end word and fill it in on closing, so begins and ends must pair and nest.
 * Block offsets are kept beside the bytes, which lets later calls patch a finished block or move
 * recorded bytes elsewhere. Padding depends on the position, so the same writes can differ in
 * length with their start modulo 4.
 */
#include "tools/testsupport/ChunkFileWriter.h"

#include <bit>
#include <cassert>
#include <filesystem>
#include <fstream>
#include <memory>

namespace snowtools {

void ChunkFileWriter::Header(bool packed, uint32_t formatVersion)
{
    Header(packed ? kPackedMagic : kMagic, formatVersion);
}

void ChunkFileWriter::Header(uint32_t magic, uint32_t formatVersion)
{
    // Any magic but the packed one, a damaged one included, leaves the writer in ordinary mode.
    m_packed = magic == kPackedMagic;
    U32(magic);
    U32(formatVersion);
}

void ChunkFileWriter::BeginFile(bool packed)
{
    Header(packed);
    BeginBlock(1);
}

void ChunkFileWriter::EndFile()
{
    // Closes the innermost open block, so every nested block must already be closed for this to be
    // the outer one.
    EndBlock();
    assert(m_openBlocks.empty());
    U32(kEndMarker);
}

std::size_t ChunkFileWriter::BeginBlock(uint32_t version)
{
    Align4();
    const std::size_t start = m_data.size();
    m_blockLeads.push_back(start);
    U32(kLeadWord);
    // Remembers the end word's offset, lead + 4, not the lead's. The version follows at lead + 8
    // and the contents at lead + 12.
    m_openBlocks.push_back(m_data.size());
    U32(0);
    U32(version);
    return start;
}

void ChunkFileWriter::EndBlock()
{
    assert(!m_openBlocks.empty());
    if (m_openBlocks.empty()) {
        return;
    }
    // The end is taken before padding and trailer. For a block with its lead at 8 and 3 content
    // bytes, the contents run from 20 to 23: the end word at 12 gets 23, one zero pads to 24, and
    // the trailer takes 24 to 27.
    PatchU32(m_openBlocks.back(), static_cast<uint32_t>(m_data.size()));
    m_closedBlocks.push_back(m_openBlocks.back() - 4);
    m_openBlocks.pop_back();
    Align4();
    U32(kTrailerWord);
}

std::size_t ChunkFileWriter::BeginObject(int32_t typeId, uint32_t version)
{
    S32(typeId);
    return BeginBlock(version);
}

void ChunkFileWriter::U8(uint8_t value)
{
    m_data.push_back(value);
}

void ChunkFileWriter::U16(uint16_t value)
{
    m_data.push_back(static_cast<uint8_t>(value >> 8));
    m_data.push_back(static_cast<uint8_t>(value));
}

void ChunkFileWriter::U32(uint32_t value)
{
    m_data.push_back(static_cast<uint8_t>(value >> 24));
    m_data.push_back(static_cast<uint8_t>(value >> 16));
    m_data.push_back(static_cast<uint8_t>(value >> 8));
    m_data.push_back(static_cast<uint8_t>(value));
}

void ChunkFileWriter::F32(float value)
{
    U32(std::bit_cast<uint32_t>(value));
}

void ChunkFileWriter::Bytes(const void* data, std::size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    m_data.insert(m_data.end(), bytes, bytes + size);
}

void ChunkFileWriter::Zeros(std::size_t count)
{
    m_data.insert(m_data.end(), count, 0);
}

uint16_t ChunkFileWriter::NameHash(std::string_view text)
{
    const std::size_t length = text.size() < 19 ? text.size() : 19;
    unsigned int sum = 0;
    for (std::size_t i = 0; i < length; ++i) {
        // Bytes from 0x80 up count as negative whatever the platform's plain char is; the unsigned
        // sum wraps and its low 16 bits are kept. For "Ref" the sum is 82*7 + 101*3 + 102*7 =
        // 1591.
        const int c = static_cast<signed char>(text[i]);
        sum += static_cast<unsigned int>(c * ((i & 1) == 0 ? 7 : 3));
    }
    return static_cast<uint16_t>(sum);
}

void ChunkFileWriter::Name(std::string_view text)
{
    // Cutting at 19 leaves at least one zero byte at the end of the 20-byte field.
    const std::size_t length = text.size() < 19 ? text.size() : 19;
    NameRecord(text.substr(0, length), static_cast<int16_t>(length), NameHash(text));
}

void ChunkFileWriter::NameRecord(std::string_view text, int16_t length, uint16_t hash)
{
    // No alignment here: the 28 bytes start wherever the position is. Text beyond 20 bytes is
    // dropped, while length and hash are stored unchecked.
    U32(kLeadWord);
    uint8_t bytes[20] = {};
    for (std::size_t i = 0; i < text.size() && i < sizeof(bytes); ++i) {
        bytes[i] = static_cast<uint8_t>(text[i]);
    }
    Bytes(bytes, sizeof(bytes));
    S16(length);
    U16(hash);
}

void ChunkFileWriter::PatchU32(std::size_t offset, uint32_t value)
{
    assert(offset + 4 <= m_data.size());
    m_data[offset] = static_cast<uint8_t>(value >> 24);
    m_data[offset + 1] = static_cast<uint8_t>(value >> 16);
    m_data[offset + 2] = static_cast<uint8_t>(value >> 8);
    m_data[offset + 3] = static_cast<uint8_t>(value);
}

uint32_t ChunkFileWriter::WordAt(std::size_t offset) const
{
    assert(offset + 4 <= m_data.size());
    return static_cast<uint32_t>(m_data[offset]) << 24 | static_cast<uint32_t>(m_data[offset + 1]) << 16 |
           static_cast<uint32_t>(m_data[offset + 2]) << 8 | static_cast<uint32_t>(m_data[offset + 3]);
}

std::size_t ChunkFileWriter::FirstBlockFrom(std::size_t offset) const
{
    for (const std::size_t lead : m_blockLeads) {
        // Truncate leaves the list of leads as it was, so a block whose lead or end word has been
        // cut off must be passed over here.
        if (lead >= offset && lead + 8 <= m_data.size()) {
            return lead;
        }
    }
    return m_data.size();
}

void WriteClaimingMore(ChunkFileWriter& w, const std::function<void(ChunkFileWriter&)>& write, uint32_t extra)
{
    const std::size_t start = w.Position();
    write(w);
    const std::size_t lead = w.FirstBlockFrom(start);
    assert(lead < w.Position());
    const std::size_t endField = lead + 4;
    // An end of 40 with extra 8 becomes 48; kEndPastTheFile is stored as the end itself, not
    // added.
    w.PatchU32(endField, extra == kEndPastTheFile ? kEndPastTheFile : w.WordAt(endField) + extra);
}

void ChunkFileWriter::Splice(const ChunkFileWriter& piece, std::size_t from)
{
    assert(piece.m_openBlocks.empty());
    // Equal remainders keep the padding inside the piece right at its new place.
    assert(from <= piece.m_data.size() && (from & 3) == (m_data.size() & 3));
    // Offsets are 32-bit in the file: the move is taken modulo 2^32, which also moves a block back.
    const std::size_t base = m_data.size();
    // With from 8 and base 108 the shift is 100, so an end of 23 becomes 123. With from 20 and
    // base 8 it wraps to 2^32 - 12, and adding it turns an end of 30 into 18.
    const auto shift = static_cast<uint32_t>(base - from);
    m_data.insert(m_data.end(), piece.m_data.begin() + static_cast<std::ptrdiff_t>(from), piece.m_data.end());
    for (const std::size_t lead : piece.m_blockLeads) {
        // Blocks before from were not copied, so they have no end to move.
        if (lead < from) {
            continue;
        }
        const std::size_t moved = lead - from + base;
        m_blockLeads.push_back(moved);
        PatchU32(moved + 4, WordAt(moved + 4) + shift);
    }
    for (const std::size_t lead : piece.m_closedBlocks) {
        if (lead >= from) {
            // Keeps ClosedBlock counting spliced blocks as if they had been closed here.
            m_closedBlocks.push_back(lead - from + base);
        }
    }
}

std::function<void(ChunkFileWriter&)> Prerecorded(const std::function<void(ChunkFileWriter&)>& write)
{
    // One piece for each packing and each position modulo 4, the record starting after the header.
    struct Pieces
    {
        ChunkFileWriter piece[2][4];
        std::size_t from[2][4] = {};
    };
    // Shared ownership keeps the pieces alive as long as the returned function, and its copies use
    // the same recordings.
    auto pieces = std::make_shared<Pieces>();
    for (int packed = 0; packed < 2; ++packed) {
        for (std::size_t align = 0; align < 4; ++align) {
            ChunkFileWriter& piece = pieces->piece[packed][align];
            // The header is 8 bytes, so the zeros alone set the remainder: the record starts at 8
            // + align. It also sets the packing that write may ask for.
            piece.Header(packed != 0);
            piece.Zeros(align);
            pieces->from[packed][align] = piece.Position();
            write(piece);
        }
    }
    return [pieces](ChunkFileWriter& w) {
        const int packed = w.IsPacked() ? 1 : 0;
        const std::size_t align = w.Position() & 3;
        w.Splice(pieces->piece[packed][align], pieces->from[packed][align]);
    };
}

void ChunkFileWriter::Truncate(std::size_t offset)
{
    if (offset < m_data.size()) {
        m_data.resize(offset);
    }
}

void ChunkFileWriter::Align4()
{
    while ((m_data.size() & 3) != 0) {
        m_data.push_back(0);
    }
}

bool ChunkFileWriter::WriteFile(const std::string& path) const
{
    std::error_code error;
    const std::filesystem::path target(path);
    if (target.has_parent_path()) {
        // A failure here is not reported by itself; it shows when the file cannot be opened below.
        std::filesystem::create_directories(target.parent_path(), error);
    }
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out) {
        return false;
    }
    out.write(reinterpret_cast<const char*>(m_data.data()), static_cast<std::streamsize>(m_data.size()));
    return static_cast<bool>(out);
}

} // namespace snowtools
