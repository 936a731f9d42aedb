// Room environments: defaults, the version-2 block, refused versions, copies and reference visits.

#include "core/objects/cManager.h"
#include "engine/world/scene/eRoomEnvironment.h"
#include "engine/world/tests/WorldDataFixture.h"

#include <vector>

using snowtools::ChunkFileWriter;

namespace {

// Writes room environment blocks by hand, reads them back through eRoomEnvironment::Read and
// checks the fields, then tests copying and reference visits on objects built in code.
// WriteEnvironment supplies the same body for accepted and refused versions, so only the version
// number decides the result. A marker word written after the block shows whether Read left the
// file exactly at the block's end. The visit test registers its objects with cManager, because the
// sky is held by handle.
class RoomEnvironmentTest : public WorldDataTest
{
};

void WriteEnvironment(ChunkFileWriter& w, uint32_t version)
{
    w.BeginBlock(version);
    WriteObjectPart(w, "Swamp");
    w.Bool(true);
    w.F32(12.5f);
    w.F32(250.0f);
    w.U32(0x80406020u);
    // A sky reference this pool cannot resolve; its record is read whole.
    w.S16(600);
    w.S16(1);
    w.Guid(0x5C1u, 0x5C2u);
    w.U32(0);
    w.Name("Sky");
    w.Bool(false);
    // The false before this still belongs to the sky reference. A reader that left the reference
    // one field early would take that false as the weather flag.
    w.Bool(true);
    w.S32(90);
    w.EndBlock();
}

} // namespace

TEST_F(RoomEnvironmentTest, DefaultsAreOneSecondAndFogFromFiftyToFourHundred)
{
    const eRoomEnvironment env(nullptr);
    EXPECT_EQ(env.m_transitionTime, 600);
    EXPECT_FALSE(env.m_bFogOn);
    EXPECT_EQ(env.m_fFogStart, 50.0f);
    EXPECT_EQ(env.m_fFogEnd, 400.0f);
    EXPECT_EQ(env.m_fogColor.GetColor(), 0u);
    EXPECT_TRUE(env.m_sky.IsNull());
    EXPECT_FALSE(env.m_bWeatherOn);
    EXPECT_EQ(env.m_nLastCullId, 0u);
}

TEST_F(RoomEnvironmentTest, VersionTwoReadsItsFieldsInOrder)
{
    ChunkFileWriter w;
    w.Header();
    WriteEnvironment(w, 2);
    w.U32(0x600DF00Du);
    cFile file;
    Open(w, &file);
    eRoomEnvironment env(nullptr);
    ASSERT_TRUE(env.Read(file, nullptr));
    EXPECT_STREQ(env.GetName().Get(), "Swamp");
    EXPECT_TRUE(env.m_bFogOn);
    EXPECT_EQ(env.m_fFogStart, 12.5f);
    EXPECT_EQ(env.m_fFogEnd, 250.0f);
    EXPECT_EQ(env.m_fogColor.GetColor(), 0x80406020u);
    EXPECT_TRUE(env.m_sky.IsNull());
    EXPECT_TRUE(env.m_bWeatherOn);
    EXPECT_EQ(env.m_transitionTime, 90);
    unsigned int next = 0;
    file.Read(next);
    EXPECT_EQ(next, 0x600DF00Du);
}

TEST_F(RoomEnvironmentTest, OtherVersionsAreRefusedWithTheFileAtTheBlocksEnd)
{
    for (const uint32_t version : {1u, 3u}) {
        ChunkFileWriter w;
        w.Header();
        WriteEnvironment(w, version);
        w.U32(0x600DF00Du);
        cFile file;
        Open(w, &file);
        eRoomEnvironment env(nullptr);
        EXPECT_FALSE(env.Read(file, nullptr));
        // The block holds true and 250 here, so the defaults survive only if the version is
        // refused before any field is stored.
        EXPECT_FALSE(env.m_bFogOn);
        EXPECT_EQ(env.m_fFogEnd, 400.0f);
        unsigned int next = 0;
        file.Read(next);
        EXPECT_EQ(next, 0x600DF00Du) << version;
    }
}

TEST_F(RoomEnvironmentTest, CopiesTakeEveryFieldAndVisitsReachTheSky)
{
    eRoomEnvironment sky(nullptr); // any loaded object serves as the sky here
    sky.SetGUID(cGUID(0x5C1u, 0x5C3u));
    ASSERT_TRUE(cManager::Add(&sky));
    eRoomEnvironment env(nullptr);
    env.SetGUID(cGUID(0x5C1u, 0x5C4u));
    ASSERT_TRUE(cManager::Add(&env));
    env.m_transitionTime = 0;
    env.m_bFogOn = true;
    env.m_fFogStart = 1.0f;
    env.m_fFogEnd = 2.0f;
    env.m_fogColor = eColor(0xFF010203u);
    env.m_sky = cHandle(&sky);
    env.m_bWeatherOn = true;
    env.m_nLastCullId = 9;

    eRoomEnvironment copy(nullptr);
    copy.AssignCopy(&env);
    EXPECT_EQ(copy.m_transitionTime, 0);
    EXPECT_TRUE(copy.m_bFogOn);
    EXPECT_EQ(copy.m_fFogEnd, 2.0f);
    EXPECT_EQ(copy.m_fogColor.GetColor(), 0xFF010203u);
    EXPECT_TRUE(copy.m_sky == env.m_sky);
    EXPECT_TRUE(copy.m_bWeatherOn);

    // A first pass visits the sky itself; once it carries the pass's bit it is only reported.
    struct Seen
    {
        std::vector<std::pair<cBase*, cBase*>> pairs;
    } seen;
    // The lambda captures nothing and gets its list through the context pointer.
    auto visit = [](cBase* referrer, cBase* object, void* context) {
        static_cast<Seen*>(context)->pairs.emplace_back(referrer, object);
    };
    env.VisitReferences(0x200, nullptr, visit, &seen, 0);
    // The sky is the second report. The first does not depend on it and is the one left when the
    // sky is gone.
    ASSERT_EQ(seen.pairs.size(), 2u);
    EXPECT_EQ(seen.pairs[1].first, &env);
    EXPECT_EQ(seen.pairs[1].second, &sky);
    EXPECT_TRUE(sky.WasReferenceVisited(0x200));
    seen.pairs.clear();
    env.VisitReferences(0x200, nullptr, visit, &seen, 0);
    ASSERT_EQ(seen.pairs.size(), 2u);
    EXPECT_EQ(seen.pairs[1].first, &env);
    EXPECT_EQ(seen.pairs[1].second, &sky);
    // A sky that has gone is skipped.
    cManager::Remove(&sky);
    seen.pairs.clear();
    // A fresh bit is used because the sky already carries 0x200; the missing report then comes
    // from the removal alone.
    env.VisitReferences(0x400, nullptr, visit, &seen, 0);
    EXPECT_EQ(seen.pairs.size(), 1u);
    cManager::Remove(&env);
}
