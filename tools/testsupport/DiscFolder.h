#pragma once
// A temporary folder that a test reads as the disc: Mount points the disc stand-in and the file system at it,
// Open writes a writer's bytes as the next numbered file there and opens it.

#include "core/files/cFile.h"
#include "core/files/cFileSystem.h"
#include "platform/disc/DVDControl.h"
#include "tools/testsupport/TempFolder.h"

#include <string>

namespace snowtools {

class DiscFolder : public TempFolder
{
public:
    // The files Open writes are named letter, a number and ".bin".
    explicit DiscFolder(const char* prefix, const char* letter = "f") : TempFolder(prefix), m_letter(letter) {}

    // Resets the disc stand-in onto the folder and starts the file system over it; false when the folder could
    // not be made.
    bool Mount() const
    {
        if (Path().empty()) {
            return false;
        }
        platform::disc::SetRoot(Path().c_str());
        platform::disc::Reset();
        cFileSystem::Initialize(nullptr);
        return true;
    }

    // Writes the writer's bytes as the next file and opens it; false when either fails.
    bool Open(const ChunkFileWriter& writer, cFile* file)
    {
        // Appended piece by piece: g++ 12 warns falsely about restrict on a literal + std::string.
        std::string name = m_letter;
        name.append(std::to_string(m_count++)).append(".bin");
        return Write(name, writer) && file->Open(("/" + name).c_str());
    }

private:
    std::string m_letter;
    int m_count = 0;
};

} // namespace snowtools
