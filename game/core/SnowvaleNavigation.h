#pragma once
// The program's navigation: the sample disc's two linked navigation meshes, its path and its point. Loaded
// once before the frames: the meshes are activated and queried (lookup, steering across the portal,
// movement into the other mesh), the path and the point are read back, one line says what was found, and
// everything is freed again. A file that does not load is reported on stderr and the run goes on.
void SnowvaleNavigation();
