// Surfaces, surface sets and the surface-property table: their blocks of every version, the triangle of pair
// records and how it grows, and the record two surfaces in contact find.

#include "core/files/cFile.h"
#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "core/tests/DataFileFixture.h"
#include "engine/collision/surface/eSurface.h"
#include "engine/collision/surface/eSurfaceGroups.h"
#include "engine/collision/surface/eSurfacePropertyTable.h"
#include "engine/collision/surface/eSurfaceSet.h"
#include "engine/collision/tests/ShapeTestSupport.h"
#include "tools/testsupport/GroupWriter.h"
#include "tools/testsupport/RenderKindWriter.h"
#include "tools/testsupport/SurfaceWriter.h"
#include "tools/testsupport/TestNames.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using snowtools::ChunkFileWriter;
using snowtools::SurfaceData;
using snowtools::SurfacePairData;
using snowtools::SurfacePropertyTableData;

// Only has to be found again behind the block; a read that stops early or late picks up other
// bytes.
constexpr uint32_t kMarker = 0x5EAF00Du;

// Takes blocks through a real file: a test describes the data, a writer puts it in the file, and
// the object under test reads it back. The helpers for tables and surfaces both go through
// ReadBack, so a test that uses them also checks where the file is left, for refused blocks too.
class SurfaceTest : public DataFileTest
{
protected:
    void SetUp() override
    {
        DataFileTest::SetUp();
        // Typed objects in data need their class registered.
        eSurfaceProperty::Type();
    }

    // Writes one block with the writer function, then a marker, and reads it with read; checks that the file
    // stands at the marker afterwards.
    bool ReadBack(const std::function<void(ChunkFileWriter&)>& write, const std::function<bool(cFile&)>& read)
    {
        ChunkFileWriter w;
        w.Header();
        write(w);
        w.U32(kMarker);
        cFile file;
        // The counter gives each file of a test a name of its own, so several reads in one test do
        // not overwrite each other.
        EXPECT_TRUE(file.Open(Put(snowtools::Numbered("s", m_files++) + ".bin", w).c_str()));
        // The result is held back until the marker has been checked, since a failed read must
        // leave the file at the block's end as well.
        const bool ok = read(file);
        unsigned int marker = 0;
        EXPECT_TRUE(file.Read(marker));
        EXPECT_EQ(marker, kMarker) << "the block was not left at its end";
        return ok;
    }

    // Reads into the table as it stands, without clearing it first; tests use this to read one
    // block over another.
    bool ReadTable(const SurfacePropertyTableData& d, eSurfacePropertyTable* table)
    {
        return ReadBack([&](ChunkFileWriter& w) { snowtools::WriteSurfacePropertyTable(w, d); },
                        [&](cFile& file) { return table->Read(file, &m_pool); });
    }

    bool ReadSurface(const SurfaceData& d, eSurface* surface)
    {
        return ReadBack([&](ChunkFileWriter& w) { snowtools::WriteSurface(w, d); },
                        [&](cFile& file) { return surface->Read(file, &m_pool); });
    }

    // A table with n properties and its rows fitted by Reset.
    static void AddProperties(eSurfacePropertyTable* table, int n)
    {
        const int old = table->m_properties.GetSize();
        // A failed ASSERT returns from the function it is in, so the helper has to return void,
        // and the caller carries on after it.
        ASSERT_TRUE(table->m_properties.SetSize(old + n));
        for (int i = old; i < old + n; ++i) {
            // The new properties follow the ones already there, so the indices of the old ones do
            // not change.
            table->m_properties[i] = new eSurfaceProperty(table);
        }
        table->Reset(nullptr, true);
    }

    // The shape of the triangle at a glance. Row i holds the pairs (i, i) to (i, n - 1), with the
    // pair (i, j) at position j - i, so n properties give the lengths n, n - 1 and so on down to
    // 1.
    static std::vector<int> RowLengths(const eSurfacePropertyTable& table)
    {
        std::vector<int> out;
        for (int i = 0; i < table.m_pairs.GetSize(); ++i) {
            out.push_back(table.m_pairs[i].GetSize());
        }
        return out;
    }

