#pragma once
// The sample disc's interface panel: a board entity placed in the region whose geometry is an interface panel
// standing in the world. When the board enters the world its panel's event opens "Notice" on the panel and, under
// it, "Board", whose green background makes the panel seen in the frame.

#include "tools/sampledisc/SampleDisc.h"
#include "tools/sampledisc/SampleDiscLayout.h"

#include <cstdint>

namespace snowsample {

constexpr Guid kBoardPanelTemplate{0x50414E4C, 1};
constexpr Guid kBoardEntityTemplate{0x50414E4C, 2};
constexpr Guid kBoardEntity{0x50414E4C, 3};
constexpr Guid kBoardDialog{0x50414E4C, 4};
constexpr Guid kBoardSprite{0x50414E4C, 5};
constexpr Guid kBoardMaterial{0x50414E4C, 6};

// The board's colour: a plain green, seen at once against the snow and the sky.
constexpr uint32_t kBoardColour = 0xFF20C040u;
// The panel: 320 x 120 virtual pixels, four units wide.
constexpr int32_t kBoardWidth = 320;
constexpr int32_t kBoardHeight = 120;
constexpr float kBoardSize = 4.0f;

// Places the panel's template and the board's entity template in the map, the board in the region.
void AddSamplePanels(SampleDisc& disc);

} // namespace snowsample
