#pragma once
// The platform this build runs as.

// The platform id that selects the platform subdirectory of data files: 1 ("gc") in this build.
int cGetCurrentPlatform();