    static void ExpectPair(const eSurfacePropertyPair* pair, float restitution, float friction, float rolling,
                           float radius, const char* what)
    {
        // Stops this helper before the null pointer is used below; the test itself goes on.
        ASSERT_NE(pair, nullptr) << what;
        // Exact comparison is right here: the values are stored and handed back without
        // arithmetic.
        EXPECT_EQ(pair->m_fRestitution, restitution) << what;
        EXPECT_EQ(pair->m_fFriction, friction) << what;
        EXPECT_EQ(pair->m_fRollingFriction, rolling) << what;
        EXPECT_EQ(pair->m_fMinContactRadius, radius) << what;
    }

    // A member, so that it outlives the tables and surfaces which the tests hold as locals and
    // read with it.
    cDynamicMemPool m_pool{"Surfaces", 0x40000, 0};
    int m_files = 0;
};

} // namespace

TEST_F(SurfaceTest, ATableKeepsOneRecordPerUnorderedPairInATriangle)
{
    eSurfacePropertyTable table(nullptr);
    AddProperties(&table, 3);
    // Six records serve three properties, one for each unordered pair and one for each property
    // with itself.
    EXPECT_EQ(RowLengths(table), (std::vector<int>{3, 2, 1}));
    // Both orders name the one record: (2, 0) is row 0, position 2; (1, 1) is row 1, position 0.
    EXPECT_EQ(table.GetPair(2, 0), &table.m_pairs[0][2]);
    EXPECT_EQ(table.GetPair(0, 2), &table.m_pairs[0][2]);
    EXPECT_EQ(table.GetPair(1, 1), &table.m_pairs[1][0]);
    EXPECT_EQ(table.GetPair(2, 2), &table.m_pairs[2][0]);
    ExpectPair(table.GetPair(1, 2), 0.3f, 0.5f, 0.1f, 0.01f, "a new record takes the defaults");
    // A property the table does not have has no record.
    EXPECT_EQ(table.GetPair(0, 3), nullptr);
    // 3 is the first index past the end, here for both properties, so there is not even a row to
    // look in; the line below takes a negative index.
    EXPECT_EQ(table.GetPair(3, 3), nullptr);
    EXPECT_EQ(table.GetPair(-1, 0), nullptr);
}

TEST_F(SurfaceTest, AFourthPropertyKeepsEveryRecordAndAddsItsPairsAtTheDefaults)
{
    eSurfacePropertyTable table(nullptr);
    AddProperties(&table, 3);
    for (int i = 0; i < 3; ++i) {
        for (int j = i; j < 3; ++j) {
            // Each record is marked with its own indices, so one that lands in the wrong place
            // after the growth is noticed.
            eSurfacePropertyPair* pair = &table.m_pairs[i][j - i];
            pair->m_fRestitution = static_cast<float>(i);
            pair->m_fFriction = static_cast<float>(j);
            pair->m_fRollingFriction = 7.0f;
            pair->m_fMinContactRadius = 9.0f;
        }
    }
    AddProperties(&table, 1);
    // Each old row grows by one at its end and a row of one is added. As a record's position is j
    // - i, which does not depend on the number of properties, the old records need not move.
    EXPECT_EQ(RowLengths(table), (std::vector<int>{4, 3, 2, 1}));
    for (int i = 0; i < 3; ++i) {
        for (int j = i; j < 3; ++j) {
            ExpectPair(table.GetPair(i, j), static_cast<float>(i), static_cast<float>(j), 7.0f, 9.0f, "kept");
        }
    }
    // Includes (3, 3), the one record of the new row.
    for (int i = 0; i < 4; ++i) {
        ExpectPair(table.GetPair(i, 3), 0.3f, 0.5f, 0.1f, 0.01f, "added");
    }
    // A table that has a row per property is left alone, whatever its rows' lengths.
    ASSERT_TRUE(table.m_pairs[1].SetSize(1, eSurfacePropertyPair()));
    table.Reset(nullptr, true);
    EXPECT_EQ(RowLengths(table), (std::vector<int>{4, 1, 2, 1}));
    // The pair (1, 3) would be at position 2 of a row that now holds one record. The lookup has to
    // check the row's own length, not just the number of properties.
    EXPECT_EQ(table.GetPair(1, 3), nullptr) << "a record the short row does not hold";
}

