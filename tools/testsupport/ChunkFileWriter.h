#pragma once
// Writer of the chunked data-file format: file header, aligned versioned blocks, polymorphic type
// ids, big-endian scalars and name records. Builds test fixtures and the sample disc's data.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

namespace snowtools {

// Appends the format's pieces to a byte vector. Blocks nest; EndBlock fills in the end offset of
// the innermost open block. Scalars are big-endian.
class ChunkFileWriter
{
public:
    static constexpr uint32_t kMagic = 0xFBBFFBBFu;
    static constexpr uint32_t kPackedMagic = 0xFAAFFAAFu;
    static constexpr uint32_t kFormatVersion = 8;
    static constexpr uint32_t kEndMarker = 0xFEEFFEEFu;
    // The reader ignores a block's lead and trailer words; these make them easy to spot in a dump.
    static constexpr uint32_t kLeadWord = 0xB10CB10Cu;
    static constexpr uint32_t kTrailerWord = 0xE0B1E0B1u;
    static constexpr int32_t kNoObject = -1;
    // Size of a name record.
    static constexpr std::size_t kNameRecordSize = 28;

    // The file header: magic (packed or ordinary) and format version.
    void Header(bool packed = false, uint32_t formatVersion = kFormatVersion);
    // A header with any magic and version (for files that must not open).
    void Header(uint32_t magic, uint32_t formatVersion);
    // Header and the file's outer block (version 1).
    void BeginFile(bool packed = false);
    // Closes the outer block and writes the end marker.
    void EndFile();

    // Opens a block: zero padding to a multiple of 4, lead word, end (filled by EndBlock), version.
    // Returns the offset of the lead word.
    std::size_t BeginBlock(uint32_t version);
    // Closes the innermost block: its end becomes the current offset, then padding and trailer.
    void EndBlock();
    // A polymorphic object: its type id, then its first block opened with version.
    std::size_t BeginObject(int32_t typeId, uint32_t version);
    // The type id -1: no object.
    void NoObject() { S32(kNoObject); }

    void U8(uint8_t value);
    void Bool(bool value) { U8(value ? 1 : 0); }
    void U16(uint16_t value);
    void S16(int16_t value) { U16(static_cast<uint16_t>(value)); }
    void U32(uint32_t value);
    void S32(int32_t value) { U32(static_cast<uint32_t>(value)); }
    void F32(float value);
    void Vec3(float x, float y, float z)
    {
        F32(x);
        F32(y);
        F32(z);
    }
    void Bytes(const void* data, std::size_t size);
    void Zeros(std::size_t count);
    // A GUID: high word, then low word.
    void Guid(uint32_t high, uint32_t low)
    {
        U32(high);
        U32(low);
    }
    // A 28-byte name record: lead word, the text in 20 zero-filled bytes (at most 19 characters),
    // its length and its hash, as the engine computes them.
    void Name(std::string_view text);
    // A name record with the length and hash given as they are (the reader takes them as stored).
    void NameRecord(std::string_view text, int16_t length, uint16_t hash);
    // The engine's 16-bit name hash of the first 19 characters of text.
    static uint16_t NameHash(std::string_view text);

    // Offset of the next byte.
    std::size_t Position() const { return m_data.size(); }
    // Whether the header written was the packed one: references then carry no names, and every object a
    // reference loads has its data in the file.
    bool IsPacked() const { return m_packed; }
    // The objects whose data is being written, so that a reference back to one inside its own data only names
    // it: Enter is false for an object already entered; Leave ends an entered one.
    bool EnterObject(uint32_t high, uint32_t low) { return m_entered.insert({high, low}).second; }
    void LeaveObject(uint32_t high, uint32_t low) { m_entered.erase({high, low}); }
    // Overwrites a big-endian word already written (to corrupt an end offset, for example).
    void PatchU32(std::size_t offset, uint32_t value);
    // The big-endian word written at offset.
    uint32_t WordAt(std::size_t offset) const;
    // Drops everything from offset on (to make a truncated file).
    void Truncate(std::size_t offset);
    // Offset of the lead word of the first block opened at or after offset; Position() when none was.
    std::size_t FirstBlockFrom(std::size_t offset) const;
    // Blocks opened and not yet closed.
    std::size_t OpenBlocks() const { return m_openBlocks.size(); }
    // The lead word's offset of a closed block, counted back from the last one closed (0 = the last).
    std::size_t ClosedBlock(std::size_t back) const { return m_closedBlocks[m_closedBlocks.size() - 1 - back]; }
    // Damages the block whose lead word is at lead: a version no reader takes and the end offset end,
    // so that a reader refusing it skips to end, wherever that lies.
    void Runaway(std::size_t lead, uint32_t end)
    {
        PatchU32(lead + 4, end);
        PatchU32(lead + 8, 0xFFFFu);
    }

    // Appends what piece wrote from offset from on, its blocks' ends moved to where they now lie: the bytes are
    // those the same writes would have put here. piece has no block open, and Position() and from agree modulo 4.
    void Splice(const ChunkFileWriter& piece, std::size_t from);

    const std::vector<uint8_t>& Data() const { return m_data; }
    // Writes the bytes to path, creating its folders; false when the file cannot be written.
    bool WriteFile(const std::string& path) const;

private:
    void Align4();

    std::vector<uint8_t> m_data;
    std::vector<std::size_t> m_openBlocks; // offsets of the open blocks' end fields
    std::vector<std::size_t> m_blockLeads; // offsets of every block's lead word, in writing order
    bool m_packed = false;
    std::set<std::pair<uint32_t, uint32_t>> m_entered;
    // Lead offsets of the closed blocks, in closing order.
    std::vector<std::size_t> m_closedBlocks;
};

// An end that lies past any fixture file.
constexpr uint32_t kEndPastTheFile = 0x10000000u;
// Writes a record through write, then makes the first block it opened claim more than it holds: its end
// moved extra bytes on (into what follows the record), or to kEndPastTheFile when extra is that.
void WriteClaimingMore(ChunkFileWriter& w, const std::function<void(ChunkFileWriter&)>& write, uint32_t extra);

// A writer that copies what write writes instead of running it again: write runs once here for each alignment
// and packing it may meet, and the copy goes in by Splice. For records written over and over whose writes depend on
// nothing but the writer's position and packing (no open object of the writer around them).
std::function<void(ChunkFileWriter&)> Prerecorded(const std::function<void(ChunkFileWriter&)>& write);

} // namespace snowtools
