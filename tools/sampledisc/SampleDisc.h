#pragma once
// The sample disc: the data files that `snowvale` plays when no other disc is given, written with the
// chunked-format writer. Everything the disc holds is listed here; later content (the game, its
// maps and regions) joins SampleDiscFiles.

#include "tools/sampledisc/SampleDiscLayout.h"
#include "tools/testsupport/ChunkFileWriter.h"
#include "tools/testsupport/StaticModelWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace snowsample {

// The file-name form of a GUID: 16 upper-case hexadecimal digits.
std::string GuidText(const Guid& guid);

// One entry of a file's object list: the type id, then the GUID.
void Entry(snowtools::ChunkFileWriter& w, int32_t typeId, const Guid& guid);
// A reference to the object of typeId and guid, named name.
snowtools::RefData Ref(int32_t typeId, const Guid& guid, const char* name);

// One file of the disc: its path inside the disc folder and its bytes.
struct DiscFile
{
    std::string path;
    snowtools::ChunkFileWriter data;
};

// Every file of the sample disc.
std::vector<DiscFile> SampleDiscFiles();

// Writes the sample disc into folder, with a list of its files in CONTENTS.txt. damaged cuts one
// text's file short, for runs that must fail. False when a file cannot be written.
bool WriteSampleDisc(const std::string& folder, bool damaged = false);

// The path (inside the disc) of the file that the damaged disc cuts short.
std::string DamagedFilePath();

} // namespace snowsample
