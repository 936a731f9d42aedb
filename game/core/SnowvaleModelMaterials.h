#pragma once
// The program's model materials: one of each drawing kind from the sample disc, drawn with the sample texture
// map. Called once per headless frame between BeginFrame and EndFrame: the first frame loads the texture map
// and the materials, every frame makes each material current in turn and sets one draw up with it, the last
// frame prints what was loaded and sent and frees them. What does not load is reported on stderr and skipped.
void SnowvaleModelMaterialFrame(int frame, int frames);
