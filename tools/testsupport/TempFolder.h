#pragma once
// A fresh folder under the system's temporary directory, removed with everything in it when the
// object goes. Tests make their disc or flash folders with it.

#include "tools/testsupport/ChunkFileWriter.h"

#include <string>
#include <vector>

namespace snowtools {

class TempFolder
{
public:
    // Creates a folder named after prefix with a unique suffix.
    explicit TempFolder(const char* prefix = "snow");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder's absolute path (empty when it could not be made).
    const std::string& Path() const { return m_path; }
    // The absolute path of relative inside the folder.
    std::string PathOf(const std::string& relative) const;
    // Writes bytes to relative (folders created); false on failure.
    bool Write(const std::string& relative, const std::vector<uint8_t>& bytes) const;
    bool Write(const std::string& relative, const ChunkFileWriter& writer) const
    {
        return writer.WriteFile(PathOf(relative));
    }

private:
    std::string m_path;
};

} // namespace snowtools
