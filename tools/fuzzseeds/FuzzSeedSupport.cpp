/*
 * Collects seed writers during static initialization, runs them later, and turns byte vectors into
 * files and inputs for fuzz targets. SeedRegistrar adds to a shared list that WriteRegisteredSeeds
 * walks in order, stopping at the first writer that fails. WriteSeed creates the folder before it
 * opens the file. ProviderInput gathers bytes in two lists, one for each end of the input, and
 * Bytes joins them with the second one reversed.
 */
#include "tools/fuzzseeds/FuzzSeedSupport.h"

#include <cstdio>
#include <fstream>

namespace snowseeds {

namespace {

struct Registered
{
    const char* name;
    SeedWriter writer;
};

// Built on first use: registrars in other files may run before this file's statics.
std::vector<Registered>& Registry()
{
    static std::vector<Registered> s_registry;
    return s_registry;
}

} // namespace

SeedRegistrar::SeedRegistrar(const char* name, SeedWriter writer)
{
    Registry().push_back({name, writer});
}

bool WriteRegisteredSeeds(const std::filesystem::path& root)
{
    for (const Registered& entry : Registry()) {
        if (!entry.writer(root)) {
            std::fprintf(stderr, "could not write the %s seeds under %s\n", entry.name, root.c_str());
            return false;
        }
    }
    return true;
}

bool WriteSeed(const std::filesystem::path& folder, const std::string& name, const std::vector<uint8_t>& bytes)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return !error && static_cast<bool>(out);
}

std::vector<uint8_t> RecordSeed(uint8_t mode, const std::vector<uint8_t>& file)
{
    // The header (8 bytes) and the type id (4).
    constexpr std::size_t kSkipped = 12;
    // With 12 bytes or fewer there is nothing after the skipped part, and a shorter file would put
    // the start iterator past its end. A file of 13 bytes gives the mode and its last byte.
    if (file.size() <= kSkipped) {
        return {mode};
    }
    return Prefixed({mode}, file.begin() + kSkipped, file.end());
}

bool WriteDictionary(const std::filesystem::path& path, const std::vector<std::vector<uint8_t>>& entries)
{
    std::ofstream out(path, std::ios::trunc);
    out << "# Written by tools/fuzzseeds; regenerate instead of editing.\n";
    for (const std::vector<uint8_t>& entry : entries) {
        out << '"';
        for (uint8_t byte : entry) {
            char escaped[5];
            // The five chars hold the backslash, the x, two digits and the closing null: 10
            // becomes \x0A.
            std::snprintf(escaped, sizeof(escaped), "\\x%02X", byte);
            out << escaped;
        }
        out << "\"\n";
    }
    return static_cast<bool>(out);
}

std::vector<uint8_t> BigEndian16(uint16_t value)
{
    return {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

std::vector<uint8_t> BigEndian32(uint32_t value)
{
    return {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
            static_cast<uint8_t>(value)};
}

ProviderInput& ProviderInput::String(std::string_view text)
{
    for (char c : text) {
        m_front.push_back(static_cast<uint8_t>(c));
        // Without the doubling, a backslash in the text would end the string early. The text a\b
        // goes out as a\\b\. with its terminator.
        if (c == '\\') {
            m_front.push_back('\\');
        }
    }
    m_front.push_back('\\');
    m_front.push_back('.');
    return *this;
}

ProviderInput& ProviderInput::Small(int value, int min)
{
    m_back.push_back(static_cast<uint8_t>(value - min));
    return *this;
}

ProviderInput& ProviderInput::Integral(int64_t value, int bytes, int64_t min)
{
    // The provider builds the value from the back, the first byte it takes being the highest.
    const uint64_t offset = static_cast<uint64_t>(value - min);
    // For value -1, two bytes and min -32768 the offset is 0x7FFF: 0x7F is pushed first, then
    // 0xFF, and Bytes turns them round, so the input ends in FF 7F.
    for (int i = bytes - 1; i >= 0; --i) {
        m_back.push_back(static_cast<uint8_t>(offset >> (8 * i)));
    }
    return *this;
}

std::vector<uint8_t> ProviderInput::Bytes() const
{
    std::vector<uint8_t> bytes = m_front;
    bytes.insert(bytes.end(), m_back.rbegin(), m_back.rend());
    return bytes;
}

} // namespace snowseeds
