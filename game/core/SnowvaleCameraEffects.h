#pragma once
// The program's camera effect: the sample disc's haze, whose sprite-material layer binds a filtered texture that
// blurs the snow texture map. Called once per headless frame, between BeginFrame and EndFrame: the first frame
// loads the objects and joins them up, every frame culls the effect for a camera that shows it permanently into
// a draw list and draws the list (which runs the blur), the last frame prints what was drawn and frees
// everything. A file that does not load is reported on stderr and the frames go on without the effect.
void SnowvaleCameraEffectFrame(int frame, int frames);
