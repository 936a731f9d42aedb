#include "tools/sampledisc/SampleCard.h"

#include "core/files/cCRC.h"
#include "core/system/cByteOrder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace snowsample {

namespace {

// The save file's own header: its CRC word, the kind of save, the payload's size; the rest zero.
constexpr std::size_t kFileHeaderSize = 32;
constexpr std::uint32_t kProfileSaveKind = 2;
// The game configuration's profile size (the last of its values).
constexpr std::size_t kProfileSize = 4096;
// The profile header at the payload's start: the damaged byte, the name in 11 bytes, the list label, two header
// values and the play time.
constexpr std::size_t kNameOffset = 1;
constexpr std::size_t kNameSize = 11;
constexpr std::size_t kLabelOffset = 12;
constexpr std::size_t kLabelSize = 12;
constexpr std::size_t kPlayTimeOffset = 32;
// Half an hour of play a profile, in ticks.
constexpr std::uint32_t kPlayTicks = 30 * 60 * 600;

std::uint32_t CrcStep(std::uint32_t crc, const unsigned char* bytes, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) {
        crc = cCRC::s_nCRCTable[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    }
    return crc;
}

// The file's CRC: over the header with its CRC word zero, then on from that result over the payload.
std::uint32_t FileCrc(const unsigned char* header, const unsigned char* payload, std::size_t size)
{
    unsigned char zeroed[kFileHeaderSize];
    std::memcpy(zeroed, header, kFileHeaderSize);
    cStoreBE32(zeroed, 0);
    const std::uint32_t first = ~CrcStep(0xFFFFFFFFu, zeroed, kFileHeaderSize);
    return ~CrcStep(first, payload, size);
}

bool WriteProfile(const std::filesystem::path& home, const SampleCardProfile& profile, std::uint32_t playTicks)
{
    const std::string& name = profile.name;
    std::vector<unsigned char> payload(kProfileSize, 0);
    std::memcpy(payload.data() + kNameOffset, name.data(), std::min(name.size(), kNameSize - 1));
    std::memcpy(payload.data() + kLabelOffset, profile.label.data(), std::min(profile.label.size(), kLabelSize - 1));
    cStoreBE32(payload.data() + kPlayTimeOffset, playTicks);
    unsigned char header[kFileHeaderSize] = {};
    cStoreBE32(header + 4, kProfileSaveKind);
    cStoreBE32(header + 8, static_cast<std::uint32_t>(kProfileSize));
    cStoreBE32(header, FileCrc(header, payload.data(), payload.size()));

    std::error_code error;
    std::filesystem::create_directories(home / name, error);
    std::ofstream out(home / name / (name + ".sav"), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(header), kFileHeaderSize);
    out.write(reinterpret_cast<const char*>(payload.data()), static_cast<std::streamsize>(payload.size()));
    return static_cast<bool>(out);
}

} // namespace

const std::vector<SampleCardProfile>& SampleCardProfiles()
{
    static const std::vector<SampleCardProfile> s_profiles = {{"Aster", "Meadow"}, {"Birch", "Ridge"}};
    return s_profiles;
}

bool WriteSampleCard(const std::string& folder)
{
    std::uint32_t playTicks = 0;
    for (const SampleCardProfile& profile : SampleCardProfiles()) {
        playTicks += kPlayTicks;
        if (!WriteProfile(folder, profile, playTicks)) {
            return false;
        }
    }
    return true;
}

} // namespace snowsample
