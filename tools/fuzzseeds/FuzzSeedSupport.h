#pragma once
// Helpers of the seed writer: seed and dictionary files, and inputs for the targets that read their
// input through libFuzzer's FuzzedDataProvider.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace snowseeds {

// Writes bytes as folder/name; false when the file cannot be written.
bool WriteSeed(const std::filesystem::path& folder, const std::string& name, const std::vector<uint8_t>& bytes);

// The prefix bytes (a target's mode, a length, ...), then the bytes of [first, last). Sized once and copied into:
// avoids GCC 12's false -Warray-bounds report on inserting a range after the few bytes of a braced vector.
template <class Iterator>
std::vector<uint8_t> Prefixed(std::initializer_list<uint8_t> prefix, Iterator first, Iterator last)
{
    std::vector<uint8_t> bytes(prefix.size() + static_cast<std::size_t>(std::distance(first, last)));
    std::copy(first, last, std::copy(prefix.begin(), prefix.end(), bytes.begin()));
    return bytes;
}

// The input of a target that takes a mode byte and then one object's record from its own block on, its harness
// writing the file header and the type id: mode, then file (as a writer holds it, header and type id first)
// without them. The record's blocks keep their 4-byte alignment.
std::vector<uint8_t> RecordSeed(uint8_t mode, const std::vector<uint8_t>& file);

// Writes a libFuzzer dictionary: one quoted entry per line, every byte escaped.
bool WriteDictionary(const std::filesystem::path& path, const std::vector<std::vector<uint8_t>>& entries);

// Big-endian bytes of a 16-bit and a 32-bit word, as data files hold them.
std::vector<uint8_t> BigEndian16(uint16_t value);
std::vector<uint8_t> BigEndian32(uint32_t value);

// An input as FuzzedDataProvider takes it apart: strings and raw bytes from the front, integers and
// flags from the back. Calls follow the order of the harness's own calls on each end.
class ProviderInput
{
public:
    // A string for ConsumeRandomLengthString: backslashes doubled, then ended by "\" and a byte.
    ProviderInput& String(std::string_view text);
    // A value for ConsumeIntegralInRange(min, max) with a range below 256, or for ConsumeBool.
    ProviderInput& Small(int value, int min = 0);
    ProviderInput& Bool(bool value) { return Small(value ? 1 : 0); }
    // A value for ConsumeIntegral<T>() of the given width (2 or 4 bytes), T's minimum as offset.
    ProviderInput& Integral(int64_t value, int bytes, int64_t min);

    std::vector<uint8_t> Bytes() const;

private:
    std::vector<uint8_t> m_front;
    std::vector<uint8_t> m_back; // in the order they are consumed: the last byte of the input first
};

// A writer of one group of seeds and dictionaries, below root (fuzz/corpus); false when a file cannot
// be written.
using SeedWriter = bool (*)(const std::filesystem::path& root);

// Registers a writer that the tool runs after the built-in ones, in registration order.
struct SeedRegistrar
{
    SeedRegistrar(const char* name, SeedWriter writer);
};

// Runs every registered writer; false (naming it on stderr) when one fails.
bool WriteRegisteredSeeds(const std::filesystem::path& root);

// The seeds and dictionaries of each group of targets; each writes below root (fuzz/corpus).
bool ArrayReadSeeds(const std::filesystem::path& root);
bool ConfigRootSeeds(const std::filesystem::path& root);
bool TextStreamSeeds(const std::filesystem::path& root);
bool XMLSeeds(const std::filesystem::path& root);
bool SettingsSeeds(const std::filesystem::path& root);
bool FlashListSeeds(const std::filesystem::path& root);
bool LanguageSeeds(const std::filesystem::path& root);

} // namespace snowseeds

// Registers a seed writer from its own source file: SNOW_FUZZ_SEEDS(ScriptEvent, WriteScriptEventSeeds);
#define SNOW_FUZZ_SEEDS(name, writer) static const snowseeds::SeedRegistrar s_seedRegistrar##name(#name, writer)
