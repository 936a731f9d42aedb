#pragma once
// Seeds of the renderer's fuzz targets.

#include <filesystem>

// Writes the seeds of each renderer fuzz target into root/<target>/; false when a file cannot be written.
bool WriteRenderFuzzSeeds(const std::filesystem::path& root);
