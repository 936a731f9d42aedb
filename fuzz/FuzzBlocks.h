#pragma once
// Shared by the targets that read a data file of blocks in a row: writing the input as the file and
// reading up to three blocks whose readers the input chooses.

#include "core/files/cFile.h"
#include "core/memory/cMemAllocator.h"
#include "core/memory/cMemPool.h"
#include "fuzz/FuzzDisc.h"
#include "fuzz/FuzzReader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Writes an ordinary data file header and then the bytes as the file at path on the disc; false when
// the file cannot be made.
inline bool FuzzWriteDataFile(const FuzzDisc& disc, const char* path, const std::uint8_t* data, std::size_t size)
{
    return disc.WriteDataFile(path, nullptr, 0, data, size);
}

// Takes a 16-bit size and that many bytes from the input and writes them as the data file at path; false (the
// input is skipped) when the bytes are not all there or the file cannot be made.
inline bool FuzzTakeDataFile(FuzzByteReader& in, const FuzzDisc& disc, const char* path)
{
    const std::size_t length = in.Size16();
    if (!in.Has(length) || !FuzzWriteDataFile(disc, path, in.data + in.at, length)) {
        return false;
    }
    in.at += length;
    return true;
}

// Reads up to three blocks in a row from the data file at path, calling read(kind, file) for each with
// a kind below kinds that mode chooses, while the file has bytes left. A reader that runs past the end
// of the file, or anything read left allocated in pool, stops the run. False when the file does not open.
template <class ReadBlock>
bool FuzzReadBlocks(const char* path, std::uint8_t mode, int kinds, const cMemPool& pool, ReadBlock read)
{
    const unsigned int usedBefore = pool.GetAllocator()->GetUsedSize();
    {
        cFile file;
        if (!file.Open(path)) {
            return false;
        }
        for (int i = 0; i < 3 && file.GetCurrentPos() < file.GetSize(); ++i) {
            read((mode + i * (1 + (mode >> 4))) % kinds, file);
            if (file.GetCurrentPos() > file.GetSize()) {
                std::abort();
            }
        }
        file.Close(false);
    }
    if (pool.GetAllocator()->GetUsedSize() != usedBefore) {
        std::abort();
    }
    return true;
}
