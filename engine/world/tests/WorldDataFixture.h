#pragma once
// Data files for the scene's readers: a disc in a fresh temporary folder, and writers of the records the
// scene's blocks share.

#include "core/files/cFile.h"
#include "core/files/cFileSystem.h"
#include "math/mVec3.h"
#include "platform/disc/DVDControl.h"
#include "tools/testsupport/ChunkFileWriter.h"
#include "tools/testsupport/DiscFolder.h"
#include "tools/testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

class WorldDataTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(snowtools::MountDisc(m_disc)); }

    // Writes the writer's bytes as a file and opens it.
    void Open(const snowtools::ChunkFileWriter& writer, cFile* file)
    {
        // Appended piece by piece: g++ 12 warns falsely about restrict on "f" + std::string.
        std::string name = "f";
        name.append(std::to_string(m_count++)).append(".bin");
        ASSERT_TRUE(m_disc.Write(name, writer));
        ASSERT_TRUE(file->Open(("/" + name).c_str()));
    }

    int m_count = 0;
    snowtools::TempFolder m_disc{"snow_world"};
};

// The cObject part of a resource block: version 2 around the name block, then the flags word.
inline void WriteObjectPart(snowtools::ChunkFileWriter& w, const char* name)
{
    w.BeginBlock(2);
    w.BeginBlock(1);
    w.Name(name);
    w.EndBlock();
    w.U16(0);
    w.EndBlock();
}

// A point (w 0, as the engine's own points keep it).
inline mVec3 P(float x, float y, float z)
{
    mVec3 v(x, y, z);
    v.w = 0.0f;
    return v;
}
