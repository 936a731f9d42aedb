#pragma once
// The sample disc's HOME button menu resources and health-and-safety pages: the menu's layout (one per
// console language), sounds, texts and "not available" icon under "HomeButton", and the three warning
// pages of every console language under "Warning". `snowvale` brings the menu service up from the first and
// shows the second at start-up.

#include <cstdint>
#include <vector>

namespace snowsample {

struct SampleDisc;

// Size of the warning pages in pixels.
constexpr uint16_t kWarningWidth = 320;
constexpr uint16_t kWarningHeight = 240;
// Size of the icon in pixels.
constexpr uint16_t kIconSide = 32;

// A texture palette file of one 16-bit (format 5) image: file header, image table, a 36-byte image header
// and the texels right after it, at byte 56.
std::vector<uint8_t> SingleImageTPL(uint16_t width, uint16_t height, const std::vector<uint8_t>& texels);

// Adds the menu resources and the warning pages to the disc's files.
void AddSampleMedia(SampleDisc& disc);

} // namespace snowsample
