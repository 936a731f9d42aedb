#pragma once
// Writer of a named-entry enumeration's record, byte for byte as its reader expects, for test
// fixtures, fuzz seeds and the sample disc.

#include "tools/testsupport/ChunkFileWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace snowtools {

constexpr int32_t kEnumerationTypeId = 171;
constexpr int32_t kEnumerationEntryTypeId = 170;

// The enumeration's own block (version 3): the object part, one entry per name (entry i with the
// sub-handle i | tag << 16, no flags), no flags or count of its own and no enumeration it refers to.
void WriteEnumerationBlock(ChunkFileWriter& w, const std::string& name, const std::vector<std::string>& entries,
                           uint32_t tag = 1);

} // namespace snowtools
