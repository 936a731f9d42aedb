#pragma once
// A disc made of a fresh temporary folder, for tests that write data files with the chunked-file
// writer and read them back through the file system.

#include "core/files/cFile.h"
#include "tools/testsupport/ChunkFileWriter.h"
#include "tools/testsupport/DiscFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

class DataFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_disc.Mount());
    }

    // Writes the file at path (relative to the disc) and returns the disc path to open.
    std::string Put(const std::string& path, const snowtools::ChunkFileWriter& writer)
    {
        EXPECT_TRUE(m_disc.Write(path, writer));
        return "/" + path;
    }

    // Reads object from the file w holds (past a leading type id when typed), with a marker written
    // after the block: the reader must stop where the marker starts.
    template <class T, class Pool> bool ReadMarked(T& object, snowtools::ChunkFileWriter& w, Pool* pool, bool typed)
    {
        constexpr uint32_t kMarker = 0x5EA1ED00u;
        w.U32(kMarker);
        cFile file;
        EXPECT_TRUE(file.Open(Put("block" + std::to_string(m_nReadBacks++) + ".bin", w).c_str()));
        if (typed) {
            int32_t id = 0;
            file.Read(id);
        }
        const bool ok = object.Read(file, pool);
        uint32_t marker = 0;
        file.Read(marker);
        EXPECT_EQ(marker, kMarker) << "the reader stays in step with the file";
        file.Close(true);
        return ok;
    }

    snowtools::DiscFolder m_disc{"snow_disc"};
    int m_nReadBacks = 0;
};
