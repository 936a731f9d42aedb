// Reads arbitrary bytes as a texture palette file: the HOME button's "not available" icon into its pool,
// or a health-and-safety page into the video device's auxiliary memory at a chosen offset. Whatever is
// accepted must lie inside the memory it was given, and a refused input leaves nothing behind.
//
// Input: a mode byte, then the file. Bit 0 of the mode chooses the page reader; the other seven bits
// times 0x5000 are the offset the page is placed at.

#include "engine/platform/eTPL.h"
#include "engine/platform/media/eHomeButton.h"
#include "engine/platform/media/eSafetyScreen.h"
#include "engine/render/video/eVideoPlatform.h"
#include "fuzz/FuzzInput.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_device = eVideoPlatform::Preinitialize();
    const FuzzInput scope;
    if (!s_device || size < 1) {
        return 0;
    }
    const unsigned mode = data[0];
    eTPLMemorySource source(data + 1, size - 1);
    if ((mode & 1) == 0) {
        eHomeButton::GetPool();
        if (eHomeButton::ReadNotAvailIcon(source)) {
            const auto bytes = static_cast<std::size_t>(eHomeButton::s_nIconWidth) * eHomeButton::s_nIconHeight * 2;
            if (eHomeButton::s_pNotAvailIconTexData == nullptr || bytes == 0 || bytes > size) {
                std::abort();
            }
        } else if (eHomeButton::s_pNotAvailIconTexData != nullptr) {
            std::abort();
        }
        eHomeButton::Uninitialize();
        return 0;
    }
    const std::uint32_t offset = (mode >> 1) * 0x5000u;
    void* texels = nullptr;
    std::uint32_t bytes = 0;
    int width = 0;
    int height = 0;
    if (eSafetyScreen::ReadPage(source, static_cast<std::uint32_t>(size - 1), offset, &texels, &bytes, &width,
                                &height)) {
        const auto* buffer = static_cast<const unsigned char*>(eVideoPlatform::s_pBufferCopy);
        const auto* start = static_cast<const unsigned char*>(texels);
        const std::size_t texelBytes = static_cast<std::size_t>(width) * height * 2;
        if (start < buffer + offset || start + texelBytes > buffer + eVideoPlatform::GetAuxiliaryMemorySize() ||
            offset + bytes > eVideoPlatform::GetAuxiliaryMemorySize() || texelBytes > bytes) {
            std::abort();
        }
    }
    return 0;
}