TEST_F(SurfaceTest, TableBlocksReadPropertiesAndRowsThenFitTheRows)
{
    eSurfacePropertyTable table(nullptr);
    ASSERT_TRUE(ReadTable(snowtools::TriangleTable(3), &table));
    ASSERT_EQ(table.GetPropertyCount(), 3);
    EXPECT_STREQ(table.m_properties[2]->GetName().Get(), "P2");
    EXPECT_EQ(table.m_properties[2]->m_nValue, 2u);
    EXPECT_EQ(table.m_properties[2]->GetOwner(), &table);
    EXPECT_EQ(RowLengths(table), (std::vector<int>{3, 2, 1}));
    // The test data gives the pair (i, j) a restitution of i / 10 and a friction of j / 10, so (2,
    // 1) finds the record of (1, 2) with 0.1 and 0.2.
    ExpectPair(table.GetPair(2, 1), 0.1f, 0.2f, 0.25f, 0.5f, "from version 2");

    // Version 1 carries no radius: read over existing records they keep theirs, new records take 0.01.
    SurfacePropertyTableData v1 = snowtools::TriangleTable(4);
    v1.version = 1;
    // The table still holds the three properties and six records of the first read. The block
    // brings four, so the rows have to grow in the same call that reads over them.
    ASSERT_TRUE(ReadTable(v1, &table));
    EXPECT_EQ(RowLengths(table), (std::vector<int>{4, 3, 2, 1}));
    ExpectPair(table.GetPair(2, 1), 0.1f, 0.2f, 0.25f, 0.5f, "read over");
    ExpectPair(table.GetPair(0, 3), 0.0f, 0.3f, 0.25f, 0.01f, "new in version 1");
    ExpectPair(table.GetPair(3, 3), 0.3f, 0.3f, 0.25f, 0.01f, "new in version 1");

    // Rows the data leaves short or missing are fitted afterwards: kept records stay, the rest default.
    SurfacePropertyTableData shortRows = snowtools::TriangleTable(3);
    // The last row goes and the first is cut to its diagonal record, which leaves (0, 1), (0, 2)
    // and (2, 2) without data.
    shortRows.rows.pop_back();
    shortRows.rows[0].resize(1);
    // A new table, so that records from the reads above cannot stand in for the missing ones.
    eSurfacePropertyTable fresh(nullptr);
    ASSERT_TRUE(ReadTable(shortRows, &fresh));
    EXPECT_EQ(RowLengths(fresh), (std::vector<int>{3, 2, 1}));
    ExpectPair(fresh.GetPair(0, 0), 0.0f, 0.0f, 0.25f, 0.5f, "kept from data");
    ExpectPair(fresh.GetPair(0, 1), 0.3f, 0.5f, 0.1f, 0.01f, "beyond the data's row");
    ExpectPair(fresh.GetPair(2, 2), 0.3f, 0.5f, 0.1f, 0.01f, "beyond the data's rows");
}

TEST_F(SurfaceTest, ARefusedPropertyIsLeftOutAndTheRowsStillRead)
{
    SurfacePropertyTableData d = snowtools::TriangleTable(3);
    // One property of a version that is not read, between two good ones.
    d.properties[1].version = 2;
    eSurfacePropertyTable table(nullptr);
    ASSERT_TRUE(ReadTable(d, &table));
    ASSERT_EQ(table.GetPropertyCount(), 3);
    // The slot stays, as null. Surfaces and rows name properties by index, so closing the gap
    // would turn P2 into property 1 and match it with the wrong records.
    EXPECT_EQ(table.m_properties[1], nullptr);
    EXPECT_STREQ(table.m_properties[2]->GetName().Get(), "P2");
    EXPECT_EQ(RowLengths(table), (std::vector<int>{3, 2, 1}));
    ExpectPair(table.GetPair(2, 1), 0.1f, 0.2f, 0.25f, 0.5f, "read past the refused property");
}

