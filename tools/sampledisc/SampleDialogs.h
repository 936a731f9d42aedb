#pragma once
// The sample disc's dialogs, in the game's dialog group: "Title", whose root stacks three focusable framed groups
// linked up and down as neighbours over a 2 x 2 background grid and a backdrop, holding a text control that shows
// the string table's title, a button and a check box (the text's font travels with the dialog), and "Notice", a
// spawnable template (two instances at once) of one message group; "Loading", which the game's loading screen names,
// and "RegionLoading", which the game shows while regions load, each of one message group. Their sprites and the
// backdrop's material travel with the dialogs' data.

#include "tools/sampledisc/SampleDiscLayout.h"

#include <cstdint>

namespace snowsample {

struct SampleDisc;

constexpr Guid kTitleDialog{0x44494147, 1};
constexpr Guid kNoticeDialog{0x44494147, 2};
constexpr Guid kLoadingDialog{0x44494147, 3};
constexpr Guid kRegionLoadingDialog{0x44494147, 4};
constexpr Guid kTileSprite{0x44494147, 0x10};
constexpr Guid kFrameSprite{0x44494147, 0x11};
constexpr Guid kBackdropMaterial{0x44494147, 0x20};
constexpr Guid kControlFont{0x44494147, 0x30};
constexpr Guid kFrameMaterial{0x44494147, 0x21};
// The frame sprite's material colour (0xAARRGGBB).
constexpr uint32_t kFrameColour = 0xFFFF8020u;

// Places the dialogs in the game, names the region-loading one, and writes the loading screen.
void AddSampleDialogs(SampleDisc& disc);

} // namespace snowsample
