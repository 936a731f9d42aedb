#pragma once
// Data files for the scene's readers: a disc in a fresh temporary folder, and writers of the records the
// scene's blocks share.

#include "core/files/cFile.h"
#include "core/files/cFileSystem.h"
#include "math/mVec3.h"
#include "platform/disc/DVDControl.h"
#include "tools/testsupport/ChunkFileWriter.h"
#include "tools/testsupport/DiscFolder.h"

#include <gtest/gtest.h>

#include <string>

class WorldDataTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_disc.Mount()); }

    // Writes the writer's bytes as a file and opens it.
    void Open(const snowtools::ChunkFileWriter& writer, cFile* file) { ASSERT_TRUE(m_disc.Open(writer, file)); }

    snowtools::DiscFolder m_disc{"snow_world"};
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