TEST_F(SurfaceTest, DamagedTableBlocksFailAndLeaveTheRecords)
{
    eSurfacePropertyTable table(nullptr);
    // The good contents that the failing reads below must leave alone; all the cases run against
    // this one table.
    ASSERT_TRUE(ReadTable(snowtools::TriangleTable(2), &table));
    struct Case
    {
        const char* what;
        std::function<void(ChunkFileWriter&)> write;
    };
    const Case cases[] = {
        {"version 3",
         [](ChunkFileWriter& w) {
             SurfacePropertyTableData d = snowtools::TriangleTable(2);
             d.version = 3;
             snowtools::WriteSurfacePropertyTable(w, d);
         }},
        {"a row count the block cannot hold",
         [](ChunkFileWriter& w) {
             w.BeginBlock(2);
             snowtools::WriteObjectPart(w, "T");
             // No properties, so that the next word is the count of rows.
             w.U32(0);
             // The count has to be held against the bytes left in the block before it sizes
             // anything.
             w.U32(0x40000000u);
             w.EndBlock();
         }},
        {"a pair count the block cannot hold",
         [](ChunkFileWriter& w) {
             w.BeginBlock(2);
             snowtools::WriteObjectPart(w, "T");
             w.U32(0);
             w.U32(1);
             // Two pairs of version 2 take four floats each, 32 bytes in all, and the block goes
             // on for 4.
             w.U32(2);
             w.F32(1.0f);
             w.EndBlock();
         }},
        {"rows cut short",
         [](ChunkFileWriter& w) {
             // In version 1 a pair is three floats, without the radius. The first of the two rows
             // is complete and the block ends where the second row's count should be, so the
             // damage shows only after a whole row has been read.
             w.BeginBlock(1);
             snowtools::WriteObjectPart(w, "T");
             w.U32(0);
             w.U32(2);
             w.U32(1);
             w.F32(1.0f);
             w.F32(2.0f);
             w.F32(3.0f);
             w.EndBlock();
         }},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(ReadBack(c.write, [&](cFile& file) { return table.Read(file, &m_pool); })) << c.what;
        // A row taken over before the failure would show here: the cut block's first row has one
        // pair where the table has two.
        EXPECT_EQ(RowLengths(table), (std::vector<int>{2, 1})) << c.what;
        ExpectPair(table.GetPair(0, 1), 0.0f, 0.1f, 0.25f, 0.5f, c.what);
    }
}

TEST_F(SurfaceTest, TwoSurfacesFindTheRecordOfTheirPropertiesInTheirCommonTable)
{
    eSurfacePropertyTable table(nullptr);
    eSurfacePropertyTable other(nullptr);
    // Surfaces hold their table by handle, so the tables must be registered to be found.
    ASSERT_TRUE(cManager::Add(&table));
    ASSERT_TRUE(cManager::Add(&other));
    AddProperties(&table, 3);
    AddProperties(&other, 3);
    tSurface a(nullptr);
    tSurface b(nullptr);
    a.m_hPropertyTable = cHandle(&table);
    b.m_hPropertyTable = cHandle(&table);
    // Only the low 16 bits of the index count.
    a.m_nPropertyIndex = 0x70002;
    b.m_nPropertyIndex = 0;
    // 0x70002 masked to 16 bits is 2, so the surfaces name the pair (2, 0), found in row 0 at
    // position 2 in either order.
    EXPECT_EQ(eSurfacePropertyTable::GetPair(&a, &b), &table.m_pairs[0][2]);
    EXPECT_EQ(eSurfacePropertyTable::GetPair(&b, &a), &table.m_pairs[0][2]);
    // A surface against itself uses the diagonal record of its property.
    EXPECT_EQ(eSurfacePropertyTable::GetPair(&a, &a), &table.m_pairs[2][0]);

    EXPECT_EQ(eSurfacePropertyTable::GetPair(&a, nullptr), nullptr);
    EXPECT_EQ(eSurfacePropertyTable::GetPair(nullptr, &b), nullptr);
    // The other table also has three properties, so both indices would be valid in it; the
    // difference of tables alone rules the pair out.
    b.m_hPropertyTable = cHandle(&other);
    EXPECT_EQ(eSurfacePropertyTable::GetPair(&a, &b), nullptr) << "different tables";
    b.m_hPropertyTable = cHandle();
    EXPECT_EQ(eSurfacePropertyTable::GetPair(&a, &b), nullptr) << "no table";
    b.m_hPropertyTable = cHandle(&table);
    // 3 is one past the last property of this table.
    b.m_nPropertyIndex = 3;
    EXPECT_EQ(eSurfacePropertyTable::GetPair(&a, &b), nullptr) << "a property beyond the table";
    // The surfaces keep their handles, which now find nothing. Both tables are locals and have to
    // leave the manager before the test ends.
    cManager::Remove(&table);
    EXPECT_EQ(eSurfacePropertyTable::GetPair(&a, &a), nullptr) << "a table that no longer resolves";
    cManager::Remove(&other);
}

