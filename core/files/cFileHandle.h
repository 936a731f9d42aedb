#pragma once
// One open-file record of the file system: a buffered disc file and its path.

#include "core/files/cBufferedFile.h"
#include "core/text/cStr.h"

class cFileHandle : public cBufferedFile
{
public:
    cFileHandle();
    ~cFileHandle() override;

    // Makes the record free again: closes the file, clears the path and the two words.
    void Clear();

    const cStr& GetPath() const { return m_path; }
    void SetPath(const char* path) { m_path.Set("%s", path); }

private:
    cStr m_path;
    // Two words that this platform keeps at 0.
    unsigned int m_nReserved[2];
};
