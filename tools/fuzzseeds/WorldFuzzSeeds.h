#pragma once
// Seeds of the scene module's fuzz targets.

#include <filesystem>

// Writes the seeds of each scene fuzz target into root/<target>/; false when a file cannot be written.
bool WriteWorldFuzzSeeds(const std::filesystem::path& root);
