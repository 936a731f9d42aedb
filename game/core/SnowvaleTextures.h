#pragma once
// The program's textures: the sample disc's texture map and render target. Called once per headless frame,
// between BeginFrame and EndFrame: the first frame loads both (into a loading pool that names a graphics-data
// pool, as the game's pools do), every frame selects the target, which clears it, and unselects it, the last
// frame prints what was loaded and drawn and frees both. A file that does not load is reported on stderr and
// the frames go on without textures.
void SnowvaleTextureFrame(int frame, int frames);
