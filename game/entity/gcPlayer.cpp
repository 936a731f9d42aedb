#include "game/entity/gcPlayer.h"

gcPlayer::gcPlayer() = default;

gcPlayer::~gcPlayer() = default;
