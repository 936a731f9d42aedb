#pragma once
// Seeds of the script event fuzz target (fuzz/ScriptEventFuzz.cpp).

#include <filesystem>

// Writes the seeds into folder; false when one cannot be written.
bool ScriptEventSeeds(const std::filesystem::path& folder);
