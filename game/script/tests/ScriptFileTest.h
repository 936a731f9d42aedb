#pragma once
// Tests that write script records into a data file and read them back.

#include "core/files/cFile.h"
#include "core/files/cReadBlock.h"
#include "core/tests/DataFileFixture.h"
#include "game/script/tests/ScriptTestClasses.h"

#include <functional>

class ScriptFileTest : public DataFileTest
{
protected:
    void SetUp() override
    {
        DataFileTest::SetUp();
        tResetLogs();
        m_liveBefore = tLive::s_count;
    }
    void TearDown() override
    {
        tResetLogs();
        EXPECT_EQ(tLive::s_count, m_liveBefore) << "test statements or values leaked";
    }

    // Writes content inside a data file's outer block, opens the file and calls reader inside the
    // outer block. Checks that the reader left the file exactly at the end of what it was given.
    void ReadBack(const tWrite::Body& content, const std::function<void(cReadBlock&, cFile&)>& reader)
    {
        snowtools::ChunkFileWriter w;
        w.BeginFile();
        const std::size_t start = w.Position();
        content(w);
        const std::size_t end = w.Position();
        w.EndFile();
        cFile file;
        ASSERT_TRUE(file.Open(Put("Scripts/test.dat", w).c_str()));
        {
            cReadBlock outer(file, 1);
            ASSERT_EQ(file.GetCurrentPos(), start);
            reader(outer, file);
            EXPECT_EQ(file.GetCurrentPos(), end) << "the reader is out of step";
        }
        file.Close(true);
    }

    int m_liveBefore = 0;
};
