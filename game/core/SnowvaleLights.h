#pragma once
// The program's sun: the sample disc's sun light with its lens flare. Called once per headless frame between
// BeginFrame and EndFrame: the first frame loads the lights file, every frame draws the sun's lens flare over an
// unturned view, the last frame prints what was drawn and frees everything. A file that does not load is
// reported on stderr and the frames go on without it.
void SnowvaleLightsFrame(int frame, int frames);
