// Loads arbitrary bytes as a save file (header, size, CRC) from the flash and as a texture palette
// file, from memory and from the disc. Nothing may crash or read outside the bytes; a save file
// made well-formed must load back exactly.

#include "core/files/cFileSystem.h"
#include "core/system/cByteOrder.h"
#include "engine/platform/eMemCard.h"
#include "engine/platform/eMemCardPlatform.h"
#include "engine/platform/eTPL.h"
#include "fuzz/FuzzDisc.h"
#include "fuzz/FuzzInput.h"
#include "platform/disc/DVDControl.h"
#include "platform/flash/NANDControl.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path g_root;

void RemoveRoot()
{
    std::error_code ec;
    fs::remove_all(g_root, ec);
}

bool SetUp()
{
    g_root = FuzzTempFolder("save");
    std::atexit(RemoveRoot);
    fs::create_directories(g_root / "disc");
    platform::disc::SetRoot((g_root / "disc").c_str());
    cFileSystem::Initialize(nullptr);
    platform::flash::SetHomeFolder((g_root / "nand").string());
    if (!eMemCard::Initialize()) {
        std::abort();
    }
    fs::create_directories(g_root / "nand" / "fuzz");
    return true;
}

void WriteFile(const fs::path& path, const std::uint8_t* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

int LoadFile(std::uint32_t kind, std::vector<std::uint8_t>& dest)
{
    eMemCard::eLoadParams params{"fuzz", "f.sav", kind, dest.data(), static_cast<std::uint32_t>(dest.size())};
    eMemCard::Load(params);
    return eMemCard::s_status;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = SetUp();
    const FuzzInput scope;
    (void)ready;
    if (size < 1) {
        return 0;
    }
    const std::uint8_t mode = data[0] & 3;
    ++data;
    --size;

    if (mode == 0) {
        // A save file as it lies in the flash, loaded with what its own header claims (so the
        // payload and CRC are reached) and with a fixed expectation.
        WriteFile(g_root / "nand" / "fuzz" / "f.sav", data, size);
        if (size >= 32) {
            const std::uint32_t claimed = cLoadBE32(data + 8);
            if (claimed <= 0x20000) {
                std::vector<std::uint8_t> dest(claimed);
                LoadFile(cLoadBE32(data + 4), dest);
            }
        }
        std::vector<std::uint8_t> dest(64);
        LoadFile(2, dest);
    } else if (mode == 1) {
        // The bytes as a payload behind a correct header: must come back exactly.
        std::vector<std::uint8_t> file(32 + ((size + 31) & ~std::size_t{31}), 0);
        cStoreBE32(file.data() + 4, 9);
        cStoreBE32(file.data() + 8, static_cast<std::uint32_t>(size));
        if (size != 0) {
            std::memcpy(file.data() + 32, data, size);
        }
        cStoreBE32(file.data(),
                   eMemCardPlatform::CalcCRC(file.data(), file.data() + 32, static_cast<std::uint32_t>(size)));
        WriteFile(g_root / "nand" / "fuzz" / "f.sav", file.data(), file.size());
        std::vector<std::uint8_t> dest(size);
        if (LoadFile(9, dest) != eMemCard::kStatusOK || (size != 0 && std::memcmp(dest.data(), data, size) != 0)) {
            std::abort();
        }
    } else {
        // A texture palette file, from memory (mode 2) or from the disc (mode 3).
        int width = 48;
        int height = 48;
        if (size >= 2) {
            width = 1 + (data[size - 2] & 63);
            height = 1 + (data[size - 1] & 63);
        }
        std::vector<std::uint8_t> dest(static_cast<std::size_t>(width) * height * 2 + 1, 0xA5);
        bool read = false;
        if (mode == 2) {
            eTPLMemorySource source(data, size);
            read = eTPL::ReadRGB5A3(source, width, height, dest.data());
        } else {
            WriteFile(g_root / "disc" / "fuzz.tpl", data, size);
            read = eMemCardPlatform::ReadTPL("fuzz.tpl", reinterpret_cast<char*>(dest.data()), width, height);
        }
        (void)read;
        // Nothing is written past the image.
        if (dest.back() != 0xA5) {
            std::abort();
        }
    }
    return 0;
}
