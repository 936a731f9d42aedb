// The geometry and template blocks: accepted versions, the fade distance, and refused blocks leaving the
// file at their end.

#include "engine/world/tests/GeomTestClasses.h"
#include "engine/world/tests/WorldDataFixture.h"

using snowtools::ChunkFileWriter;

namespace {

class GeomReadTest : public WorldDataTest
{
protected:
    // Ends what a test wrote with a marker the next reader must find.
    static void Marker(ChunkFileWriter& w) { w.U32(0x600DF00Du); }
    static void ExpectMarker(cFile& file)
    {
        unsigned int next = 0;
        file.Read(next);
        EXPECT_EQ(next, 0x600DF00Du);
    }
};

} // namespace

TEST_F(GeomReadTest, GeometryBlocksHoldNoFieldsOfTheirOwn)
{
    for (const uint32_t version : {1u, 2u, 0u}) {
        ChunkFileWriter w;
        w.Header();
        w.BeginBlock(version);
        w.EndBlock();
        Marker(w);
        cFile file;
        Open(w, &file);
        tGeom g(nullptr);
        EXPECT_EQ(g.Read(file, nullptr), version == 1) << version;
        ExpectMarker(file);
    }
    // A geometry block holding more than it should is stepped over whole.
    {
        ChunkFileWriter w;
        w.Header();
        w.BeginBlock(1);
        w.U32(0xBAD0BAD0u);
        w.U32(0xBAD1BAD1u);
        w.EndBlock();
        Marker(w);
        cFile file;
        Open(w, &file);
        tGeom g(nullptr);
        EXPECT_TRUE(g.Read(file, nullptr));
        ExpectMarker(file);
    }
    // The dynamic block wraps the geometry block; a bad inner block fails the outer one.
    for (const uint32_t inner : {1u, 3u}) {
        ChunkFileWriter w;
        w.Header();
        w.BeginBlock(1);
        w.BeginBlock(inner);
        w.EndBlock();
        w.EndBlock();
        Marker(w);
        cFile file;
        Open(w, &file);
        tDynGeom g(nullptr);
        EXPECT_EQ(g.Read(file, nullptr), inner == 1) << inner;
        ExpectMarker(file);
    }
}

TEST_F(GeomReadTest, TemplatesReadTheirObjectPartAndTheFadeDistance)
{
    {
        ChunkFileWriter w;
        w.Header();
        w.BeginBlock(1);
        WriteObjectPart(w, "Boulder");
        w.EndBlock();
        Marker(w);
        cFile file;
        Open(w, &file);
        tGeomTemplate t(nullptr);
        ASSERT_TRUE(t.Read(file, nullptr));
        EXPECT_STREQ(t.GetName().Get(), "Boulder");
        ExpectMarker(file);
    }
    {
        ChunkFileWriter w;
        w.Header();
        w.BeginBlock(2);
        w.BeginBlock(1);
        WriteObjectPart(w, "Spark");
        w.EndBlock();
        w.F32(35.5f);
        w.EndBlock();
        Marker(w);
        cFile file;
        Open(w, &file);
        tDynTemplate t(nullptr);
        ASSERT_TRUE(t.Read(file, nullptr));
        EXPECT_EQ(t.m_fFadeDistance, 35.5f);
        EXPECT_STREQ(t.GetName().Get(), "Spark");
        ExpectMarker(file);

        // Copies carry the fade distance.
        tDynTemplate copy(nullptr);
        copy.AssignCopy(&t);
        EXPECT_EQ(copy.m_fFadeDistance, 35.5f);
    }
    // Refused: the template of version 1 (no fade distance), a bad inner block, a bad object part.
    const struct
    {
        uint32_t outer;
        uint32_t inner;
        uint32_t object;
    } refused[] = {{1, 1, 2}, {2, 2, 2}, {2, 1, 3}};
    for (const auto& r : refused) {
        ChunkFileWriter w;
        w.Header();
        w.BeginBlock(r.outer);
        w.BeginBlock(r.inner);
        w.BeginBlock(r.object);
        w.EndBlock();
        w.EndBlock();
        w.F32(99.0f);
        w.EndBlock();
        Marker(w);
        cFile file;
        Open(w, &file);
        tDynTemplate t(nullptr);
        t.m_fFadeDistance = 4.0f;
        EXPECT_FALSE(t.Read(file, nullptr)) << r.outer << r.inner << r.object;
        EXPECT_EQ(t.m_fFadeDistance, 4.0f);
        ExpectMarker(file);
    }
}
