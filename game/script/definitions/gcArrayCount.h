#pragma once
// The check an array record of the definitions gets before anything of it is read: its count must fit in
// what is left of the enclosing block.

#include "core/files/cFile.h"
#include "core/files/cReadBlock.h"

// Reads the count that opens an array's record in block, leaving the file at the count: true when the
// block can hold that many elements of elementSize bytes after it. False, the block skipped, for a count
// past the block or a file that ends first.
inline bool gcArrayCountFits(cReadBlock& block, unsigned int elementSize, unsigned int* count)
{
    cFile& file = block.GetFile();
    const unsigned int start = file.GetCurrentPos();
    if (!file.Read(*count)) {
        block.Skip();
        return false;
    }
    file.SetCurrentPos(start);
    const unsigned int left = start + 4 <= block.GetEnd() ? block.GetEnd() - start - 4 : 0;
    if (*count > left / elementSize) {
        block.Skip();
        return false;
    }
    return true;
}