TEST_F(SurfaceTest, TablesCopyDeepAndVisitTheirProperties)
{
    eSurfacePropertyTable table(nullptr);
    ASSERT_TRUE(ReadTable(snowtools::TriangleTable(3), &table));
    eSurfacePropertyTable copy(nullptr);
    copy.AssignCopy(&table);
    ASSERT_EQ(copy.GetPropertyCount(), 3);
    // The properties are objects of the copy's own with the same contents, so a change to one
    // table does not reach the other.
    EXPECT_NE(copy.m_properties[1], table.m_properties[1]);
    EXPECT_EQ(copy.m_properties[1]->m_nValue, 1u);
    EXPECT_STREQ(copy.m_properties[1]->GetName().Get(), "P1");
    EXPECT_EQ(RowLengths(copy), (std::vector<int>{3, 2, 1}));
    ExpectPair(copy.GetPair(1, 2), 0.1f, 0.2f, 0.25f, 0.5f, "copied");
    // The records are separate as well.
    EXPECT_NE(copy.GetPair(1, 2), table.GetPair(1, 2));

    std::vector<std::pair<cBase*, cBase*>> seen;
    copy.VisitReferences(
        0x200, nullptr,
        [](cBase* referrer, cBase* object, void* context) {
            // The callback gets the list through the context pointer and notes who refers to what,
            // in the order of the visit.
            static_cast<std::vector<std::pair<cBase*, cBase*>>*>(context)->emplace_back(referrer, object);
        },
        &seen, 0);
    // The table comes first, then its three properties in index order, each with the copy and not
    // the source as its referrer.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].second, &copy);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(seen[static_cast<std::size_t>(i) + 1].first, &copy);
        EXPECT_EQ(seen[static_cast<std::size_t>(i) + 1].second, copy.m_properties[i]);
    }
}

