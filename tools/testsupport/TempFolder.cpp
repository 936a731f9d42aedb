/*
 * Makes a uniquely named directory, writes files below it, and deletes the whole tree on
 * destruction. An empty m_path records that creation failed, and the destructor then removes
 * nothing.
 */
#include "tools/testsupport/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace snowtools {

TempFolder::TempFolder(const char* prefix)
{
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) {
        base = "/tmp";
    }
    std::string pattern = (base / (std::string(prefix) + "_XXXXXX")).string();
    // mkdtemp replaces the six X characters in place, so the pattern must be writable and end with
    // them.
    if (mkdtemp(pattern.data()) != nullptr) {
        m_path = pattern;
    }
}

TempFolder::~TempFolder()
{
    if (!m_path.empty()) {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
}

std::string TempFolder::PathOf(const std::string& relative) const
{
    return (std::filesystem::path(m_path) / relative).string();
}

bool TempFolder::Write(const std::string& relative, const std::vector<uint8_t>& bytes) const
{
    const std::filesystem::path target(PathOf(relative));
    std::error_code error;
    // The error is not examined: if the folder is missing, the open below fails and the result is
    // false.
    std::filesystem::create_directories(target.parent_path(), error);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace snowtools
