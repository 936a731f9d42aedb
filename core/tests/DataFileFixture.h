#pragma once
// A disc made of a fresh temporary folder, for tests that write data files with the chunked-file
// writer and read them back through the file system.

#include "core/files/cFileSystem.h"
#include "platform/disc/DVDControl.h"
#include "tools/testsupport/ChunkFileWriter.h"
#include "tools/testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

class DataFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_disc.Path().empty());
        platform::disc::SetRoot(m_disc.Path().c_str());
        platform::disc::Reset();
        cFileSystem::Initialize(nullptr);
    }

    // Writes the file at path (relative to the disc) and returns the disc path to open.
    std::string Put(const std::string& path, const snowtools::ChunkFileWriter& writer)
    {
        EXPECT_TRUE(m_disc.Write(path, writer));
        return "/" + path;
    }

    snowtools::TempFolder m_disc{"snow_disc"};
};