TEST_F(SurfaceTest, SurfaceBlocksReadTheFieldsTheirVersionCarries)
{
    SurfaceData d;
    // Values that differ from those a new surface starts with, such as 1 for the gravity scale and
    // 5 for the slide speed, so a field that was not read can be told from one that was.
    d.collisionMask = 6;
    d.flags = 0x12;
    d.colour = 0xFF102030u;
    d.propertyIndex = 3;
    d.slideGravityScale = 0.5f;
    d.slideMinSpeed = 2.0f;
    d.conveyorHeading = 90.0f;
    d.conveyorSpeed = 1.5f;
    d.geometrySpaceConveyor = 1;
    // Which groups of fields a version carries: the slide and conveyor values from 11 on, the
    // property index from 12 on, and the extra byte in 13 alone.
    struct Case
    {
        uint32_t version;
        bool slide;
        bool table;
        bool geometrySpace;
    };
    const Case cases[] = {{6, false, false, false}, {7, false, false, false}, {10, false, false, false},
                          {11, true, false, false}, {12, true, true, false},  {13, true, true, true},
                          {14, true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        d.version = c.version;
        // A new surface for each version, or fields of an earlier one would still be in place.
        tSurface surface(nullptr);
        ASSERT_TRUE(ReadSurface(d, &surface));
        EXPECT_EQ(surface.m_nCollisionMask, 6u);
        EXPECT_EQ(surface.m_nColour, 0xFF102030u);
        EXPECT_EQ(surface.m_fSlideGravityScale, c.slide ? 0.5f : 1.0f);
        EXPECT_EQ(surface.m_fSlideMinSpeed, c.slide ? 2.0f : 5.0f);
        EXPECT_EQ(surface.m_fConveyorHeading, c.slide ? 90.0f : 0.0f);
        EXPECT_EQ(surface.m_fConveyorSpeed, c.slide ? 1.5f : 0.0f);
        EXPECT_EQ(surface.m_nPropertyIndex, c.table ? 3u : 0u);
        // Only version 13's extra byte sets the geometry-space flag; version 14 carries it in the flags.
        EXPECT_EQ(surface.m_bGeometrySpaceConveyor, c.geometrySpace);
        // The extra byte adds 0x20 to the flags that were read: 0x12 | 0x20 = 0x32.
        EXPECT_EQ(surface.m_nFlags, c.geometrySpace ? 0x32u : 0x12u);
    }
    // The loop has left d at version 14, where the flag comes in the flags word itself. It is kept
    // there, while m_bGeometrySpaceConveyor stays false.
    SurfaceData flagged = d;
    flagged.flags = 0x20;
    tSurface surface(nullptr);
    ASSERT_TRUE(ReadSurface(flagged, &surface));
    EXPECT_EQ(surface.m_nFlags, 0x20u);
    EXPECT_FALSE(surface.m_bGeometrySpaceConveyor);
}

TEST_F(SurfaceTest, SurfaceBlocksOfOtherVersionsOrCutShortFailAndChangeNothing)
{
    SurfaceData d;
    d.collisionMask = 6;
    d.slideMinSpeed = 9.0f;
    // The nearest versions on either side of 6 to 14, the range accepted above.
    for (uint32_t version : {5u, 15u}) {
        d.version = version;
        tSurface surface(nullptr);
        EXPECT_FALSE(ReadSurface(d, &surface)) << version;
        // 1 is the mask a new surface starts with; the block had 6.
        EXPECT_EQ(surface.m_nCollisionMask, 1u);
    }
    // A version-14 block that ends before its conveyor speed.
    tSurface surface(nullptr);
    EXPECT_FALSE(ReadBack(
        [](ChunkFileWriter& w) {
            // Written out word by word so that it can stop early: the block is sound up to the
            // conveyor heading. The checks below thus need the surface to take nothing over until
            // the last field has been read.
            w.BeginBlock(14);
            snowtools::WriteObjectPart(w, "Cut");
            w.U32(6);
            w.U32(0x2);
            w.U32(0xFF000000u);
            snowtools::WriteRef(w, snowtools::RefData());
            w.U32(3);
            w.F32(0.5f);
            w.F32(9.0f);
            w.F32(90.0f);
            w.EndBlock();
        },
        [&](cFile& file) { return surface.Read(file, &m_pool); }));
    EXPECT_EQ(surface.m_nCollisionMask, 1u);
    EXPECT_EQ(surface.m_nFlags, 0u);
    EXPECT_EQ(surface.m_fSlideMinSpeed, 5.0f);
}

TEST_F(SurfaceTest, SurfaceSetsReadTheirReferencesAndVisitThemInOrder)
{
    tSurface a(nullptr);
    tSurface b(nullptr);
    ASSERT_TRUE(cManager::Add(&a));
    ASSERT_TRUE(cManager::Add(&b));
    eSurfaceSet set(nullptr);
    // Entries that exist are cleared before they read: references that do not resolve leave none.
    ASSERT_TRUE(set.m_surfaces.SetSize(1, cHandleT<eSurface>(&a)));
    ASSERT_TRUE(ReadBack(
        [](ChunkFileWriter& w) {
            snowtools::WriteSurfaceSet(w, "Set", {snowtools::RefData(), snowtools::RefData()});
        },
        [&](cFile& file) { return set.Read(file, &m_pool); }));
    ASSERT_EQ(set.m_surfaces.GetSize(), 2);
    EXPECT_TRUE(set.m_surfaces[0].IsNull());
    EXPECT_TRUE(set.m_surfaces[1].IsNull());

    EXPECT_FALSE(ReadBack([](ChunkFileWriter& w) { snowtools::WriteSurfaceSet(w, "Set", {}, 2); },
                          [&](cFile& file) { return set.Read(file, &m_pool); }));
    EXPECT_FALSE(ReadBack(
        [](ChunkFileWriter& w) {
            w.BeginBlock(1);
            snowtools::WriteObjectPart(w, "Set");
            // A count of 65536 references with none behind it.
            w.U32(0x10000);
            w.EndBlock();
        },
        [&](cFile& file) { return set.Read(file, &m_pool); }));
    // Neither of the two refused reads has changed the number of entries.
    EXPECT_EQ(set.m_surfaces.GetSize(), 2);

    // The reverse of the order in which the surfaces were registered, so the visit below can get
    // its order only from the set.
    set.m_surfaces[0] = cHandleT<eSurface>(&b);
    set.m_surfaces[1] = cHandleT<eSurface>(&a);
    eSurfaceSet copy(nullptr);
    copy.AssignCopy(&set);
    ASSERT_EQ(copy.m_surfaces.GetSize(), 2);
    // The copy refers to the same surfaces, unlike a table's copy, which gets properties of its
    // own.
    EXPECT_EQ(copy.m_surfaces[0].Get(), &b);
    std::vector<cBase*> seen;
    copy.VisitReferences(
        0x200, nullptr,
        [](cBase*, cBase* object, void* context) { static_cast<std::vector<cBase*>*>(context)->push_back(object); },
        &seen, 0);
    // The set itself is visited first, then its entries.
    EXPECT_EQ(seen, (std::vector<cBase*>{&copy, &b, &a}));
    // Both surfaces are locals of this test and must not stay registered after it.
    cManager::Remove(&a);
    cManager::Remove(&b);
}

TEST_F(SurfaceTest, GroupsManageTheirTypesAsExternalResources)
{
    struct Case
    {
        cGroup* group;
        const cType* type;
        unsigned int id;
        const char* directory;
        const char* extension;
    };
    eSurfaceGroup surfaces(nullptr);
    eSurfaceSetGroup sets(nullptr);
    eSurfacePropertyTableGroup tables(nullptr);
    const Case cases[] = {{&surfaces, eSurface::Type(), 57, "Surfaces", "srf"},
                          {&sets, eSurfaceSet::Type(), 59, "SurfaceSets", "ss"},
                          {&tables, eSurfacePropertyTable::Type(), 696, "SurfaceProperties", "spt"}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.group->GetManagedType(), c.type);
        EXPECT_EQ(c.type->GetTypeId(), c.id);
        EXPECT_EQ(c.type->GetFlags(), 5u);
        EXPECT_TRUE(c.group->IsManagedTypeExternal());
        EXPECT_STREQ(c.group->GetDataDirectory(), c.directory);
        EXPECT_STREQ(c.group->GetFileExtension(), c.extension);
    }
    EXPECT_EQ(eSurfaceProperty::Type()->GetTypeId(), 695u);
    EXPECT_EQ(eSurfaceProperty::Type()->GetParentType(), cNamed::Type());
    // A table's block holds its properties as typed objects, so the type must be able to create
    // one.
    EXPECT_NE(eSurfaceProperty::GetNewFunc(), nullptr);

    // A group's record ends at its own block's end whatever the base record's block leaves behind (words of a
    // later layout after its end mark).
    for (const Case& c : cases) {
        EXPECT_TRUE(ReadBack(
            [](ChunkFileWriter& w) {
                w.BeginBlock(1);
                // The outer block is the group's own and the inner one the base record's. The word
                // after the inner block belongs to neither, and ReadBack's marker is found only if
                // it has been skipped.
                w.BeginBlock(2);
                w.U8(0);
                w.EndBlock();
                w.U32(0xA5A5A5A5u);
                w.EndBlock();
            },
            [&](cFile& file) { return c.group->Read(file, &m_pool); }))
            << c.directory;
    }
}

TEST_F(SurfaceTest, AGroupWhoseObjectDataRunsPastItsRecordFailsAtItsEnd)
{
    // The listed object's data claims an end past the group's record, up to the end of the file:
    // the group fails and leaves the file at its own end.
    snowtools::ChunkFileWriter w;
    snowtools::WriteGroupRunningPastItsRecord(w);
    cDynamicMemPool pool("Surface group", 0x8000, 0);
    eSurfaceGroup group(nullptr);
    // An end claimed inside the data has to be held to the record around it. Following the claim
    // would carry the file past whatever comes after the group.
    EXPECT_FALSE(ReadMarked(group, w, &pool, false));
}
