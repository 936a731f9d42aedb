#pragma once
// The sample disc's dialogs, in the game's dialog group: "Title", whose root stacks three focusable framed groups
// linked up and down as neighbours over a 2 x 2 background grid and a backdrop, and "Notice", a spawnable
// template (two instances at once) of one message group. Their sprites and the backdrop's material travel with
// the dialogs' data.

#include "tools/sampledisc/SampleDiscLayout.h"

namespace snowsample {

struct SampleDisc;

constexpr Guid kTitleDialog{0x44494147, 1};
constexpr Guid kNoticeDialog{0x44494147, 2};
constexpr Guid kTileSprite{0x44494147, 0x10};
constexpr Guid kFrameSprite{0x44494147, 0x11};
constexpr Guid kBackdropMaterial{0x44494147, 0x20};

// Places both dialogs in the game.
void AddSampleDialogs(SampleDisc& disc);

} // namespace snowsample
