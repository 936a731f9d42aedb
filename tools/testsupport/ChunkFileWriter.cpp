#include "tools/testsupport/ChunkFileWriter.h"

#include <bit>
#include <cassert>
#include <filesystem>
#include <fstream>

namespace snowtools {

void ChunkFileWriter::Header(bool packed, uint32_t formatVersion)
{
    Header(packed ? kPackedMagic : kMagic, formatVersion);
}

void ChunkFileWriter::Header(uint32_t magic, uint32_t formatVersion)
{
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
        const int c = static_cast<signed char>(text[i]);
        sum += static_cast<unsigned int>(c * ((i & 1) == 0 ? 7 : 3));
    }
    return static_cast<uint16_t>(sum);
}

void ChunkFileWriter::Name(std::string_view text)
{
    const std::size_t length = text.size() < 19 ? text.size() : 19;
    NameRecord(text.substr(0, length), static_cast<int16_t>(length), NameHash(text));
}

void ChunkFileWriter::NameRecord(std::string_view text, int16_t length, uint16_t hash)
{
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

std::size_t ChunkFileWriter::FirstBlockFrom(std::size_t offset) const
{
    for (const std::size_t lead : m_blockLeads) {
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
    const auto& data = w.Data();
    const uint32_t end = static_cast<uint32_t>(data[endField]) << 24 | static_cast<uint32_t>(data[endField + 1]) << 16 |
                         static_cast<uint32_t>(data[endField + 2]) << 8 | static_cast<uint32_t>(data[endField + 3]);
    w.PatchU32(endField, extra == kEndPastTheFile ? kEndPastTheFile : end + extra);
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
