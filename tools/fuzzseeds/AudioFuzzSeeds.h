#pragma once
// Seed inputs of the audio fuzz targets (SoundDataFuzz, MusStreamFuzz, AudioStateFuzz).

#include <filesystem>

// Writes each target's seeds into its folder under root; false when a file cannot be written.
bool WriteAudioFuzzSeeds(const std::filesystem::path& root);
